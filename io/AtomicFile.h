#pragma once
// Writes an output file without harming what the name points to.
//
// A regular file (or a new name) is replaced whole: readers see the old content or the whole
// new one, never a part. The bytes go to a temporary file of a name unique to this write,
// ".<name>.<pid>-<8 hex digits>.tmp" in the target's folder (the name cut short where the
// whole would pass 255 bytes); they are written unbuffered,
// the rest of a short write is written again (so a full disk ends the write with the
// system's reason, not a short count), the file is synced to the disk and only then renamed
// over the target, and the folder is synced after the rename. A replaced file passes its
// permission bits to the new one, never its set-user-ID, set-group-ID or sticky bit, and its
// owner and group where the user may set them (root may; an ordinary user keeps the file as
// their own); a new file gets the user's default mode (0666 less the umask). Any failure
// removes the temporary file and leaves the old file as it was.
//
// Anything else that already exists under the name (a character device such as /dev/null, a
// FIFO, a terminal, a socket) and the file standard output or standard error already writes
// to (/dev/stdout) is written into as it stands: opened for writing, never replaced.
//
// A symbolic link under the name (or on the way from one link to the next) is followed only
// where the kernel's rule for shared folders (fs.protected_symlinks) would follow it: not in
// a sticky folder anyone may write to (/tmp) unless the link is the user's or the folder
// owner's. Another user's link there is refused (EACCES), whoever runs the program (root
// too), for a file as for a device it may name.
//
// Before a replacement, the leftovers of earlier writes to the same name (temporary files of
// the pattern above, owned by the user, whose process is gone) are removed. No Qt.
#include <string>
#include <string_view>

struct ReplaceOptions {
    // Write to the file a symbolic link names (the link stays), instead of replacing the link.
    bool throughLink = false;
    // Refuse (EACCES) to replace a file marked read-only for everyone, even for a user whom
    // the permissions do not stop (root): the mode says read-only whoever writes.
    bool refuseReadOnly = true;
    // Create missing folders of the target (mode 0700) before the write.
    bool createFolders = false;
};

// An output being written: opened, written in pieces, then committed (the replacement
// becomes visible) or abandoned (the temporary file is removed; a device keeps what it was
// given). Destroying an output that was not committed abandons it.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // 0, or the errno of the step that failed (EACCES for a file the user may not write,
    // EISDIR for a folder in the file's place, ...).
    int Open(const std::string& path, const ReplaceOptions& options = {});
    // 0 or the errno (ENOSPC for a full disk, EPIPE for a pipe whose reader has gone).
    int Write(std::string_view bytes);
    // Syncs and renames a replacement; closes anything else. 0 or the errno.
    int Commit();
    void Abandon();

    // True when the output is written into as it stands (no temporary file, no rename).
    bool WritesInPlace() const { return inPlace_; }
    // True when the output is a terminal.
    bool IsTerminal() const;

private:
    int fd_ = -1;
    bool inPlace_ = false;
    bool ownFd_ = true;       // false for standard output or error, which stay open
    std::string path_;        // the file replaced
    std::string temporary_;   // the temporary file, while it exists
};

// Opens `path` for reading (O_RDONLY, close-on-exec), its links followed under the same rule
// as an output's: another user's link in a sticky folder anyone may write to is refused
// (EACCES). The descriptor, or -1 with errno set.
int OpenToRead(const std::string& path);

// True when `path` (its links followed) names the regular file `fd` is open on: an output
// that would replace the input being read.
bool NamesOpenFile(const std::string& path, int fd);

// Writes every byte to `fd`, unbuffered, again after an interrupted call; a short write is
// followed by a write of the rest, which then reports the reason (ENOSPC for a full disk, or
// for a write that took nothing). 0 or the errno.
int WriteAll(int fd, std::string_view bytes);

// 0 on success; otherwise the errno of the step that failed. Open, Write and Commit at once.
int ReplaceFileWhole(const std::string& path, std::string_view bytes, const ReplaceOptions& options = {});

// True for a name this writer gives its temporary files for `target` (a file name without
// folder): ".<target>.<digits>-<8 hex digits>.tmp", `target` cut short where the whole would
// pass 255 bytes; `pid` is set to the digits.
bool IsTemporaryNameOf(std::string_view name, std::string_view target, long& pid);

// Removes from `folder` the leftover temporary files of writes to `target` (a file name):
// those of the pattern above, regular files owned by the user, whose process is gone.
// Returns how many were removed.
int RemoveLeftoverTemporaries(const std::string& folder, std::string_view target);
