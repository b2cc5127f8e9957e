// The command line's glue: options through QCommandLineParser (one per input of the
// analysis), the table read and written row by row (OutputFile, the writer Save Output
// uses), progress on standard error, exit statuses. The checks, the analysis, the CSV
// and the report are in analysis/ and io/ (no Qt).
#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include "AtomicFile.h"
#include "CaseTable.h"
#include "Csv.h"
#include "ProgressLine.h"
#include "TerminalText.h"
#include "Analysis.h"

#ifndef CASEBAND_VERSION
#define CASEBAND_VERSION "0"
#endif

namespace {

// Exit statuses.
namespace CaseExit {
constexpr int Done = 0;        // every case computed
constexpr int RowRefused = 1;  // a table in which one or more rows were refused
constexpr int Failed = 2;      // a refused single case, an unreadable table, bad options
}  // namespace CaseExit

constexpr const char* ProgramName = "caseband";

// Kept here, not generated, so that it reads as the manual does; only the table's
// columns are filled in from the analysis.
constexpr const char* HelpText =
    "Usage: caseband\n"
    "       caseband --mean VALUE --sd VALUE --n VALUE --score VALUE [--notes TEXT]\n"
    "       caseband --table FILE [--output FILE] [--progress]\n"
    "\n"
    "Compares an individual's test score with a normative sample known by its mean,\n"
    "standard deviation and size: significance test, percentage of the population\n"
    "below the score, and 95% confidence limits on that percentage.\n"
    "\n"
    "Without arguments the worksheet window opens. With arguments no window opens and\n"
    "no display is needed; the saved normative data are neither read nor changed.\n"
    "\n"
    "One case: prints the report the results viewer shows after one Compute.\n"
    "  --mean VALUE    mean of the control or normative sample\n"
    "  --sd VALUE      standard deviation for the normative sample (above 0)\n"
    "  --n VALUE       sample size of the normative sample (a whole number above 1)\n"
    "  --score VALUE   the individual's test score\n"
    "  --notes TEXT    the user's notes, printed in the report (line breaks allowed)\n"
    "Values are read as the worksheet reads its entries: digits, at most one \".\",\n"
    "a leading \"-\" (write --score -5 or --score=-5); spaces are ignored. A refused\n"
    "value is reported by its name and the rule it breaks, for example\n"
    "  caseband: sd: must be greater than 0 (got -15)\n"
    "\n"
    "A table of cases:\n"
    "  --table FILE    CSV with a header row naming the columns mean, sd, n, score and,\n"
    "                  optionally, label (any order and case; other columns ignored);\n"
    "                  FILE - is standard input\n"
    "  --output FILE   write the results there instead of to standard output: a\n"
    "                  file is replaced whole after the last row, never half-written;\n"
    "                  a device, FIFO or terminal is written into\n"
    "  --progress      show progress on standard error even when it is not a terminal\n"
    "The results are CSV with the columns\n"
    "  {columns}\n"
    "numbers with \".\" and every digit needed to read back the same value; a refused\n"
    "row keeps its cells as read, leaves the results empty and gives the reason in\n"
    "error, worded as for one case (\"sd: must be greater than 0 (got -15)\").\n"
    "lower_pct and upper_pct are empty for a sample of 2. Text cells that begin with\n"
    "=, +, -, @, a tab or a CR are written as ' and the text, quoted, so that a\n"
    "spreadsheet does not run them. Rows are written as they complete; a record\n"
    "longer than 1 MiB or input that is not UTF-8 text ends the run (exit 2).\n"
    "Progress is shown on standard error when it is a terminal and the table takes\n"
    "more than a second.\n"
    "\n"
    "  -h, --help      show this help\n"
    "  -v, --version   show the version\n"
    "\n"
    "Exit status: 0 done; 1 a table in which some rows were refused; 2 a refused value\n"
    "of one case, a table that cannot be read or lacks a column, an output that cannot\n"
    "be written, or wrong arguments.\n";

// A message on standard error; user text in it (an option's value, a file name) shows its
// control characters visibly when standard error is a terminal.
void PrintError(const QString& text)
{
    const std::string line = std::string(ProgramName) + ": " + text.toLocal8Bit().toStdString() + "\n";
    std::fputs(ForDescriptor(STDERR_FILENO, line).c_str(), stderr);
    std::fflush(stderr);
}

int UsageError(const QString& text)
{
    PrintError(text);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", ProgramName);
    return CaseExit::Failed;
}

bool WriteAll(std::FILE* out, const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

// --help and --version: the text, or a message saying why it could not be written.
int WriteStandardOutput(const std::string& text)
{
    if (WriteAll(stdout, text))
        return CaseExit::Done;
    PrintError(QStringLiteral("cannot write to standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return CaseExit::Failed;
}

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// The analysis the one-case options and --table run: the first the program offers.
const Analysis& TheAnalysis()
{
    return *Analyses().front();
}

int RunOne(const QCommandLineParser& parser, const std::vector<QCommandLineOption>& inputs,
           const QCommandLineOption& notes)
{
    std::vector<std::string> entries;
    for (const QCommandLineOption& input : inputs)
        entries.push_back(Utf8(parser.value(input)));
    std::string notesText;
    if (parser.isSet(notes))
        notesText = Utf8(parser.value(notes));
    const OneCaseOutcome outcome = RunOneCase(
        TheAnalysis(), entries, parser.isSet(notes) ? std::optional<std::string_view>(notesText) : std::nullopt);
    if (!outcome.Computed()) {
        PrintError(QString::fromStdString(outcome.refusal));
        return CaseExit::Failed;
    }
    // The notes are the user's text: on a terminal their control characters show visibly.
    if (!WriteAll(stdout, ForDescriptor(STDOUT_FILENO, ReportText(outcome.reportLines)))) {
        PrintError(QStringLiteral("cannot write to standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return CaseExit::Failed;
    }
    return CaseExit::Done;
}

// The longest record a table may hold; a longer one (or a file that is not text, such as
// /dev/zero) ends the run with a message instead of filling the memory.
constexpr std::size_t MaxRecordBytes = std::size_t{1} << 20;

// The table's output, written a piece at a time: gathered into blocks of about 64 KiB, and
// sent sooner when a tenth of a second has passed, so a reader of a pipe sees the first rows
// while the rest are computed. Standard output, or an OutputFile (a replacement committed
// after the last row, or a device or FIFO written into).
class TableOutput {
public:
    explicit TableOutput(OutputFile* file) : file_(file)
    {
        terminal_ = file_ == nullptr ? ::isatty(STDOUT_FILENO) == 1 : file_->IsTerminal();
    }

    bool Add(std::string_view piece)
    {
        if (error_ != 0)
            return false;
        if (terminal_)
            pending_ += VisibleControls(piece);
        else
            pending_.append(piece);
        if (pending_.size() >= 64 * 1024 || std::chrono::steady_clock::now() - lastSent_ >= std::chrono::milliseconds(100))
            return Send();
        return true;
    }

    bool Send()
    {
        lastSent_ = std::chrono::steady_clock::now();
        if (error_ != 0 || pending_.empty())
            return error_ == 0;
        error_ = file_ != nullptr ? file_->Write(pending_) : WriteDescriptor(STDOUT_FILENO, pending_);
        pending_.clear();
        return error_ == 0;
    }

    int Error() const { return error_; }

private:
    static int WriteDescriptor(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return 0;
    }

    OutputFile* file_;
    bool terminal_ = false;
    std::string pending_;
    std::chrono::steady_clock::time_point lastSent_ = std::chrono::steady_clock::now();
    int error_ = 0;
};

// A reader that has gone (a pipe closed by `head`) ends the program as the shell expects,
// by SIGPIPE, without a message, even when the signal was ignored by whoever started it.
[[noreturn]] void EndByBrokenPipe()
{
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);
}

int RunTable(const QString& tablePath, const QString& outputPath, bool forceProgress)
{
    const bool fromStdin = tablePath == QLatin1String("-");
    const QString shownName = fromStdin ? QStringLiteral("standard input") : tablePath;
    int in = STDIN_FILENO;
    if (!fromStdin) {
        in = ::open(QFile::encodeName(tablePath).constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            PrintError(QStringLiteral("cannot read %1: %2").arg(shownName, QString::fromLocal8Bit(std::strerror(errno))));
            return CaseExit::Failed;
        }
    }
    struct Closer {
        int fd;
        bool own;
        ~Closer()
        {
            if (own)
                ::close(fd);
        }
    } closeInput{in, !fromStdin};
    struct stat inputInfo {};
    const std::uint64_t inputSize =
        ::fstat(in, &inputInfo) == 0 && S_ISREG(inputInfo.st_mode) ? static_cast<std::uint64_t>(inputInfo.st_size) : 0;

    CsvLimits limits;
    limits.maxRecordBytes = MaxRecordBytes;
    limits.textOnly = true;
    CsvReader reader([in](char* buffer, std::size_t size) { return static_cast<long>(::read(in, buffer, size)); },
                     limits);

    // The output: a regular file is replaced only after the last row; anything else
    // (standard output, a device, a FIFO) gets the rows as they come.
    OutputFile file;
    if (!outputPath.isEmpty()) {
        ReplaceOptions options;
        options.throughLink = true;
        if (const int error = file.Open(QFile::encodeName(outputPath).toStdString(), options)) {
            PrintError(QStringLiteral("cannot write %1: %2").arg(outputPath, QString::fromLocal8Bit(std::strerror(error))));
            return CaseExit::Failed;
        }
    }
    TableOutput out(outputPath.isEmpty() ? nullptr : &file);

    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    ProgressLine progress(stderr, terminal, forceProgress ? std::chrono::seconds(0) : std::chrono::seconds(1),
                          forceProgress);
    const TableStream run = StreamCaseTable(
        TheAnalysis(), reader, [&out](std::string_view piece) { return out.Add(piece); }, 0,
        [&](std::size_t done, std::size_t /*total*/) {
            out.Send();  // rows that wait in the buffer reach a pipe
            const int percent =
                inputSize != 0 ? static_cast<int>(std::min<std::uint64_t>(100, reader.BytesRead() * 100 / inputSize)) : -1;
            progress.Update(done, 0, percent);
        });
    out.Send();
    progress.Finish();

    if (out.Error() != 0) {
        file.Abandon();
        if (out.Error() == EPIPE)
            EndByBrokenPipe();
        const QString target = outputPath.isEmpty() ? QStringLiteral("standard output") : outputPath;
        PrintError(QStringLiteral("cannot write %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(out.Error()))));
        return CaseExit::Failed;
    }
    if (!run.error.empty()) {
        file.Abandon();
        PrintError(QStringLiteral("%1: %2").arg(shownName, QString::fromStdString(run.error)));
        return CaseExit::Failed;
    }
    if (!outputPath.isEmpty()) {
        if (const int error = file.Commit()) {
            if (error == EPIPE)
                EndByBrokenPipe();
            PrintError(QStringLiteral("cannot write %1: %2").arg(outputPath, QString::fromLocal8Bit(std::strerror(error))));
            return CaseExit::Failed;
        }
    }
    if (run.anyRefused) {
        PrintError(QStringLiteral("some rows were refused; their reason is in the error column"));
        return CaseExit::RowRefused;
    }
    return CaseExit::Done;
}

}  // namespace

bool IsCommandLine(int argc, char* /*argv*/[])
{
    return argc > 1;
}

int RunCommandLine(int argc, char* argv[])
{
    // Not a QGuiApplication: nothing here may ask for a display.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(ProgramName));
    QCoreApplication::setApplicationVersion(QStringLiteral(CASEBAND_VERSION));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    std::vector<QCommandLineOption> inputs;
    for (const AnalysisInput& input : TheAnalysis().inputs)
        inputs.emplace_back(QString::fromLatin1(input.name.data(), static_cast<qsizetype>(input.name.size())),
                            QString(), QStringLiteral("VALUE"));
    const QCommandLineOption notes(QStringLiteral("notes"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption table(QStringLiteral("table"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption progressOption(QStringLiteral("progress"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    QList<QCommandLineOption> all(inputs.begin(), inputs.end());
    all << notes << table << output << progressOption << help << version;
    parser.addOptions(all);

    if (!parser.parse(QCoreApplication::arguments()))
        return UsageError(parser.errorText());
    if (parser.isSet(help)) {
        std::string columns;
        for (const std::string& column : TableColumns(TheAnalysis()))
            columns += (columns.empty() ? "" : ",") + column;
        std::string text = HelpText;
        text.replace(text.find("{columns}"), std::string_view("{columns}").size(), columns);
        return WriteStandardOutput(text);
    }
    if (parser.isSet(version))
        return WriteStandardOutput(std::string(ProgramName) + " " + CASEBAND_VERSION + "\n");
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    for (const QCommandLineOption& option : all)
        if (parser.values(option).size() > 1)
            return UsageError(QStringLiteral("--%1 is given more than once").arg(option.names().constLast()));

    bool oneCase = parser.isSet(notes);
    QStringList caseOptions;
    for (const QCommandLineOption& input : inputs) {
        oneCase = oneCase || parser.isSet(input);
        caseOptions << QStringLiteral("--") + input.names().constFirst();
    }
    if (parser.isSet(table)) {
        if (oneCase)
            return UsageError(QStringLiteral("--table takes its cases from the file, not from %1 or --notes")
                                  .arg(caseOptions.join(QStringLiteral(", "))));
        return RunTable(parser.value(table), parser.value(output), parser.isSet(progressOption));
    }
    if (parser.isSet(output))
        return UsageError(QStringLiteral("--output needs --table"));
    if (parser.isSet(progressOption))
        return UsageError(QStringLiteral("--progress needs --table"));
    if (!oneCase)
        return UsageError(QStringLiteral("give one case (%1) or --table").arg(caseOptions.join(QStringLiteral(", "))));
    return RunOne(parser, inputs, notes);
}
