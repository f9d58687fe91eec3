// The one road by which the program replaces a file: the new bytes go to a temporary file beside
// the target, every write is checked, the written size is compared, the data is synced, and only
// then is the temporary renamed over the target. A failure at any step removes the temporary and
// leaves the old file byte for byte. The replacement keeps the old file's mode and owner, and
// refuses a read-only file (one whose owner may not write it, as the Windows read-only attribute
// would), another user's file that this user may not write, and another user's file in a sticky
// folder, which the kernel lets only its owner rename over, instead of replacing them. On a
// file system that keeps no modes or owners (FAT, many network shares) what it cannot copy is left
// as the file system shows it; the new file is never more open than the mode it should have.
// A file the user named is written through a symbolic link into the file it points to, but only
// where the kernel's rule for links in shared sticky folders (like /tmp) allows: the link is the
// user's own or the folder owner's, or the folder is not both sticky and writable by all. A link
// in place of a file the program keeps for itself (a backup) is replaced, never followed.
// The folder is found once, walking the path name by name, and held open: the temporary is made,
// renamed and removed in that folder, so a folder swapped for a link meanwhile redirects nothing.
// Temporaries are named "<at most 48 bytes of the name>.~<hash of the name>_<pid>-<n>", so any
// name the file system takes can be replaced, and are made new, never opened over what stands
// there. Their writer holds a lock on them until they are renamed or removed; a write that
// succeeds removes the temporaries of the same file that no writer holds (writes killed half-way,
// on this machine or another, in this process namespace or another), never one that another
// machine or container is still writing. Only a regular file is replaced: a named pipe, a device
// or a socket in its place (or behind its link) is refused, never opened.
// No Qt here, so that the cabinet writer can share it; paths are in the file system's encoding.
#pragma once

#include "FileRefusal.h"

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// Where a file lies: its real folder, held open, and its name in it. Found by walking the path
// from the root one name at a time, each symbolic link followed only under the rule for links in
// shared folders; what is then done through Folder() happens in that folder whatever is renamed
// or linked on the way to it afterwards.
class TFilePlace {
public:
    TFilePlace();
    ~TFilePlace();
    TFilePlace(TFilePlace&&) noexcept;
    TFilePlace& operator=(TFilePlace&&) noexcept;

    // Finds the place of `path`. With `followLast` a link at the last name is followed too (a
    // file the user named); without, the last name is the place whatever stands there. A last
    // name that does not exist yet is the place of the file to be made. False with Refusal() and
    // Reason() set: a folder missing, links that go round, a link the rule refuses (LinkRefused),
    // a path that names a folder (EISDIR).
    bool Find(const std::string& path, bool followLast);

    // A descriptor of the folder for the *at system calls (not readable: see OpenFolder).
    int Folder() const;
    // A new readable descriptor of the folder, to sync or list it; -1 with errno set.
    int OpenFolder() const;
    // The file's name in the folder.
    const std::string& Name() const { return name_; }
    // The folder's path as found, absolute, links followed.
    const std::string& FolderPath() const { return folderPath_; }
    // The file's path as found.
    std::string Path() const;
    // Why the last Find failed; None when it found the place.
    const TFileRefusal& Refusal() const { return refusal_; }
    // The reason for the last Find's failure, where the system's reasons stand (FileRefusal.h).
    std::string Reason() const;

private:
    struct THeldFolder;
    static std::shared_ptr<const THeldFolder> hold(int fd);
    TFileRefusal walk(const std::string& path, bool followLast);

    std::shared_ptr<const THeldFolder> folder_;
    std::string folderPath_;
    std::string name_;
    TFileRefusal refusal_;
};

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
    // Gives the new file a second name in its folder, its own name with `suffix` added, made at
    // the commit before the target's (replacing what stands under that name, a link included),
    // so that the version outlives the target's removal. Not made where the file system has no
    // second names, or where another user's file stands under it in a shared folder.
    void KeepSecondName(std::string suffix) { secondSuffix_ = std::move(suffix); }
    // Keeps a descriptor of the new file for TakeWrittenFile.
    void KeepWrittenFile() { keepWritten_ = true; }
    // Finds the real target and creates the temporary beside it; false with Reason() set.
    bool Open();
    // Appends bytes to the temporary; false with Reason() set.
    bool Write(const char* data, size_t size);
    // Closes the temporary and checks its size, syncing it first when `sync`; false with Reason().
    bool Finish(bool sync = true);
    // Finishes (synced) when not done yet and renames the temporary over the target. With
    // `syncFolder`, a file written on its own, the folder is synced too and the temporaries of
    // the target that gone processes left are removed (see RemoveLeftoverTemporaries); without,
    // both are the caller's, as a lot of files does them once for all. False with Reason() set
    // and the old file untouched.
    bool Commit(bool syncFolder = true);
    // Removes the temporary; the target stays as it was.
    void Discard();

    // Once the temporary is finished (before the commit, or after it): a descriptor of the new
    // file, which the caller closes; -1 unless KeepWrittenFile was called before the temporary
    // was finished. Whatever happens to its names, it is that file.
    int TakeWrittenFile();
    // The reason for the failure, where the system's reasons stand (FileRefusal.h).
    const std::string& Reason() const { return reason_; }
    // Why it failed: the system's error, a link the rule for links in shared folders refuses
    // (LinkRefused), a named pipe, a device or a socket where a file is to be replaced (NotAFile),
    // another user's file in a sticky folder, which only its owner (or the folder's) may replace
    // (OwnerOnly); None before any failure.
    const TFileRefusal& Refusal() const { return refusal_; }
    // The step that failed.
    TStep FailedStep() const { return failedStep_; }
    // The file that is replaced: the given path, absolute, with symbolic links followed.
    const std::string& Target() const { return target_; }
    // A new readable descriptor of the target's folder (after Open); -1 with errno set.
    int OpenFolder() const { return place_.OpenFolder(); }

private:
    bool fail(TStep step, int error);
    bool fail(TStep step, const TFileRefusal& refusal);
    bool holdTemporary();
    void releaseHold();

    std::string path_;
    std::string target_;
    TFilePlace place_;
    std::string temporary_;  // the temporary's name in the folder
    std::string secondSuffix_;
    TReadOnly readOnly_;
    TTarget kind_;
    bool modeGiven_ = false;
    mode_t mode_ = 0;
    int fd_ = -1;
    int holdFd_ = -1;  // the finished temporary, kept open for its lock
    bool keepWritten_ = false;
    int writtenFd_ = -1;
    bool finished_ = false;
    unsigned long long written_ = 0;
    std::string reason_;
    TFileRefusal refusal_;
    TStep failedStep_ = TStep::None;
};

// Writes all the bytes to an open file, going on after interruptions; false with errno set (a
// write that took nothing counts as ENOSPC).
bool WriteAllBytes(int fd, const char* data, size_t size);

// False, with *refusal (when given) saying why, when TFileReplacement with these settings would
// refuse to replace the file at `path` at once: a folder, a pipe or a device there, a read-only
// file (unless `readOnly` is Replace) or another user's, another user's file in a sticky folder,
// links that go round, a link the rule for shared folders refuses; or when its folder takes no new
// file (a read-only file system, a folder the user may not write), for the replacement makes the
// new file beside the old one: then *refusingFolder (when given) is set to that folder's path,
// links followed, else it is cleared.
bool CanReplaceFile(const std::string& path, TFileRefusal* refusal = nullptr,
                    TFileReplacement::TReadOnly readOnly = TFileReplacement::TReadOnly::Refuse,
                    TFileReplacement::TTarget kind = TFileReplacement::TTarget::Named,
                    std::string* refusingFolder = nullptr);

// Replaces the file at `path` by the bytes in one go (see TFileReplacement); false with *reason
// set to the system's reason on failure, the old file then left as it was.
bool ReplaceFileContents(const std::string& path, const char* data, size_t size, std::string* reason);

// Removes the temporaries that replacements of the file at `path` left behind when they were
// killed half-way: regular files of this user named as replacements name them, on which no writer
// holds its lock (left alone where the file system carries no locks), and those named as earlier
// versions named them, which held none, when their process no longer runs on this machine.
// Nothing else. Returns how many were removed. Every replacement committed on its own does this
// for its own target.
int RemoveLeftoverTemporaries(const std::string& path, TFileReplacement::TTarget kind = TFileReplacement::TTarget::Named);
// The same for the files named `names` in one folder, in one look at it: `folder` is a readable
// descriptor of it (see TFileReplacement::OpenFolder), which the call closes.
int RemoveLeftoverTemporariesIn(int folder, const std::vector<std::string>& names);

// The steps of a replacement at which a test may hold it, to change the folder meanwhile.
enum class TReplacementStep {
    Placed,   // the folder is found and held; nothing is made yet
    Finished, // the temporary is complete and synced, its writer may go on with other work first
    Written,  // the temporary is about to be renamed; the target is as it was
    Renamed,  // the new file is in place; the folder is not synced yet
};
// For tests: called with each step and the target's path as a replacement passes it; an empty
// function (the default) calls nothing. Not for the program's own use.
void SetReplacementStepHook(std::function<void(TReplacementStep, const std::string& target)> hook);
