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
    // A classical dissociation, as `caseband difference --n 20 --mean-x 100 --sd-x 15
    // --score-x 70 --mean-y 50 --sd-y 10 --score-y 48 --r 0.6 --scale raw --figure` draws it.
    const Analysis& difference = *FindAnalysis("difference");
    const AnalysisValues taskValues{20, 100, 15, 70, 50, 10, 48, 0.6};
    AnalysisOptions raw;
    raw.choices.emplace_back("scale", "raw");
    const FigureData twoTasks = difference.figure(taskValues, difference.compute(taskValues, raw)).value();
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
