/*
 * Turns finished results into text: report lines for the covariate analysis, a one-sentence
 * summary of it, and report lines for power and for the number of controls. Nothing statistical is
 * computed here; the code chooses the wording, the decimals and what to show when a limit or an
 * answer is absent. Each report starts with AddHead and then appends its own sections, and the
 * power and controls sections are shared between the combined report and the two single ones. The
 * summary uses its own set of number functions, separate from those of the report lines.
 */
#include "CovariatesReport.h"

#include <cmath>
#include <cstdio>

#include "NumberText.h"
#include "SummaryText.h"
#include "Settings.h"

namespace {


void AddHead(std::vector<std::string>& lines, bool memoNotEmpty, std::string_view heading,
             const std::vector<ReportInput::Slot>& inputs)
{
    // The separator divides this report from text already in the memo, so the first report goes
    // without it.
    if (memoNotEmpty)
        lines.emplace_back(ReportSeparator);
    lines.emplace_back("");
    lines.emplace_back(ProgramTitle);
    lines.emplace_back("");
    lines.emplace_back(heading);
    lines.emplace_back("");
    lines.emplace_back(" INPUTS:");
    for (const auto& slot : inputs)
        lines.push_back(FormatInputLine(slot.label, slot.entry));
    lines.emplace_back("");
    lines.emplace_back("");
    lines.emplace_back(" OUTPUTS:");
}

std::string Percent(double x)
{
    // The value is already a percentage, not a fraction: 2.5 gives "2.50%".
    return FixedDecimals(x, 2) + "%";
}

// The level in percent with at most three decimals and no trailing zeros ("95", "99.9").
std::string LevelText(double levelPercent)
{
    // Fixed decimals first, then trimming: 99.9 goes from "99.900" to "99.9", and 95 from "95.000"
    // by way of "95." to "95".
    std::string text = FixedDecimals(levelPercent, 3);
    const auto point = text.find_first_not_of("-0123456789");
    // Without a decimal separator the zeros belong to the whole number, and trimming would turn
    // "100" into "1". The separator is found as the first character that is neither a digit nor a
    // minus, so a comma works as well as a point.
    if (point == std::string::npos)
        return text;
    // Stops at the separator at the latest, so the zero of "90" is kept.
    while (text.back() == '0')
        text.pop_back();
    if (text.size() == point + 1)
        text.pop_back();
    return text;
}

}  // namespace

// The leading space is the indent of a report line, so the name can start one directly: " 95%
// lower confidence limit" or " 95% one-sided upper confidence limit".
std::string LimitName(const CaseOptions& choice, bool lower)
{
    std::string name = " ";
    name += LevelText(choice.levelPercent);
    name += "% ";
    if (choice.interval != IntervalKind::TwoSided)
        name += "one-sided ";
    name += lower ? "lower" : "upper";
    name += " confidence limit";
    return name;
}

std::vector<std::string> CovariateReportLines(bool memoNotEmpty, const std::vector<ReportInput::Slot>& inputs,
                                              const CovariateResult& r)
{
    std::vector<std::string> lines;
    AddHead(lines, memoNotEmpty,
            " SCORE ALLOWING FOR COVARIATES: the individual's score against the score predicted from " +
                std::to_string(r.k) + (r.k == 1 ? " covariate" : " covariates"),
            inputs);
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
    // A one-sided interval has just one of the two limits, so each is printed on its own
    // condition. The dashes and the note appear only when both are absent.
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
    // Two limits share one line and a single limit gets a named line. With neither, nothing is
    // printed, unlike the percentage above with its dashes.
    if (r.effect_lower && r.effect_upper) {
        add(" " + LevelText(r.options.levelPercent) + "% confidence limits on the effect size = " +
            StatisticDecimals(*r.effect_lower, 3) + " to " + StatisticDecimals(*r.effect_upper, 3));
    } else if (r.effect_lower) {
        add(LimitName(r.options, true) + " on the effect size = " + StatisticDecimals(*r.effect_lower, 3));
    } else if (r.effect_upper) {
        add(LimitName(r.options, false) + " on the effect size = " + StatisticDecimals(*r.effect_upper, 3));
    }
    add("");
    return lines;
}

namespace {

// "95% CI", "95% one-sided CI".
std::string CiName(const CaseOptions& choice)
{
    std::string name = PlainShortest(choice.levelPercent);
    name += "% ";
    if (choice.interval != IntervalKind::TwoSided)
        name += "one-sided ";
    name += "CI";
    return name;
}

// "[-2.16, -0.66]", "[-2.16, +inf)", "(-inf, -0.66]": with the side a one-sided interval
// leaves open.
std::string Bracket(const std::optional<double>& lower, const std::optional<double>& upper, int decimals,
                    std::string_view unit, std::string_view joiner, bool brackets)
{
    // An absent limit gives an empty text here; the expressions below choose other words for that
    // side, so the empty text is not shown as long as one limit exists.
    const std::string lo = lower ? PlainFixed(*lower, decimals) + std::string(unit) : "";
    const std::string hi = upper ? PlainFixed(*upper, decimals) + std::string(unit) : "";
    // In words, limits of 1.5 and 25 with the unit "%" and the joiner " to " read "1.50% to
    // 25.00%", and a lower limit alone reads "at least 1.50%". At least one limit must be present:
    // with neither, the text would be "at most " without a number.
    if (!brackets)
        return lower && upper ? lo + std::string(joiner) + hi
                              : (lower ? "at least " + lo : "at most " + hi);
    // The joiner is not used in this form. An open side gets a round bracket, since infinity is
    // not part of the interval.
    return (lower ? "[" + lo : std::string("(-inf")) + ", " + (upper ? hi + "]" : std::string("+inf)"));
}

}  // namespace

std::string CovariateSummary(double score, const CovariateResult& r)
{
    const double difference = score - r.predicted;
    std::string s = "The individual's score (" + PlainShortest(score) + ") is ";
    // Decided on the unrounded difference: a score of 10 against a prediction of 9.999 is called
    // "above", although the prediction is printed as 10.00.
    s += difference < 0 ? "below" : (difference > 0 ? "above" : "equal to");
    s += " the score predicted from " + std::to_string(r.k) + (r.k == 1 ? " covariate" : " covariates");
    s += " (" + PlainFixed(r.predicted, 2) + "; n = " + std::to_string(r.n) + ", s_yx = " +
         PlainFixed(r.s_yx, 2) + "); ";
    s += "t(" + std::to_string(r.df) + ") = " + PlainFixed(r.t, 2) + ", " + PValueWords(r.one_tailed) + ", one-tailed; ";
    s += "effect size z = " + PlainFixed(r.effect_size, 2);
    // The limits on the effect size decide for both intervals, so the percentage limits must be
    // present or absent on the same sides.
    const bool limits = r.effect_lower || r.effect_upper;
    if (limits)
        s += ", " + CiName(r.options) + " " + Bracket(r.effect_lower, r.effect_upper, 2, "", ", ", true);
    s += "; an estimated " + PlainFixed(r.percent_below, 2) + "% of the control population would score lower";
    if (limits)
        s += " (" + CiName(r.options) + " " + Bracket(r.lower_pct, r.upper_pct, 2, "%", " to ", false) + ")";
    s += ".";
    return s;
}

namespace {

std::string PowerHeading(double effect, double alpha)
{
    // The distance is printed without its sign and the direction goes into the word: -1.5 reads
    // "1.500 control SDs below". An effect of exactly 0 also counts as below.
    return " POWER OF THE ONE-TAILED TEST AND NUMBER OF CONTROLS: an individual " + FixedDecimals(std::fabs(effect), 3) +
           " control SDs " + (effect <= 0 ? "below" : "above") + " the control mean, alpha = " +
           FixedDecimals(alpha, 3);
}

void AddPowerLines(std::vector<std::string>& lines, const PowerResult& p)
{
    auto add = [&lines](std::string text) { lines.push_back(std::move(text)); };
    add(" Power with " + std::to_string(p.n) + " controls:");
    add("   individual drawn from a population at that distance = " + FixedDecimals(p.power_random_case, 3));
    add("   individual's true score fixed at that distance = " + FixedDecimals(p.power_fixed_score, 3));
    // This figure belongs to no particular sample size; AddControlsLines prints the same kind of
    // ceiling as the reason why a target cannot be reached.
    add(" Power as the number of controls grows, individual drawn from the population = " +
        FixedDecimals(p.ceiling, 3));
    add("");
}

void AddControlsLines(std::vector<std::string>& lines, const ControlsResult& c)
{
    auto add = [&lines](std::string text) { lines.push_back(std::move(text)); };
    add(" Smallest number of controls for a power of " + FixedDecimals(c.target, 3) + ":");
    const std::string limit = std::to_string(MaxControlsSearched);
    std::string drawn;
    // The order of the tests matters. A number that was found wins; otherwise a target at or above
    // the ceiling is out of reach for any sample size, and only what remains is put down to the
    // end of the search. A target of 0.8 with a ceiling of 0.62 reads "not reachable", with a
    // ceiling of 0.9 "more than" the limit. The power must be set whenever the number is.
    if (c.n_random_case)
        drawn = std::to_string(*c.n_random_case) + " (power " + FixedDecimals(*c.power_random_case, 3) + ")";
    else if (c.target >= c.ceiling)
        drawn = "not reachable (the power levels off at " + FixedDecimals(c.ceiling, 3) + ")";
    else
        drawn = "more than " + limit;
    add("   individual drawn from a population at that distance = " + drawn);
    std::string fixed;
    // Has one case more than the drawn individual, because here the power can have a highest point
    // at some number of controls. When that point is given, it is reported as the best that can be
    // had, and its power must be set with it. The sign of the effect is consulted only when there
    // is neither an answer nor such a point.
    if (c.n_fixed_score)
        fixed = std::to_string(*c.n_fixed_score) + " (power " + FixedDecimals(*c.power_fixed_score, 3) + ")";
    else if (c.fixed_peak_n)
        fixed = "not reachable (the highest power is " + FixedDecimals(*c.fixed_peak_power, 3) + ", with " +
                std::to_string(*c.fixed_peak_n) + " controls)";
    else if (c.effect >= 0)
        fixed = "not reachable (the power falls as the number of controls grows)";
    else
        fixed = "more than " + limit;
    add("   individual's true score fixed at that distance = " + fixed);
    add("");
}

}  // namespace

std::vector<std::string> PowerReportLines(bool memoNotEmpty, const std::vector<ReportInput::Slot>& inputs,
                                          const PowerResult& p, const ControlsResult& c)
{
    std::vector<std::string> lines;
    // The heading takes the effect and alpha from `p` alone, so `c` must have been computed for
    // the same two values.
    AddHead(lines, memoNotEmpty, PowerHeading(p.effect, p.alpha), inputs);
    AddPowerLines(lines, p);
    AddControlsLines(lines, c);
    return lines;
}

std::vector<std::string> PowerAtSizeReportLines(bool memoNotEmpty, const std::vector<ReportInput::Slot>& inputs,
                                                const PowerResult& p)
{
    std::vector<std::string> lines;
    AddHead(lines, memoNotEmpty, PowerHeading(p.effect, p.alpha), inputs);
    // Each section ends with a blank line of its own, so sections can be combined or left out
    // without further spacing.
    AddPowerLines(lines, p);
    return lines;
}

std::vector<std::string> ControlsReportLines(bool memoNotEmpty, const std::vector<ReportInput::Slot>& inputs,
                                             const ControlsResult& c)
{
    std::vector<std::string> lines;
    // There is no power result here, so the heading takes the effect and alpha from the controls
    // result.
    AddHead(lines, memoNotEmpty, PowerHeading(c.effect, c.alpha), inputs);
    AddControlsLines(lines, c);
    return lines;
}
