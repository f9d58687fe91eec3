// The one road by which the program replaces a file: the new bytes go to a temporary file beside
// the target, every write is checked, the written size is compared, the data is synced, and only
// then is the temporary renamed over the target. A failure at any step removes the temporary and
// leaves the old file byte for byte. The replacement keeps the old file's mode and owner, and
// refuses a read-only file (one whose owner may not write it, as the Windows read-only attribute
// would) and another user's file that this user may not write instead of replacing them.
// A file the user named is written through a symbolic link into the file it points to, but only
// where the kernel's rule for links in shared sticky folders (like /tmp) allows: the link is the
// user's own or the folder owner's, or the folder is not both sticky and writable by all. A link
// in place of a file the program keeps for itself (a backup) is replaced, never followed.
// Temporaries are named "<at most 48 bytes of the name>.~<hash of the name>-<pid>-<n>", so any
// name the file system takes can be replaced.
// No Qt here, so that the cabinet writer can share it; paths are in the file system's encoding.
#pragma once

#include <string>
#include <sys/types.h>

class TFileReplacement {
public:
    // Which step failed, so that callers can raise the exception they always raised.
    enum class TStep { None, Create, Write };

    // How an existing read-only target is treated.
    enum class TReadOnly { Refuse, Replace };

    // Whose name the target is: the user's (links followed under the rule above) or one the
    // program makes for itself (a link there is replaced).
    enum class TTarget { Named, Own };

    explicit TFileReplacement(std::string path, TReadOnly readOnly = TReadOnly::Refuse,
                              TTarget kind = TTarget::Named);
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;
    // Removes the temporary of a replacement that was not committed.
    ~TFileReplacement();

    // Gives the new file this mode instead of the old file's (or a new file's) mode.
    void SetMode(mode_t mode);
    // Finds the real target and creates the temporary beside it; false with Reason() set.
    bool Open();
    // Appends bytes to the temporary; false with Reason() set.
    bool Write(const char* data, size_t size);
    // Closes the temporary and checks its size, syncing it first when `sync`; false with Reason().
    bool Finish(bool sync = true);
    // Finishes (synced) when not done yet and renames the temporary over the target; the folder
    // is synced too when `syncFolder`. False with Reason() set and the old file untouched.
    bool Commit(bool syncFolder = true);
    // Removes the temporary; the target stays as it was.
    void Discard();

    // The system's reason for the failure.
    const std::string& Reason() const { return reason_; }
    // The step that failed.
    TStep FailedStep() const { return failedStep_; }
    // The file that is replaced: the given path, absolute, with symbolic links followed.
    const std::string& Target() const { return target_; }

private:
    bool fail(TStep step, int error);

    std::string path_;
    std::string target_;
    std::string temporary_;
    TReadOnly readOnly_;
    TTarget kind_;
    bool modeGiven_ = false;
    mode_t mode_ = 0;
    int fd_ = -1;
    bool finished_ = false;
    unsigned long long written_ = 0;
    std::string reason_;
    TStep failedStep_ = TStep::None;
};

// Writes all the bytes to an open file, going on after interruptions; false with errno set (a
// write that took nothing counts as ENOSPC).
bool WriteAllBytes(int fd, const char* data, size_t size);

// False, with *reason set to the system's reason, when TFileReplacement would refuse to replace
// the file at `path` at once: a folder there, a read-only file or another user's, links that go
// round, a link the rule for shared folders refuses.
bool CanReplaceFile(const std::string& path, std::string* reason);

// Replaces the file at `path` by the bytes in one go (see TFileReplacement); false with *reason
// set to the system's reason on failure, the old file then left as it was.
bool ReplaceFileContents(const std::string& path, const char* data, size_t size, std::string* reason);

// Removes the temporaries that replacements of the file at `path` left behind in processes that
// are gone (killed half-way): regular files of this user named as this or an earlier version
// names them, nothing else. Returns how many were removed.
int RemoveLeftoverTemporaries(const std::string& path, TFileReplacement::TTarget kind = TFileReplacement::TTarget::Named);
