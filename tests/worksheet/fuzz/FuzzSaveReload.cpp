// libFuzzer target: entries -> save -> start-up read. The input is split at line feeds
// into the four entries of a Compute; when the entry parser accepts all four, they are
// saved with SaveEntries (the real file, temporary name and rename included) and read back
// as start-up reads them. Aborts when a value comes back in another slot or as another
// number, when the read reports an error, or when a save leaves anything but the file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

#include "Metrics_Papers.h"
#include "NormativeDataFile.h"
#include "SilentDialogs.h"

namespace {

// The parser sums digit by digit (one rounding per digit) where the reader converts
// exactly; digits past 308 decimal places are lost to the scan (see FuzzReadNumericEntry).
bool Close(double a, double b)
{
    if (a == b || std::fabs(a - b) < 1e-280)
        return true;
    return std::fabs(a - b) <= 1e-9 * std::fmax(std::fabs(a), std::fabs(b));
}

// One folder for the whole run, in memory where the system offers it.
const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/fuzz-save-reload-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    EntryTexts entries;
    double parsed[4] = {};
    std::size_t at = 0;
    for (std::size_t slot = 0; slot < 4; ++slot) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        entries[slot] = std::string(input.substr(at, end - at));
        at = end + 1;
        SilentDialogs dialogs;
        try {
            parsed[slot] = ReadNumericEntry(entries[slot], "x", dialogs);
        } catch (const std::overflow_error&) {
            return 0;  // Compute refuses it before any save
        }
        if (InputErrorFlag)
            return 0;  // refused at Compute: never saved
        if (at > input.size() && slot < 3)
            return 0;
    }

    const std::filesystem::path file = DataFilePath(Folder().string());
    SaveEntries(file, entries);  // throws only on a file-system fault: a crash to look at

    // Start-up's reading: every saved value in its own slot, the empty slots as 0.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        std::abort();
    StoredValueReader reader(f);
    try {
        for (std::size_t slot = 0; slot < SlotCount; ++slot) {
            const double back = reader.Next();
            if (!Close(back, slot < 4 ? parsed[slot] : 0.0))
                std::abort();
        }
    } catch (const DataFileError&) {
        std::abort();  // what a Compute saved must read back without an error
    }
    std::fclose(f);
    const StoredEntries loaded = LoadStoredEntries(file, 3);
    if (loaded.error || loaded.texts.size() != 3)
        std::abort();
    // The save leaves the file alone in its folder.
    int count = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Folder()))
        ++count;
    if (count != 1)
        std::abort();
    return 0;
}
