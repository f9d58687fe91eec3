// Where the registry lives and how it is shared: one file per user, rewritten whole and
// atomically after each change (or group of changes) under an exclusive lock, so that two
// running programs never lose each other's writes and a crash never leaves half a file. The
// process keeps the file's registry parsed in memory and reads the file again only when its
// inode, size or times show that someone else changed it. Keys are found through indexes and
// trees are walked without recursion, so a file of a hundred thousand keys, or of keys at the
// registry's depth limit, costs time and memory linear in its size.
//
// The file is $LEDGRIN_REGISTRY_FILE when that is set, else $XDG_CONFIG_HOME/ledgrin/registry.reg
// (~/.config/ledgrin/registry.reg when XDG_CONFIG_HOME is unset). Its lock is the file
// "<file>.lock" beside it, and "<file>.last" is a second name of the version the stores wrote
// last, which outlives a removal of the file. None of them is reached through another user's link
// in a shared folder, opened if it is not a regular file, or, in a folder others may write, read
// or written if it is not the user's own. A complete file another program puts in place is taken
// as it stands; while the file is gone, the version the stores wrote last (or what the process
// held) stays. A lock another process keeps is waited for a few seconds, then nothing is written.
#pragma once

#include "RegistryFormat.h"

#include <functional>
#include <memory>
#include <vector>

// The registry file in use now (the environment is read at every call).
UnicodeString RegistryFilePath();

namespace RegistryStore {

// The registry as the file holds it now; while the file is missing or empty, the version the
// stores wrote last, or what this process held, or else an empty registry.
// Throws ERegistryException when the file cannot be read, is damaged or is larger than a settings
// file may be (MaxRegistryFileBytes), which is refused before it is read.
std::shared_ptr<const TRegistryTree> Snapshot();

// Applies one change: locks the file, reads it again when it changed, lets `change` edit the
// tree, and when the tree differs afterwards writes it to a temporary file beside the old one,
// flushes it and renames it over the old one. Throws ERegistryException (leaving the file as it
// was) when the file is damaged, ERegistryWriteError when it cannot be written (its lock kept by
// another process, whom the message names, or refused); an exception from `change` writes nothing.
void Modify(const std::function<void(TRegistryTree&)>& change);

// The keys beyond the registry's limits (see RegistryFormat.h) that the files read since the last
// call held and that were left out, each with its line and the limit it passes; then forgotten.
// The file is read first when it changed. The next write leaves such keys out of the file too.
std::vector<TRegistryKeyLeftOut> TakeKeysLeftOut();

// Groups many changes into one write; the last EndUpdate writes. An update is the thread's that
// opens it: until its outermost end that thread holds the store (and the file's lock, when it
// could be had), its own Snapshot and Modify work on the update's tree, and a call here of any
// other thread waits for that end (and for the write it makes) and then works on what it wrote.
// So the thread ends its update itself, and while it is open waits for no thread that may call
// the store.
// A lock that cannot be had (the write refused, or kept by another process) stops no read: the
// update opens all the same, read as a reader reads, its changes seen by its own reads, and its
// end writes nothing and throws the ERegistryWriteError that Modify would have thrown, so that a
// routine that writes before it reads reads everything and learns of the refusal once, at its
// end. Throws ERegistryException when the file cannot be read.
void BeginUpdate();
// Ends an update; the outermost one writes the file when anything changed, or throws the
// refusal of an update whose lock could not be had (whether anything changed or not).
void EndUpdate();
// Ends an update as EndUpdate does, but the outermost one leaves writing the file, and the wait
// for the disk to keep it, to a thread of its own while the caller goes on. Until the write is
// over every call here, of any thread, waits for it first (and for nothing else: not for the
// caller's next call), and so does every other program, on the file's lock;
// FinishBackgroundUpdate waits for it and throws what it failed with. The caller must call that,
// on the same thread, to learn how the write went.
void EndUpdateInBackground();
// Waits for the write EndUpdateInBackground left running on this thread and throws
// ERegistryWriteError when it failed (leaving the file as it was); nothing when none is running.
void FinishBackgroundUpdate();

} // namespace RegistryStore
