/*
 * Collects posted tasks under a mutex and runs them in order of posting on the thread that calls
 * Drain.
 */
#include "engine/platform/os/MainThreadQueue.h"

#include <utility>

namespace Gantry {

MainThreadQueue& MainThreadQueue::GetInstance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::Post(Task task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

size_t MainThreadQueue::Drain() {
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the whole list at once means a task posted while these run waits for the next
        // Drain, so a task that posts itself again cannot keep this loop going.
        batch.swap(tasks_);
    }
    // Run outside the lock: a task may post again.
    for (Task& task : batch) task();
    return batch.size();
}

size_t MainThreadQueue::GetPendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

void MainThreadQueue::ResetForTests() {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.clear();
    mainThread_ = std::this_thread::get_id();
}

}  // namespace Gantry
