#pragma once
// Texts fixed when the program is built: its title, the references printed in every
// report, the sentence that opens the worksheet's description, the notes' caption and the
// question of both windows' Exit commands.
#include <array>
#include <string_view>

inline constexpr std::string_view ProgramTitle =
    "CASEBAND.EXE: Point estimate and confidence limits on the abnormality of a test score";

inline constexpr std::string_view DataFileName = "caseband.txt";

// Lines 1-3 cite the paper this program accompanies, lines 4-5 the significance test.
// Each begins with one blank.
inline constexpr std::array<std::string_view, 5> CitationLines = {
    " The paper this program accompanies: a point estimate and confidence limits on",
    " the abnormality of an individual's test score, when the score is compared with",
    " a control or normative sample of modest size.",
    " Morvane & Tisdry (1998): a significance test on the difference between an",
    " individual's score and a control sample, a modified t test.",
};

inline constexpr std::string_view DescriptionCitation =
    "This program accompanies a paper that gives a point estimate and confidence limits "
    "on the abnormality of a test score, for an individual compared with a control or "
    "normative sample known only by its mean, standard deviation and size.";

// The caption of the notes, which the report repeats before them.
inline constexpr std::string_view NotesLabel = "User's Notes:";

// The question both windows' Exit commands ask.
inline constexpr std::string_view ExitQuestion = "Exit from program?";
