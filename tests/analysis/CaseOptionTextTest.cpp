// The analysis options as the command line gives them (each value read or refused by name
// and rule), and the single case's description under options: the named settings read back
// as the options they came from, a settings value no option can hold refused, and the
// fields, report and JSON of one computation agreeing with the analysis called directly.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "CaseOptionText.h"
#include "CaseTable.h"
#include "EffectSize.h"
#include "OutcomeLines.h"
#include "SingleCaseAnalysis.h"
#include "TableRowKeys.h"

namespace {

// ---- ReadCaseOption ----

struct Accepted {
    const char* name;
    const char* text;
    CaseOptions expected;  // the defaults with this one option changed
};

CaseOptions With(void (*change)(CaseOptions&))
{
    CaseOptions o;
    change(o);
    return o;
}

TEST(ReadCaseOption, AcceptedValues)
{
    const Accepted rows[] = {
        {"level", "90", With([](CaseOptions& o) { o.levelPercent = 90; })},
        {"level", "50", With([](CaseOptions& o) { o.levelPercent = 50; })},
        {"level", "99.9", With([](CaseOptions& o) { o.levelPercent = 99.9; })},
        {"level", " 97.5 ", With([](CaseOptions& o) { o.levelPercent = 97.5; })},  // blanks skipped, as in entries
        {"interval", "two-sided", With([](CaseOptions& o) { o.interval = IntervalKind::TwoSided; })},
        {"interval", "lower", With([](CaseOptions& o) { o.interval = IntervalKind::Lower; })},
        {"interval", "upper", With([](CaseOptions& o) { o.interval = IntervalKind::Upper; })},
        {"method", "bayes", With([](CaseOptions& o) { o.method = EstimateMethod::Bayes; })},
        {"method", "classical", With([](CaseOptions& o) { o.method = EstimateMethod::Classical; })},
        {"draws", "1", With([](CaseOptions& o) { o.method = EstimateMethod::Bayes, o.draws = 1; })},
        {"draws", "100000000", With([](CaseOptions& o) { o.method = EstimateMethod::Bayes, o.draws = 100000000; })},
        {"seed", "0", With([](CaseOptions& o) { o.method = EstimateMethod::Bayes, o.seed = 0; })},
        {"seed", "4294967295", With([](CaseOptions& o) { o.method = EstimateMethod::Bayes, o.seed = 4294967295u; })},
        {"seed", "7.0", With([](CaseOptions& o) { o.method = EstimateMethod::Bayes, o.seed = 7; })},
    };
    for (const Accepted& row : rows) {
        CaseOptions o;
        // The draws and the seed are read after --method bayes.
        o.method = row.expected.method;
        const std::optional<Refusal> refusal = ReadCaseOption(row.name, row.text, o);
        EXPECT_FALSE(refusal.has_value()) << row.name << " " << row.text << ": " << refusal->Text();
        EXPECT_EQ(o, row.expected) << row.name << " " << row.text;
    }
}

TEST(ReadCaseOption, RefusalsNameTheOptionTheRuleAndTheValue)
{
    struct Refused {
        const char* name;
        const char* text;
        const char* message;
    };
    const Refused rows[] = {
        {"level", "120", "level: must be from 50 to 99.9 (got 120)"},
        {"level", "49.99", "level: must be from 50 to 99.9 (got 49.99)"},
        {"level", "99.95", "level: must be from 50 to 99.9 (got 99.95)"},
        {"level", "95%", "level: must be from 50 to 99.9 (got 95%)"},
        {"level", "0.95", "level: must be from 50 to 99.9 (got 0.95)"},
        {"level", "", "level: must be from 50 to 99.9 (got nothing)"},
        {"level", "9e1", "level: must be from 50 to 99.9 (got 9e1)"},
        {"interval", "both", "interval: must be two-sided, lower or upper (got both)"},
        {"interval", "Lower", "interval: must be two-sided, lower or upper (got Lower)"},
        {"method", "bayesian", "method: must be classical or bayes (got bayesian)"},
        {"draws", "0", "draws: must be a whole number from 1 to 100000000 (got 0)"},
        {"draws", "100000001", "draws: must be a whole number from 1 to 100000000 (got 100000001)"},
        {"draws", "1000.5", "draws: must be a whole number from 1 to 100000000 (got 1000.5)"},
        {"draws", "-5", "draws: must be a whole number from 1 to 100000000 (got -5)"},
        {"seed", "-1", "seed: must be a whole number from 0 to 4294967295 (got -1)"},
        {"seed", "4294967296", "seed: must be a whole number from 0 to 4294967295 (got 4294967296)"},
        {"seed", "x", "seed: must be a whole number from 0 to 4294967295 (got x)"},
        {"colour", "red", "colour: is not an option (got red)"},
    };
    for (const Refused& row : rows) {
        CaseOptions o;
        o.levelPercent = 80;  // a refusal leaves what was read before
        o.method = EstimateMethod::Bayes;
        CaseOptions before = o;
        const std::optional<Refusal> refusal = ReadCaseOption(row.name, row.text, o);
        ASSERT_TRUE(refusal.has_value()) << row.name << " " << row.text;
        EXPECT_EQ(refusal->Text(), row.message);
        EXPECT_EQ(o, before) << row.name << " " << row.text;
    }
}

// With the classical method the draws and the seed would change nothing: refused, not
// silently ignored (they were read and dropped).
TEST(ReadCaseOption, DrawsAndSeedAreRefusedWithTheClassicalMethod)
{
    for (const char* name : {"draws", "seed"}) {
        CaseOptions o;
        const CaseOptions before = o;
        const std::optional<Refusal> refusal = ReadCaseOption(name, "5000", o);
        ASSERT_TRUE(refusal.has_value()) << name;
        EXPECT_EQ(refusal->Text(), std::string(name) + ": is used by the Bayesian estimate only: give --method bayes "
                                                       "as well (got 5000)");
        EXPECT_EQ(o, before);
    }
}

// ---- the description under options ----

// The fields of one computation are those of AnalyseCase, in the order of the table's
// columns, with the omitted side and a sample of two empty.
TEST(SingleCaseAnalysis, FieldsFollowTheOptions)
{
    struct Row {
        double n;
        double level;
        IntervalKind kind;
    };
    for (const Row& row : {Row{10, 90, IntervalKind::TwoSided}, Row{10, 95, IntervalKind::Lower},
                           Row{10, 99.9, IntervalKind::Upper}, Row{2, 80, IntervalKind::TwoSided}}) {
        SCOPED_TRACE("n " + std::to_string(row.n) + " level " + std::to_string(row.level) + " " +
                     std::string(IntervalName(row.kind)));
        ReportOptions o;
        o.analysis.levelPercent = row.level;
        o.analysis.interval = row.kind;
        const AnalysisResult r = SingleCaseAnalysis().compute({100, 15, row.n, 70}, AnalysisOptions{o});
        const CaseAnalysis a = *AnalyseCase(100, 15, row.n, 70, o.analysis, 1).value;
        ASSERT_EQ(r.fields.size(), SingleCaseFields.size());
        EXPECT_EQ(r.fields[0], a.test.TValue);
        EXPECT_EQ(r.fields[1], a.test.OneTailedP);
        EXPECT_EQ(r.fields[2], a.test.TwoTailedP);
        EXPECT_EQ(r.fields[3], a.percentBelow);
        EXPECT_EQ(r.fields[6], -2.0);  // (70 - 100) / 15
        const bool lower = row.n > 2 && row.kind != IntervalKind::Upper;
        const bool upper = row.n > 2 && row.kind != IntervalKind::Lower;
        EXPECT_EQ(r.fields[4].has_value(), lower);
        EXPECT_EQ(r.fields[7].has_value(), lower);
        EXPECT_EQ(r.fields[5].has_value(), upper);
        EXPECT_EQ(r.fields[8].has_value(), upper);
        if (lower) {
            EXPECT_EQ(r.fields[4], a.limits.percent.lower);
            EXPECT_EQ(r.fields[7], a.limits.effect.lower);
        }
        if (upper) {
            EXPECT_EQ(r.fields[5], a.limits.percent.upper);
            EXPECT_EQ(r.fields[8], a.limits.effect.upper);
        }
    }
}

// The report under options other than the defaults: the report's own lines up to the
// probabilities, then OutcomeReportLines; under the defaults the report as it has always
// been (no line names a kind or adds the effect size).
TEST(SingleCaseAnalysis, ReportEndsWithTheOptionsLines)
{
    std::setlocale(LC_ALL, "C");
    const std::vector<std::string> entries{"100", "15", "10", "70"};
    const OneCaseOutcome plain = RunOneCase(SingleCaseAnalysis(), entries);
    ASSERT_TRUE(plain.Computed()) << plain.refusal;

    ReportOptions o;
    o.analysis.levelPercent = 90;
    o.showEffectSize = true;
    o.showSentence = true;
    const OneCaseOutcome shaped = RunOneCase(SingleCaseAnalysis(), entries, std::nullopt, AnalysisOptions{o});
    ASSERT_TRUE(shaped.Computed()) << shaped.refusal;
    const CaseAnalysis a = *AnalyseCase(100, 15, 10, 70, o.analysis, 1).value;
    const std::vector<std::string> tail = OutcomeReportLines(a, o);

    // The common head: everything before the percentage line.
    std::size_t head = 0;
    while (head < plain.reportLines.size() && !plain.reportLines[head].starts_with(" Estimated percentage"))
        ++head;
    ASSERT_LT(head, plain.reportLines.size());
    ASSERT_EQ(shaped.reportLines.size(), head + tail.size());
    for (std::size_t i = 0; i < head; ++i)
        EXPECT_EQ(shaped.reportLines[i], plain.reportLines[i]) << "line " << i;
    for (std::size_t i = 0; i < tail.size(); ++i)
        EXPECT_EQ(shaped.reportLines[head + i], tail[i]) << "line " << head + i;
    // The published 90% limits of the worked example, 0.1912% and 14.8126%.
    EXPECT_EQ(shaped.reportLines[head + 1], " 90% lower confidence limit on the percentage = 0.19%");
    EXPECT_EQ(shaped.reportLines[head + 2], " 90% upper confidence limit on the percentage = 14.81%");

    // Under the defaults the tail is the report's own: the 95% limits 0.10% and 18.84%.
    EXPECT_EQ(plain.reportLines[head + 1], " 95% lower confidence limit on the percentage = 0.10%");
    EXPECT_EQ(plain.reportLines[head + 2], " 95% upper confidence limit on the percentage = 18.84%");
    EXPECT_EQ(plain.reportLines.size(), head + 4);
}

// The one-case JSON and the table's objects come from the same computation: a table's
// object is "label", the inputs, the case's keys and "error".
TEST(TableJsonObject, TheCasesKeysBetweenTheInputsAndTheError)
{
    ReportOptions o;
    o.analysis.interval = IntervalKind::Lower;
    const AnalysisOptions settings = AnalysisOptions{o};
    const CaseRow row{"a \"quoted\" label", {"100", "15", "10", "70"}};
    const CaseOutcome outcome = RunCaseRow(SingleCaseAnalysis(), row, settings);
    ASSERT_TRUE(outcome.Computed()) << outcome.error;
    const JsonValue::Object object = TableJsonObject(SingleCaseAnalysis(), row, outcome, settings);
    std::vector<std::string> keys;
    for (const auto& [key, value] : object)
        keys.push_back(key);
    EXPECT_EQ(keys, TableRowKeys);

    // The text of the whole table is the pieces a streaming writer puts out, in order.
    const CaseRow refused{"b", {"100", "0", "10", "70"}};
    const CaseOutcome refusedOutcome = RunCaseRow(SingleCaseAnalysis(), refused, settings);
    ASSERT_FALSE(refusedOutcome.Computed());
    TableSettings table{settings, TableFormat::Json};
    const TableRun run = RunCaseTable(SingleCaseAnalysis(),
                                      "label,mean,sd,n,score\n\"a \"\"quoted\"\" label\",100,15,10,70\nb,100,0,10,70\n",
                                      2, {}, table);
    const std::string pieces =
        TableStart(SingleCaseAnalysis(), TableFormat::Json) +
        TableRowText(SingleCaseAnalysis(), TableFormat::Json, 0, row, outcome, settings) +
        TableRowText(SingleCaseAnalysis(), TableFormat::Json, 1, refused, refusedOutcome, settings) +
        TableEnd(TableFormat::Json);
    EXPECT_EQ(run.csv, pieces);
    EXPECT_TRUE(run.csv.starts_with("[\n{\"label\":\"a \\\"quoted\\\" label\",\"mean\":100,\"sd\":15,\"n\":10,"))
        << run.csv;
    EXPECT_TRUE(run.csv.ends_with("\"error\":\"sd: must be greater than 0 (got 0)\"}\n]\n")) << run.csv;
    // An empty table is an empty array.
    EXPECT_EQ(RunCaseTable(SingleCaseAnalysis(), "mean,sd,n,score\n", 1, {}, table).csv, "[\n]\n");
}

// A Bayesian table gives the same rows on any number of threads, and the same seed the
// same rows; another seed other posterior numbers but the same classical ones.
TEST(RunCaseTable, BayesianRowsDependOnTheSeedAloneNotOnThreads)
{
    ReportOptions o;
    o.analysis.method = EstimateMethod::Bayes;
    o.analysis.draws = 20000;
    const std::string table = "mean,sd,n,score\n100,15,10,70\n100,15,20,130\n10,2,5,10.5\n100,15,2,70\n";
    const TableRun one = RunCaseTable(SingleCaseAnalysis(), table, 1, {}, {AnalysisOptions{o}, TableFormat::Csv});
    ASSERT_TRUE(one.read);
    EXPECT_FALSE(one.anyRefused) << one.csv;
    for (const unsigned threads : {2U, 4U})
        EXPECT_EQ(RunCaseTable(SingleCaseAnalysis(), table, threads, {}, {AnalysisOptions{o}, TableFormat::Csv}).csv,
                  one.csv)
            << threads << " threads";
    o.analysis.seed = 2;
    const TableRun other = RunCaseTable(SingleCaseAnalysis(), table, 2, {}, {AnalysisOptions{o}, TableFormat::Csv});
    EXPECT_NE(other.csv, one.csv);
    // Classical columns (label..two_tailed, effect_size) agree; the posterior ones differ.
    const auto cell = [](const std::string& csv, std::size_t line, std::size_t column) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < line; ++i)
            at = csv.find('\n', at) + 1;
        for (std::size_t i = 0; i < column; ++i)
            at = csv.find(',', at) + 1;
        return csv.substr(at, csv.find_first_of(",\n", at) - at);
    };
    for (std::size_t line = 1; line <= 3; ++line) {
        for (const std::size_t column : {5, 6, 7, 11})
            EXPECT_EQ(cell(other.csv, line, column), cell(one.csv, line, column)) << line << " " << column;
        for (const std::size_t column : {8, 9, 10, 12, 13})
            EXPECT_NE(cell(other.csv, line, column), cell(one.csv, line, column)) << line << " " << column;
    }
}

}  // namespace
