#include "StartedProcesses.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Everything below runs in a signal handler too: no allocation, no stdio, no locks; only
// open, read, close, kill and the string routines on memory of its own.

// "LEDGRIN_TEST_PROCESS_<pid>_<start>=", the start telling this program from an earlier one
// that had its process id. Empty until the program marks what it starts.
char markNeedle[80];
size_t markLength = 0;

struct Process {
    int pid;
    int parent;
    int group;
    bool gone; // a zombie: it has ended and only waits for its parent
    bool ours;
};

// More processes than a test machine runs at once; any beyond are left for the next round.
constexpr int MaxProcesses = 32768;
Process table[MaxProcesses];
int tableSize = 0;

// The processes ended so far, so that one that takes a moment to die counts once.
constexpr int MaxEnded = 4096;
int ended[MaxEnded];
int endedCount = 0;

bool readNumber(const char*& at, long* value)
{
    while (*at == ' ')
        ++at;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    if (*at < '0' || *at > '9')
        return false;
    long n = 0;
    while (*at >= '0' && *at <= '9')
        n = n * 10 + (*at++ - '0');
    *value = negative ? -n : n;
    return true;
}

// Reads up to size - 1 bytes of a small file of /proc, terminated; its length, or -1.
ssize_t readSmallFile(const char* path, char* buffer, size_t size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t total = 0;
    while (size_t(total) < size - 1) {
        const ssize_t n = ::read(fd, buffer + total, size - 1 - size_t(total));
        if (n <= 0)
            break;
        total += n;
    }
    ::close(fd);
    buffer[total] = '\0';
    return total;
}

void appendNumber(char*& at, long value)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0)
        *at++ = digits[--n];
}

// The fields of /proc/<pid>/stat after the command's name, which may itself hold spaces and
// parentheses: the state (field 3), then fields 4 to 23, the numbers from the parent's id on.
constexpr int StartField = 22; // when the process started, in clock ticks after the boot

struct Stat {
    char state;
    long numbers[20];
};

bool readStat(long pid, Stat* stat)
{
    char path[48];
    char* at = path;
    std::memcpy(at, "/proc/", 6);
    at += 6;
    if (pid < 0) {
        std::memcpy(at, "self", 4);
        at += 4;
    } else {
        appendNumber(at, pid);
    }
    std::memcpy(at, "/stat", 6);
    char text[1024];
    if (readSmallFile(path, text, sizeof text) <= 0)
        return false;
    const char* close = std::strrchr(text, ')');
    if (!close || close[1] != ' ')
        return false;
    stat->state = close[2];
    const char* cursor = close + 3;
    for (long& number : stat->numbers)
        if (!readNumber(cursor, &number))
            return false;
    return true;
}

// Whether the process's environment carries this program's mark. One it may not read (another
// user's) carries none.
bool carriesMark(long pid)
{
    if (markLength == 0)
        return false;
    char path[48];
    char* at = path;
    std::memcpy(at, "/proc/", 6);
    at += 6;
    appendNumber(at, pid);
    std::memcpy(at, "/environ", 9);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Read in pieces; the end of one piece is kept before the next, for a mark that spans both.
    static char buffer[65536];
    size_t kept = 0;
    bool found = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer + kept, sizeof buffer - kept);
        if (n <= 0)
            break;
        const size_t length = kept + size_t(n);
        if (::memmem(buffer, length, markNeedle, markLength)) {
            found = true;
            break;
        }
        kept = length < markLength ? length : markLength - 1;
        std::memmove(buffer, buffer + length - kept, kept);
    }
    ::close(fd);
    return found;
}

// Lists every process of the machine with its parent and group.
void readTable()
{
    tableSize = 0;
    const int fd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    static char entries[32768];
    for (;;) {
        const ssize_t n = ::getdents64(fd, entries, sizeof entries);
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(entries + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            long pid = 0;
            if (!readNumber(name, &pid) || *name != '\0' || tableSize == MaxProcesses)
                continue;
            Stat stat;
            if (!readStat(pid, &stat))
                continue; // it ended while the list was read
            table[tableSize++] = {int(pid), int(stat.numbers[0]), int(stat.numbers[1]),
                                  stat.state == 'Z' || stat.state == 'X', false};
        }
    }
    ::close(fd);
}

// Marks the processes that are this program's: its descendants, those carrying its mark and the
// members of the group it leads.
void markOurs()
{
    const int self = int(::getpid());
    const bool leadsGroup = ::getpgrp() == self;
    for (int i = 0; i < tableSize; ++i) {
        Process& p = table[i];
        p.ours = p.pid != self
                 && (p.parent == self || (leadsGroup && p.group == self) || (!p.gone && carriesMark(p.pid)));
    }
    // A descendant's parent is found among those marked already; each pass goes a generation deeper.
    for (bool more = true; more;) {
        more = false;
        for (int i = 0; i < tableSize; ++i) {
            if (table[i].ours)
                continue;
            for (int j = 0; j < tableSize; ++j) {
                if (table[j].ours && table[j].pid == table[i].parent) {
                    table[i].ours = true;
                    more = true;
                    break;
                }
            }
        }
    }
}

bool endedBefore(int pid)
{
    for (int i = 0; i < endedCount; ++i)
        if (ended[i] == pid)
            return true;
    return false;
}

} // namespace

void markStartedProcesses()
{
    Stat self;
    if (!readStat(-1, &self))
        return;
    char* at = markNeedle;
    std::memcpy(at, "LEDGRIN_TEST_PROCESS_", 21);
    at += 21;
    appendNumber(at, long(::getpid()));
    *at++ = '_';
    appendNumber(at, self.numbers[StartField - 4]);
    *at = '\0';
    ::setenv(markNeedle, "1", 1);
    *at++ = '=';
    *at = '\0';
    markLength = size_t(at - markNeedle);
}

int endStartedProcesses()
{
    // The children of a process ended here come to this one, not to the machine's first process,
    // so that the next round finds them. Not set before: a process that ended would then wait as
    // a zombie of this one, and a test asking whether it still runs would be told it does.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // A round finds what the last one left: children that came to this process, and processes
    // started while the last round looked. A process that cannot die (one waiting on a device) is
    // given up after about two seconds.
    for (int round = 0; round < 200; ++round) {
        readTable();
        markOurs();
        bool alive = false;
        for (int i = 0; i < tableSize; ++i) {
            const Process& p = table[i];
            if (!p.ours || p.gone)
                continue;
            alive = true;
            ::kill(p.pid, SIGKILL);
            if (!endedBefore(p.pid) && endedCount < MaxEnded)
                ended[endedCount++] = p.pid;
        }
        if (!alive)
            break;
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return endedCount;
}

} // namespace testsupport
