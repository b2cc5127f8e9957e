#pragma once
// The worksheet's fixed texts: label captions (also the names the checks and the report
// use for the inputs), the description and the captions of the other controls.
#include <array>
#include <string>
#include <string_view>

#include "Settings.h"
#include "SingleCaseAnalysis.h"

namespace WorksheetTexts {

// The first four are the inputs of the analysis the worksheet runs.
inline constexpr std::array<std::string_view, 8> LabelTexts = {
    SingleCaseInputs[0].label,
    SingleCaseInputs[1].label,
    SingleCaseInputs[2].label,
    SingleCaseInputs[3].label,
    "Input 5",
    "Input 6 :",
    "Input 7 :",
    "Input 8 :",
};

// Follows DescriptionCitation and one blank in the description box.
inline constexpr std::string_view DescriptionBody =
    "The program tests whether an individual's score is significanly different from a "
    "control or normative sample and provides a point estimate of the abnormality of the "
    "scores -i.e. it estimates the percentage of the population that would obtain a lower "
    "score.  It then provides 95% confidence limits on this percentage. The data on the "
    "normative sample are saved to file and read back in to the program for use with "
    "additional individuals.  If you want to enter new normative data then click on "
    "\"Clear Data\".";

inline std::string Description()
{
    std::string text(DescriptionCitation);
    text += ' ';
    text += DescriptionBody;
    return text;
}

inline constexpr std::string_view NotesLabel = ::NotesLabel;
inline constexpr std::string_view ComputeCaption = "Compute";
inline constexpr std::string_view ClearDataCaption = "Clear Data ";
inline constexpr std::string_view ExitCaption = "Exit";

}  // namespace WorksheetTexts
