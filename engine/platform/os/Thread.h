// Named operating-system threads with a virtual body, and the shared task
// queue with its worker.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/SmartPtr.h"

namespace Gantry {

class IThread {
public:
    virtual ~IThread() {}
    virtual bool Start(const char* name, int priority) = 0;
    virtual void Run() = 0;
    virtual void Join() = 0;
};

class Thread : public IThread {
public:
    // Priority codes for Start.
    enum : int {
        kPriorityLowest = -2,
        kPriorityLow = -1,
        kPriorityNormal = 0,
        kPriorityHigh = 1,
        kPriorityHighest = 2
    };

    Thread();
    ~Thread() override;

    // Creates the thread once; a second call does nothing and answers true.
    // A priority the system refuses (real-time scheduling needs privileges
    // here) leaves the thread at the normal priority.
    bool Start(const char* name, int priority) override;
    void Join() override;
    virtual void ThreadMain();

    bool IsRunning() const { return m_running.load(); }
    bool IsStopRequested() const { return m_stopRequested.load(); }
    void RequestStop() { m_stopRequested.store(true); }

    static void Sleep(uint32_t seconds, uint64_t nanoseconds);
    // The name the system gets: at most 15 characters.
    static std::string SystemName(const char* name);

protected:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};

private:
    static void* Entry(void* arg);

    pthread_t m_handle{};
    bool m_started = false;
    bool m_joined = false;
};

class Task : public virtual RefCountedBase {
public:
    enum : int32_t { kQueued = 0, kRunning = 1, kDone = 2, kCancelled = 3 };

    void Execute();
    void Cancel();
    int32_t GetState() const { return m_state.load(); }
    bool IsCancelRequested() const { return m_cancelRequested.load(); }

protected:
    virtual void Body() = 0;

private:
    std::atomic<int32_t> m_state{kQueued};
    std::atomic<bool> m_cancelRequested{false};
};

struct TaskHandle {
    SmartPtr<Task> task;
    bool detached = false;
};

class TaskQueue {
public:
    TaskQueue();
    ~TaskQueue();

    static TaskQueue& Shared();

    // Queues a task; the owning thread keeps a handle until it has ended.
    void Add(Task* task);
    // Handles of unfinished tasks, plus one while the worker runs a task.
    int Count();
    bool TryPop(SmartPtr<Task>& task);

    void SetCurrent(Task* task) { m_current = task; }

private:
    struct Node {
        SmartPtr<Task> task;
        std::atomic<Node*> next{nullptr};
    };

    bool m_closing = false;
    std::atomic<Node*> m_head;
    std::atomic<Node*> m_tail;
    std::atomic_flag m_popping = ATOMIC_FLAG_INIT;
    std::vector<TaskHandle*> m_handles;
    SmartPtr<Task> m_current;
};

// The worker body: runs queued tasks until the queue is empty.
void RunQueuedTasks();
bool IsTaskWorkerRunning();

// Runs the worker body on a thread of its own.
class ThreadController {
public:
    static ThreadController& SharedInstance();
    void SpawnThread(int priority);
    // Waits until the spawned worker has finished.
    void Wait();

private:
    class Worker : public Thread {
    public:
        void Run() override { RunQueuedTasks(); }
    };
    Worker* m_worker = nullptr;
};

}  // namespace Gantry
