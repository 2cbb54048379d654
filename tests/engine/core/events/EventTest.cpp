#include "engine/core/events/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using IntEvent = Gantry::Event<Gantry::Delegate1<void, int>>;

// A listener that records its calls as <name><argument> and runs a scripted
// action, so that each scenario reads as a script.
struct Listener {
    Listener(const char* name, std::string* log) : name(name), log(log) {}
    void On(int arg) {
        *log += name + std::to_string(arg) + " ";
        if (action) action(arg);
    }
    Gantry::Delegate1<void, int> Delegate() { return {this, &Listener::On}; }
    std::string name;
    std::string* log;
    std::function<void(int)> action;
};

struct EventTest : testing::Test {
    std::string log;
    IntEvent event;
    Listener a{"A", &log}, b{"B", &log}, c{"C", &log}, d{"D", &log};
};

TEST_F(EventTest, CallsInOrderOfAddition) {
    event.AddListener(&a, &Listener::On);
    event.AddListener(b.Delegate());
    event.AddListener(c.Delegate());
    event.Raise(1);
    EXPECT_EQ(log, "A1 B1 C1 ");
}

TEST_F(EventTest, ListenerAddedDuringFiringWaitsForTheNextOne) {
    event.AddListener(a.Delegate());
    a.action = [&](int arg) {
        if (arg == 1) event.AddListener(d.Delegate());
    };
    event.Raise(1);
    event.Raise(2);
    EXPECT_EQ(log, "A1 A2 D2 ");
}

TEST_F(EventTest, LaterListenerRemovedDuringFiringIsSkippedAndFreedAtTheEnd) {
    event.AddListener(a.Delegate());
    event.AddListener(b.Delegate());
    event.AddListener(c.Delegate());
    a.action = [&](int) {
        event.RemoveListener(c.Delegate());
        EXPECT_EQ(event.GetListenerCount(), 3u);  // still linked while firing
    };
    event.Raise(1);
    EXPECT_EQ(log, "A1 B1 ");
    EXPECT_EQ(event.GetListenerCount(), 2u);
}

TEST_F(EventTest, SelfRemovedListenerIsNotCalledByANestedFiring) {
    event.AddListener(a.Delegate());
    event.AddListener(b.Delegate());
    a.action = [&](int arg) {
        if (arg != 1) return;
        event.RemoveListener(a.Delegate());
        event.Raise(2);
    };
    event.Raise(1);
    EXPECT_EQ(log, "A1 B2 B1 ");
    EXPECT_EQ(event.GetListenerCount(), 1u);
}

TEST_F(EventTest, NestedFiringCallsListenerAddedEarlierByTheOuterFiring) {
    event.AddListener(a.Delegate());
    event.AddListener(b.Delegate());
    a.action = [&](int arg) {
        if (arg == 1) event.AddListener(d.Delegate());
    };
    b.action = [&](int arg) {
        if (arg == 1) event.Raise(2);
    };
    event.Raise(1);
    // The nested firing calls D; the outer one, which added D, does not.
    EXPECT_EQ(log, "A1 B1 A2 B2 D2 ");
    log.clear();
    event.Raise(3);
    EXPECT_EQ(log, "A3 B3 D3 ");
}

// D is added inside a nested firing: skipped by it and by the outer firing
// that encloses it, but called by a second nested firing started afterwards.
TEST_F(EventTest, ListenerAddedInNestedFiringSkipsEnclosingButNotLaterNested) {
    event.AddListener(a.Delegate());
    event.AddListener(b.Delegate());
    a.action = [&](int arg) {
        if (arg != 1) return;
        event.Raise(2);
        event.Raise(3);
    };
    b.action = [&](int arg) {
        if (arg == 2) event.AddListener(d.Delegate());
    };
    event.Raise(1);
    EXPECT_EQ(log, "A1 A2 B2 A3 B3 D3 B1 ");
    log.clear();
    event.Raise(9);
    EXPECT_EQ(log, "A9 B9 D9 ");
}

// C is removed inside a nested firing: the rest of the outer firing skips it,
// and its entry stays until the outermost firing ends.
TEST_F(EventTest, ListenerRemovedInNestedFiringIsFreedWhenTheOutermostEnds) {
    event.AddListener(a.Delegate());
    event.AddListener(b.Delegate());
    event.AddListener(c.Delegate());
    a.action = [&](int arg) {
        if (arg != 1) return;
        event.Raise(2);
        EXPECT_EQ(event.GetListenerCount(), 3u);  // nested firing over, outer still running
    };
    b.action = [&](int arg) {
        if (arg == 2) event.RemoveListener(c.Delegate());
    };
    event.Raise(1);
    EXPECT_EQ(log, "A1 A2 B2 B1 ");
    EXPECT_EQ(event.GetListenerCount(), 2u);
    EXPECT_FALSE(event.IsFiring());
}

TEST_F(EventTest, AddedAndRemovedInTheSameFiringIsNeverCalled) {
    event.AddListener(a.Delegate());
    a.action = [&](int arg) {
        if (arg != 1) return;
        event.AddListener(d.Delegate());
        event.RemoveListener(d.Delegate());
        event.Raise(2);
    };
    event.Raise(1);
    event.Raise(3);
    EXPECT_EQ(log, "A1 A2 A3 ");
    EXPECT_EQ(event.GetListenerCount(), 1u);
}

TEST_F(EventTest, DuplicatesRunTwiceAndOneIdleRemovalTakesBoth) {
    event.AddListener(a.Delegate());
    event.AddListener(a.Delegate());
    event.AddListener(b.Delegate());
    event.Raise(1);
    EXPECT_EQ(log, "A1 A1 B1 ");
    event.RemoveListener(a.Delegate());
    EXPECT_EQ(event.GetListenerCount(), 1u);  // freed at once while idle
    event.RemoveListener(c.Delegate());       // not there: nothing happens
    log.clear();
    event.Raise(2);
    EXPECT_EQ(log, "B2 ");
}

TEST_F(EventTest, ClearWhileIdleFreesEveryEntry) {
    event.AddListener(a.Delegate());
    event.AddListener(b.Delegate());
    event.ClearListeners();
    EXPECT_TRUE(event.IsEmpty());
    event.Raise(1);
    EXPECT_EQ(log, "");
}

// B clears the list inside a nested firing: nobody is called again, not even
// by the rest of the outer firing, and the entries (B's own delegate among
// them) stay linked until the outermost firing ends. A listener added after
// the clear keeps working.
TEST_F(EventTest, ClearInsideNestedFiringFreesWhenTheOutermostEnds) {
    event.AddListener(a.Delegate());
    event.AddListener(b.Delegate());
    event.AddListener(c.Delegate());
    a.action = [&](int arg) {
        if (arg != 1) return;
        event.Raise(2);
        EXPECT_EQ(event.GetListenerCount(), 4u);  // outer firing still running
    };
    b.action = [&](int arg) {
        if (arg != 2) return;
        event.ClearListeners();
        event.AddListener(d.Delegate());
        event.Raise(3);
    };
    event.Raise(1);
    EXPECT_EQ(log, "A1 A2 B2 D3 ");
    EXPECT_EQ(event.GetListenerCount(), 1u);
    EXPECT_FALSE(event.IsFiring());
    log.clear();
    event.Raise(4);
    EXPECT_EQ(log, "D4 ");
}

TEST_F(EventTest, ClearAfterRemovalInTheSameFiringFreesEachOnce) {
    event.AddListener(a.Delegate());
    event.AddListener(b.Delegate());
    a.action = [&](int) {
        event.RemoveListener(b.Delegate());
        event.ClearListeners();
        event.ClearListeners();
    };
    event.Raise(1);
    EXPECT_EQ(log, "A1 ");
    EXPECT_TRUE(event.IsEmpty());
}

TEST_F(EventTest, CopyHasItsOwnListeners) {
    event.AddListener(a.Delegate());
    IntEvent copy(event);
    copy.AddListener(b.Delegate());
    event.Raise(1);
    copy.Raise(2);
    EXPECT_EQ(log, "A1 A2 B2 ");
}

}  // namespace
