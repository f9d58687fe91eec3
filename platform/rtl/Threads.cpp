/*
 * Runs a derived object's Execute on a thread of its own and brings its end back to whoever waits.
 * Start launches run, which keeps and shows an escaped exception, then sets finished_ and wakes
 * the waiters; WaitFor and the destructor wait for that flag before they join. mutex_ guards the
 * state flags, the id and the kept exception, joinMutex_ the join, and hooksMutex the hooks all
 * threads share.
 */
#include "Threads.h"

#include <chrono>
#include <cstdio>

namespace {

std::mutex hooksMutex;

TThreadHooks& hooks()
{
    static TThreadHooks installed;
    return installed;
}

// Returns a copy, so a hook runs with hooksMutex released and may itself call SetThreadHooks.
TThreadHooks currentHooks()
{
    std::lock_guard<std::mutex> lock(hooksMutex);
    return hooks();
}

void showException(std::exception_ptr error)
{
    if (const TThreadHooks h = currentHooks(); h.ShowException) {
        h.ShowException(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Exception in a worker thread: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Exception in a worker thread\n");
    }
}

} // namespace

TThreadHooks SetThreadHooks(TThreadHooks newHooks)
{
    std::lock_guard<std::mutex> lock(hooksMutex);
    TThreadHooks previous = std::move(hooks());
    hooks() = std::move(newHooks);
    return previous;
}

TThread::TThread() = default;

TThread::~TThread()
{
    std::unique_lock<std::mutex> lock(mutex_);
    const bool running = started_ && !finished_ && std::this_thread::get_id() != id_;
    // waitUntilFinished locks mutex_ itself, and the mutex is not recursive.
    lock.unlock();
    if (running) {
        Terminate();
        waitUntilFinished();
    }
    std::lock_guard<std::mutex> join(joinMutex_);
    // A self-deleting thread arrives here detached and on its own id, so it neither waits for nor
    // joins itself.
    if (thread_.joinable() && std::this_thread::get_id() != id_)
        thread_.join();
}

void TThread::Start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_)
        throw EThread(QStringLiteral("Cannot call Start on a running or finished thread"));
    started_ = true;
    // The worker takes the lock before it ends, so it finds thread_ assigned.
    thread_ = std::thread(&TThread::run, this);
    id_ = thread_.get_id();
}

void TThread::run()
{
    try {
        Execute();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fatal_ = error;
        }
        // Shown before finished_ is set, so a thread in WaitFor still handles sent messages while
        // the hook runs.
        showException(error);
    }
    bool freeSelf = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        // Read after Execute has ended, so a change Execute made itself still counts.
        freeSelf = freeOnTerminate_;
        if (freeSelf)
            thread_.detach();
        finishedChanged_.notify_all();
    }
    if (freeSelf)
        delete this;
}

int TThread::WaitFor()
{
    if (freeOnTerminate_)
        throw EThread(QStringLiteral("Cannot wait for a thread that frees itself"));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!started_)
            throw EThread(QStringLiteral("Cannot wait for a thread that was not started"));
        if (std::this_thread::get_id() == id_)
            throw EThread(QStringLiteral("A thread cannot wait for itself"));
    }
    waitUntilFinished();
    // Of several waiters the first joins; the others then find thread_ no longer joinable.
    std::lock_guard<std::mutex> join(joinMutex_);
    if (thread_.joinable())
        thread_.join();
    return ReturnValue;
}

void TThread::waitUntilFinished()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!finished_) {
        const std::function<void()> handleSent = currentHooks().HandleSentMessages;
        if (!handleSent) {
            finishedChanged_.wait(lock);
            continue;
        }
        // Short waits, with the messages the worker sent meanwhile handled in between.
        finishedChanged_.wait_for(lock, std::chrono::milliseconds(5));
        if (!finished_) {
            // The worker needs mutex_ to set finished_, so it must be free while the hook runs.
            lock.unlock();
            handleSent();
            lock.lock();
        }
    }
}

bool TThread::Finished() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

std::exception_ptr TThread::FatalException() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fatal_;
}

std::thread::id TThread::ThreadID() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return id_;
}
