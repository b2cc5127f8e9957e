#pragma once
// Replaces a file whole: readers see the old content or the whole new one, never a part.
// The bytes go to a temporary file of a name unique to this write, in the target's folder;
// they are written unbuffered, the rest of a short write is written again (so a full disk
// ends the write with the system's reason, not a short count), the file is synced to the
// disk and only then renamed over the target, and the folder is synced after the rename.
// A replaced file passes its permission bits (and its owner, where the user may set it)
// to the new one; a new file gets the user's default mode (0666 less the umask). Any
// failure removes the temporary file and leaves the old file as it was. No Qt.
#include <string>
#include <string_view>

struct ReplaceOptions {
    // Write to the file a symbolic link names (the link stays), instead of replacing the link.
    bool throughLink = false;
    // Refuse (EACCES) to replace a file marked read-only for everyone, even for a user whom
    // the permissions do not stop (root).
    bool refuseReadOnly = false;
    // Create missing folders of the target (mode 0700) before the write.
    bool createFolders = false;
};

// 0 on success; otherwise the errno of the step that failed (EACCES for a file the user may
// not write, EISDIR for a folder in the file's place, ENOSPC for a full disk, ...).
int ReplaceFileWhole(const std::string& path, std::string_view bytes, const ReplaceOptions& options = {});
