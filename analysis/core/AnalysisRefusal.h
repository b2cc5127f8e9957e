#pragma once
// What an analysis returns instead of a result when its entries cannot be analysed: one
// message for the user, naming the entry and the rule it breaks. No Qt.
#include <string>

struct AnalysisRefusal {
    std::string message;
};
