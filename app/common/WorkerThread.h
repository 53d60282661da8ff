#pragma once

#include <system_error>
#include <thread>
#include <utility>

// Starts `thread` running `work`. False when the system cannot create another thread: the
// std::system_error that std::thread's constructor throws then stops here, `thread` stays
// as it was, and the caller reports the failure as it reports its other errors.
template <class Work> bool StartWorker(std::thread& thread, Work&& work)
{
    try {
        thread = std::thread(std::forward<Work>(work));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
