// Writes the figures shown in docs/: a deficit (the single case), a power curve and a
// two-task dissociation, as PNGs into the folder given (scripts/screenshots.sh's sister:
// `build/tests/figures/figure_samples docs`).
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "FigureData.h"
#include "SingleCaseAnalysis.h"
#include "PowerFigure.h"
#include "distrib.h"
#include "figures/Figures.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: figure_samples FOLDER\n");
        return 2;
    }
    const std::unique_ptr<QCoreApplication> app = FigureApplication(argc, argv);
    const std::string folder = argv[1];
    // The worked case: a score of 70 against controls of mean 100, SD 15, n = 20, through
    // the description as `caseband --figure` draws it.
    const Analysis& single = SingleCaseAnalysis();
    const AnalysisValues values{100, 15, 20, 70};
    const FigureData deficit = single.figure(values, single.compute(values, {})).value();
    const PowerResult atSize = std::get<PowerResult>(ComputePower({0.05, 12, -3}));
    const ControlsResult forTarget = std::get<ControlsResult>(ControlsForPower({0.05, -3, 0.8}));
    const PowerFigure power = PowerCurveFigure(0.05, -3, &atSize, &forTarget);
    // A dissociation: impaired on X (z = -2), within the controls' range on Y (z = -0.2).
    TwoTaskFigure twoTasks = MakeTwoTaskFigure(-2, -0.2, -1.8, -2.85, -0.76, "Task X", "Task Y");
    twoTasks.title = "A dissociation: task X impaired, task Y within the controls' range";
    for (const auto& [name, figure] : {std::pair<std::string, FigureData>{"figure-deficit.png", deficit},
                                       {"figure-power.png", power},
                                       {"figure-two-tasks.png", twoTasks}}) {
        const std::string error = WriteFigure(figure, folder + "/" + name);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
