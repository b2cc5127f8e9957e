// The built program's command-line table against the same 30-digit case reference
// (tests/support/reference/case_reference.csv): the reference's inputs go through
// `caseband --table`, and every number it prints is compared with the reference digits.
// Same requirements as the library check: 1e-12 relative for t, the p-values and the
// percentage, 1e-9 for the limits, 0 or a subnormal for a reference below 1e-300.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "AccuracySummary.h"
#include "ReferenceTable.h"

namespace {

TEST(CaseTableAccuracy, CommandLineTableMeetsTheReference)
{
    const auto rows = reference::ReadTable(CASE_REFERENCE_CSV);
    ASSERT_GE(rows.size(), 200u);
    char folderTemplate[] = "/tmp/caseband-accuracy-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path folder = folderTemplate;
    const auto input = folder / "cases.csv";
    const auto output = folder / "results.csv";
    {
        std::ofstream out(input);
        out << "label,mean,sd,n,score\n";
        for (const auto& row : rows)
            out << row["label"] << ',' << row["mean"] << ',' << row["sd"] << ',' << row["n"] << ',' << row["score"]
                << '\n';
    }
    const std::string command = std::string("'") + CASEBAND_PROGRAM + "' --table '" + input.string() +
                                "' --output '" + output.string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;

    std::map<std::string, reference::tRow> printed;
    for (const auto& row : reference::ReadTable(output.string()))
        printed[row["label"]] = row;
    std::filesystem::remove_all(folder);
    ASSERT_EQ(printed.size(), rows.size());

    accuracy::tSummary summary;
    for (const auto& want : rows) {
        const std::string& label = want["label"];
        const auto it = printed.find(label);
        ASSERT_NE(it, printed.end()) << label;
        const reference::tRow& got = it->second;
        EXPECT_EQ(got["error"], "") << label;
        for (const char* name : {"t", "one_tailed", "two_tailed", "percent_below", "lower_pct", "upper_pct"}) {
            EXPECT_EQ(got.Has(name), want.Has(name)) << label << ": " << name;
            if (!want.Has(name) || !got.Has(name))
                continue;
            EXPECT_TRUE(summary.Check(label, name, reference::ToReal(got[name]), reference::ToReal(want[name])))
                << label << ": " << name << " printed " << got[name] << ", reference " << want[name];
        }
    }
    summary.Print("caseband --table against case_reference.csv");
}

}  // namespace
