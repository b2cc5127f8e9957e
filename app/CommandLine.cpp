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

#include "AtomicFile.h"
#include "CaseOptionText.h"
#include "CaseTable.h"
#include "ControlsFile.h"
#include "CovariateAnalysis.h"
#include "CovariateArguments.h"
#include "Csv.h"
#include "PowerAnalysis.h"
#include "ProgressLine.h"
#include "TerminalText.h"
#include "Analysis.h"
#include "SingleCaseAnalysis.h"
#include "ui/Utf8Text.h"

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
// columns and the default seed are filled in.
constexpr const char* HelpText =
    "Usage: caseband\n"
    "       caseband --mean VALUE --sd VALUE --n VALUE --score VALUE [--notes TEXT]\n"
    "                [OPTIONS] [--format text|json] [--effect-size] [--sentence]\n"
    "       caseband --table FILE [--output FILE] [--progress] [OPTIONS]\n"
    "                [--format csv|json]\n"
    "       caseband --mean VALUE --sd VALUE --n VALUE --score VALUE\n"
    "                --covariate MEAN,SD,VALUE,R...\n"
    "                [--covariate-correlation I,J,R...]\n"
    "                [--level VALUE] [--interval KIND] [--format text|json]\n"
    "                [--sentence]\n"
    "       caseband --power --effect DELTA [--n N] [--target-power P] [--alpha A]\n"
    "                [--format text|json]\n"
    "       caseband --controls FILE --task COLUMN --score VALUE [OPTIONS]\n"
    "                [--format text|json] [--effect-size] [--sentence]\n"
    "\n"
    "Compares an individual's test score with a normative sample known by its mean,\n"
    "standard deviation and size: significance test, percentage of the population\n"
    "below the score, and confidence limits on that percentage (95%, two-sided,\n"
    "unless the options below say otherwise), with the effect size of the score.\n"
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
    "  --format text   the report (the default); --format json: one JSON object\n"
    "  --effect-size   the report adds the effect size and its limits\n"
    "  --sentence      the report adds a sentence to quote\n"
    "Values are read as the worksheet reads its entries: digits, at most one \".\",\n"
    "a leading \"-\" (write --score -5 or --score=-5); spaces are ignored. A refused\n"
    "value is reported by its name and the rule it breaks, for example\n"
    "  caseband: sd: must be greater than 0 (got -15)\n"
    "\n"
    "OPTIONS, for one case and for tables:\n"
    "  --level VALUE     confidence level in percent, from 50 to 99.9 (default 95)\n"
    "  --interval KIND   two-sided (default), lower or upper: a one-sided interval\n"
    "                    gives that limit alone\n"
    "  --method METHOD   classical (default) or bayes: the percentage below and the\n"
    "                    limits are then a Bayesian estimate (flat prior) from\n"
    "                    random draws; t, the probabilities and the effect size\n"
    "                    stay classical\n"
    "  --draws VALUE     draws of the Bayesian estimate, 1 to 100000000\n"
    "                    (default 1000000)\n"
    "  --seed VALUE      its seed, 0 to 4294967295 (default {seed}): the same\n"
    "                    seed gives the same numbers\n"
    "With options other than the defaults the report's limit lines name the level and\n"
    "the kind of the limits.\n"
    "\n"
    "A table of cases:\n"
    "  --table FILE    CSV with a header row naming the columns mean, sd, n, score and,\n"
    "                  optionally, label (any order and case; other columns ignored);\n"
    "                  FILE - is standard input\n"
    "  --output FILE   write the results there instead of to standard output: a\n"
    "                  file is replaced whole after the last row, never half-written;\n"
    "                  a device, FIFO or terminal is written into\n"
    "  --format csv    CSV (the default); --format json: a JSON array, one object\n"
    "                  a row\n"
    "  --progress      show progress on standard error even when it is not a terminal\n"
    "The results are CSV with the columns\n"
    "  {columns}\n"
    "numbers with \".\" and every digit needed to read back the same value; a refused\n"
    "row keeps its cells as read, leaves the results empty and gives the reason in\n"
    "error, worded as for one case (\"sd: must be greater than 0 (got -15)\").\n"
    "The limits are empty for a sample of 2, and on the side a one-sided interval\n"
    "omits. Text cells that begin with =, +, -, @, a tab or a CR are written as '\n"
    "and the text, quoted, so that a spreadsheet does not run them (JSON keeps them\n"
    "as they are). Rows are written as they complete, in either format; a record\n"
    "longer than 1 MiB or input that is not UTF-8 text ends the run (exit 2).\n"
    "Progress is shown on standard error when it is a terminal and the table takes\n"
    "more than a second.\n"
    "\n"
    "JSON: one case is an object with the keys t, df, one_tailed, two_tailed,\n"
    "percent_below, lower_pct, upper_pct, effect_size, effect_lower, effect_upper,\n"
    "level, interval, method, draws, seed, summary (null where there is no value);\n"
    "a table's rows add label, mean, sd, n, score and error.\n"
    "\n"
    "A score allowing for covariates (one case; the test is given by --mean, --sd,\n"
    "--n and --score, with --level, --interval, --format and --sentence as above):\n"
    "  --covariate MEAN,SD,VALUE,R\n"
    "                  one covariate: its control mean and SD, the individual's\n"
    "                  value and its correlation with the test; once for each\n"
    "                  covariate, 1 to 5 of them, numbered 1, 2, ... in that order\n"
    "  --covariate-correlation I,J,R\n"
    "                  the correlation R of covariates I and J; needed for every\n"
    "                  pair (a missing pair is refused, never taken as 0)\n"
    "The JSON object has the keys predicted, s_yx, df, t, one_tailed, two_tailed,\n"
    "percent_below, lower_pct, upper_pct, effect_size, effect_lower, effect_upper,\n"
    "level, interval, summary. Without --covariate the plain single case is run.\n"
    "\n"
    "The power of the one-tailed test (no other option but --format):\n"
    "  --power           asks for it\n"
    "  --effect DELTA    the individual's distance from the control mean in control\n"
    "                    SDs (negative for a deficit)\n"
    "  --n N             the power with N controls (JSON: power_random_case,\n"
    "                    power_fixed_score, ceiling)\n"
    "  --target-power P  the smallest numbers of controls that reach power P\n"
    "                    (JSON: n_random_case, n_fixed_score; null when not\n"
    "                    reachable); with --n too, both and all five keys\n"
    "  --alpha A         the test's significance level, above 0 and at most 0.5\n"
    "                    (default 0.05)\n"
    "\n"
    "The controls' raw scores instead of --mean, --sd and --n (one case):\n"
    "  --controls FILE  CSV with a header row, one row per control, one column per\n"
    "                   measure (other columns ignored); numbers with \".\"\n"
    "  --task COLUMN    the column of the test: its mean, SD (divisor n - 1) and n\n"
    "                   over the controls with a value there; an empty cell leaves\n"
    "                   that control out, a cell that is not a number ends the run\n"
    "The report adds how many controls were used and skipped and the W test of\n"
    "normality of their scores (3 to 5000 controls); the JSON adds controls_file,\n"
    "controls_n, controls_skipped, controls_mean, controls_sd, normality_w and\n"
    "normality_p.\n"
    "\n"
    "  -h, --help      show this help\n"
    "  -v, --version   show the version\n"
    "\n"
    "Exit status: 0 done; 1 a table in which some rows were refused; 2 a refused\n"
    "value of one case or option, a table that cannot be read or lacks a column, an\n"
    "output that cannot be written, or wrong arguments.\n";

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

// --help, --version and a report: the text, or a message saying why it could not be written.
int WriteStandardOutput(const std::string& text)
{
    if (WriteAll(stdout, text))
        return CaseExit::Done;
    PrintError(QStringLiteral("cannot write to standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return CaseExit::Failed;
}

// --format (`textFormat` when not given) must name `textFormat` or json: true for json, false
// for the text format; nothing, after the message, for anything else.
std::optional<bool> FormatIsJson(const QCommandLineParser& parser, const QCommandLineOption& format,
                                 const QString& textFormat)
{
    const QString formatName = parser.isSet(format) ? parser.value(format) : textFormat;
    if (formatName != textFormat && formatName != QLatin1String("json")) {
        PrintError(QStringLiteral("format: must be %1 or json (got %2)")
                       .arg(textFormat, formatName.isEmpty() ? QStringLiteral("nothing") : formatName));
        return std::nullopt;
    }
    return formatName == QLatin1String("json");
}

// The analysis the one-case options and --table run: the first the program offers.
const Analysis& TheAnalysis()
{
    return *Analyses().front();
}

int RunOne(const Analysis& analysis, const std::vector<std::string>& entries, const std::optional<std::string>& notes,
           const AnalysisOptions& options, bool json)
{
    const OneCaseOutcome outcome = RunOneCase(
        analysis, entries, notes ? std::optional<std::string_view>(*notes) : std::nullopt, options);
    if (!outcome.Computed()) {
        PrintError(QString::fromStdString(outcome.refusal));
        return CaseExit::Failed;
    }
    // The notes are the user's text: on a terminal their control characters show visibly.
    const std::string text = json ? OneCaseJson(analysis, outcome) : ReportText(outcome.reportLines);
    return WriteStandardOutput(ForDescriptor(STDOUT_FILENO, text));
}

// The single case with its mean, SD and n from a controls file's column: the entries
// as if typed, the report with the controls' lines after it, the JSON with the file,
// the counts and the W test. Fewer than two controls are refused by the n entry's own
// rule (the mean and SD entries then hold placeholders that are never used).
int RunOneFromControls(const std::string& file, const std::string& column, std::vector<std::string> entries,
                       const std::optional<std::string>& notes, const AnalysisOptions& options, bool json)
{
    const std::vector<std::string> columns = {column};
    ControlsSummary summary;
    try {
        summary = ReadControlsFile(file, columns);
    } catch (const ControlsFileError& e) {
        PrintError(QString::fromStdString(e.what()));
        return CaseExit::Failed;
    }
    const SingleCaseControls controls = SingleCaseFromControls(summary);
    const Analysis& analysis = TheAnalysis();
    for (std::size_t i = 0; i < analysis.inputs.size(); ++i) {
        const std::string_view name = analysis.inputs[i].name;
        if (name == "mean")
            entries[i] = ControlsEntryText(controls.task.mean.value_or(0));
        else if (name == "sd")
            entries[i] = controls.task.sd ? ControlsEntryText(*controls.task.sd) : "1";
        else if (name == "n")
            entries[i] = std::to_string(controls.n);
    }
    const OneCaseOutcome outcome = RunOneCase(
        analysis, entries, notes ? std::optional<std::string_view>(*notes) : std::nullopt, options);
    if (!outcome.Computed()) {
        PrintError(QString::fromStdString(outcome.refusal));
        return CaseExit::Failed;
    }
    std::string text;
    if (json) {
        JsonValue::Object object = analysis.json(outcome.result);
        const std::optional<stats::tNormality_w>& w = controls.task.normality.test;
        object.emplace_back("controls_file", controls.file);
        object.emplace_back("controls_n", controls.n);
        object.emplace_back("controls_skipped", controls.skipped);
        object.emplace_back("controls_mean", controls.task.mean);
        object.emplace_back("controls_sd", controls.task.sd);
        object.emplace_back("normality_w", w ? std::optional<double>(w->w) : std::nullopt);
        object.emplace_back("normality_p", w ? std::optional<double>(w->p) : std::nullopt);
        text = JsonText(JsonValue(std::move(object))) + "\n";
    } else {
        std::vector<std::string> lines = outcome.reportLines;
        for (std::string& line : ControlsReportLines(summary))
            lines.push_back(std::move(line));
        text = ReportText(lines);
    }
    return WriteStandardOutput(ForDescriptor(STDOUT_FILENO, text));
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
        error_ = file_ != nullptr ? file_->Write(pending_) : ::WriteAll(STDOUT_FILENO, pending_);
        pending_.clear();
        return error_ == 0;
    }

    int Error() const { return error_; }

private:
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

int RunTable(const QString& tablePath, const QString& outputPath, bool forceProgress, const TableSettings& settings)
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
        },
        settings);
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
    std::vector<QCommandLineOption> analysisOptions;  // --level, --interval, --method, --draws, --seed
    for (const std::string_view name : CaseOptionNames)
        analysisOptions.emplace_back(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), QString(),
                                     QStringLiteral("VALUE"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    // The score allowing for covariates (repeatable lists) and the power of the test.
    const QCommandLineOption covariate(QStringLiteral("covariate"), QString(), QStringLiteral("MEAN,SD,VALUE,R"));
    const QCommandLineOption covariatePair(QStringLiteral("covariate-correlation"), QString(), QStringLiteral("I,J,R"));
    const QCommandLineOption power(QStringLiteral("power"));
    const QCommandLineOption effect(QStringLiteral("effect"), QString(), QStringLiteral("DELTA"));
    const QCommandLineOption alpha(QStringLiteral("alpha"), QString(), QStringLiteral("A"));
    const QCommandLineOption targetPower(QStringLiteral("target-power"), QString(), QStringLiteral("P"));
    const QCommandLineOption effectSize(QStringLiteral("effect-size"));
    const QCommandLineOption sentence(QStringLiteral("sentence"));
    const QCommandLineOption progressOption(QStringLiteral("progress"));
    const QCommandLineOption controlsFile(QStringLiteral("controls"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption controlsTask(QStringLiteral("task"), QString(), QStringLiteral("COLUMN"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    QList<QCommandLineOption> all(inputs.begin(), inputs.end());
    all << notes << table << output << progressOption;
    all.append(QList<QCommandLineOption>(analysisOptions.begin(), analysisOptions.end()));
    all << format << effectSize << sentence << help << version;
    all << covariate << covariatePair << power << effect << alpha << targetPower;
    all << controlsFile << controlsTask;
    parser.addOptions(all);

    if (!parser.parse(QCoreApplication::arguments()))
        return UsageError(parser.errorText());
    if (parser.isSet(help)) {
        std::string columns;
        for (const std::string& column : TableColumns(TheAnalysis()))
            columns += (columns.empty() ? "" : ",") + column;
        std::string text = HelpText;
        text.replace(text.find("{columns}"), std::string_view("{columns}").size(), columns);
        text.replace(text.find("{seed}"), std::string_view("{seed}").size(), std::to_string(CaseOptions::DefaultSeed));
        return WriteStandardOutput(text);
    }
    if (parser.isSet(version))
        return WriteStandardOutput(std::string(ProgramName) + " " + CASEBAND_VERSION + "\n");
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    for (const QCommandLineOption& option : all)
        if (option.names() != covariate.names() && option.names() != covariatePair.names() &&
            parser.values(option).size() > 1)
            return UsageError(QStringLiteral("--%1 is given more than once").arg(option.names().constLast()));

    // Which question: the power of the test, the score allowing for covariates, or the plain
    // single case (one case or a table).
    const QCommandLineOption sampleSize(QStringLiteral("n"));  // shared by every question
    if (!parser.isSet(power))
        for (const QCommandLineOption* option : {&effect, &alpha, &targetPower})
            if (parser.isSet(*option))
                return UsageError(QStringLiteral("--%1 goes with --power").arg(option->names().constFirst()));
    if (parser.isSet(power)) {
        for (const QCommandLineOption& option : all) {
            const bool belongs = option.names() == sampleSize.names() || option.names() == power.names() ||
                                 option.names() == effect.names() || option.names() == alpha.names() ||
                                 option.names() == targetPower.names() || option.names() == format.names();
            if (!belongs && parser.isSet(option))
                return UsageError(QStringLiteral("--power takes --n, --effect, --alpha, --target-power and --format, "
                                                 "not --%1")
                                      .arg(option.names().constLast()));
        }
        if (!parser.isSet(effect) || (!parser.isSet(sampleSize) && !parser.isSet(targetPower)))
            return UsageError(QStringLiteral("--power needs --effect DELTA and --n N, --target-power P or both"));
        const std::optional<bool> json = FormatIsJson(parser, format, QStringLiteral("text"));
        if (!json)
            return CaseExit::Failed;
        const Analysis& analysis = PowerAnalysis(parser.isSet(sampleSize), parser.isSet(targetPower));
        std::vector<std::string> entries;
        for (const AnalysisInput& input : analysis.inputs) {
            const QString name = QString::fromLatin1(input.name.data(), static_cast<qsizetype>(input.name.size()));
            entries.push_back(parser.isSet(name) ? ToUtf8(parser.value(name))
                              : input.name == "alpha" ? std::string(DefaultAlphaEntry)
                                                      : std::string());
        }
        return RunOne(analysis, entries, std::nullopt, {}, *json);
    }
    const bool withCovariates = parser.isSet(covariate) || parser.isSet(covariatePair);
    const bool fromControls = parser.isSet(controlsFile);
    if (fromControls != parser.isSet(controlsTask))
        return UsageError(QStringLiteral("--controls FILE and --task COLUMN go together"));
    if (fromControls) {
        for (const QCommandLineOption* option : {&table, &covariate, &covariatePair})
            if (parser.isSet(*option))
                return UsageError(QStringLiteral("--controls takes the plain single case, not --%1")
                                      .arg(option->names().constFirst()));
        for (const AnalysisInput& input : TheAnalysis().inputs)
            if (input.name != "score" &&
                parser.isSet(QString::fromLatin1(input.name.data(), static_cast<qsizetype>(input.name.size()))))
                return UsageError(QStringLiteral("--controls gives the mean, the SD and n: leave out --%1")
                                      .arg(QString::fromLatin1(input.name.data(), static_cast<qsizetype>(input.name.size()))));
    }

    bool oneCase = parser.isSet(notes);
    QStringList caseOptions;
    for (const QCommandLineOption& input : inputs) {
        oneCase = oneCase || parser.isSet(input);
        caseOptions << QStringLiteral("--") + input.names().constFirst();
    }
    const bool isTable = parser.isSet(table);
    if (isTable && withCovariates)
        return UsageError(QStringLiteral("--table takes the plain single case; give covariates with one case"));
    if (withCovariates && parser.isSet(notes))
        return UsageError(QStringLiteral("--notes goes into the plain single case's report, not the report "
                                         "allowing for covariates"));
    oneCase = oneCase || withCovariates || fromControls;
    if (isTable && oneCase)
        return UsageError(QStringLiteral("--table takes its cases from the file, not from %1 or --notes")
                              .arg(caseOptions.join(QStringLiteral(", "))));
    if (!isTable && parser.isSet(output))
        return UsageError(QStringLiteral("--output needs --table"));
    if (!isTable && parser.isSet(progressOption))
        return UsageError(QStringLiteral("--progress needs --table"));
    if (!isTable && !oneCase)
        return UsageError(QStringLiteral("give one case (%1) or --table").arg(caseOptions.join(QStringLiteral(", "))));

    // The format: a table is CSV or JSON, one case its text report or JSON.
    const std::optional<bool> jsonFormat =
        FormatIsJson(parser, format, isTable ? QStringLiteral("csv") : QStringLiteral("text"));
    if (!jsonFormat)
        return CaseExit::Failed;
    const bool json = *jsonFormat;
    const bool textReport = !isTable && !json;
    for (const QCommandLineOption* flag : {&effectSize, &sentence})
        if (parser.isSet(*flag) && !textReport)
            return UsageError(QStringLiteral("--%1 adds to the text report of one case (not to --table or --format json)")
                                  .arg(flag->names().constFirst()));
    if (json && parser.isSet(notes))
        return UsageError(QStringLiteral("--notes goes into the text report; JSON has no place for it"));

    // The analysis options, each refused by its name and rule as the entries are.
    ReportOptions options;
    for (std::size_t i = 0; i < analysisOptions.size(); ++i) {
        if (!parser.isSet(analysisOptions[i]))
            continue;
        if (const std::optional<Refusal> refusal =
                ReadCaseOption(CaseOptionNames[i], ToUtf8(parser.value(analysisOptions[i])), options.analysis)) {
            PrintError(QString::fromStdString(refusal->Text()));
            return CaseExit::Failed;
        }
    }
    options.showEffectSize = parser.isSet(effectSize);
    options.showSentence = parser.isSet(sentence);
    const AnalysisOptions settings = SingleCaseSettings(options);

    if (isTable)
        return RunTable(parser.value(table), parser.value(output), parser.isSet(progressOption),
                        TableSettings{settings, json ? TableFormat::Json : TableFormat::Csv});
    std::vector<std::string> entries;
    for (const QCommandLineOption& input : inputs)
        entries.push_back(ToUtf8(parser.value(input)));
    if (withCovariates) {
        std::vector<std::string> covariates;
        std::vector<std::string> pairs;
        for (const QString& text : parser.values(covariate))
            covariates.push_back(ToUtf8(text));
        for (const QString& text : parser.values(covariatePair))
            pairs.push_back(ToUtf8(text));
        std::variant<CovariateCase, Refusal> read = CovariateCaseEntries(entries, covariates, pairs);
        if (const auto* refusal = std::get_if<Refusal>(&read)) {
            PrintError(QString::fromStdString(refusal->Text()));
            return CaseExit::Failed;
        }
        const CovariateCase& c = std::get<CovariateCase>(read);
        return RunOne(CovariateAnalysis(c.covariates), c.entries, std::nullopt, settings, json);
    }
    std::optional<std::string> notesText;
    if (parser.isSet(notes))
        notesText = ToUtf8(parser.value(notes));
    if (fromControls)
        return RunOneFromControls(QFile::encodeName(parser.value(controlsFile)).toStdString(),
                                  ToUtf8(parser.value(controlsTask)), entries, notesText, settings, json);
    return RunOne(TheAnalysis(), entries, notesText, settings, json);
}
