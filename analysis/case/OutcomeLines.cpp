/*
 * Writes the closing part of a text report under chosen options and joins it to the opening part.
 * OutcomeReportLines turns one analysis into the percentage, its limits, the effect size and the
 * sentence, in that order; BuildOptionsReportLines puts these after the lines of
 * BuildReportHeadLines. Only formatting happens here, and no state is kept between calls.
 */
#include "OutcomeLines.h"

#include <cstdio>
#include <string_view>

#include "NumberText.h"
#include "SummaryText.h"

namespace {

constexpr const char* NoLimit = "---";

// The dashes stand both for an analysis without limits and for a single end that is absent, so an
// empty optional is not dereferenced. The unit goes only after a number.
std::string Value(const std::optional<double>& x, int decimals, const char* unit, bool available)
{
    if (!available || !x)
        return NoLimit;
    return StatisticDecimals(*x, decimals) + unit;
}

}  // namespace

std::vector<std::string> OutcomeReportLines(const CaseAnalysis& a, const ReportOptions& options)
{
    const CaseOptions& o = a.options;
    const bool bayes = o.method == EstimateMethod::Bayes;
    // Each side is tested by excluding the opposite kind, so a two-sided interval sets both flags.
    const bool wantLower = o.interval != IntervalKind::Upper;
    const bool wantUpper = o.interval != IntervalKind::Lower;
    std::vector<std::string> lines;

    lines.push_back(" Estimated percentage of normal population falling below individual's score = " +
                    FixedDecimals(a.percentBelow, 2) + "%");
    if (wantLower)
        lines.push_back(LimitName(o, true) + " on the percentage = " +
                        Value(a.limits.percent.lower, 2, "%", a.limitsAvailable));
    if (wantUpper)
        lines.push_back(LimitName(o, false) + " on the percentage = " +
                        Value(a.limits.percent.upper, 2, "%", a.limitsAvailable));
    if (bayes)
        lines.push_back(" (Bayesian estimate, flat prior: posterior mean and quantiles of " + std::to_string(o.draws) +
                        " draws, seed " + std::to_string(o.seed) + ")");
    // With limits, a blank line closes the block. Without them the NOTE does, and a blank follows
    // only if another section comes after it, so a report with nothing added ends on the NOTE.
    if (a.limitsAvailable) {
        lines.push_back("");
    } else {
        lines.push_back(" (NOTE: Confidence limits can only be generated when there are 3 or more controls)");
        if (options.showEffectSize || options.showSentence)
            lines.push_back("");
    }

    if (options.showEffectSize) {
        lines.push_back(" Effect size of the individual's score (z) = " + StatisticDecimals(a.effectSize, 3));
        if (o.interval == IntervalKind::TwoSided) {
            std::string line = LimitsName(o) + " on the effect size = ";
            // Both ends are read without a test: a two-sided analysis with limitsAvailable set
            // must carry both effect limits.
            if (a.limitsAvailable)
                line += StatisticDecimals(*a.limits.effect.lower, 3) + " to " +
                        StatisticDecimals(*a.limits.effect.upper, 3);
            else
                line += NoLimit;
            lines.push_back(line);
        } else {
            // The two-sided case was handled above, so wantLower now picks the one end that the
            // interval has.
            lines.push_back(LimitName(o, wantLower) + " on the effect size = " +
                            Value(wantLower ? a.limits.effect.lower : a.limits.effect.upper, 3, "", a.limitsAvailable));
        }
        lines.push_back("");
    }
    if (options.showSentence) {
        lines.push_back(" " + InReportLocale(SummarySentence(a)));
        lines.push_back("");
    }
    return lines;
}

std::vector<std::string> BuildOptionsReportLines(const ReportInput& in, const CaseAnalysis& analysis,
                                                 const ReportOptions& options)
{
    ReportInput head = in;
    // The head prints t and the p-values from its input's result, so the copy takes the analysis's
    // own test, whatever result the caller left in `in`.
    head.result = analysis.test;
    std::vector<std::string> lines = BuildReportHeadLines(head);
    const std::vector<std::string> outcome = OutcomeReportLines(analysis, options);
    lines.insert(lines.end(), outcome.begin(), outcome.end());
    return lines;
}
