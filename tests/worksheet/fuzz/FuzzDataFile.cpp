// libFuzzer target: the normative data file's reader on any file content. Every value
// it returns must be finite and its "%1.6g" text (C locale here) must read back as the
// same number to six significant digits.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "NormativeDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string content(reinterpret_cast<const char*>(data), size);
    std::FILE* file = size == 0 ? std::fopen("/dev/null", "rb")
                                : fmemopen(content.data(), content.size(), "rb");
    if (!file)
        return 0;
    StoredValueReader reader(file);
    try {
        for (int slot = 0; slot < 8; ++slot) {
            const double value = reader.Next();
            if (!std::isfinite(value))
                std::abort();
            const std::string text = FormatStoredValue(value);
            const double back = ConvertStoredValue(text);
            if (std::fabs(back - value) > 5e-6 * std::fabs(value) + 1e-323)  // subnormals: one spacing
                std::abort();
        }
    } catch (const DataFileError&) {
        // The error box's case; nothing more to check.
    }
    std::fclose(file);
    return 0;
}
