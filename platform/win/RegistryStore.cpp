#include "RegistryStore.h"

#include "RegistryLock.h"
#include "RegistryTrace.h"
#include "RegistryView.h"
#include "RegistryWrite.h"

#include "platform/rtl/Background.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// An open update: the lock, the file it belongs to and the working tree.
struct Update {
    int depth = 0;
    int lockFd = -1;
    QString path;
    std::shared_ptr<const TRegistryTree> tree;
    // Whether the tree differs from the file's, so that the end of the update writes it.
    bool dirty = false;
    // Why the lock could not be had, when it could not: the update is read and changed all the
    // same, and its end writes nothing and throws this.
    std::exception_ptr refused;
};

std::recursive_mutex& storeMutex()
{
    static std::recursive_mutex m;
    return m;
}

Update& update()
{
    static Update u;
    return u;
}

// The write EndUpdateInBackground left running, and its failure once waited for. Only a thread
// that holds the store's mutex looks at it; the write's own thread never does, nor takes any
// lock of the process, so that it ends whatever the threads that wait for it hold.
struct BackgroundStore {
    std::future<void> running;
    std::exception_ptr failure;
};

BackgroundStore& background()
{
    static BackgroundStore b;
    return b;
}

// Waits for a write left running in the background, called with the store's mutex held by any
// thread: nothing of the process reads or changes what the write changes until it is over. Its
// failure is kept for FinishBackgroundUpdate.
void waitForBackgroundStore()
{
    BackgroundStore& b = background();
    if (!b.running.valid())
        return;
    std::future<void> running = std::move(b.running);
    try {
        running.get();
    } catch (...) {
        b.failure = std::current_exception();
    }
}

// `base` after `change`, or null when that is what `stored` already holds.
std::shared_ptr<const TRegistryTree> changed(const TRegistryTree& base, const TRegistryTree& stored,
                                             const std::function<void(TRegistryTree&)>& change)
{
    auto work = std::make_shared<TRegistryTree>(base);
    change(*work);
    if (*work == stored)
        return nullptr;
    return work;
}

} // namespace

UnicodeString RegistryFilePath()
{
    const QString overridden = qEnvironmentVariable("LEDGRIN_REGISTRY_FILE");
    if (!overridden.isEmpty())
        return QFileInfo(overridden).absoluteFilePath();
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/ledgrin/registry.reg");
}

namespace {

// What the outermost update leaves to be written: taken from it, which stands closed.
struct EndedUpdate {
    QString path;
    std::shared_ptr<const TRegistryTree> tree;
    int lockFd = -1;
};

EndedUpdate takeEndedUpdate(Update& u)
{
    EndedUpdate ended{u.path, std::move(u.tree), u.lockFd};
    u.tree.reset();
    u.dirty = false;
    u.lockFd = -1;
    u.refused = nullptr;
    return ended;
}

// The lock of an update, or why it cannot be had: a write refused, kept for the update's end.
int lockForUpdate(const QString& path, std::exception_ptr* refused)
{
    try {
        return regstore::LockForWriting(path);
    } catch (const ERegistryWriteError&) {
        *refused = std::current_exception();
        return -1;
    }
}

// Writes the update's tree and gives up the file's lock, whether the write went or threw.
void storeAndUnlock(EndedUpdate ended)
{
    try {
        regstore::WriteVersion(ended.path, std::move(ended.tree), ended.lockFd);
    } catch (...) {
        regstore::Unlock(ended.lockFd);
        throw;
    }
    regstore::Unlock(ended.lockFd);
}

} // namespace

namespace RegistryStore {

std::shared_ptr<const TRegistryTree> Snapshot()
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
    waitForBackgroundStore();
    Update& u = update();
    if (u.depth > 0) {
        regstore::Trace([&] { return QStringLiteral("view of %1: the open update's, the file not looked at").arg(u.path); });
        return u.tree;
    }
    return regstore::CurrentView(RegistryFilePath(), -1);
}

void Modify(const std::function<void(TRegistryTree&)>& change)
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
    waitForBackgroundStore();
    Update& u = update();
    if (u.depth > 0) {
        if (auto after = changed(*u.tree, *u.tree, change)) {
            u.tree = std::move(after);
            u.dirty = true;
        }
        return;
    }
    const QString path = RegistryFilePath();
    const int fd = regstore::LockForWriting(path);
    try {
        // A view that holds more than the file (kept when the file vanished) goes back with
        // the change, even one that changes nothing else.
        const std::shared_ptr<const TRegistryTree> view = regstore::CurrentView(path, fd);
        if (auto after = changed(*view, *regstore::FileTree(), change))
            regstore::WriteVersion(path, std::move(after), fd);
        else
            regstore::Trace([&] { return QStringLiteral("no change to %1: nothing written").arg(path); });
    } catch (...) {
        regstore::Unlock(fd);
        throw;
    }
    regstore::Unlock(fd);
}

std::vector<TRegistryKeyLeftOut> TakeKeysLeftOut()
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
    waitForBackgroundStore();
    if (update().depth == 0)
        regstore::CurrentView(RegistryFilePath(), -1);
    return regstore::TakeKeysLeftOut();
}

void BeginUpdate()
{
    storeMutex().lock();  // held until the matching EndUpdate
    waitForBackgroundStore();
    Update& u = update();
    if (u.depth > 0) {
        ++u.depth;
        return;
    }
    try {
        u.path = RegistryFilePath();
        // A write refused stops no read: the update is read without the lock (as any reader
        // reads) and its changes are kept in it, to be refused at its end.
        u.refused = nullptr;
        u.lockFd = lockForUpdate(u.path, &u.refused);
        try {
            u.tree = regstore::CurrentView(u.path, u.lockFd);
            // What the view holds beyond the file is written back at the end, as by a change.
            u.dirty = *u.tree != *regstore::FileTree();
        } catch (...) {
            if (u.lockFd >= 0)
                regstore::Unlock(u.lockFd);
            u.lockFd = -1;
            u.refused = nullptr;
            throw;
        }
    } catch (...) {
        storeMutex().unlock();
        throw;
    }
    u.depth = 1;
}

void EndUpdate()
{
    Update& u = update();
    if (u.depth <= 0)
        return;
    if (--u.depth > 0) {
        storeMutex().unlock();
        return;
    }
    const bool dirty = u.dirty;
    const std::exception_ptr refused = u.refused;
    EndedUpdate ended = takeEndedUpdate(u);
    try {
        if (refused)
            std::rethrow_exception(refused);
        if (dirty) {
            storeAndUnlock(std::move(ended));
        } else {
            regstore::Trace([&] { return QStringLiteral("update of %1 ended with no change: nothing written").arg(ended.path); });
            regstore::Unlock(ended.lockFd);
        }
    } catch (...) {
        storeMutex().unlock();
        throw;
    }
    storeMutex().unlock();
}

void EndUpdateInBackground()
{
    Update& u = update();
    if (u.depth != 1 || !u.dirty || u.refused) {
        EndUpdate();
        return;
    }
    u.depth = 0;
    // The update's hold on the store's mutex ends here, as EndUpdate's does: every call of any
    // thread takes the mutex and then waits for the write, which needs nothing of theirs, so a
    // report's worker that reads the settings goes on once the write is over, not once the
    // caller next calls.
    // Shared with the work, so that a thread that cannot be started leaves it to be written here.
    auto ended = std::make_shared<EndedUpdate>(takeEndedUpdate(u));
    try {
        background().running = RunInBackground([ended] { storeAndUnlock(std::move(*ended)); });
    } catch (...) {
        storeMutex().unlock();
        throw;
    }
    storeMutex().unlock();
}

void FinishBackgroundUpdate()
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
    waitForBackgroundStore();
    if (std::exception_ptr failure = std::exchange(background().failure, nullptr))
        std::rethrow_exception(failure);
}

} // namespace RegistryStore
