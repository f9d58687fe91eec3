// Work handed to a thread of its own, with the caller's thread as the fallback.
#pragma once

#include <future>
#include <new>
#include <system_error>
#include <type_traits>
#include <utility>

// Runs `work` on a thread of its own and hands back its future. Where no thread can be started (a
// process short of memory for one more stack, or at its limit of threads) the work runs here,
// before the call returns, and the future holds its result or its exception all the same: a
// program on a tight machine goes on more slowly instead of failing.
template <typename Work>
std::future<std::invoke_result_t<Work&>> RunInBackground(Work work)
{
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    std::packaged_task<std::invoke_result_t<Work&>()> task(std::move(work));
    std::future<std::invoke_result_t<Work&>> result = task.get_future();
    task();
    return result;
}
