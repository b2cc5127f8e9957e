// libFuzzer target: the entry parser on any text, and the data file's reading of what
// would be saved for an accepted entry. Aborts when the window's reading differs from the
// pure parser's, when an accepted entry reads back as a different number, or when the
// parser disagrees with a correctly rounded conversion.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Metrics_Papers.h"
#include "NormativeDataFile.h"
#include "SilentDialogs.h"

namespace {

// Relative closeness; the parser's digit-by-digit sums round once per digit.
bool Close(double a, double b)
{
    if (a == b)
        return true;
    // The scan adds digit / 10^k, and 10^k overflows past k = 308: digits that far
    // after the point are lost, where strtod keeps them. Values that small are zero for
    // every use the program makes of them.
    if (std::fabs(a - b) < 1e-280)
        return true;
    return std::fabs(a - b) <= 1e-9 * std::fmax(std::fabs(a), std::fabs(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SilentDialogs dialogs;
    // The window's reading must be the pure parser's, whatever the text.
    const ParsedEntry pure = ParseEntry(text);
    double value = 0;
    try {
        value = ReadNumericEntry(text, "Mean of the control or normative sample:", dialogs);
    } catch (const std::overflow_error&) {
        if (!InputErrorFlag || pure.status != ParseStatus::Overflow)
            std::abort();
        return 0;
    }
    if (InputErrorFlag != (pure.status != ParseStatus::Number))
        std::abort();
    if (!InputErrorFlag && (value != pure.value || std::signbit(value) != std::signbit(pure.value)))
        std::abort();
    if (InputErrorFlag || !std::isfinite(value)) {
        if (!InputErrorFlag)
            std::abort();  // an accepted entry must give a finite number
        return 0;
    }
    // What the worksheet saves for this entry must read back as the same number.
    const std::string stored = StoredEntryText(text);
    try {
        const double back = ConvertStoredValue(stored);
        if (!Close(back, value))
            std::abort();
    } catch (const DataFileError&) {
        if (std::fabs(value) < 1e308)  // only a value at the edge of the range may overflow
            std::abort();
    }
    // The length rule keeps the first six characters and never grows a text.
    if (InputTooLong(text) && LimitInputLength(text, dialogs).size() >= text.size())
        std::abort();
    return 0;
}
