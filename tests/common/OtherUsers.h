// Tests that act as ordinary users: the superuser ignores file modes, so what protects one
// user's files from another's can only be seen from a process of an ordinary user. A test runs
// itself again in a new process of its program as such a user, and checks what it left.
#pragma once

#include <QString>

#include <sys/types.h>

namespace testsupport {

// The ordinary user the program runs as, and another user sharing the machine with it. Neither
// needs an entry in the password file.
inline constexpr uid_t TestUser = 64101;
inline constexpr uid_t OtherUser = 64102;

// True when this process may act as other users (it runs as the superuser).
bool canActAsOtherUsers();

// In the process started by runCurrentTestAs: the text it was handed. Empty otherwise.
QString asUserArgument();

// Runs the current test again in a new process of this program as `uid` and its group, without
// other groups, handed `argument` (see asUserArgument). The process's home, configuration,
// cache, temporary folder and settings file are made in `home`, which is given to `uid`; a
// process of this program's own user (any user, then) only moves into that home.
// Returns the test's exit status: 0 when it passed.
int runCurrentTestAs(uid_t uid, const QString& home, const QString& argument);

// Gives a file, folder or link (not what it points to) to `uid` and its group.
bool giveTo(const QString& path, uid_t uid);

} // namespace testsupport
