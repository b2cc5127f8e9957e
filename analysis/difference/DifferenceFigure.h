#pragma once
// The difference analysis's figure (FigureData.h, the two-task figure): the individual's z
// scores on tasks X and Y against the controls, and the difference between the tasks as
// its effect size (Z-DCC on the standardized scale, z_D on the raw one) with its interval
// at the level, where the analysis gives one. No Qt.
#include "Difference.h"
#include "FigureData.h"

TwoTaskFigure DifferenceFigure(const DifferenceResult& result);
