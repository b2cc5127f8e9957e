/*
 * Writes a result as text in two forms: the full report, line by line, and a one-sentence summary.
 * Both choose their wording by scale and method, and both must look at the method or at the
 * optional values before printing a statistic or limits, since some combinations have none. The
 * report ends with the sentence when the options ask for it, and the JSON summary uses the same
 * sentence.
 */
#include "DifferenceReport.h"

#include "CoreLinks.h"

namespace {

using difference_core::LevelText;
using difference_core::PlainFixed;
using difference_core::ReportFixed;
using difference_core::ShortestText;

// Printed in place of a percentage limit that has no value.
constexpr const char* NoLimit = "---";

// Prefers the text as typed, so an r entered as 0.60 keeps its last zero; the stored number is
// used when there is no text. The index follows the analysis's input order, n at 0 to r at 7.
std::string Entry(const DifferenceEntryTexts& typed, std::size_t index, double value)
{
    return typed[index].empty() ? ShortestText(value) : typed[index];
}

std::string Percent(const std::optional<double>& x)
{
    return x ? ReportFixed(*x, 2) + "%" : NoLimit;
}

// What the difference's test computes, as its heading names it.
std::string TestHeading(const DifferenceResult& r)
{
    // The method is tested before the scale because the Bayesian heading covers both scales and
    // also names the prior, while each classical test has a heading of its own.
    const bool standardized = r.options.scale == DifferenceScale::Standardized;
    if (r.options.method == DifferenceMethod::Bayes)
        return std::string(" Bayesian estimate of the abnormality of the difference between the individual's ") +
               (standardized ? "standardized scores on X and Y" : "scores on X and Y (tasks on one scale)") + ", " +
               std::string(PriorName(r.options.prior)) + " prior:";
    if (standardized)
        return " Standardized difference test on the difference between the individual's standardized scores on X and Y:";
    return " Significance test on the difference between the individual's scores on X and Y (tasks on one scale):";
}

// Used by the sentence only; the report's own dissociation line prints the verdict stored in the
// result.
std::string DissociationWords(const DifferenceResult& r)
{
    switch (r.dissociation) {
    case Dissociation::Strong: return "a strong dissociation (deficits on both tasks)";
    // A classical dissociation has a deficit on exactly one task, so when it is not on X it must
    // be on Y.
    case Dissociation::Classical:
        return std::string("a classical dissociation (a deficit on task ") + (r.x.deficit ? "X" : "Y") + " only)";
    default: return "no dissociation";
    }
}

}  // namespace

// Prints what the result already holds and tests nothing again. The typed texts affect the INPUTS
// block alone; the sentence at the end shows the stored numbers.
std::vector<std::string> DifferenceReportLines(const DifferenceResult& r, const DifferenceEntryTexts& typed)
{
    const DifferenceInputs& in = r.inputs;
    const DifferenceOptions& o = r.options;
    const bool standardized = o.scale == DifferenceScale::Standardized;
    const bool bayes = o.method == DifferenceMethod::Bayes;
    const std::string level = LevelText(o.levelPercent) + "%";
    const std::string kind = bayes ? "credible" : "confidence";
    std::vector<std::string> lines;
    auto add = [&lines](std::string line) { lines.push_back(std::move(line)); };

    add("");
    add(" DIFFERENCE BETWEEN AN INDIVIDUAL'S SCORES ON TWO TASKS, X AND Y");
    add("");
    add(" INPUTS:");
    add(" Number of controls (n) = " + Entry(typed, 0, in.n));
    add(" Mean of controls on task X = " + Entry(typed, 1, in.meanX));
    add(" SD of controls on task X = " + Entry(typed, 2, in.sdX));
    add(" Individual's score on task X = " + Entry(typed, 3, in.scoreX));
    add(" Mean of controls on task Y = " + Entry(typed, 4, in.meanY));
    add(" SD of controls on task Y = " + Entry(typed, 5, in.sdY));
    add(" Individual's score on task Y = " + Entry(typed, 6, in.scoreY));
    add(" Correlation between the tasks in the controls (r) = " + Entry(typed, 7, in.r));
    add("");
    add("");

    add(" OUTPUTS:");
    // Both tasks share one layout, so a change here reaches X and Y alike. The side adds only a
    // remark: the probability is printed as it stands in the result.
    auto task = [&](const char* name, const TaskTest& t, ImpairedSide side) {
        add(std::string(" Task ") + name + " alone: significance test on difference between individual's score and control");
        add(" sample: t = " + ReportFixed(t.t, 3) + " (z = " + ReportFixed(t.z, 3) + ")");
        add(" One-tailed probability = " + ReportFixed(t.oneTailed, 3) +
            (side == ImpairedSide::High ? " (higher scores are worse on this task)" : ""));
        add("");
    };
    task("X", r.x, o.impairedX);
    task("Y", r.y, o.impairedY);

    add(TestHeading(r));
    // The Bayesian method has no test statistic, so this guard also protects the dereferences
    // below, which are undefined on an empty optional.
    if (!bayes) {
        if (standardized)
            add(" psi = " + ReportFixed(*r.statistic, 3) + " (difference of the z scores = " + ReportFixed(r.d, 3) + ")");
        else
            add(" t = " + ReportFixed(*r.statistic, 3));
    }
    add(" One-tailed probability = " + ReportFixed(r.oneTailed, 3));
    add(" Two-tailed probability = " + ReportFixed(r.twoTailed, 3));
    add("");
    add(std::string(" Estimated percentage of control population whose ") + (standardized ? "standardized " : "") +
        "difference lies below the individual's = " + ReportFixed(r.percentBelow, 2) + "%");
    // The classical standardized test gives no limits on the percentage, so its two lines are left
    // out altogether rather than printed as dashes.
    if (bayes || !standardized) {
        add(" " + level + " lower " + kind + " limit on the percentage = " + Percent(r.lowerPct));
        add(" " + level + " upper " + kind + " limit on the percentage = " + Percent(r.upperPct));
    }
    if (bayes)
        add(" (Bayesian estimate, " + std::string(PriorName(o.prior)) + " prior: posterior mean and quantiles of " +
            std::to_string(o.draws) + " draws, seed " + std::to_string(o.seed) + ")");
    add("");

    add(std::string(" Effect size of the difference (") + (standardized ? "Z-DCC" : "z_D") + ") = " +
        ReportFixed(r.effectSize, 3));
    // Printed only when both limits exist, as half an interval would mean nothing; the classical
    // standardized test has neither.
    if (r.effectLower && r.effectUpper)
        add(" " + level + " " + kind + " limits on the effect size = " + ReportFixed(*r.effectLower, 3) + " to " +
            ReportFixed(*r.effectUpper, 3));
    add("");

    add(" Dissociation: " + r.verdict);
    add("");
    if (o.sentence) {
        add(" " + DifferenceSentence(r));
        add("");
    }
    return lines;
}

// Builds the sentence by appending clauses, each bringing its own punctuation, so a clause that is
// left out must not leave a stray separator behind.
std::string DifferenceSentence(const DifferenceResult& r)
{
    const DifferenceInputs& in = r.inputs;
    const DifferenceOptions& o = r.options;
    const bool standardized = o.scale == DifferenceScale::Standardized;
    const bool bayes = o.method == DifferenceMethod::Bayes;
    const std::string level = ShortestText(o.levelPercent) + "%";
    const std::string interval = level + (bayes ? " credible interval" : " CI");

    std::string s = "The individual's scores on task X (" + ShortestText(in.scoreX) + "; z = " + PlainFixed(r.x.z, 2) +
                    ") and task Y (" + ShortestText(in.scoreY) + "; z = " + PlainFixed(r.y.z, 2) + ") differ by ";
    // On the worked case the standardized form gives D = -2 - (-0.2) = -1.8. The raw form gives
    // the individual's difference, 70 - 48 = 22, against the controls' 100 - 50 = 50.
    if (standardized)
        s += "D = " + PlainFixed(r.d, 2) + " in standard units";
    else
        s += ShortestText(in.scoreX - in.scoreY) + " against the controls' " + ShortestText(in.meanX - in.meanY);
    s += " (n = " + std::to_string(r.n) + ", r = " + ShortestText(in.r) + "); ";
    // Bayes has to be tested first: the other two branches dereference the statistic, which it
    // leaves empty.
    if (bayes)
        s += "Bayesian estimate, " + std::string(PriorName(o.prior)) + " prior, " + std::to_string(o.draws) + " draws: ";
    else if (standardized)
        s += "standardized difference test psi(" + std::to_string(r.df) + ") = " + PlainFixed(*r.statistic, 2) + ", ";
    else
        s += "t(" + std::to_string(r.df) + ") = " + PlainFixed(*r.statistic, 2) + ", ";
    s += difference_core::PValueWords(r.twoTailed) + ", two-tailed; ";
    s += std::string(standardized ? "Z-DCC" : "effect size z_D") + " = " + PlainFixed(r.effectSize, 2);
    if (r.effectLower && r.effectUpper)
        s += ", " + interval + " [" + PlainFixed(*r.effectLower, 2) + ", " + PlainFixed(*r.effectUpper, 2) + "]";
    s += "; an estimated " + PlainFixed(r.percentBelow, 2) + "% of the control population would show a lower " +
         (standardized ? "standardized " : "") + "difference";
    // The brackets are dropped when there are no limits. For Bayes they also say that the
    // percentage just before them is a posterior mean.
    if (r.lowerPct && r.upperPct)
        s += std::string(" (") + (bayes ? "posterior mean; " : "") + interval + " " + PlainFixed(*r.lowerPct, 2) +
             "% to " + PlainFixed(*r.upperPct, 2) + "%)";
    s += "; " + DissociationWords(r) + ".";
    return s;
}
