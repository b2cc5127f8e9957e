/*
 * Builds one sentence from a finished analysis by appending clauses in reading order: the score's
 * position, the test, the effect size and the estimated percentage. Each clause brings its own
 * punctuation.
 */
#include "SummaryText.h"


std::string SummarySentence(const CaseAnalysis& a)
{
    const SingleCaseResult& t = a.test;
    std::string s = "The individual's score (" + PlainShortest(a.score) + ") ";
    // Compares the stored values, not their printed forms.
    if (a.score < a.mean)
        s += "is below the control sample";
    else if (a.score > a.mean)
        s += "is above the control sample";
    else
        s += "equals the mean of the control sample";
    s += " (M = " + PlainShortest(a.mean) + ", SD = " + PlainShortest(a.sd) + ", n = " + std::to_string(t.SampleSize) +
         "); ";
    s += "t(" + std::to_string(t.DegreesOfFreedom) + ") = " + PlainFixed(t.TValue, 2) + ", " +
         PValueWords(t.OneTailedP) + ", one-tailed; ";
    s += "effect size z = " + PlainFixed(a.effectSize, 2);
    // Without limits this clause just ends after z; the reason is given once, in the percentage
    // clause.
    if (a.limitsAvailable)
        s += ", " + IntervalWords(a.options, a.limits.effect, "", true);
    s += "; an estimated " + PlainFixed(a.percentBelow, 2) + "% of the control population would score lower";
    const bool bayes = a.options.method == EstimateMethod::Bayes;
    // The explicit std::string is needed because + cannot join two character pointers.
    if (a.limitsAvailable)
        s += std::string(" (") + (bayes ? "posterior mean; " : "") + IntervalWords(a.options, a.limits.percent, "%", false) +
             ")";
    else
        s += std::string(" (") + (bayes ? "posterior mean; " : "") + "no limits: they need 3 or more controls)";
    s += ".";
    return s;
}
