#pragma once
// Writes the results memo's text to a file: each line ended by CR LF, encoded in the
// system's encoding, nothing added. The file is written to a temporary file beside the
// target and renamed over it only when complete, so a failed save leaves an existing
// file whole.
#include <QString>
#include <string>

struct SaveOutcome {
    bool ok = false;
    std::string error;  // why the file could not be written, when !ok
};

SaveOutcome SaveResultsFile(const QString& path, const QString& memoText);
