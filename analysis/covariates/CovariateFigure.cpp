/*
 * Maps a computed result onto the distribution figure, centred on the predicted score.
 */
#include "CovariateFigure.h"

#include <cmath>

DistributionFigure CovariateFigure(const CovariateResult& r, double score)
{
    DistributionFigure f;
    f.title = "Score " + FigureNumberText(score) + " against controls with the same covariates (predicted " +
              FigureNumberText(r.predicted) + ")";
    f.mean = r.predicted;
    f.sd = r.s_yx;
    f.location = r.predicted;
    // The same divisor as in t, so wider than sd: s_yx = 10 and theta = 0.04 give about 10.2.
    f.scale = r.s_yx * std::sqrt(1 + r.theta);
    f.df = r.df;
    f.score = score;
    f.predicted = r.predicted;
    f.percentBelow = r.percent_below;
    f.lowerPercent = r.lower_pct;
    f.upperPercent = r.upper_pct;
    f.levelPercent = r.options.levelPercent;
    f.interval = r.options.interval;
    // Called last, once the fields above are set.
    CompleteDistributionFigure(f);
    return f;
}
