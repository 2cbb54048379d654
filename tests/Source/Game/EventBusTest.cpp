#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/EventBus.h"

namespace Tunemoor {

namespace {

struct BusRecorder : GameEventListener {
    BusRecorder(std::vector<std::string>& log, std::string tag) : log(log), tag(std::move(tag)) {}
    void OnGameEvent(const GameEvent* event) override {
        log.push_back(tag + ":" + event->name + ":" + std::to_string(event->argument));
        if (onEvent) onEvent();
    }
    std::vector<std::string>& log;
    std::string tag;
    std::function<void()> onEvent;
};

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { bus.ResetForTests(); }
    void TearDown() override { bus.ResetForTests(); }

    EventBus& bus = *EventBus::GetInstance();
    std::vector<std::string> log;
};

TEST_F(EventBusTest, PersistentBeforeOneShotAndOneShotOnlyOnce) {
    BusRecorder once(log, "once"), always(log, "always");
    bus.AddOneShotListener(&once, "serverError");
    bus.AddListener(&always, "serverError");
    bus.AddListener(&always, "serverError");
    bus.Post("SERVERERROR", 5);
    bus.Post("serverError", 6);
    bus.Post("other", 0);
    EXPECT_EQ(log,
              (std::vector<std::string>{"always:SERVERERROR:5", "always:SERVERERROR:5", "once:SERVERERROR:5",
                                        "always:serverError:6", "always:serverError:6"}));
}

TEST_F(EventBusTest, ListenersAddedDuringAPostJoinIt) {
    BusRecorder late(log, "late"), lateOnce(log, "lateOnce"), first(log, "first");
    first.onEvent = [&] {
        if (log.size() == 1) {
            bus.AddListener(&late, "ping");
            bus.AddOneShotListener(&lateOnce, "ping");
        }
    };
    bus.AddListener(&first, "ping");
    bus.Post("ping", 1);
    EXPECT_EQ(log, (std::vector<std::string>{"first:ping:1", "late:ping:1", "lateOnce:ping:1"}));
}

TEST_F(EventBusTest, OneShotRemovedByAnEarlierCallbackIsNotCalled) {
    BusRecorder a(log, "a");
    auto* b = new BusRecorder(log, "b");
    a.onEvent = [&] {
        bus.RemoveOneShotListener(b);
        delete b;
    };
    bus.AddOneShotListener(&a, "hint");
    bus.AddOneShotListener(b, "hint");
    bus.Post("hint", 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:hint:0"}));
}

// Once per entry: subscribed twice, called twice by the next post, and by no
// later one.
TEST_F(EventBusTest, OneShotSubscribedTwiceIsCalledOncePerEntry) {
    BusRecorder a(log, "a"), b(log, "b");
    bus.AddOneShotListener(&a, "x");
    bus.AddOneShotListener(&b, "x");
    bus.AddOneShotListener(&a, "x");
    bus.Post("x", 1);
    bus.Post("x", 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:x:1", "b:x:1", "a:x:1"}));
}

TEST_F(EventBusTest, OneShotResubscribingItselfIsRemovedAgain) {
    BusRecorder a(log, "a");
    a.onEvent = [&] { bus.AddOneShotListener(&a, "x"); };
    bus.AddOneShotListener(&a, "x");
    bus.Post("x", 0);
    bus.Post("x", 0);
    EXPECT_EQ(log.size(), 1u);
}

struct DelayedRecorder {
    void Run(intptr_t arg) { ran.push_back(arg); }
    // Schedules two more calls from inside a walk.
    void Chain(intptr_t) {
        ran.push_back(10);
        EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &DelayedRecorder::Run), 0.1f, 11);
        EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &DelayedRecorder::Run), 0.3f, 12);
    }
    std::vector<intptr_t> ran;
};

TEST_F(EventBusTest, DelayedCalls) {
    DelayedRecorder r;
    const EventBus::DelayedDelegate run(&r, &DelayedRecorder::Run);
    bus.Schedule(run, 0.0f, 1);
    bus.Schedule(run, 0.5f, 2);
    bus.Schedule(run, 0.2f, 3);
    bus.Schedule(EventBus::DelayedDelegate(), 0.0f, 99);
    bus.UpdateDelayed(0.1f);
    EXPECT_EQ(r.ran, (std::vector<intptr_t>{1}));
    bus.UpdateDelayed(0.45f);
    EXPECT_EQ(r.ran, (std::vector<intptr_t>{1, 2, 3}));  // due together: scheduling order

    // Scheduled during a walk: reached in the same pass, already reduced by dt.
    r.ran.clear();
    bus.Schedule(EventBus::DelayedDelegate(&r, &DelayedRecorder::Chain), 0.0f, 0);
    bus.UpdateDelayed(0.1f);
    EXPECT_EQ(r.ran, (std::vector<intptr_t>{10, 11}));
    bus.UpdateDelayed(0.15f);
    EXPECT_EQ(r.ran, (std::vector<intptr_t>{10, 11}));
    bus.UpdateDelayed(0.1f);
    EXPECT_EQ(r.ran, (std::vector<intptr_t>{10, 11, 12}));
}

TEST_F(EventBusTest, AListenerThatGoesTakesItsEntriesAndDelayedCallsWithIt) {
    BusRecorder going(log, "going"), staying(log, "staying");
    bus.AddListener(&going, "A");
    bus.AddListener(&going, "B");
    bus.AddOneShotListener(&going, "A");
    bus.AddListener(&staying, "A");
    bus.RemoveListener(&going);
    bus.Post("A", 1);
    bus.Post("B", 2);
    EXPECT_EQ(log, (std::vector<std::string>{"staying:A:1"}));

    DelayedRecorder gone, other;
    bus.Schedule(EventBus::DelayedDelegate(&gone, &DelayedRecorder::Run), 0.1f, 1);
    bus.Schedule(EventBus::DelayedDelegate(&other, &DelayedRecorder::Run), 0.1f, 2);
    bus.CancelScheduled(EventBus::DelayedDelegate(&gone, &DelayedRecorder::Run));
    bus.UpdateDelayed(0.2f);
    EXPECT_TRUE(gone.ran.empty());
    EXPECT_EQ(other.ran, (std::vector<intptr_t>{2}));
}

}  // namespace

}  // namespace Tunemoor
