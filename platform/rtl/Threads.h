// Worker threads: a class derives from TThread, overrides Execute and calls Start.
#pragma once

#include "SysUtils.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// A thread was used in a way its state does not allow.
class EThread : public Exception {
public:
    using Exception::Exception;
};

// A thread of its own running Execute. The object is made suspended: C++ builds a derived class
// only after this base, so a thread started here could call Execute before the derived object
// exists. A derived constructor therefore calls Start() as its last statement where the class
// library's thread would start at once.
//
// An exception that leaves Execute is kept (FatalException) and shown through the thread hooks
// (on the GUI thread once the GUI layer is linked in), so a worker never takes the program down.
// With FreeOnTerminate the object deletes itself on its thread once Execute has ended; nobody
// else may delete it after Start then. A running thread deleted from outside is asked to
// terminate and waited for; a derived class whose Execute uses its own members must call
// WaitFor before its destructor gives them up.
class TThread : public TObject {
public:
    // Made suspended; the derived constructor calls Start.
    TThread();
    // Terminates and waits for a thread still running.
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Runs Execute on a new thread; raises EThread when the thread was started before.
    void Start();
    // Asks Execute to stop by setting Terminated, which Execute checks.
    void Terminate() { terminated_ = true; }
    // True once Terminate was called.
    bool Terminated() const { return terminated_; }
    // When true the object deletes itself once Execute has ended.
    bool FreeOnTerminate() const { return freeOnTerminate_; }
    void SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }
    // Waits until Execute has ended and returns ReturnValue. A waiting GUI thread goes on
    // handling the messages the worker sends it, so the two cannot block each other. Raises
    // EThread for a thread not started, for FreeOnTerminate (the object may be gone when the
    // wait ends) and on the thread itself.
    int WaitFor();
    // True once Execute has ended.
    bool Finished() const;
    // The exception that left Execute, or null.
    std::exception_ptr FatalException() const;
    // The system's number of the running thread (default-constructed before Start).
    std::thread::id ThreadID() const;

protected:
    // The thread's work; runs on the new thread and should return soon after Terminated.
    virtual void Execute() = 0;
    // What WaitFor returns; set by Execute.
    int ReturnValue = 0;

private:
    void run();
    void waitUntilFinished();

    mutable std::mutex mutex_;
    std::condition_variable finishedChanged_;
    std::thread thread_;
    std::thread::id id_;
    std::mutex joinMutex_;
    std::exception_ptr fatal_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> freeOnTerminate_{false};
    bool started_ = false;
    bool finished_ = false;
};

// What the GUI layer adds to threads: showing an exception that left Execute (called on the
// worker), and handling messages workers send while the calling thread waits in WaitFor (called
// on the waiting thread, whichever it is).
struct TThreadHooks {
    std::function<void(std::exception_ptr error)> ShowException;
    std::function<void()> HandleSentMessages;
};

// Installs the hooks and returns those installed before. Without a ShowException hook the
// exception's text goes to the standard error stream.
TThreadHooks SetThreadHooks(TThreadHooks hooks);
