// Critical sections: locks that the owning thread may take again while it holds them.
#pragma once

#include "System.h"

#include <mutex>

// A re-entrant lock: the thread that holds it may enter again; each Enter needs one Leave.
class TCriticalSection : public TObject {
public:
    // Waits for the lock.
    void Acquire() { mutex_.lock(); }
    // Gives up one hold of the lock.
    void Release() { mutex_.unlock(); }
    // Same as Acquire.
    void Enter() { mutex_.lock(); }
    // Same as Release.
    void Leave() { mutex_.unlock(); }
    // Takes the lock when it is free or already held by this thread; false otherwise.
    bool TryEnter() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a critical section for the life of a scope, so that an exception cannot leave it taken.
class TCriticalSectionLock {
public:
    explicit TCriticalSectionLock(TCriticalSection& section) : section_(section) { section_.Enter(); }
    ~TCriticalSectionLock() { section_.Leave(); }
    TCriticalSectionLock(const TCriticalSectionLock&) = delete;
    TCriticalSectionLock& operator=(const TCriticalSectionLock&) = delete;

private:
    TCriticalSection& section_;
};
