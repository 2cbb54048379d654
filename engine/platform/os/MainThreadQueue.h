// Work handed to the main thread from other threads. Outside libraries that
// complete on threads of their own post their results here; the frame loop
// drains the queue once per frame, before the game's update, so engine state
// only ever changes on the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"

namespace Gantry {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // Created on first use; the thread that creates it is the main thread.
    static MainThreadQueue& GetInstance();

    // Any thread. Tasks run in the order they were posted.
    void Post(Task task);
    // Main thread: runs the tasks posted before the call; tasks they post wait
    // for the next drain. Answers how many ran.
    size_t Drain();
    size_t GetPendingCount() const;

    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // Tests: drops pending tasks and makes the calling thread the main thread.
    void ResetForTests();

private:
    MainThreadQueue() : mainThread_(std::this_thread::get_id()) {}

    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
    std::thread::id mainThread_;
};

}  // namespace Gantry

// Marks code that may only run on the main thread.
#define GANTRY_ASSERT_MAIN_THREAD() GANTRY_ASSERT(::Gantry::MainThreadQueue::GetInstance().IsMainThread())
