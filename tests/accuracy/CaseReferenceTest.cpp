// The analysis and its limits against the 30-digit case reference made with mpmath
// (tests/support/reference/make_case_reference.py, its output case_reference.csv): n from
// 2 to 999999, scores 0 to 50 SD from the mean on either side, clinical cases with mean
// 100 and SD 15, and the worked examples. t, both p-values and the percentage must be
// within 1e-12 relative, both limits within 1e-9; a reference below 1e-300 is met by an
// output of 0 or a subnormal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "AccuracySummary.h"
#include "ConfidenceLimits.h"
#include "ReferenceTable.h"
#include "SingleCase.h"
#include "distrib.h"

namespace {

TEST(CaseReference, LibraryMeetsTheReference)
{
    const auto rows = reference::ReadTable(CASE_REFERENCE_CSV);
    ASSERT_GE(rows.size(), 200u);
    accuracy::tSummary summary;
    stats::tNormal_distribution normal(0, 1);
    for (const auto& row : rows) {
        const std::string& label = row["label"];
        const double mean = std::strtod(row["mean"].c_str(), nullptr);
        const double sd = std::strtod(row["sd"].c_str(), nullptr);
        const double n = std::strtod(row["n"].c_str(), nullptr);
        const double score = std::strtod(row["score"].c_str(), nullptr);
        SingleCaseResult r = AnalyseSingleCase(mean, sd, n, score);
        const struct {
            const char* name;
            double got;
        } outputs[] = {{"t", r.TValue},
                       {"one_tailed", r.OneTailedP},
                       {"two_tailed", r.TwoTailedP},
                       {"percent_below", r.PercentBelow}};
        for (const auto& o : outputs) {
            const long double want = reference::ToReal(row[o.name]);
            EXPECT_TRUE(summary.Check(label, o.name, o.got, want))
                << label << ": " << o.name << " " << o.got << " vs " << row[o.name];
        }
        EXPECT_EQ(r.LimitsAvailable, row.Has("lower_pct")) << label;
        if (!r.LimitsAvailable)
            continue;
        ComputeConfidenceLimits(mean, sd, r.SampleSize, score, normal, r);
        EXPECT_TRUE(summary.Check(label, "lower_pct", r.LowerLimitPercent, reference::ToReal(row["lower_pct"])))
            << label << ": lower_pct " << r.LowerLimitPercent << " vs " << row["lower_pct"];
        EXPECT_TRUE(summary.Check(label, "upper_pct", r.UpperLimitPercent, reference::ToReal(row["upper_pct"])))
            << label << ": upper_pct " << r.UpperLimitPercent << " vs " << row["upper_pct"];
    }
    summary.Print("library against case_reference.csv");
}

}  // namespace
