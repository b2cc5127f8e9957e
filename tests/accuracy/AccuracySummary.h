// Shared by the two checks against the case reference (the library and the command-line
// table): the relative error of each output, the rule for values a double cannot hold, and
// a per-output summary printed with the test so that the figures are on record.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "ReferenceTable.h"

namespace accuracy {

// Required relative accuracy: the statistic, the p-values and the percentage to 1e-12, the
// limits to 1e-9 (the goals).
inline long double RequiredFor(const std::string& output)
{
    return output == "lower_pct" || output == "upper_pct" ? 1e-9L : 1e-12L;
}

struct tOutputSummary {
    int Rows = 0;
    int Failures = 0;
    long double Worst = 0;
    std::string WorstLabel;
};

class tSummary {
public:
    // Checks one output of one row; returns whether it met its requirement.
    bool Check(const std::string& label, const std::string& output, long double got, long double want)
    {
        const long double error = reference::RelativeError(got, want);
        tOutputSummary& s = Outputs[output];
        ++s.Rows;
        if (error > s.Worst) {
            s.Worst = error;
            s.WorstLabel = label;
        }
        const bool ok = error <= RequiredFor(output);
        if (!ok)
            ++s.Failures;
        return ok;
    }
    void Print(const char* title) const
    {
        std::printf("%s\n%-14s %6s %10s %12s  %s\n", title, "output", "rows", "failures", "max rel err", "at");
        for (const auto& [name, s] : Outputs)
            std::printf("%-14s %6d %10d %12.3Le  %s\n", name.c_str(), s.Rows, s.Failures, s.Worst, s.WorstLabel.c_str());
    }

private:
    std::map<std::string, tOutputSummary> Outputs;
};

}  // namespace accuracy
