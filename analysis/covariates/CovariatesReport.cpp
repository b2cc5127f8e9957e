/*
 * Words a finished CovariateResult in two independent forms: a list of report lines and a single
 * sentence to quote. Neither repeats the analysis; they choose decimals and singular or plural,
 * and let the optional limits that are set decide which interval text appears. The report formats
 * its statistics with StatisticDecimals and FixedDecimals, the sentence with PlainFixed.
 */
#include "CovariatesReport.h"

#include <cmath>
#include <cstdio>

#include "NumberText.h"

namespace {

std::string Percent(double x)
{
    return FixedDecimals(x, 2) + "%";
}

}  // namespace

std::vector<std::string> CovariateReportLines(bool memoNotEmpty, const std::vector<ReportSlot>& inputs,
                                              const CovariateResult& r)
{
    std::vector<std::string> lines;
    AddReportHead(lines, memoNotEmpty,
            " SCORE ALLOWING FOR COVARIATES: the individual's score against the score predicted from " +
                std::to_string(r.k) + (r.k == 1 ? " covariate" : " covariates"),
            inputs);
    // Takes the text by value and moves it in, so the strings joined with + below are not copied
    // again.
    auto add = [&lines](std::string text) { lines.push_back(std::move(text)); };

    add(" Score predicted from the covariates = " + StatisticDecimals(r.predicted, 3));
    add(" Standard error of estimate = " + StatisticDecimals(r.s_yx, 3) + " (R squared = " +
        FixedDecimals(r.r_squared, 3) + ")");
    add(" Significance test on difference between individual's score and predicted score:");
    add(" t = " + StatisticDecimals(r.t, 3) + " with " + std::to_string(r.df) +
        (r.df == 1 ? " degree of freedom" : " degrees of freedom"));
    add(" One-tailed probability = " + FixedDecimals(r.one_tailed, 3));
    add(" Two-tailed probability = " + FixedDecimals(r.two_tailed, 3));
    add("");
    add(" Estimated percentage of normal population falling below individual's score = " +
        Percent(r.percent_below));
    // A one-sided interval sets one limit, so only its line is printed. With neither set, as for n
    // = 3 and k = 1 (df = 1), dashes and the note stand in.
    if (r.lower_pct || r.upper_pct) {
        if (r.lower_pct)
            add(LimitName(r.options, true) + " on the percentage = " + Percent(*r.lower_pct));
        if (r.upper_pct)
            add(LimitName(r.options, false) + " on the percentage = " + Percent(*r.upper_pct));
    } else {
        // As the single-case report shows it for two controls.
        add(LimitName(r.options, true) + " on the percentage = ---");
        add(LimitName(r.options, false) + " on the percentage = ---");
        add(" (NOTE: Confidence limits can only be generated with 2 or more degrees of freedom)");
    }
    add("");
    add(" Effect size of the individual's score (z) = " + StatisticDecimals(r.effect_size, 3));
    // Two limits share one line; with none nothing is added, since the note above has already
    // given the reason.
    if (r.effect_lower && r.effect_upper) {
        add(LimitsName(r.options) + " on the effect size = " +
            StatisticDecimals(*r.effect_lower, 3) + " to " + StatisticDecimals(*r.effect_upper, 3));
    } else if (r.effect_lower) {
        add(LimitName(r.options, true) + " on the effect size = " + StatisticDecimals(*r.effect_lower, 3));
    } else if (r.effect_upper) {
        add(LimitName(r.options, false) + " on the effect size = " + StatisticDecimals(*r.effect_upper, 3));
    }
    add("");
    return lines;
}

std::string CovariateSummary(double score, const CovariateResult& r)
{
    // The result does not hold the score, so the caller must pass the one it was computed from.
    // Only an exact zero reads "equal to": 42.499 against 42.5 is "below".
    const double difference = score - r.predicted;
    std::string s = "The individual's score (" + PlainShortest(score) + ") is ";
    s += difference < 0 ? "below" : (difference > 0 ? "above" : "equal to");
    s += " the score predicted from " + std::to_string(r.k) + (r.k == 1 ? " covariate" : " covariates");
    s += " (" + PlainFixed(r.predicted, 2) + "; n = " + std::to_string(r.n) + ", s_yx = " +
         PlainFixed(r.s_yx, 2) + "); ";
    s += "t(" + std::to_string(r.df) + ") = " + PlainFixed(r.t, 2) + ", " + PValueWords(r.one_tailed) + ", one-tailed; ";
    s += "effect size z = " + PlainFixed(r.effect_size, 2);
    // Also decides whether the percentage interval is written at the end, so the effect and
    // percentage limits must be set or empty together.
    const bool limits = r.effect_lower || r.effect_upper;
    if (limits)
        s += ", " + IntervalWords(r.options, {r.effect_lower, r.effect_upper}, "", true);
    s += "; an estimated " + PlainFixed(r.percent_below, 2) + "% of the control population would score lower";
    if (limits)
        s += " (" + IntervalWords(r.options, {r.lower_pct, r.upper_pct}, "%", false) + ")";
    s += ".";
    return s;
}

