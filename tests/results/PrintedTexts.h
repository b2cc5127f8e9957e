#pragma once
// The texts of the laid-out lines, page after page, for the results tests.
#include <string>
#include <vector>

#include "results/PrintLayout.h"

namespace results_test {

inline std::vector<std::u32string> TextsOf(const std::vector<PrintedPage>& pages)
{
    std::vector<std::u32string> texts;
    for (const PrintedPage& page : pages)
        for (const PrintedLine& line : page)
            texts.push_back(line.text);
    return texts;
}

}  // namespace results_test
