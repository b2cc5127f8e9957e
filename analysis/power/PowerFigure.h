#pragma once
// The power analysis's figure (FigureData.h): the power of the test against the number of
// controls, for a case drawn from the population and for a fixed true score, with the
// target power, the sizes that reach it and the size asked about marked. No Qt.
#include "FigureData.h"
#include "Power.h"

// Power against n for the test of the question (alpha, effect in control SDs, one- or
// two-tailed: as PowerAnalysis.h describes the test) from the power at a size or the
// search for a target (either may be null, not both): n from 2 to beyond the sample sizes
// of interest (at least 30, at most MaxControlsSearched), and each n marked.
PowerFigure PowerCurveFigure(double alpha, double effect, const PowerResult* atSize, const ControlsResult* forTarget,
                             bool twoSided = false);
