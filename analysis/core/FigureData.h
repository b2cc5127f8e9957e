#pragma once
// What a result's figure shows, as plain numbers and texts: the figures library (figures/,
// Qt) draws each kind, and every analysis fills one from its result. Three kinds:
//   DistributionFigure  a distribution over the score axis, the individual's score marked,
//                       the area below it shaded with the percentage written on it, and
//                       the scores at the percentage's limits as a band (the single case;
//                       covariates, on the distribution of the person's predicted score);
//   PowerFigure         power against the number of controls, the target marked;
//   TwoTaskFigure       the person's two z scores against the controls, and the
//                       difference between them with its interval.
// Each analysis fills one from its result (Analysis::figure; its builder lives in the
// analysis's own folder); the helpers below sample a distribution's curve (from the
// distribution library), so the drawing needs no statistics and the same result gives the
// same figure. No Qt.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CaseOptions.h"

struct CurvePoint {
    double x = 0;
    double y = 0;
};

// The distribution of a new control's score as the sample gives it: location + scale * T
// on df degrees of freedom (the single case: mean + SD sqrt((n + 1) / n) T on n - 1, whose
// area below the score is exactly the estimated percentage below it).
struct DistributionFigure {
    std::string title;
    std::string axisLabel = "Score";
    double mean = 0;          // the controls' mean (covariates: the predicted score)
    double sd = 0;            // the controls' SD (covariates: the standard error of estimate)
    double location = 0;      // the curve's centre and scale, and its degrees of freedom
    double scale = 1;         //   (0: a normal curve)
    double df = 0;
    double score = 0;         // the individual's score, marked
    std::string scoreLabel = "Individual's score";
    std::optional<double> predicted;  // covariates: the predicted score, marked too
    std::string predictedLabel = "Predicted score";
    double percentBelow = 0;  // the estimated percentage below the score, written on the area
    // The limits on the percentage and the scores at those percentiles of the curve; a
    // one-sided interval leaves the other side empty, a sample of 2 both.
    std::optional<double> lowerPercent;
    std::optional<double> upperPercent;
    std::optional<double> lowerScore;
    std::optional<double> upperScore;
    double levelPercent = 95;
    IntervalKind interval = IntervalKind::TwoSided;
    // The curve's density, sampled at evenly spaced scores across the plotted range
    // (increasing x); the plotted range is its first and last x.
    std::vector<CurvePoint> curve;
};

struct PowerPoint {
    int32_t n = 0;
    double randomCase = 0;  // power when the individual is drawn from the population
    double fixedScore = 0;  // power when the true score is fixed
};

struct PowerFigure {
    std::string title;
    double alpha = 0.05;
    double effect = 0;  // Delta, in control SDs
    std::vector<PowerPoint> points;  // increasing n
    std::optional<double> ceiling;   // the random case's limit as n grows
    std::optional<double> target;    // the target power, drawn as a line
    std::optional<int32_t> nRandomCase;  // the smallest n reaching the target, marked
    std::optional<int32_t> nFixedScore;
    std::optional<int32_t> nGiven;       // the sample size asked about, marked
};

// Two tasks: the individual's z scores on tasks X and Y against the controls, and the
// difference between the tasks (in the units the analysis gives it: a standardized
// difference, or a difference of z scores) with its interval.
struct TwoTaskFigure {
    std::string title = "Two tasks: the individual against the controls";
    std::string labelX = "Task X";
    std::string labelY = "Task Y";
    double zX = 0;
    double zY = 0;
    std::string differenceLabel = "Difference (X - Y)";
    double difference = 0;
    std::optional<double> differenceLower;
    std::optional<double> differenceUpper;
    double levelPercent = 95;
    // The difference the controls' spread makes significant (for example the critical
    // value of the test), drawn as dotted lines at plus and minus it; none when empty.
    std::optional<double> criticalDifference;
};

using FigureData = std::variant<DistributionFigure, PowerFigure, TwoTaskFigure>;

// The percentage formatted as the figure writes it: "%1.2f%%" in the C locale when not
// below 0.01, otherwise "<0.01%" (or ">99.99%").
std::string FigurePercentText(double percent);

// A number as a figure's title writes it: at most 6 significant digits, in the C locale.
std::string FigureNumberText(double x);

// Fills a distribution figure's scores at the limits' percentiles (lowerScore, upperScore)
// and samples its curve over a range that holds the score, the predicted score and those
// scores. std::domain_error for a scale that is not positive or a score that is not finite.
void CompleteDistributionFigure(DistributionFigure& figure);

// The two-task figure as the two-task analysis fills it: nothing is computed here.
TwoTaskFigure MakeTwoTaskFigure(double zX, double zY, double difference, std::optional<double> lower,
                                std::optional<double> upper, std::string labelX = "Task X",
                                std::string labelY = "Task Y");
