#pragma once
// The step of the Compute command that needs no window before the analysis: the checks of
// the shown entries in slot order (the pure checks of the single-case analysis's inputs,
// shown in the worksheet's boxes). The worksheet's cmdComputeClick then runs the single
// case's description (Analysis.h) and does only the window work itself (focus, data file
// through its entries, showing the results viewer). No Qt.
#include <string>
#include <string_view>
#include <vector>

#include "ui/Dialogs.h"
#include "CaseOptions.h"
#include "EffectSize.h"
#include "OutcomeLines.h"
#include "Report.h"
#include "SingleCase.h"

// One shown input slot as it stands: its label's caption and its entry's text (UTF-8).
struct SlotEntry {
    std::string label;
    std::string entry;
};

// The numbers of slots 1 to 4, once every shown entry has been accepted.
struct ComputeValues {
    double mean = 0;             // slot 1
    double sd = 0;               // slot 2, greater than 0
    double sampleSizeValue = 0;  // slot 3, a whole number greater than 1
    double score = 0;            // slot 4
};

struct EntryCheck {
    int refusedSlot = 0;  // 1-based slot of the first refused entry; 0 when all passed
    ComputeValues values;
    bool Accepted() const { return refusedSlot == 0; }
};

// Checks the shown slots (slot 1 first) in slot order: ReadNumericEntry for each, then,
// when the entry was read, CheckEntryRule with the rule of the analysis's input in that slot.
// Stops at the first refusal, whose check has then shown its own message. Exceptions of the
// checks (an entry whose digits overflow a double) pass to the caller.
EntryCheck CheckComputeEntries(const std::vector<SlotEntry>& shown, Dialogs& dialogs);
