// The command line's glue: `caseband [NAME] --input VALUE ...`, NAME one of the registry's
// analyses (the single case when none is given). Its options are built from the analysis's
// description (one per input, its name with "_" as "-", the common options it reads, its
// own choices), and so is its help; the entries pass the description's checks in the
// analysis layer. A table is read and written row by row (OutputFile, the writer Save
// Output uses), with progress on standard error; the exit statuses. The checks, the
// analysis, the CSV and the report are in analysis/ and io/ (no Qt).
#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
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

#include "Analysis.h"
#include "AtomicFile.h"
#include "CaseOptionText.h"
#include "CaseTable.h"
#include "ControlsSources.h"
#include "Csv.h"
#include "GroupLists.h"
#include "ProgressLine.h"
#include "StandardStreams.h"
#include "TerminalText.h"
#include "figures/FigureFiles.h"
#include "figures/Figures.h"
#include "ui/Utf8Text.h"

#ifndef CASEBAND_VERSION
// Used when the build defines no version. It has to be a string literal, because RunCommandLine
// hands it to QStringLiteral and joins it to the text of --version.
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

// Decodes the registry's names and texts as UTF-8. The length is passed along because a
// string_view need not end in a zero byte.
QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A message on standard error; user text in it (an option's value, a file name) shows its
// control characters visibly when standard error is a terminal.
void PrintError(const QString& text)
{
    // The text is put into the locale's encoding first; ForDescriptor then sees the final bytes
    // together with the descriptor they go to.
    const std::string line = std::string(ProgramName) + ": " + text.toLocal8Bit().toStdString() + "\n";
    std::fputs(ForDescriptor(STDERR_FILENO, line).c_str(), stderr);
    std::fflush(stderr);
}

// For arguments that do not fit together: the message, then a second line pointing to --help. It
// returns the status so that a caller can report and leave in one statement. A value refused by
// its rule goes through PrintError instead, without the hint.
int UsageError(const QString& text)
{
    PrintError(text);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", ProgramName);
    return CaseExit::Failed;
}

bool WriteAll(std::FILE* out, const std::string& text)
{
    // The flush is part of the check. fwrite may do no more than fill the buffer, and a full disk
    // or a closed pipe would then show up after success had been reported.
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

// --help, --version and a report: the text, or a message saying why it could not be written.
int WriteStandardOutput(const std::string& text)
{
    if (WriteAll(stdout, text))
        return CaseExit::Done;
    // errno still holds the failure from WriteAll at this point, so nothing that could change it
    // may come between the write and this statement.
    PrintError(QStringLiteral("cannot write to standard output: %1")
                   .arg(QString::fromStdString(WriteFailureText(STDOUT_FILENO, errno))));
    return CaseExit::Failed;
}

// --format (`textFormat` when not given) must name `textFormat` or json: true for json, false
// for the text format; nothing, after the message, for anything else.
std::optional<bool> FormatIsJson(const QCommandLineParser& parser, const QCommandLineOption& format,
                                 const QString& textFormat)
{
    // An empty value counts as given: it matches neither name and is refused, and the message then
    // shows it as nothing.
    const QString formatName = parser.isSet(format) ? parser.value(format) : textFormat;
    if (formatName != textFormat && formatName != QLatin1String("json")) {
        PrintError(QStringLiteral("format: must be %1 or json (got %2)")
                       .arg(textFormat, formatName.isEmpty() ? QStringLiteral("nothing") : formatName));
        return std::nullopt;
    }
    return formatName == QLatin1String("json");
}

// Runs one case whose entries stand in the order of analysis.inputs, prints the report or the JSON
// object, then draws the figure. A refused case prints nothing on standard output. When the figure
// fails, the report is already out, and status 2 with a message tells of the figure.
int RunOne(const Analysis& analysis, const std::vector<std::string>& entries, const std::optional<std::string>& notes,
           const AnalysisOptions& options, bool json, const QString& figurePath)
{
    const OneCaseOutcome outcome = RunOneCase(
        analysis, entries, notes ? std::optional<std::string_view>(*notes) : std::nullopt, options);
    if (!outcome.Computed()) {
        PrintError(QString::fromStdString(outcome.refusal));
        return CaseExit::Failed;
    }
    // The notes are the user's text: on a terminal their control characters show visibly.
    const std::string text = json ? OneCaseJson(analysis, outcome) : ReportText(outcome.reportLines);
    const int status = WriteStandardOutput(ForDescriptor(STDOUT_FILENO, text));
    // An empty figurePath means that no figure was asked for. After a failed write the figure is
    // not drawn either, and the status of the write is returned.
    if (status != CaseExit::Done || figurePath.isEmpty())
        return status;
    // The figure beside the report (--figure), from the same result.
    const std::string error = WriteResultFigure(analysis, outcome.values, outcome.result, ToUtf8(figurePath));
    if (!error.empty()) {
        PrintError(QStringLiteral("figure: %1").arg(QString::fromStdString(error)));
        return CaseExit::Failed;
    }
    return CaseExit::Done;
}

// A case whose summary inputs come from a controls file: the file read once for the columns
// chosen, the entries filled with its statistics as if typed, then checked and analysed as
// typed ones are; the report adds the controls' lines, the JSON object their file, counts
// and columns. A cell that is not a number, a missing column or a file that cannot be read
// ends the run with the reader's message.
int RunFromControls(const Analysis& instance, const std::string& file, const ControlsColumns& columns,
                    const std::vector<std::string>& entries, const std::optional<std::string>& notes,
                    const AnalysisOptions& options, bool json, const QString& figurePath)
{
    ControlsSummary summary;
    try {
        summary = ReadControlsFile(file, ColumnsToRead(columns));
    } catch (const ControlsFileError& e) {
        PrintError(QString::fromStdString(e.what()));
        return CaseExit::Failed;
    }
    // The entries must be in the order of instance.inputs, as RunCommandLine builds them. From
    // here the filled entries go through RunOneCase like typed ones; tooFew ends the run before
    // any analysis.
    const ControlsEntries filled = FillFromControls(instance, columns, summary, entries);
    if (filled.tooFew) {
        PrintError(QString::fromStdString(filled.tooFew->Text()));
        return CaseExit::Failed;
    }
    const OneCaseOutcome outcome = RunOneCase(
        instance, filled.entries, notes ? std::optional<std::string_view>(*notes) : std::nullopt, options);
    // Two failures share this exit. A refusal of the entries is reported in its own words; with
    // standIn set the run ends even though the analysis computed, and the message is then the one
    // about too few controls.
    if (!outcome.Computed() || filled.standIn) {
        PrintError(QString::fromStdString(outcome.Computed() ? TooFewControlsText(summary) : outcome.refusal));
        return CaseExit::Failed;
    }
    std::string text;
    if (json) {
        // Built from the result here instead of through OneCaseJson, because the controls' keys
        // have to join the object before it is turned into text.
        JsonValue::Object object = instance.json(outcome.result);
        AddControlsJson(object, summary);
        text = JsonText(JsonValue(std::move(object))) + "\n";
    } else {
        std::vector<std::string> lines = outcome.reportLines;
        for (std::string& line : ControlsReportLines(summary))
            lines.push_back(std::move(line));
        text = ReportText(lines);
    }
    const int status = WriteStandardOutput(ForDescriptor(STDOUT_FILENO, text));
    if (status != CaseExit::Done || figurePath.isEmpty())
        return status;
    const std::string error = WriteResultFigure(instance, outcome.values, outcome.result, ToUtf8(figurePath));
    if (!error.empty()) {
        PrintError(QStringLiteral("figure: %1").arg(QString::fromStdString(error)));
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
    // A null file means standard output. Whether the target is a terminal is settled once, here,
    // so a file has to be opened before this object is built.
    explicit TableOutput(OutputFile* file) : file_(file)
    {
        terminal_ = file_ == nullptr ? ::isatty(STDOUT_FILENO) == 1 : file_->IsTerminal();
    }

    // Returns false from the first failed write on. Later pieces are dropped, so the error that
    // Error() gives is the first one and not a consequence of it.
    bool Add(std::string_view piece)
    {
        if (error_ != 0)
            return false;
        // Table cells are the user's text, so a terminal gets their control characters in visible
        // form, while a file or pipe gets the bytes unchanged.
        if (terminal_)
            pending_ += VisibleControls(piece);
        else
            pending_.append(piece);
        // The time since the last send is looked at when a piece arrives, so a quiet stretch sends
        // nothing from here; that is why RunTable's progress callback calls Send too. The size
        // limit is 65536 bytes, and the piece that passes it goes out whole with the rest.
        if (pending_.size() >= 64 * 1024 || std::chrono::steady_clock::now() - lastSent_ >= std::chrono::milliseconds(100))
            return Send();
        return true;
    }

    bool Send()
    {
        // Reset even when nothing is waiting. A piece that follows such an empty send may
        // therefore wait up to a tenth of a second for others to join it.
        lastSent_ = std::chrono::steady_clock::now();
        if (error_ != 0 || pending_.empty())
            return error_ == 0;
        error_ = file_ != nullptr ? file_->Write(pending_) : ::WriteAll(STDOUT_FILENO, pending_);
        // Cleared after a failed write as well; error_ then keeps anything more from being
        // gathered.
        pending_.clear();
        return error_ == 0;
    }

    int Error() const { return error_; }

private:
    // Borrowed from RunTable, which opens it and later commits or abandons it.
    OutputFile* file_;
    bool terminal_ = false;
    std::string pending_;
    std::chrono::steady_clock::time_point lastSent_ = std::chrono::steady_clock::now();
    // 0 until a write fails, then that write's errno value, which is not reset.
    int error_ = 0;
};

// A reader that has gone (a pipe closed by `head`) ends the program as the shell expects,
// by SIGPIPE, without a message, even when the signal was ignored by whoever started it.
[[noreturn]] void EndByBrokenPipe()
{
    // The default action has to come first, since raising an ignored signal does nothing. _Exit is
    // reached when the signal did not end the process, for example because it is blocked; with
    // SIGPIPE as 13 the status is 141, the one a shell shows for that signal. Destructors run in
    // neither case, so a caller gives up its output file beforehand where that is needed.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);
}

// Runs a table from end to end: open the input, settle the output, prepare the figure folder,
// stream the rows, then decide the status. Afterwards the checks go from a failed write to a
// failed read, the commit, the figures and last the refused rows, and the first that applies
// decides. Refused rows alone give status 1; the others give 2, except that a broken pipe ends the
// program by its signal.
int RunTable(const Analysis& analysis, const QString& tablePath, const QString& outputPath, bool forceProgress,
             TableSettings settings, const QString& figureFolder, const QString& figureFormat)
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
    // Closes the input on each return from here on. Standard input stays open because this
    // function did not open it.
    struct Closer {
        int fd;
        bool own;
        ~Closer()
        {
            if (own)
                ::close(fd);
        }
    } closeInput{in, !fromStdin};
    // A regular file has a size known in advance. For a pipe, a device or a failed fstat the size
    // is 0, and the progress callback then passes -1 instead of a percentage.
    struct stat inputInfo {};
    const std::uint64_t inputSize =
        ::fstat(in, &inputInfo) == 0 && S_ISREG(inputInfo.st_mode) ? static_cast<std::uint64_t>(inputInfo.st_size) : 0;

    CsvLimits limits;
    limits.maxRecordBytes = MaxRecordBytes;
    limits.textOnly = true;
    // The result of read passes through as it is: the number of bytes, 0 at the end of the input
    // and -1 on an error. The lambda copies the descriptor, so closeInput must outlive the
    // reader's last read.
    CsvReader reader([in](char* buffer, std::size_t size) { return static_cast<long>(::read(in, buffer, size)); },
                     limits);

    // The output: a regular file is replaced only after the last row; anything else
    // (standard output, a device, a FIFO) gets the rows as they come.
    OutputFile file;
    // Asked before file.Open, so the refusal leaves nothing to undo. The output's name is compared
    // with the open descriptor and not with the table's name, which covers a table that arrives on
    // standard input as well.
    if (!outputPath.isEmpty() && NamesOpenFile(QFile::encodeName(outputPath).toStdString(), in)) {
        PrintError(QStringLiteral("--output %1 is the table being read; give another file").arg(outputPath));
        return CaseExit::Failed;
    }
    if (!outputPath.isEmpty()) {
        ReplaceOptions options;
        options.throughLink = true;
        // Opened before the first row is read, so an output that cannot be opened costs no
        // analysis. Open hands back 0 or an errno value, as Commit does further down.
        if (const int error = file.Open(QFile::encodeName(outputPath).toStdString(), options)) {
            PrintError(QStringLiteral("cannot write %1: %2").arg(outputPath, QString::fromLocal8Bit(std::strerror(error))));
            return CaseExit::Failed;
        }
    }
    // Has to follow file.Open, because the constructor asks the file whether it is a terminal.
    TableOutput out(outputPath.isEmpty() ? nullptr : &file);

    // --figure-folder: each computed row's figure, drawn as its row is written.
    std::optional<TableFigureFolder> figures;
    if (!figureFolder.isEmpty()) {
        figures.emplace(ToUtf8(figureFolder), ToUtf8(figureFormat));
        if (const std::string error = figures->Prepare(); !error.empty()) {
            // The output may be open by now, so it is given up before leaving. Abandon is called
            // without --output too, on a file that was not opened; the error paths below do the
            // same.
            file.Abandon();
            PrintError(QStringLiteral("figure: %1").arg(QString::fromStdString(error)));
            return CaseExit::Failed;
        }
        // The lambda holds references to figures and analysis, so both must live until
        // StreamCaseTable returns. settings is this function's own copy, so the caller's is not
        // changed.
        settings.eachRow = [&figures, &analysis](std::size_t index, const CaseRow& row, const CaseOutcome& outcome) {
            figures->Row(analysis, index, row, outcome);
        };
    }

    // This asks about standard error, where the progress goes. It is independent of the terminal
    // test in TableOutput, which is about the table's own target.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    // With --progress the delay is 0 and the last argument is true, which shows progress without a
    // terminal too. Otherwise the delay is one second unless the environment sets another.
    ProgressLine progress(stderr, terminal,
                          forceProgress ? std::chrono::seconds(0)
                                        : ProgressLine::DelayFromEnvironment(std::chrono::seconds(1)),
                          forceProgress);
    // The first callback takes finished text piece by piece and returns false once writing has
    // failed; the second runs as rows get done. Both use out, which has no lock, so they have to
    // be called on one thread.
    const TableStream run = StreamCaseTable(
        analysis, reader, [&out](std::string_view piece) { return out.Add(piece); }, 0,
        [&](std::size_t done, std::size_t /*total*/) {
            out.Send();  // rows that wait in the buffer reach a pipe
            // With 300 of 1200 bytes read this gives 25. The limit of 100 matters when the file
            // grows while it is read, since inputSize was taken at the start. The total is passed
            // as 0 below because the number of rows is not known beforehand.
            const int percent =
                inputSize != 0 ? static_cast<int>(std::min<std::uint64_t>(100, reader.BytesRead() * 100 / inputSize)) : -1;
            progress.Update(done, 0, percent);
        },
        settings);
    // Sends the rows still waiting below the block size; without it the end of the table would be
    // missing. It stands before the error check so that a failure of this last write is noticed.
    // Finish then ends the progress line, so that a message starts on a line of its own.
    out.Send();
    progress.Finish();

    // A failed write is looked at before run.error, so the message names the output when both have
    // failed. The file is given up before a broken pipe ends the program, because nothing after
    // that call runs.
    if (out.Error() != 0) {
        file.Abandon();
        if (out.Error() == EPIPE)
            EndByBrokenPipe();
        const QString target = outputPath.isEmpty() ? QStringLiteral("standard output") : outputPath;
        PrintError(QStringLiteral("cannot write %1: %2")
                       .arg(target, QString::fromStdString(WriteFailureText(outputPath.isEmpty() ? STDOUT_FILENO : -1,
                                                                            out.Error()))));
        return CaseExit::Failed;
    }
    // Rows already sent to standard output stay there; an --output file loses its pending
    // replacement. The message begins with the input's name, since the fault lies in what was
    // read.
    if (!run.error.empty()) {
        file.Abandon();
        PrintError(QStringLiteral("%1: %2").arg(shownName, QString::fromStdString(run.error)));
        return CaseExit::Failed;
    }
    if (!outputPath.isEmpty()) {
        // For a regular file this is the step that puts the new table in place, so its failure
        // counts as a failed output. Once it succeeds the table stays, whatever the figures and
        // the refused rows still do to the exit status.
        if (const int error = file.Commit()) {
            if (error == EPIPE)
                EndByBrokenPipe();
            PrintError(QStringLiteral("cannot write %1: %2").arg(outputPath, QString::fromLocal8Bit(std::strerror(error))));
            return CaseExit::Failed;
        }
    }
    // The eachRow callback returns nothing, so a figure that fails cannot stop the rows, and its
    // error is looked at only here. By now the table is written; the message and status 2 tell of
    // the figure, and they take precedence over refused rows.
    if (figures)
        figures->Finish();
    if (figures && !figures->Error().empty()) {
        PrintError(QStringLiteral("figure: %1").arg(QString::fromStdString(figures->Error())));
        return CaseExit::Failed;
    }
    // The table is complete at this point, refused rows included, so status 1 means usable output
    // with gaps and not a failed run.
    if (run.anyRefused) {
        PrintError(QStringLiteral("some rows were refused; their reason is in the error column"));
        return CaseExit::RowRefused;
    }
    return CaseExit::Done;
}


// ---- the help, from the descriptions ----

// `words` joined by ", " and wrapped before `width` columns, each line after the first
// indented by `indent`.
std::string Wrapped(const std::vector<std::string>& words, std::size_t indent, std::size_t width = 79)
{
    std::string text;
    // The indent of the first line is counted but not written. The caller has put it there
    // already, as AnalysisHelp does with the two blanks before the JSON keys.
    std::size_t column = indent;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string piece = words[i] + (i + 1 < words.size() ? "," : "");
        // The 1 is the blank before the piece, and the piece includes its comma. With indent 2 and
        // width 8, the words ab and cd share a line: the first ends at column 5, and 5 + 1 + 2 = 8
        // is not above 8. With width 7 the second starts a new line. A word is not split, so a
        // long one runs past the width.
        if (i > 0 && column + 1 + piece.size() > width) {
            text += '\n';
            text.append(indent, ' ');
            column = indent;
        } else if (i > 0) {
            text += ' ';
            ++column;
        }
        text += piece;
        column += piece.size();
    }
    return text;
}

// A paragraph wrapped before `width` columns, every line indented by `indent`.
std::string Paragraph(std::string_view text, std::size_t indent, std::size_t width = 79)
{
    std::string out(indent, ' ');
    std::size_t column = indent;
    std::size_t start = 0;
    while (start < text.size()) {
        // Splits at each blank, so two blanks in a row give an empty word, which keeps the doubled
        // blank inside a line. The text should hold no line break, since column would go on
        // counting across it.
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        // column > indent means that the line already holds something. Without that test a word
        // too long for the width would leave an empty line before it; as it is, the word is
        // written where it stands and runs over.
        if (column > indent && column + 1 + word.size() > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        } else if (column > indent) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        start = end + 1;
    }
    return out + "\n";
}

// "  --name VALUE" padded to `width`, then the text (on the next line when the name is long).
std::string HelpRow(const std::string& name, const std::string& text, std::size_t width = 24)
{
    std::string row = "  " + name;
    // At least one blank must fit between name and text. With width 24 a name of 21 characters
    // still fits, because 2 + 21 + 1 = 24, and one of 22 sends the text to the next line. An empty
    // name gives a row of blanks up to the text, which is how callers continue a row.
    if (row.size() + 1 > width)
        return row + "\n" + std::string(width, ' ') + text + "\n";
    return row + std::string(width - row.size(), ' ') + text + "\n";
}

// The caption as the help shows it: no "&", no trailing colon.
std::string Plain(std::string_view caption)
{
    // Turns a window caption into running text: &Mean: becomes Mean. A trailing full stop goes as
    // well, because the callers put their own punctuation after the result.
    std::string text;
    for (const char c : caption)
        if (c != '&')
            text += c;
    while (!text.empty() && (text.back() == ':' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

std::string InputHelp(const AnalysisInput& input)
{
    std::string text = Plain(input.label);
    for (const auto& [number, letter] : {std::pair<std::string, std::string>{"%1", "I"}, {"%2", "J"}})
        for (std::size_t at = text.find(number); at != std::string::npos; at = text.find(number))
            text.replace(at, number.size(), letter);
    // The 30 blanks must match the width of 30 that AnalysisHelp passes to HelpRow, so that the
    // rule stands under the caption. An input that has a default shows it instead of the word
    // optional.
    text += ":\n" + std::string(30, ' ') + std::string(RuleText(input.rule));
    if (!input.defaultText.empty())
        text += " (default " + std::string(input.defaultText) + ")";
    else if (input.optional)
        text += " (optional)";
    return text;
}

std::string CommonOptionHelp(const Analysis& a, OptionName option)
{
    // An analysis with a methodHelp of its own shows that text. The general one below speaks of t
    // and the percentage below, which need not be what another analysis reports.
    if (option == OptionName::Method && !a.methodHelp.empty())
        return "  --method METHOD\n" + Paragraph("classical (default) or bayes: " + std::string(a.methodHelp), 24);
    // The seed's default is read from CaseOptions. The ranges and the other defaults in these rows
    // are plain text and have to be changed by hand when the checks change.
    switch (option) {
    case OptionName::Level:
        return HelpRow("--level VALUE", "confidence level in percent, from 50 to 99.9 (default 95)");
    case OptionName::Interval:
        return HelpRow("--interval KIND", "two-sided (default), lower or upper: a one-sided interval") +
               HelpRow("", "gives that limit alone");
    case OptionName::Method:
        return HelpRow("--method METHOD", "classical (default) or bayes: the percentage below and the") +
               HelpRow("", "limits are then a Bayesian estimate (flat prior) from") +
               HelpRow("", "random draws; t, the probabilities and the effect size") + HelpRow("", "stay classical");
    case OptionName::Draws:
        return HelpRow("--draws VALUE", "draws of the Bayesian estimate, 1 to 100000000") +
               HelpRow("", "(default 1000000)");
    case OptionName::Seed:
        return HelpRow("--seed VALUE", "its seed, 0 to 4294967295 (default " + std::to_string(CaseOptions::DefaultSeed) +
                                           "): the same") +
               HelpRow("", "seed gives the same numbers; --draws and --seed are") +
               HelpRow("", "refused without --method bayes");
    case OptionName::EffectSizeLines:
        return HelpRow("--effect-size", "the text report adds the effect size and its limits");
    case OptionName::Sentence:
        return HelpRow("--sentence", "the text report adds a sentence to quote");
    }
    // Reached for a value that no case names; the option then adds nothing to the help.
    return {};
}

// The options of an analysis whose sources a controls file gives, and the inputs they replace.
std::string ControlsHelp(const Analysis& a)
{
    // Needs a.controls to be set, which AnalysisHelp tests before the call. g stays null when the
    // file gives no member inputs, and the member options are then left out of this help.
    const ControlsSources& sources = *a.controls;
    const InputGroup* g = sources.memberFills.empty() ? nullptr : a.group;
    std::vector<std::string> replaced;
    std::string synopsis = "caseband " + std::string(a.name) + " --controls FILE";
    for (const AnalysisInput& input : a.inputs)
        if (FilledFromControls(a.group != nullptr ? WithMembers(a, 0) : a, input.name))
            replaced.push_back("--" + OptionText(input.name));
    for (const ControlsColumnChoice& choice : sources.columns)
        synopsis += " --" + OptionText(choice.name) + " COLUMN";
    if (g != nullptr) {
        for (const ControlsFill& fill : sources.memberFills)
            replaced.push_back("--" + OptionText(std::string(g->name) + "_I_" + std::string(fill.input)));
        if (sources.pairFill && g->pair)
            replaced.push_back("--" + OptionText(std::string(g->name) + "_" + std::string(g->pair->name) + "_I_J"));
        synopsis += " [--" + OptionText(MemberColumnsOption(*g)) + " A,B,...";
        // A member input without a fill does not come from the file, so it gets a list option.
        // RunCommandLine builds memberLists by the same test, and the two have to agree, or the
        // help names options the parser does not know.
        for (const AnalysisInput& m : g->members)
            if (std::none_of(sources.memberFills.begin(), sources.memberFills.end(),
                             [&](const ControlsFill& fill) { return fill.input == m.name; }))
                synopsis += " --" + OptionText(MemberListOption(*g, m.name)) + " V1,V2,...";
        synopsis += "]";
    }
    // What is not in replaced still has to be typed, so it joins the synopsis with VALUE. The
    // comparison is between finished option names, so both sides must go through OptionText.
    for (const AnalysisInput& input : a.inputs)
        if (std::find(replaced.begin(), replaced.end(), "--" + OptionText(input.name)) == replaced.end())
            synopsis += " --" + OptionText(input.name) + " VALUE";
    std::string joined;
    for (const std::string& option : replaced)
        joined += (joined.empty() ? "" : ", ") + option;
    std::string text = "\n" + Paragraph("From a controls file (the controls' raw scores) instead of " + joined + ":", 0);
    text += Paragraph(synopsis, 2);
    text += HelpRow("--controls FILE", "CSV, one row a control (caseband --help)", 30);
    for (const ControlsColumnChoice& choice : sources.columns)
        text += HelpRow("--" + OptionText(choice.name) + " COLUMN", Plain(choice.label), 30);
    if (g != nullptr) {
        text += HelpRow("--" + OptionText(MemberColumnsOption(*g)) + " A,B,...", Plain(sources.memberColumnsLabel), 30);
        for (const AnalysisInput& m : g->members)
            if (std::none_of(sources.memberFills.begin(), sources.memberFills.end(),
                             [&](const ControlsFill& fill) { return fill.input == m.name; }))
                text += HelpRow("--" + OptionText(MemberListOption(*g, m.name)) + " V1,V2,...",
                                std::string(m.heading.empty() ? m.name : m.heading) + ", one a column, in order",
                                30) +
                        HelpRow("", "(or --" + OptionText(std::string(g->name) + "_I_" + std::string(m.name)) + ")", 30);
    }
    // The keys are joined from ControlsJsonKeys on the spot, so the sentence follows that list
    // without being edited.
    text += Paragraph("The statistics are over the controls with a score in every column named. The JSON adds " +
                          [] {
                              std::string keys;
                              for (const std::string_view key : ControlsJsonKeys())
                                  keys += (keys.empty() ? "" : ", ") + std::string(key);
                              return keys;
                          }() +
                          ".",
                      2);
    return text;
}

// Writes one analysis's help from its description: inputs, group, controls file, options, example,
// figure, JSON keys and table columns, in that order. Parts the description does not have, such as
// a group or an example, are left out. An input or a choice added to the description therefore
// appears here without a change to this function.
std::string AnalysisHelp(const Analysis& a)
{
    std::string text = "caseband " + std::string(a.name) + ": " + Plain(a.title) + ", " + std::string(a.summary) + ".\n";
    text += "\nInputs (a table's columns have the same names with \"_\" for \"-\"):\n";
    for (const AnalysisInput& input : a.inputs)
        text += HelpRow("--" + OptionText(input.name) + " VALUE", InputHelp(input), 30);
    if (a.group != nullptr) {
        const InputGroup& g = *a.group;
        text += "  and 0 to " + std::to_string(g.most) + " " + std::string(g.plural) + ", numbered I = 1, 2, ...:\n";
        for (const AnalysisInput& m : g.members)
            text += HelpRow("--" + OptionText(std::string(g.name) + "_I_" + std::string(m.name)) + " VALUE", InputHelp(m),
                            30);
        if (g.pair)
            text += HelpRow("--" + OptionText(std::string(g.name) + "_" + std::string(g.pair->name) + "_I_J") + " VALUE",
                            InputHelp(*g.pair) + ", for every pair I < J", 30);
        text += "  or, one a " + std::string(g.name) + ", in order:\n";
        text += HelpRow("--" + GroupListOption(g) + " " + std::string(g.listForm), "its inputs as one list", 30);
        if (g.pair)
            text += HelpRow("--" + PairListOption(g) + " I,J,R", "a pair's, for every pair (a missing pair is refused)", 30);
    }
    if (!a.crossCheckHelp.empty())
        text += Paragraph("Checked together: " + std::string(a.crossCheckHelp) + ".", 2);
    if (a.controls != nullptr)
        text += ControlsHelp(a);
    if (!a.options.empty() || !a.choices.empty() || a.takesNotes) {
        text += "\nOptions:\n";
        for (const OptionName option : a.options)
            text += CommonOptionHelp(a, option);
        for (const AnalysisChoice& choice : a.choices) {
            std::vector<std::string> values(choice.values.begin(), choice.values.end());
            std::string names;
            for (const std::string& v : values)
                names += (names.empty() ? "" : "|") + v;
            text += "  --" + OptionText(choice.name) + " " + names + "\n" + Paragraph(choice.help, 24);
        }
        if (a.takesNotes)
            text += HelpRow("--notes TEXT", "the user's notes, printed in the report (line breaks allowed)");
    }
    // The example's values are matched to the inputs by position, and the loop stops at the
    // shorter of the two lists. For a group the inputs are those of windowCount members, so the
    // values have to follow that order.
    if (!a.example.empty()) {
        const Analysis& exampleCase = a.group != nullptr ? WithMembers(a, a.group->windowCount) : a;
        std::string line = "caseband " + std::string(a.name);
        for (std::size_t i = 0; i < exampleCase.inputs.size() && i < a.example.size(); ++i)
            line += " --" + OptionText(exampleCase.inputs[i].name) + " " + std::string(a.example[i]);
        text += "\nFor example:\n" + Paragraph(line, 2);
    }
    if (a.figure)
        text += "\nIts figure: --figure FILE (.svg, .png or .pdf) for one case; for a table\n"
                "  --figure-folder DIR [--figure-format svg|png|pdf], one file a row.\n";
    std::vector<std::string> keys(a.jsonKeys.begin(), a.jsonKeys.end());
    text += "\nJSON (--format json): one object with the keys\n  " + Wrapped(keys, 2) +
            "\n(null where there is no value); a table's rows add label, the inputs and error.\n";
    // The columns of a group depend on how many members it has, so the help shows those for one
    // member and says so.
    const Analysis& tableCase = a.group != nullptr ? WithMembers(a, 1) : a;
    std::vector<std::string> columns = TableColumns(tableCase);
    text += "\nA table's CSV columns";
    text += a.group != nullptr ? " (with one " + std::string(a.group->name) + "; its columns name as many as it holds)" : "";
    text += ":\n  ";
    std::string joined;
    for (const std::string& column : columns)
        joined += (joined.empty() ? "" : ",") + column;
    text += joined + "\n";
    return text;
}

// The list of analyses and the name of the default one come from the registry. The rest is typed
// text, so its numbers (the 1 MiB record, the one-second delay, the exit statuses) have to be
// changed together with the constants and checks they describe.
std::string GeneralHelp()
{
    std::string text =
        "Usage: caseband\n"
        "       caseband [NAME] --INPUT VALUE ... [OPTIONS] [--format text|json]\n"
        "                [--figure FILE]\n"
        "       caseband [NAME] --table FILE [--output FILE] [--progress] [OPTIONS]\n"
        "                [--format csv|json] [--figure-folder DIR [--figure-format F]]\n"
        "       caseband [NAME] --controls FILE --COLUMN-OPTION COLUMN ... [OPTIONS]\n"
        "       caseband [NAME] --help\n"
        "\n"
        "Compares an individual's test score with a normative sample known by its mean,\n"
        "standard deviation and size. Without arguments the worksheet window opens. With\n"
        "arguments no window opens and no display is needed; the saved normative data are\n"
        "neither read nor changed.\n"
        "\n"
        "NAME, the analysis (without one: " + std::string(Analyses().front()->name) + "):\n";
    for (const Analysis* a : Analyses())
        text += HelpRow(std::string(a->name), std::string(a->summary), 16);
    text +=
        "\n"
        "One case prints the report the results viewer shows after one Compute\n"
        "(--format text, the default) or one JSON object (--format json).\n"
        "  --figure FILE   also draws the result's figure into FILE, as SVG, PNG or PDF\n"
        "                  by its extension (.svg, .png, .pdf), for every analysis;\n"
        "                  what goes to standard output is unchanged\n"
        "Values are read as the worksheet reads its entries: digits, at most one \".\",\n"
        "a leading \"-\" (write --score -5 or --score=-5); spaces are ignored. A refused\n"
        "value is reported by its name and the rule it breaks, for example\n"
        "  caseband: sd: must be greater than 0 (got -15)\n"
        "\n"
        "A table of cases:\n"
        "  --table FILE    CSV with a header row naming the analysis's inputs and,\n"
        "                  optionally, label (any order and case; other columns ignored);\n"
        "                  FILE - is standard input\n"
        "  --output FILE   write the results there instead of to standard output: a\n"
        "                  file is replaced whole after the last row, never half-written;\n"
        "                  a device, FIFO or terminal is written into\n"
        "  --format csv    CSV (the default); --format json: a JSON array, one object\n"
        "                  a row\n"
        "  --progress      show progress on standard error even when it is not a terminal\n"
        "  --figure-folder DIR\n"
        "                  also draws each computed row's figure into DIR (created when\n"
        "                  missing), one file a row named by its label (or row-N), as\n"
        "                  --figure-format svg (the default), png or pdf\n"
        "The results are CSV with the columns label, the inputs, the results and error,\n"
        "numbers with \".\" and every digit needed to read back the same value; a refused\n"
        "row keeps its cells as read, leaves the results empty and gives the reason in\n"
        "error, worded as for one case (\"sd: must be greater than 0 (got -15)\").\n"
        "Text cells that begin with =, +, -, @, a tab or a CR are written as '\n"
        "and the text, quoted, so that a spreadsheet does not run them (JSON keeps them\n"
        "as they are). Rows are written as they complete, in either format; a record\n"
        "longer than 1 MiB or input that is not UTF-8 text ends the run (exit 2).\n"
        "Progress is shown on standard error when it is a terminal and the table takes\n"
        "more than a second (the environment variable CASEBAND_PROGRESS_DELAY sets that\n"
        "delay in seconds).\n"
        "\n"
        "A controls file (--controls FILE, for the analyses whose help names it):\n"
        "CSV with a header row naming the columns (matched ignoring case), one row a\n"
        "control, one column a measure, other columns ignored; quotes, CR LF and a UTF-8\n"
        "byte-order mark allowed, numbers with \".\". The columns named give the\n"
        "analysis's n (the controls with a score in every one of them), means, SDs\n"
        "(divisor n - 1) and correlations, computed in one pass in extended precision\n"
        "with compensated sums, to within an ulp or two of the exact values. An empty\n"
        "cell leaves that control out; a cell that is not a number ends the run (exit\n"
        "2), for example\n"
        "  caseband: controls.csv: line 3, column memory: not a number (got 1O1)\n"
        "The report adds how many controls were used and skipped and, for each column,\n"
        "the W test of normality (3 to 5000 controls), with a warning when its p-value\n"
        "is below 0.05.\n"
        "\n"
        "  -h, --help      show this help (caseband NAME --help: that analysis's)\n"
        "  -v, --version   show the version\n"
        "\n"
        "Exit status: 0 done; 1 a table in which some rows were refused; 2 a refused\n"
        "value of one case or option, a table that cannot be read or lacks a column, an\n"
        "output that cannot be written, or wrong arguments.\n";
    return text;
}

// ---- the arguments ----

// The analysis the arguments name, and the arguments without its name: NAME as the first
// argument, else the older spellings (--NAME; a group's lists, which name the analysis of
// that group), else the first analysis.
struct Chosen {
    // Null when unknownName is set; otherwise ChooseAnalysis has filled it, in the last resort
    // with the first analysis of the registry.
    const Analysis* analysis = nullptr;
    // The program's name stays in front, because QCommandLineParser::parse skips the first
    // element.
    QStringList arguments;
    QString unknownName;  // a first argument that names no analysis
};

Chosen ChooseAnalysis(const QStringList& arguments)
{
    Chosen chosen;
    chosen.arguments = arguments;
    // Element 0 is the program's name. A first argument without a dash has to name an analysis; an
    // unknown one ends the choice with a null pointer, so RunCommandLine must look at unknownName
    // before it uses analysis.
    if (chosen.arguments.size() > 1 && !chosen.arguments[1].startsWith(QLatin1Char('-'))) {
        chosen.analysis = FindAnalysis(ToUtf8(chosen.arguments[1]));
        if (chosen.analysis == nullptr) {
            chosen.unknownName = chosen.arguments[1];
            return chosen;
        }
        // Taken out, since the parser would otherwise list the name as a positional argument, and
        // RunCommandLine refuses those.
        chosen.arguments.removeAt(1);
    }
    for (const Analysis* a : Analyses()) {
        const QString flag = QStringLiteral("--") + Q(a->name);
        // removeAll stands first in the condition so that the flag is taken out even when an
        // analysis is chosen already; the parser does not know these flags. With several of them
        // the registry's order decides, not the order of the arguments.
        if (chosen.arguments.removeAll(flag) > 0 && chosen.analysis == nullptr)
            chosen.analysis = a;
    }
    if (chosen.analysis == nullptr)
        for (const Analysis* a : Analyses()) {
            if (a->group == nullptr)
                continue;
            // Unlike a name, these options stay among the arguments, because their values are read
            // after parsing. An argument counts when it is the whole option or goes on with an
            // equals sign, so a longer option with the same beginning does not match.
            const QString list = QStringLiteral("--") + Q(GroupListOption(*a->group));
            const QString pairs = QStringLiteral("--") + Q(PairListOption(*a->group));
            for (const QString& argument : chosen.arguments)
                for (const QString& name : {list, pairs})
                    if (chosen.analysis == nullptr &&
                        (argument == name || argument.startsWith(name + QLatin1Char('='))))
                        chosen.analysis = a;
        }
    if (chosen.analysis == nullptr)
        chosen.analysis = Analyses().front();
    return chosen;
}

QCommandLineOption ValueOption(const std::string& name, const QString& valueName = QStringLiteral("VALUE"))
{
    // The description stays empty because the help is written by the functions above and not by
    // Qt. The value name must not be empty: it is what makes QCommandLineOption expect a value.
    return QCommandLineOption(Q(name), QString(), valueName);
}

// The notes' bytes as given: the decoded value (invalid UTF-8 becomes U+FFFD there) is
// matched to the last raw "--notes TEXT" or "--notes=TEXT" (one dash as well) that decodes
// to it, so a file or a pipe gets the user's bytes; a terminal still sees them made
// visible by ForDescriptor.
std::string RawNotes(int argc, char* argv[], const QString& decoded)
{
    // The decoded text is the fallback for the case that no raw argument matches.
    std::string found = ToUtf8(decoded);
    // The loop runs to the end without stopping at a match, so the last one wins, as parser.value
    // also gives the last value.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        std::optional<std::string_view> candidate;
        for (const std::string_view name : {std::string_view("--notes"), std::string_view("-notes")}) {
            if (arg == name && i + 1 < argc)
                candidate = std::string_view(argv[i + 1]);
            else if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=')
                candidate = arg.substr(name.size() + 1);
        }
        // The match is made on decoded text and the raw bytes are returned. In a UTF-8 locale, for
        // example, a byte 0xFF in the notes decodes to U+FFFD; the argument that decodes to the
        // same text is found and its 0xFF is kept.
        if (candidate &&
            QString::fromLocal8Bit(candidate->data(), static_cast<qsizetype>(candidate->size())) == decoded)
            found = std::string(*candidate);
    }
    return found;
}

}  // namespace

// A single argument is enough, even one that turns out to be wrong, so a mistyped option ends in a
// message.
bool IsCommandLine(int argc, char* /*argv*/[])
{
    return argc > 1;
}

// Works in a fixed order: choose the analysis, build its options, parse, answer --help and
// --version, check how the options combine, read their values, and hand over to RunTable,
// RunFromControls or RunOne. Each check returns at once, so arguments that break several rules get
// the message of the earliest check. The return value is the exit status.
int RunCommandLine(int argc, char* argv[])
{
    // Nothing here may ask for a display: a QCoreApplication, or for figures (which need
    // fonts) a QGuiApplication on the offscreen platform.
    bool drawsFigures = false;
    // Looked for in the raw arguments, since the kind of application has to be settled before the
    // parser can run. The prefix also takes in --figure=FILE, --figure-folder and --figure-format.
    for (int i = 1; i < argc; ++i)
        drawsFigures = drawsFigures || std::string_view(argv[i]).starts_with("--figure");
    // Has to exist before QCoreApplication::arguments() is called below, and lives until this
    // function returns, which covers the drawing of figures in the functions called from here.
    const std::unique_ptr<QCoreApplication> application =
        drawsFigures ? FigureApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(ProgramName));
    QCoreApplication::setApplicationVersion(QStringLiteral(CASEBAND_VERSION));

    const Chosen chosen = ChooseAnalysis(QCoreApplication::arguments());
    if (!chosen.unknownName.isEmpty()) {
        QStringList names;
        for (const Analysis* a : Analyses())
            names << Q(a->name);
        return UsageError(QStringLiteral("'%1' is no analysis (the analyses: %2)")
                              .arg(chosen.unknownName, names.join(QStringLiteral(", "))));
    }
    const Analysis& analysis = *chosen.analysis;
    const InputGroup* group = analysis.group;

    // The options: the inputs (every member of a group), the group's lists, the common
    // options (all of them, so that one the analysis does not read is named as such), its
    // choices, and the front ends' own.
    QCommandLineParser parser;
    // With this mode -score means --score and not a row of one-letter options, which is why
    // RawNotes looks for -notes as well.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Holds as many members as the group allows, so that the parser knows each numbered option.
    // inputs[i] belongs to full.inputs[i] throughout. The code below also relies on the fixed
    // inputs coming first: an index below analysis.inputs.size() is a fixed input, a higher one
    // belongs to a member.
    const Analysis& full = group != nullptr ? WithMembers(analysis, group->most) : analysis;
    std::vector<QCommandLineOption> inputs;
    for (const AnalysisInput& input : full.inputs)
        inputs.push_back(ValueOption(OptionText(input.name)));
    std::optional<QCommandLineOption> lists;
    std::optional<QCommandLineOption> pairLists;
    // Both are set for a group and both stay empty without one, so later code tests group and then
    // uses the two together.
    if (group != nullptr) {
        lists = ValueOption(GroupListOption(*group), Q(group->listForm));
        pairLists = ValueOption(PairListOption(*group), QStringLiteral("I,J,R"));
    }
    constexpr OptionName valued[] = {OptionName::Level, OptionName::Interval, OptionName::Method, OptionName::Draws,
                                     OptionName::Seed};
    constexpr OptionName flags[] = {OptionName::EffectSizeLines, OptionName::Sentence};
    // The key lets the check below look a given option up in analysis.options. A new OptionName
    // has to go into valued or flags as well, or the parser will not know it.
    std::map<OptionName, QCommandLineOption> common;
    for (const OptionName o : valued)
        common.emplace(o, ValueOption(std::string(OptionNameText(o))));
    for (const OptionName o : flags)
        common.emplace(o, QCommandLineOption(Q(OptionNameText(o))));
    // choices[i] belongs to analysis.choices[i], and the loop that reads the values relies on it.
    std::vector<QCommandLineOption> choices;
    for (const AnalysisChoice& choice : analysis.choices)
        choices.push_back(ValueOption(OptionText(choice.name)));
    const QCommandLineOption notes(QStringLiteral("notes"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption table(QStringLiteral("table"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption progressOption(QStringLiteral("progress"));
    const QCommandLineOption figure(QStringLiteral("figure"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption figureFolder(QStringLiteral("figure-folder"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption figureFormat(QStringLiteral("figure-format"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    // A controls file: --controls for every analysis (one without sources refuses it by
    // name), an option per column the sources choose, and for a group the list of its
    // members' columns and a list of each member input the file does not give.
    const ControlsSources* sources = analysis.controls;
    const QCommandLineOption controlsFile(QStringLiteral("controls"), QString(), QStringLiteral("FILE"));
    std::vector<QCommandLineOption> columnChoices;
    std::optional<QCommandLineOption> memberColumns;
    std::vector<std::pair<std::string_view, QCommandLineOption>> memberLists;
    if (sources != nullptr) {
        for (const ControlsColumnChoice& choice : sources->columns)
            columnChoices.push_back(ValueOption(OptionText(choice.name), QStringLiteral("COLUMN")));
        // Each column named in the member list stands for one member. What the sources compute
        // from such a column needs no option; each remaining member input gets a list with one
        // value a column.
        if (group != nullptr && !sources->memberFills.empty()) {
            memberColumns = ValueOption(OptionText(MemberColumnsOption(*group)), QStringLiteral("A,B,..."));
            for (const AnalysisInput& member : group->members)
                if (std::none_of(sources->memberFills.begin(), sources->memberFills.end(),
                                 [&](const ControlsFill& fill) { return fill.input == member.name; }))
                    memberLists.emplace_back(member.name, ValueOption(OptionText(MemberListOption(*group, member.name)),
                                                                      QStringLiteral("V1,V2,...")));
        }
    }
    // This list serves twice: it registers the options with the parser, and further down it is
    // searched for options given more than once.
    QList<QCommandLineOption> all(inputs.begin(), inputs.end());
    if (group != nullptr)
        all << *lists << *pairLists;
    for (const auto& [name, option] : common)
        all << option;
    all.append(QList<QCommandLineOption>(choices.begin(), choices.end()));
    all << table << output << progressOption << format << help << version;
    all << figure << figureFolder << figureFormat;
    // Registered where notes are taken, so elsewhere the parser itself reports --notes as unknown.
    // The later isSet(notes) has to stay behind the test of takesNotes for the same reason.
    if (analysis.takesNotes)
        all << notes;
    all << controlsFile;
    all.append(QList<QCommandLineOption>(columnChoices.begin(), columnChoices.end()));
    if (memberColumns)
        all << *memberColumns;
    for (const auto& [member, option] : memberLists)
        all << option;
    parser.addOptions(all);

    // parse leaves the handling of errors to the caller, whereas process would print Qt's own
    // message and end the program. This way a wrong option gets the same form of message and
    // status 2 as the checks below.
    if (!parser.parse(chosen.arguments))
        return UsageError(parser.errorText());
    // Help and version are answered before the combinations are checked, so they work next to
    // options that would be refused together. An argument the parser cannot read is still reported
    // first.
    if (parser.isSet(help)) {
        // A name was given when ChooseAnalysis took an argument out, or when it chose another
        // analysis than the default, as a group's list option can do. Plain --help fails both
        // tests and prints the general help with the default analysis's help after it.
        const bool named = chosen.arguments.size() != QCoreApplication::arguments().size() || &analysis != Analyses().front();
        return WriteStandardOutput(named ? AnalysisHelp(analysis) : GeneralHelp() + "\n" + AnalysisHelp(analysis));
    }
    if (parser.isSet(version))
        return WriteStandardOutput(std::string(ProgramName) + " " + CASEBAND_VERSION + "\n");
    // --figure FILE (one case) and --figure-folder DIR (a table, --figure-format svg, png
    // or pdf; svg unless told).
    if (parser.isSet(figure) && !IsFigurePath(ToUtf8(parser.value(figure))))
        return UsageError(QStringLiteral("figure: the name must end in .svg, .png or .pdf (got %1)")
                              .arg(parser.value(figure)));
    const QString figureExtension = parser.isSet(figureFormat) ? parser.value(figureFormat) : QStringLiteral("svg");
    // A made-up file name lets IsFigurePath judge the extension. The comparison with the
    // lower-case text refuses SVG, so the extension has a single spelling. The default svg passes
    // through the same check.
    if (!IsFigurePath("figure." + ToUtf8(figureExtension)) || figureExtension != figureExtension.toLower())
        return UsageError(QStringLiteral("figure-format: must be svg, png or pdf (got %1)").arg(figureExtension));
    if (parser.isSet(figureFormat) && !parser.isSet(figureFolder))
        return UsageError(QStringLiteral("--figure-format needs --figure-folder"));
    // RunTable takes an empty folder name to mean that no figures are wanted, so an empty value
    // has to be stopped here or the option would be ignored.
    if (parser.isSet(figureFolder) && parser.value(figureFolder).isEmpty())
        return UsageError(QStringLiteral("--figure-folder needs a folder name (got nothing)"));
    if (parser.isSet(figureFolder) && !parser.isSet(table))
        return UsageError(QStringLiteral("--figure-folder needs --table (one case takes --figure FILE)"));
    if (parser.isSet(figure) && parser.isSet(table))
        return UsageError(QStringLiteral("--figure takes one case; a table's figures go to --figure-folder DIR"));
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    // parser.value gives the last of several values, so --n 20 --n 30 would quietly run with 30.
    // The two list options are exempt because each occurrence adds a member or a pair. Options
    // without a value have no values to count, so repeating one is not refused.
    for (const QCommandLineOption& option : all) {
        const bool repeatable = (lists && option.names() == lists->names()) || (pairLists && option.names() == pairLists->names());
        if (!repeatable && parser.values(option).size() > 1)
            return UsageError(QStringLiteral("--%1 is given more than once").arg(option.names().constLast()));
    }
    // All common options were registered, so one that this analysis does not read gets a message
    // with the analysis's name instead of the parser's report of an unknown option.
    for (const auto& [name, option] : common)
        if (parser.isSet(option) && std::find(analysis.options.begin(), analysis.options.end(), name) == analysis.options.end())
            return UsageError(QStringLiteral("%1 takes no --%2 (caseband %1 --help lists its options)")
                                  .arg(Q(analysis.name), Q(OptionNameText(name))));

    // One case (any input given), or a table.
    const bool withLists = group != nullptr && (parser.isSet(*lists) || parser.isSet(*pairLists));
    const bool withNotes = analysis.takesNotes && parser.isSet(notes);
    bool oneCase = withNotes || withLists;
    QStringList caseOptions;
    // inputs covers the members too, so a single member option is enough to make this one case.
    // caseOptions serves the messages and takes the fixed inputs only.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        oneCase = oneCase || parser.isSet(inputs[i]);
        if (i < analysis.inputs.size())
            caseOptions << QStringLiteral("--") + inputs[i].names().constFirst();
    }
    const bool isTable = parser.isSet(table);
    const bool fromControls = parser.isSet(controlsFile);
    if (fromControls && sources == nullptr)
        return UsageError(QStringLiteral("%1 takes no --controls (caseband %1 --help lists its options)").arg(Q(analysis.name)));
    if (sources != nullptr) {
        QStringList together{QStringLiteral("--controls FILE")};
        // Becomes false when --controls or one column option is missing. With two columns the
        // message names all three options, the last one after the word and. An analysis whose
        // sources have no column options passes with --controls alone.
        bool complete = fromControls;
        bool anyColumn = false;
        for (const QCommandLineOption& option : columnChoices) {
            together << QStringLiteral("--%1 COLUMN").arg(option.names().constFirst());
            complete = complete && parser.isSet(option);
            anyColumn = anyColumn || parser.isSet(option);
        }
        if ((fromControls || anyColumn) && !complete) {
            const QString last = together.takeLast();
            return UsageError(QStringLiteral("%1 and %2 go together").arg(together.join(QStringLiteral(", ")), last));
        }
        std::vector<const QCommandLineOption*> memberOptions;
        if (memberColumns)
            memberOptions.push_back(&*memberColumns);
        for (const auto& [member, option] : memberLists)
            memberOptions.push_back(&option);
        // The member options are optional beside --controls, unlike the column options above, so
        // they are refused only when the file itself is missing.
        for (const QCommandLineOption* option : memberOptions)
            if (!fromControls && parser.isSet(*option))
                return UsageError(QStringLiteral("--%1 needs --controls FILE").arg(option->names().constFirst()));
    }
    if (fromControls) {
        if (isTable)
            return UsageError(QStringLiteral("--controls takes one case, not --table"));
        if (withLists && memberColumns)
            return UsageError(QStringLiteral("--controls takes the %1 from --%2, not from --%3 or --%4")
                                  .arg(Q(group->plural), memberColumns->names().constFirst(), Q(GroupListOption(*group)),
                                       Q(PairListOption(*group))));
        // An input that the file fills may not be typed as well, since two values would compete
        // for it. The remaining inputs are still the user's to give.
        for (std::size_t i = 0; i < inputs.size(); ++i)
            if (parser.isSet(inputs[i]) && FilledFromControls(full, full.inputs[i].name))
                return UsageError(QStringLiteral("--controls gives --%1 from the file: leave it out")
                                      .arg(inputs[i].names().constFirst()));
        // A controls file is a case in itself, so it has to pass the test below that asks for one
        // case or a table, even when no input was typed.
        oneCase = true;
    }
    // Stands before the general test because lists also set oneCase; the message here names the
    // two list options, while the next one names the fixed inputs.
    if (isTable && withLists)
        return UsageError(QStringLiteral("--table takes its cases from the file, not from --%1 or --%2")
                              .arg(Q(GroupListOption(*group)), Q(PairListOption(*group))));
    if (isTable && oneCase)
        return UsageError(QStringLiteral("--table takes its cases from the file, not from %1%2")
                              .arg(caseOptions.join(QStringLiteral(", ")),
                                   analysis.takesNotes ? QStringLiteral(" or --notes") : QString()));
    // RunTable reads an empty name as standard output, so an empty value is stopped here and
    // cannot send the table to the wrong place.
    if (parser.isSet(output) && parser.value(output).isEmpty())
        return UsageError(QStringLiteral("--output needs a file name (got nothing)"));
    if (!isTable && parser.isSet(output))
        return UsageError(QStringLiteral("--output needs --table"));
    if (!isTable && parser.isSet(progressOption))
        return UsageError(QStringLiteral("--progress needs --table"));
    if (!isTable && !oneCase)
        return UsageError(QStringLiteral("give one case (%1) or --table").arg(caseOptions.join(QStringLiteral(", "))));

    // The format: a table is CSV or JSON, one case its text report or JSON.
    const std::optional<bool> jsonFormat =
        FormatIsJson(parser, format, isTable ? QStringLiteral("csv") : QStringLiteral("text"));
    // FormatIsJson has printed the reason already, so only the status is left to return.
    if (!jsonFormat)
        return CaseExit::Failed;
    const bool json = *jsonFormat;
    const bool textReport = !isTable && !json;
    for (const OptionName flag : flags)
        if (parser.isSet(common.at(flag)) && !textReport)
            return UsageError(QStringLiteral("--%1 adds to the text report of one case (not to --table or --format json)")
                                  .arg(Q(OptionNameText(flag))));
    if (json && withNotes)
        return UsageError(QStringLiteral("--notes goes into the text report; JSON has no place for it"));

    // The options, each refused by its name and rule as the entries are.
    AnalysisOptions options;
    // ReadCaseOption receives options.report.analysis to put the value in and returns a Refusal
    // when it does not accept the text. An option that was not given is skipped and keeps its
    // default. With several bad values, the order of valued decides which is reported.
    for (const OptionName o : valued) {
        const QCommandLineOption& option = common.at(o);
        if (!parser.isSet(option))
            continue;
        if (const std::optional<Refusal> refusal =
                ReadCaseOption(OptionNameText(o), ToUtf8(parser.value(option)), options.report.analysis)) {
            PrintError(QString::fromStdString(refusal->Text()));
            return CaseExit::Failed;
        }
    }
    options.report.showEffectSize = parser.isSet(common.at(OptionName::EffectSizeLines));
    options.report.showSentence = parser.isSet(common.at(OptionName::Sentence));
    // A choice that was not given is not added, which leaves the default to the analysis. A given
    // value must match one of choice.values exactly, letter case included.
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const AnalysisChoice& choice = analysis.choices[i];
        if (!parser.isSet(choices[i]))
            continue;
        const std::string value = ToUtf8(parser.value(choices[i]));
        if (std::find(choice.values.begin(), choice.values.end(), value) == choice.values.end()) {
            std::string names;
            for (const std::string_view v : choice.values)
                names += (names.empty() ? "" : " or ") + std::string(v);
            PrintError(QString::fromStdString(Refusal{std::string(choice.name), "must be " + names, value}.Text()));
            return CaseExit::Failed;
        }
        options.choices.emplace_back(std::string(choice.name), value);
    }

    // A table brings its own entries and takes no notes, so it leaves before either is gathered.
    if (isTable)
        return RunTable(analysis, parser.value(table), parser.value(output), parser.isSet(progressOption),
                        TableSettings{options, json ? TableFormat::Json : TableFormat::Csv}, parser.value(figureFolder),
                        figureExtension);

    std::optional<std::string> notesText;
    if (withNotes)
        notesText = RawNotes(argc, argv, parser.value(notes));
    if (fromControls) {
        // The columns, the members as many as the group's columns, the entries the user
        // gives (by option or as a member list), the rest from the file.
        ControlsColumns columns;
        // The names are stored in the order of sources->columns, from which columnChoices was
        // built, so a column is known by its position.
        for (const QCommandLineOption& option : columnChoices)
            columns.chosen.push_back(ToUtf8(parser.value(option)));
        if (memberColumns && parser.isSet(*memberColumns)) {
            const std::string text = ToUtf8(parser.value(*memberColumns));
            columns.members = SplitCommaList(text);
            const std::string name = MemberColumnsOption(*group);
            const bool blank = std::any_of(columns.members.begin(), columns.members.end(),
                                           [](const std::string& column) { return column.empty(); });
            // An empty name is refused wherever it stands in the list, as is a list longer than
            // the group allows. This has to come before WithMembers, which is asked for exactly
            // this number of members.
            if (blank || static_cast<int>(columns.members.size()) > group->most) {
                PrintError(QString::fromStdString(
                    Refusal{name, "must name 1 to " + std::to_string(group->most) + " columns, one between each comma", text}
                        .Text()));
                return CaseExit::Failed;
            }
        }
        // Without the member list this is 0 and the case has its fixed inputs alone; three column
        // names make it 3.
        const int members = static_cast<int>(columns.members.size());
        const Analysis& instance = group != nullptr ? WithMembers(analysis, members) : analysis;
        // given runs parallel to instance.inputs, and the member lists below write into it by that
        // index. An input that was not typed has an empty text, which the lists take as a free
        // place.
        std::vector<std::string> given;
        for (const AnalysisInput& input : instance.inputs)
            for (std::size_t i = 0; i < full.inputs.size(); ++i)
                if (full.inputs[i].name == input.name)
                    given.push_back(ToUtf8(parser.value(inputs[i])));
        // given holds only the inputs of instance, so a member option with a higher number would
        // be dropped without a word if it were not refused here. With two columns, an option for
        // member 3 is such a case.
        for (std::size_t i = analysis.inputs.size(); i < inputs.size(); ++i)
            if (parser.isSet(inputs[i]) &&
                std::none_of(instance.inputs.begin(), instance.inputs.end(),
                             [&](const AnalysisInput& input) { return input.name == full.inputs[i].name; }))
                return UsageError(QStringLiteral("--%1 names more %2 than the %3 columns of --%4")
                                      .arg(inputs[i].names().constFirst(), Q(group->plural), QString::number(members),
                                           memberColumns->names().constFirst()));
        for (const auto& [member, option] : memberLists) {
            if (!parser.isSet(option))
                continue;
            const std::string text = ToUtf8(parser.value(option));
            const std::vector<std::string> values = SplitCommaList(text);
            // One value belongs to each column, so two columns need two values; a single value is
            // not spread over several members.
            if (static_cast<int>(values.size()) != members) {
                PrintError(QString::fromStdString(
                    Refusal{MemberListOption(*group, member),
                            "must give one value a column of " + MemberColumnsOption(*group) + " (" +
                                std::to_string(members) + ")",
                            text}
                        .Text()));
                return CaseExit::Failed;
            }
            for (int j = 1; j <= members; ++j) {
                // Rebuilds the name that the description gives this member's input, with members
                // counted from 1 while values counts from 0. The two spellings have to stay the
                // same, since a name that matches nothing would leave the value unused.
                const std::string name = std::string(group->name) + "_" + std::to_string(j) + "_" + std::string(member);
                for (std::size_t i = 0; i < instance.inputs.size(); ++i)
                    if (instance.inputs[i].name == name) {
                        // An input may come from its own numbered option or from the list. A text
                        // already in place means that both were used, and neither is preferred.
                        if (!given[i].empty())
                            return UsageError(QStringLiteral("give the %1 as --%2 or by --%3, not both")
                                                  .arg(Q(member), option.names().constFirst(), Q(OptionText(name))));
                        given[i] = values[static_cast<std::size_t>(j - 1)];
                    }
            }
        }
        // The file's name is put into the file system's encoding, while the column names and
        // entries travel as UTF-8.
        return RunFromControls(instance, QFile::encodeName(parser.value(controlsFile)).toStdString(), columns, given,
                               notesText, options, json, parser.value(figure));
    }

    // The case: the fixed inputs, then the group's members by their options or as lists.
    std::vector<std::string> fixed;
    // A fixed input that was not given goes on as an empty entry; whether it may be missing is not
    // decided here.
    for (std::size_t i = 0; i < analysis.inputs.size(); ++i)
        fixed.push_back(ToUtf8(parser.value(inputs[i])));
    const Analysis* instance = &analysis;
    std::vector<std::string> entries = fixed;
    if (withLists) {
        // Lists number the members by their order and options by the number in the name, so mixing
        // the two would leave unclear which member is meant.
        for (std::size_t i = analysis.inputs.size(); i < inputs.size(); ++i)
            if (parser.isSet(inputs[i]))
                return UsageError(QStringLiteral("give the %1 as --%2 lists or by --%3, not both")
                                      .arg(Q(group->plural), Q(GroupListOption(*group)), inputs[i].names().constFirst()));
        std::vector<std::string> listTexts;
        std::vector<std::string> pairTexts;
        for (const QString& text : parser.values(*lists))
            listTexts.push_back(ToUtf8(text));
        for (const QString& text : parser.values(*pairLists))
            pairTexts.push_back(ToUtf8(text));
        // The result is either a complete case or the first refusal. Its entries replace those set
        // above, so they have to contain the fixed inputs as well, which is why fixed is passed
        // in.
        std::variant<GroupCase, Refusal> read = GroupEntriesFromLists(analysis, fixed, listTexts, pairTexts);
        if (const auto* refusal = std::get_if<Refusal>(&read)) {
            PrintError(QString::fromStdString(refusal->Text()));
            return CaseExit::Failed;
        }
        // The address is kept after the call, so WithMembers has to return an analysis that lives
        // on, not a temporary.
        instance = &WithMembers(analysis, std::get<GroupCase>(read).members);
        entries = std::get<GroupCase>(read).entries;
    } else if (group != nullptr) {
        // As many members as the highest number an option names.
        int members = 0;
        for (std::size_t i = analysis.inputs.size(); i < inputs.size(); ++i)
            if (parser.isSet(inputs[i])) {
                // The numbers are tried from the highest down, so in a group that allows twelve,
                // _12 is found as 12 before _1 can match the same text, and a name ending in _1_3
                // counts as 3. The inner loop stops at members, so the count only grows. When
                // members 1 and 3 are given, the count is 3 and the entries of member 2 are empty
                // texts.
                const std::string_view name = full.inputs[i].name;
                for (int j = group->most; j > members; --j)
                    if (name.find("_" + std::to_string(j)) != std::string_view::npos)
                        members = j;
            }
        instance = &WithMembers(analysis, members);
        entries.clear();
        // Matched by name because the position of an input may differ between instance and full.
        // The result is in the order of instance->inputs, which RunOne needs.
        for (const AnalysisInput& input : instance->inputs)
            for (std::size_t i = 0; i < full.inputs.size(); ++i)
                if (full.inputs[i].name == input.name)
                    entries.push_back(ToUtf8(parser.value(inputs[i])));
    }
    // parser.value is an empty text when --figure was not given, which RunOne takes as no figure.
    return RunOne(*instance, entries, notesText, options, json, parser.value(figure));
}
