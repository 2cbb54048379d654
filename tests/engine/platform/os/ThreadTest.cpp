/*
 * Tests thread names and lifetime, then the task queue and its worker. Some threads and tasks hold
 * on until told to finish, so their state can be checked while they run. The queue tests share one
 * queue and one controller, so each waits for the worker and leaves the queue empty; the first of
 * them relies on finding it so.
 */
#include "engine/platform/os/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

class NameThread : public Gantry::Thread {
public:
    // Joins here because the thread still uses seen and runs, which are gone by the time the base
    // destructor runs.
    ~NameThread() override { Join(); }
    void Run() override {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        seen = name;
        runs.fetch_add(1);
        while (!IsStopRequested()) Sleep(0, 1000000);
    }
    // A plain string written by the thread, so the test reads it after Join.
    std::string seen;
    std::atomic<int> runs{0};
};

// Linux allows 16 bytes with the terminator, hence 15 characters. A long dotted name keeps its
// end, as in "le.audio.worker", but one with an @ or without dots keeps its start.
TEST(Thread, SystemNameKeepsFifteenCharacters) {
    EXPECT_EQ(Gantry::Thread::SystemName("Gantry - OpenALMixerOut Thread"), "Gantry - OpenAL");
    EXPECT_EQ(Gantry::Thread::SystemName("com.example.audio.worker"), "le.audio.worker");
    EXPECT_EQ(Gantry::Thread::SystemName("user@host.example.org"), "user@host.examp");
    EXPECT_EQ(Gantry::Thread::SystemName("short.name"), "short.name");
}

TEST(Thread, StartsOnceRunsNamedAndJoinsOnStop) {
    NameThread thread;
    // The highest priority needs privileges here; a refusal is not fatal.
    ASSERT_TRUE(thread.Start("Gantry - OpenALMixerOut Thread", Gantry::Thread::kPriorityHighest));
    // A second Start on a running thread reports success yet starts nothing: runs stays at 1 and
    // the first name stays in place.
    EXPECT_TRUE(thread.Start("again", 0));
    while (thread.runs.load() == 0) Gantry::Thread::Sleep(0, 1000000);
    EXPECT_TRUE(thread.IsRunning());
    // Run loops until it is asked to stop, so the request must come before Join.
    thread.RequestStop();
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.runs.load(), 1);
    EXPECT_EQ(thread.seen, "Gantry - OpenAL");
}

class CountTask : public Gantry::Task {
public:
    explicit CountTask(std::atomic<int>& counter) : m_counter(counter) {}
    void Body() override { m_counter.fetch_add(1); }
    std::atomic<int>& m_counter;
};

TEST(TaskQueue, WorkerRunsQueuedTasksAndSkipsCancelled) {
    Gantry::TaskQueue& queue = Gantry::TaskQueue::Shared();
    EXPECT_EQ(queue.Count(), 0);
    // Declared before the tasks that hold a reference to it, so it is destroyed after them.
    std::atomic<int> counter{0};
    Gantry::SmartPtr<CountTask> a(new CountTask(counter)), b(new CountTask(counter)),
        c(new CountTask(counter));
    queue.Add(a.Get());
    queue.Add(b.Get());
    queue.Add(c.Get());
    EXPECT_EQ(queue.Count(), 3);
    b->Cancel();
    EXPECT_EQ(b->GetState(), Gantry::Task::kCancelled);
    // The worker starts after the queueing and the cancel, so the count of 3 is exact and b cannot
    // have run first. Just a and c then raise the counter, to 2.
    Gantry::ThreadController::SharedInstance().SpawnThread(Gantry::Thread::kPriorityLow);
    Gantry::ThreadController::SharedInstance().Wait();
    EXPECT_EQ(counter.load(), 2);
    EXPECT_EQ(a->GetState(), Gantry::Task::kDone);
    EXPECT_EQ(b->GetState(), Gantry::Task::kCancelled);
    a->Cancel();  // finished tasks stay done
    EXPECT_EQ(a->GetState(), Gantry::Task::kDone);
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_FALSE(Gantry::IsTaskWorkerRunning());
    a->Execute();  // a task runs at most once
    EXPECT_EQ(counter.load(), 2);
}

// The frame loop counts the queue on the main thread while the worker sets
// and clears its current task (the race build checks the two never race).
class GateTask : public Gantry::Task {
public:
    // Reports that it is running, then holds the worker until released, so the test can count the
    // queue in a known state.
    void Body() override {
        started.store(true);
        while (!released.load()) std::this_thread::yield();
    }
    std::atomic<bool> started{false}, released{false};
};

TEST(TaskQueueRace, CountingWhileTheWorkerRunsATask) {
    Gantry::TaskQueue& queue = Gantry::TaskQueue::Shared();
    Gantry::SmartPtr<GateTask> gate(new GateTask());
    queue.Add(gate.Get());
    Gantry::ThreadController::SharedInstance().SpawnThread(Gantry::Thread::kPriorityLow);
    while (!gate->started.load()) std::this_thread::yield();
    EXPECT_EQ(queue.Count(), 2) << "its handle, and the worker's current task";
    gate->released.store(true);
    // The worker may be clearing its current task at this moment, so 0, 1 and 2 are all right; the
    // exact zero is checked after Wait.
    const int whileEnding = queue.Count();
    EXPECT_GE(whileEnding, 0);
    EXPECT_LE(whileEnding, 2);
    Gantry::ThreadController::SharedInstance().Wait();
    EXPECT_EQ(queue.Count(), 0);
}

}  // namespace
