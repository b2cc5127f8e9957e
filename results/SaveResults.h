#pragma once
// Writes the results memo's text to a file: each line ended by CR LF, encoded in the
// system's encoding, nothing added. The file is replaced whole (ReplaceFileWhole: a
// temporary file beside the target, synced to the disk and renamed over it only when every
// byte is there): a failed save (a full disk included) leaves an existing file byte for byte, no
// new or temporary file behind, and an error text naming the file and the system's reason.
#include <QString>
#include <string>

struct SaveOutcome {
    bool ok = false;
    std::string error;  // why the file could not be written, when !ok
};

SaveOutcome SaveResultsFile(const QString& path, const QString& memoText);
