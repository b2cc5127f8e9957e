#pragma once
// The figure of the score allowing for covariates (FigureData.h): the distribution of a
// control's score among those with the individual's covariate values, predicted +
// s_yx sqrt(1 + theta) T on df, with the predicted score and the individual's marked and
// the limits on the percentage as the scores at their percentiles. No Qt.
#include "Covariates.h"
#include "FigureData.h"

DistributionFigure CovariateFigure(const CovariateResult& result, double score);
