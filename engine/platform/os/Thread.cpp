/*
 * Wraps POSIX threads and runs queued tasks on one worker at a time. Tasks are added to the shared
 * queue first; SpawnThread then starts a worker that pops and executes them until it finds none,
 * and ends. A task's atomic state decides whether it runs or is cancelled. The queue is a linked
 * list whose producers meet only at the tail, while its handles record which tasks are unfinished.
 */
#include "engine/platform/os/Thread.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

namespace Gantry {

namespace {

// Passed on the heap because Start may return before the new thread reads it. The name is a copy,
// so the caller's text need not outlive Start.
struct StartInfo {
    Thread* thread;
    std::string name;
};

std::atomic<int32_t> g_workerRunning{0};

}  // namespace

// ---------------------------------------------------------------- Thread

Thread::Thread() = default;

// Runs after a derived class's own members are gone. A subclass whose Run uses them must therefore
// be joined earlier, as ThreadController::Wait does before deleting its worker.
Thread::~Thread() {
    if (m_started) {
        m_stopRequested.store(true);
        Thread::Join();
    }
}

std::string Thread::SystemName(const char* name) {
    std::string text = name ? name : "";
    // Linux refuses longer names outright. A dotted name without '@' keeps its end, so
    // "Gantry.TaskWorker" becomes "ntry.TaskWorker"; others keep their start.
    if (text.size() <= 15) return text;
    if (text.find('@') == std::string::npos && text.find('.') != std::string::npos)
        return text.substr(text.size() - 15);
    return text.substr(0, 15);
}

bool Thread::Start(const char* name, int priority) {
    if (m_started) return true;
    auto* info = new StartInfo{this, name ? name : ""};
    if (pthread_create(&m_handle, nullptr, &Thread::Entry, info) != 0) {
        // Entry never ran, so the start data is still owned here. m_started stays false and Start
        // may be tried again.
        delete info;
        return false;
    }
    m_started = true;
    if (priority >= kPriorityLowest && priority <= kPriorityHighest && priority != kPriorityNormal) {
        int policy = 0;
        sched_param param{};
        pthread_getschedparam(m_handle, &policy, &param);
        const int current = param.sched_priority;
        const int highest = sched_get_priority_max(SCHED_RR);
        const int lowest = sched_get_priority_min(SCHED_RR);
        int target = current;
        switch (priority) {
            case kPriorityHighest:
                target = highest;
                break;
            case kPriorityHigh:
                target = (current + highest) / 2;
                break;
            case kPriorityLow:
                target = (lowest + current) / 2;
                break;
            case kPriorityLowest:
                target = lowest;
                break;
        }
        // On Linux the range is 1 to 99 and an ordinary thread's current value is 0. High gives (0
        // + 99) / 2 = 49; low gives (1 + 0) / 2 = 0, which is raised to 1.
        param.sched_priority = std::max(lowest, target);
        // Refused without privileges; the thread then keeps the normal priority.
        pthread_setschedparam(m_handle, SCHED_RR, &param);
    }
    return true;
}

void* Thread::Entry(void* arg) {
    auto* info = static_cast<StartInfo*>(arg);
    Thread* thread = info->thread;
    pthread_setname_np(pthread_self(), SystemName(info->name.c_str()).c_str());
    delete info;
    thread->ThreadMain();
    return nullptr;
}

void Thread::ThreadMain() {
    m_running.store(true);
    Run();
    m_running.store(false);
}

void Thread::Join() {
    // A POSIX thread may be joined only once; m_joined lets an explicit Join be followed by the
    // destructor's.
    if (m_started && !m_joined) {
        pthread_join(m_handle, nullptr);
        m_joined = true;
    }
}

void Thread::Sleep(uint32_t seconds, uint64_t nanoseconds) {
    timespec ts;
    // Whole seconds move out of the nanoseconds, since nanosleep rejects 1000000000 or more: 1 s
    // and 2500000000 ns become 3 s and 500000000 ns.
    ts.tv_sec = static_cast<time_t>(seconds + nanoseconds / 1000000000u);
    ts.tv_nsec = static_cast<long>(nanoseconds % 1000000000u);
    // An interrupted nanosleep stores the time left in ts, so the loop sleeps only the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// ---------------------------------------------------------------- Task

void Task::Execute() {
    int32_t expected = kQueued;
    // Only one caller can take a task out of kQueued, so the body runs at most once and a
    // cancelled task not at all.
    if (!m_state.compare_exchange_strong(expected, kRunning)) return;
    // Catches a Cancel that set its flag just before this thread claimed the task.
    if (m_cancelRequested.load()) {
        m_state.store(kCancelled);
        return;
    }
    Body();
    m_state.store(kDone);
}

void Task::Cancel() {
    if (m_state.load() == kDone) return;
    // The flag is set before the state is tried, so a task already running can still see the
    // request. It stops early only if its Body checks; the state then ends as kDone.
    m_cancelRequested.store(true);
    int32_t expected = kQueued;
    m_state.compare_exchange_strong(expected, kCancelled);
}

// ---------------------------------------------------------------- TaskQueue

TaskQueue::TaskQueue() {
    // The list always holds one spent node, so head and tail are never null and Add need not treat
    // an empty queue specially.
    Node* placeholder = new Node();
    m_head.store(placeholder);
    m_tail.store(placeholder);
    g_workerRunning.exchange(0);
}

TaskQueue::~TaskQueue() {
    m_closing = true;
    for (TaskHandle* handle : m_handles) {
        handle->detached = true;
        delete handle;
    }
    m_handles.clear();
    SmartPtr<Task> task;
    while (TryPop(task)) {
        task->Cancel();
        task.Reset();
    }
    m_current.Reset();
    // Once TryPop finds nothing, the spent front node is the only one left.
    delete m_head.load();
}

TaskQueue& TaskQueue::Shared() {
    static TaskQueue queue;
    return queue;
}

void TaskQueue::Add(Task* task) {
    if (!task || m_closing) return;
    // The handle and the node each hold a reference. m_handles has no lock, so Add and Count
    // belong on one thread, while TryPop may run on another.
    m_handles.push_back(new TaskHandle{SmartPtr<Task>(task), false});
    Node* node = new Node();
    node->task = task;
    // The exchange gives each producer its own predecessor. Until the next line links the node,
    // TryPop cannot see it and may report an empty queue.
    Node* previous = m_tail.exchange(node, std::memory_order_acq_rel);
    previous->next.store(node, std::memory_order_release);
}

int TaskQueue::Count() {
    std::erase_if(m_handles, [](TaskHandle* handle) {
        const int32_t state = handle->task->GetState();
        if (state != Task::kDone && state != Task::kCancelled) return false;
        delete handle;
        return true;
    });
    // The running task counts twice, by its handle and as the current one: one running and two
    // waiting give 4.
    return static_cast<int>(m_handles.size()) + (m_current ? 1 : 0);
}

bool TaskQueue::TryPop(SmartPtr<Task>& task) {
    // One consumer at a time owns the front; producers only touch the tail.
    while (m_popping.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    Node* head = m_head.load(std::memory_order_relaxed);
    Node* next = head->next.load(std::memory_order_acquire);
    if (!next) {
        m_popping.clear(std::memory_order_release);
        return false;
    }
    // The popped node becomes the new spent front. Its reference is cleared so that it does not
    // keep the task alive after the worker drops it.
    task = next->task;
    next->task.Reset();
    m_head.store(next, std::memory_order_relaxed);
    m_popping.clear(std::memory_order_release);
    delete head;
    return true;
}

void RunQueuedTasks() {
    g_workerRunning.exchange(1);
    TaskQueue& queue = TaskQueue::Shared();
    SmartPtr<Task> task;
    // A task added after the last failed pop waits until a worker is spawned again.
    while (queue.TryPop(task)) {
        queue.SetCurrent(task.Get());
        task->Execute();
        queue.SetCurrent(nullptr);
        task.Reset();
    }
    g_workerRunning.exchange(0);
}

bool IsTaskWorkerRunning() {
    return g_workerRunning.load() != 0;
}

ThreadController& ThreadController::SharedInstance() {
    static ThreadController controller;
    return controller;
}

void ThreadController::SpawnThread(int priority) {
    // Blocks until the previous worker has emptied the queue, so this controller never has two at
    // once.
    Wait();
    m_worker = new Worker();
    m_worker->Start("Gantry.TaskWorker", priority);
}

void ThreadController::Wait() {
    // Returns at once when the thread never started, and clearing the pointer below makes a
    // repeated Wait harmless.
    if (m_worker) m_worker->Join();
    delete m_worker;
    m_worker = nullptr;
}

}  // namespace Gantry
