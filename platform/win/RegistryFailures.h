// How the settings store fails: the error it throws carries the store's English sentence and
// what the failure is about (TRegistryFailure, RegistryFormat.h), found from the system's error
// and from who owns the folder and files concerned. Every failure thrown goes to the trace, with
// what it is about in the traces' words of the reasons' table (FileRefusal.h).
#pragma once

#include "RegistryFormat.h"

#include <string>
#include <sys/types.h>

namespace regstore {

// Whether a failure kept the store from reading the settings or from writing them.
enum class Access { Read, Write };

// Who a failure's words are for: the user, in Japanese, or the trace, in English.
enum class Reader { User, Trace };

// What a failure with `access` is about, as `reader` is told it: the reason's words from the
// reasons' table (FileRefusal.h), with what only the store knows (whose file, which folder, which
// line or value, who keeps the lock) in their places. For the user a clause that "ため" follows
// ("ロックファイル[…]が通常のファイルではない"; a file too large without its size, which the
// user's words count in their own way), for the trace what follows a refused read or write ("the
// folder '/srv/p' of user root, which this user may not change").
QString FailureWords(Access access, const TRegistryFailure& failure, Reader reader);

// Writes the trace's line for a read or write refused with the store's `message`, followed by
// what the failure is about in the terms the user's message gives ("... (in the folder '/srv/p'
// of user root, which this user may not change)").
void TraceRefusal(Access access, const QString& message, const TRegistryFailure& failure);

// Throws the store's error: ERegistryWriteError for Write (nothing was written), else
// ERegistryException.
[[noreturn]] void ThrowFailure(Access access, const QString& message, TRegistryFailure failure);

// Throws the store's error for the system's error in errno at `part` of the settings file
// `path`: "<what> '<path>': <the system's reason>".
[[noreturn]] void FailWithErrno(Access access, const QString& what, const QString& path,
                                TRegistryPart part = TRegistryPart::File);

// Who `uid` is, for the store's messages: "alice (uid 1000)", else "uid 1000".
QString UserName(uid_t uid);
// Who `uid` is, for a failure's Owner: "alice", else "uid 1000".
QString OwnerName(uid_t uid);

// The path of `part` of the settings file `path`.
QString PartPath(const QString& path, TRegistryPart part);

// A failure about `part` of the settings file `path`.
TRegistryFailure FailureOf(const TFileRefusal& refusal, const QString& path, TRegistryPart part);

// What the system's error `error` at `part` of the settings file `path` is about: a refused
// access told in the terms a user can mend (a folder the user may not write, another user's
// file, the user's own file marked read-only), a read-only file system, a full disk, or the
// system's reason as it stands.
TRegistryFailure SystemFailure(Access access, int error, const QString& path, TRegistryPart part);

} // namespace regstore
