// The command line's glue: options through QCommandLineParser (one per input of the
// analysis), the table read through QFile and written whole (ReplaceFileWhole, as Save
// Output writes), progress on a terminal, exit statuses. The checks, the analysis, the CSV
// and the report are in analysis/ and io/ (no Qt).
#include "CommandLine.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include "AtomicFile.h"
#include "CaseOptionText.h"
#include "CaseTable.h"
#include "CovariateAnalysis.h"
#include "CovariateArguments.h"
#include "PowerAnalysis.h"
#include "ProgressLine.h"
#include "Analysis.h"
#include "SingleCaseAnalysis.h"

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
    "       caseband --table FILE [--output FILE] [OPTIONS] [--format csv|json]\n"
    "       caseband --mean VALUE --sd VALUE --n VALUE --score VALUE\n"
    "                --covariate MEAN,SD,VALUE,R...\n"
    "                [--covariate-correlation I,J,R...]\n"
    "                [--level VALUE] [--interval KIND] [--format text|json]\n"
    "                [--sentence]\n"
    "       caseband --power --effect DELTA [--n N] [--target-power P] [--alpha A]\n"
    "                [--format text|json]\n"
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
    "  --output FILE   write the results there (replaced whole, never half-written)\n"
    "                  instead of to standard output\n"
    "  --format csv    CSV (the default); --format json: a JSON array, one object\n"
    "                  a row\n"
    "The results are CSV with the columns\n"
    "  {columns}\n"
    "numbers with \".\" and every digit needed to read back the same value; a refused\n"
    "row keeps its cells as read, leaves the results empty and gives the reason in\n"
    "error, worded as for one case (\"sd: must be greater than 0 (got -15)\").\n"
    "The limits are empty for a sample of 2, and on the side a one-sided interval\n"
    "omits. Progress is shown on standard error when it is a terminal and the table\n"
    "takes more than a second.\n"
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
    "  -h, --help      show this help\n"
    "  -v, --version   show the version\n"
    "\n"
    "Exit status: 0 done; 1 a table in which some rows were refused; 2 a refused\n"
    "value of one case or option, a table that cannot be read or lacks a column, an\n"
    "output that cannot be written, or wrong arguments.\n";

void PrintError(const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", ProgramName, text.toLocal8Bit().constData());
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

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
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
    if (!WriteAll(stdout, json ? OneCaseJson(analysis, outcome) : ReportText(outcome.reportLines))) {
        PrintError(QStringLiteral("cannot write to standard output"));
        return CaseExit::Failed;
    }
    return CaseExit::Done;
}

int RunTable(const QString& tablePath, const QString& outputPath, const TableSettings& settings)
{
    QFile in;
    const bool fromStdin = tablePath == QLatin1String("-");
    const QString shownName = fromStdin ? QStringLiteral("standard input") : tablePath;
    bool opened = fromStdin ? in.open(stdin, QIODevice::ReadOnly) : (in.setFileName(tablePath), in.open(QIODevice::ReadOnly));
    QByteArray text;
    if (opened) {
        text = in.readAll();
        opened = in.error() == QFileDevice::NoError;
    }
    if (!opened) {
        PrintError(QStringLiteral("cannot read %1: %2").arg(shownName, in.errorString()));
        return CaseExit::Failed;
    }
    in.close();

    ProgressLine progress(stderr, isatty(fileno(stderr)) == 1, std::chrono::seconds(1));
    const TableRun run =
        RunCaseTable(TheAnalysis(), std::string_view(text.constData(), static_cast<std::size_t>(text.size())), 0,
                     [&progress](std::size_t done, std::size_t total) { progress.Update(done, total); }, settings);
    progress.Finish();
    if (!run.read) {
        PrintError(QStringLiteral("%1: %2").arg(shownName, QString::fromStdString(run.error)));
        return CaseExit::Failed;
    }

    if (outputPath.isEmpty()) {
        if (!WriteAll(stdout, run.csv)) {
            PrintError(QStringLiteral("cannot write to standard output"));
            return CaseExit::Failed;
        }
    } else {
        // Readers see the old file or the whole new one, as with Save Output.
        ReplaceOptions options;
        options.throughLink = true;
        if (const int error = ReplaceFileWhole(QFile::encodeName(outputPath).toStdString(), run.csv, options)) {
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
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    QList<QCommandLineOption> all(inputs.begin(), inputs.end());
    all << notes << table << output;
    all.append(QList<QCommandLineOption>(analysisOptions.begin(), analysisOptions.end()));
    all << format << effectSize << sentence << help << version;
    all << covariate << covariatePair << power << effect << alpha << targetPower;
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
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? CaseExit::Done : CaseExit::Failed;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", ProgramName, CASEBAND_VERSION);
        return std::fflush(stdout) == 0 ? CaseExit::Done : CaseExit::Failed;
    }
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
        const QString formatName = parser.isSet(format) ? parser.value(format) : QStringLiteral("text");
        if (formatName != QLatin1String("text") && formatName != QLatin1String("json")) {
            PrintError(QStringLiteral("format: must be text or json (got %1)")
                           .arg(formatName.isEmpty() ? QStringLiteral("nothing") : formatName));
            return CaseExit::Failed;
        }
        const Analysis& analysis = PowerAnalysis(parser.isSet(sampleSize), parser.isSet(targetPower));
        std::vector<std::string> entries;
        for (const AnalysisInput& input : analysis.inputs) {
            const QString name = QString::fromLatin1(input.name.data(), static_cast<qsizetype>(input.name.size()));
            entries.push_back(parser.isSet(name) ? Utf8(parser.value(name))
                              : input.name == "alpha" ? std::string(DefaultAlphaEntry)
                                                      : std::string());
        }
        return RunOne(analysis, entries, std::nullopt, {}, formatName == QLatin1String("json"));
    }
    const bool withCovariates = parser.isSet(covariate) || parser.isSet(covariatePair);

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
    oneCase = oneCase || withCovariates;
    if (isTable && oneCase)
        return UsageError(QStringLiteral("--table takes its cases from the file, not from %1 or --notes")
                              .arg(caseOptions.join(QStringLiteral(", "))));
    if (!isTable && parser.isSet(output))
        return UsageError(QStringLiteral("--output needs --table"));
    if (!isTable && !oneCase)
        return UsageError(QStringLiteral("give one case (%1) or --table").arg(caseOptions.join(QStringLiteral(", "))));

    // The format: a table is CSV or JSON, one case its text report or JSON.
    const QString formatName = parser.isSet(format) ? parser.value(format)
                                                    : (isTable ? QStringLiteral("csv") : QStringLiteral("text"));
    const QString textFormat = isTable ? QStringLiteral("csv") : QStringLiteral("text");
    if (formatName != textFormat && formatName != QLatin1String("json")) {
        PrintError(QStringLiteral("format: must be %1 or json (got %2)")
                       .arg(textFormat, formatName.isEmpty() ? QStringLiteral("nothing") : formatName));
        return CaseExit::Failed;
    }
    const bool json = formatName == QLatin1String("json");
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
                ReadCaseOption(CaseOptionNames[i], Utf8(parser.value(analysisOptions[i])), options.analysis)) {
            PrintError(QString::fromStdString(refusal->Text()));
            return CaseExit::Failed;
        }
    }
    options.showEffectSize = parser.isSet(effectSize);
    options.showSentence = parser.isSet(sentence);
    const AnalysisOptions settings = SingleCaseSettings(options);

    if (isTable)
        return RunTable(parser.value(table), parser.value(output),
                        TableSettings{settings, json ? TableFormat::Json : TableFormat::Csv});
    std::vector<std::string> entries;
    for (const QCommandLineOption& input : inputs)
        entries.push_back(Utf8(parser.value(input)));
    if (withCovariates) {
        std::vector<std::string> covariates;
        std::vector<std::string> pairs;
        for (const QString& text : parser.values(covariate))
            covariates.push_back(Utf8(text));
        for (const QString& text : parser.values(covariatePair))
            pairs.push_back(Utf8(text));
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
        notesText = Utf8(parser.value(notes));
    return RunOne(TheAnalysis(), entries, notesText, settings, json);
}
