#pragma once
// The single case's figure (FigureData.h): the distribution of a new control's score as the
// sample gives it, mean + SD sqrt((n + 1) / n) T on n - 1 degrees of freedom (its area
// below the score is exactly the estimated percentage below it), the score marked, the
// limits on the percentage as the scores at their percentiles. No Qt.
#include "EffectSize.h"
#include "FigureData.h"
#include "SingleCase.h"

// From the entries and the default result (95% two-sided limits when available).
DistributionFigure SingleCaseFigure(double mean, double sd, double score, const SingleCaseResult& result);
// Under the options: the limits at the chosen level and kind.
DistributionFigure SingleCaseFigure(const CaseAnalysis& analysis);
