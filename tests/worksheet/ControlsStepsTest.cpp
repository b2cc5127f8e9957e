// The controls dialog's answer to a window's entries, without a window: what the request
// asks for each analysis, and the answers refused before or after the reading (no column
// chosen, a blank or extra member column, pasted scores where a file is needed, a cell
// that is not a number, too few controls), each with its warning and nothing filled.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Analysis.h"
#include "ControlsSteps.h"

namespace {

// Each test starts from a small CSV of five controls in a fresh temporary folder. The tests pass
// an analysis description to ControlsRequestFor, or an answer built by hand to FillFromAnswer, and
// check the returned values, so no dialog opens. A refused answer comes back as a step with its
// error set and filled empty; an accepted one carries name and text pairs, the member count and
// report lines.
std::string Entry(std::string_view) { return ""; }

class ControlsSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X's, so this must be a writable array, not a
        // pointer to a literal.
        char folder[] = "/tmp/controls-steps-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/c.csv";
        std::ofstream(path_, std::ios::binary) << "a,b,c\n1,2,3\n2,1,5\n3,4,4\n4,3,7\n5,6,6\n";
    }
    void TearDown() override
    {
        // The file goes first, since rmdir removes only an empty folder.
        std::remove(path_.c_str());
        ::rmdir(folder_.c_str());
    }
    std::string folder_;
    std::string path_;
};

TEST_F(ControlsSteps, RequestsFollowTheDescriptions)
{
    const ControlsRequest single = ControlsRequestFor(*FindAnalysis("case"));
    EXPECT_EQ(single.columnLabels, std::vector<std::string>{"Column of the test's scores:"});
    EXPECT_TRUE(single.memberColumnsLabel.empty());
    EXPECT_TRUE(single.pasteAllowed);
    const ControlsRequest covariates = ControlsRequestFor(*FindAnalysis("covariates"));
    EXPECT_EQ(covariates.memberColumnsLabel, "Columns of the covariates' scores, comma between:");
    // An analysis without a controls request is refused by an exception, not by an empty request.
    EXPECT_THROW(ControlsRequestFor(*FindAnalysis("power")), std::logic_error);
}

TEST_F(ControlsSteps, RefusedAnswersFillNothing)
{
    const Analysis& single = *FindAnalysis("case");
    const Analysis& covariates = *FindAnalysis("covariates");
    struct Case {
        const char* name;
        const Analysis* analysis;
        ControlsAnswer answer;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"no column", &single, {path_, {" "}, "", ""}, "Column of the test's scores: choose a column of the file."},
        {"a blank member column", &covariates, {path_, {"a"}, "b,,c", ""},
         "Columns of the covariates' scores, comma between: name 1 to 5 columns, one between each comma (got b,,c)."},
        {"six covariates", &covariates, {path_, {"a"}, "b,c,d,e,f,g", ""},
         "Columns of the covariates' scores, comma between: name 1 to 5 columns, one between each comma (got "
         "b,c,d,e,f,g)."},
        {"pasted with covariates", &covariates, {"", {""}, "b", "1\n2\n3\n"},
         "Pasted scores give one column; this analysis needs a controls file."},
        {"a pasted word", &single, {"", {""}, "", "score\n1\nten\n"},
         "pasted scores: line 3, column score: not a number (got ten)"},
        {"one pasted score", &single, {"", {""}, "", "1\n"},
         "pasted scores: too few controls: n: must be a whole number from 2 to 2147483647 (got 1)"},
        {"too few for two covariates", &covariates, {path_, {"a"}, "b,c", ""},
         path_ + ": too few controls: n: must be greater than k + 1 = 3 with 2 covariates (got 3)"},
    };
    // The last case reads a file of three controls, one too few for two covariates.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewriting the file truncates it, so this case must stay last: one added after it would
        // read three controls instead of five. With k = 2 covariates n must exceed 3, so three
        // controls just fail.
        if (std::string(c.name) == "too few for two covariates")
            std::ofstream(path_, std::ios::binary) << "a,b,c\n1,2,3\n2,1,5\n3,4,4\n";
        const ControlsFillStep step = FillFromAnswer(*c.analysis, c.answer, Entry);
        EXPECT_EQ(step.error, c.warning);
        EXPECT_TRUE(step.filled.empty());
    }
}

TEST_F(ControlsSteps, AFileFillsTheStatisticsAndNamesTheMembers)
{
    // The blank after the comma in "b, c" is accepted and does not become part of the column name.
    const ControlsFillStep step = FillFromAnswer(*FindAnalysis("covariates"), {path_, {"a"}, "b, c", ""}, Entry);
    // Stops here on a refusal, because the indexed reads of filled below need a filled step.
    ASSERT_EQ(step.error, "");
    EXPECT_EQ(step.members, 2);
    std::vector<std::string> names;
    for (const auto& [name, text] : step.filled)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"mean", "sd", "n", "covariate_1_mean", "covariate_1_sd",
                                               "covariate_1_r", "covariate_2_mean", "covariate_2_sd", "covariate_2_r",
                                               "covariate_correlation_1_2"}));
    EXPECT_EQ(step.filled[0].second, "3");                   // the mean of 1 to 5
    // The squared deviations from 3 are 4, 1, 0, 1, 4; their sum 10 is divided by n - 1 = 4,
    // giving 2.5.
    EXPECT_EQ(step.filled[1].second, "1.5811388300841898");  // sqrt(2.5)
    EXPECT_EQ(step.filled[2].second, "5");
    EXPECT_EQ(step.reportLines.at(0), "Controls from " + path_ + ": 5 used, 0 skipped (an empty cell in a column used)");
}

}  // namespace
