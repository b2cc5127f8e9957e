#pragma once
// The few functions of the single case's analysis and of the program's number texts that
// the difference analysis uses, behind one header so that they are re-pointed in one place
// (CoreLinks.cpp) when those files move. No Qt.
#include <cstdint>
#include <string>

#include "NumericKernel.h"

namespace difference_core {

// The single case's test of one score against the controls (t with n - 1 df).
struct SingleTest {
    double t = 0;
    double oneTailed = 0;  // tail beyond |t|
};
SingleTest SingleCaseTest(double mean, double sd, int32_t n, double score);

// The noncentrality delta at which c is the p-quantile of the non-central t with df
// degrees of freedom: the single case's inversion for its confidence limits.
stats::real NoncentralityForQuantile(stats::real df, stats::real c, stats::real p);

// The report's fixed decimals in the user's locale; the shortest round-trip text; the
// sentence's locale-free decimals; a p-value as journals print it ("p = .044", "p < .001").
std::string ReportFixed(double x, int decimals);
std::string ShortestText(double x);
std::string PlainFixed(double x, int decimals);
std::string PValueWords(double p);
// The level as the report writes it: "95", "99.9".
std::string LevelText(double levelPercent);

}  // namespace difference_core
