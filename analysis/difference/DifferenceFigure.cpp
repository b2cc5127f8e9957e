/*
 * Turns a finished result into the two-task figure, passing on the z scores, effect size and
 * limits unchanged and labelling the difference by its scale.
 */
#include "DifferenceFigure.h"

TwoTaskFigure DifferenceFigure(const DifferenceResult& r)
{
    TwoTaskFigure f = MakeTwoTaskFigure(r.x.z, r.y.z, r.effectSize, r.effectLower, r.effectUpper);
    f.differenceLabel = r.options.scale == DifferenceScale::Standardized ? "Standardized difference Z-DCC (Task X - Task Y)"
                                                                          : "Effect size z_D (Task X - Task Y)";
    f.levelPercent = r.options.levelPercent;
    return f;
}
