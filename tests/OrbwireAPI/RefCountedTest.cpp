#include <gtest/gtest.h>

#include <vector>

#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {
namespace {

class Listener : public RefCounted {
public:
    explicit Listener(std::vector<Listener*>* calls) : calls_(calls) {}
    void OnEvent() { calls_->push_back(this); }
    ListenerSet<Listener>* removeFrom = nullptr;
    Listener* alsoRemove = nullptr;

private:
    std::vector<Listener*>* calls_;
};

TEST(RefCountedTest, AddingTwiceHoldsOneReference) {
    std::vector<Listener*> calls;
    RefPtr<Listener> l = new Listener(&calls);
    ListenerSet<Listener> set;
    set.Add(l.Get());
    set.Add(l.Get());
    EXPECT_EQ(l->GetRefCount(), 2);
    set.Remove(l.Get());
    set.Remove(l.Get());
    EXPECT_EQ(l->GetRefCount(), 1);
}

TEST(RefCountedTest, ListenersRemovedDuringAPassAreNotCalledAndStayAliveUntilItEnds) {
    std::vector<Listener*> calls;
    ListenerSet<Listener> set;
    auto* a = new Listener(&calls);
    auto* b = new Listener(&calls);
    set.Add(a);
    set.Add(b);
    Listener* first = a < b ? a : b;
    Listener* second = a < b ? b : a;
    // The first removes itself and the second: the set held their only references.
    set.Notify([&](Listener* l) {
        l->OnEvent();
        if (l == first) {
            set.Remove(second);
            set.Remove(first);
            EXPECT_GE(first->GetRefCount(), 1);  // the pass still holds it
        }
    });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], first);
    EXPECT_EQ(set.GetCount(), 0u);
    calls.clear();
    set.Notify([&](Listener* l) { l->OnEvent(); });
    EXPECT_TRUE(calls.empty());
}

struct Target {
    void Take(int v) { sum += v; }
    void Other(int v) { sum -= v; }
    int sum = 0;
};

TEST(RefCountedTest, CallbackHolders) {
    Target t;
    Callback<int> full = Callback<int>::Bind(&t, &Target::Take);
    Callback<int> copy(full);
    EXPECT_TRUE(copy == full);
    EXPECT_FALSE(copy == Callback<int>::Bind(&t, &Target::Other));
    copy.Invoke(3);
    EXPECT_EQ(t.sum, 3);
    Callback<int> empty;
    copy.CopyFrom(empty);  // an empty holder empties a full one
    EXPECT_TRUE(copy.IsEmpty());
    copy.Invoke(5);
    EXPECT_EQ(t.sum, 3);
}

// A small record the callable carries by value (it fits the holder's
// buffer beside the member-function pointer).
int g_tallySum = 0;
struct Tally {
    void Add(int v) {
        g_tallySum += v * weight;
        ++calls;
    }
    bool operator==(const Tally&) const = default;
    int32_t weight;
    int32_t calls = 0;
};

TEST(RefCountedTest, CallbackHoldersOfARecordCopyAndCompareIt) {
    g_tallySum = 0;
    Tally tally{2};
    Callback<int> held = Callback<int>::BindRecord(tally, &Tally::Add);
    EXPECT_TRUE(held.IsInline());
    held.Invoke(3);
    EXPECT_EQ(g_tallySum, 6);
    EXPECT_EQ(tally.calls, 0);  // the callable's own copy was called
    Callback<int> copy;
    copy.CopyFrom(held);
    EXPECT_TRUE(copy == held);  // the records match field by field
    EXPECT_TRUE(copy == Callback<int>::BindRecord(Tally{2, 1}, &Tally::Add));  // one call taken
    EXPECT_FALSE(copy == Callback<int>::BindRecord(Tally{3, 1}, &Tally::Add));
    // Another kind never equals it.
    Target t;
    EXPECT_FALSE(copy == Callback<int>::Bind(&t, &Target::Take));
    copy.Invoke(1);
    EXPECT_EQ(g_tallySum, 8);
    EXPECT_FALSE(copy == held);  // only the copy's record took that call
    held.Reset();
    EXPECT_TRUE(held.IsEmpty());
    copy.Invoke(1);
    EXPECT_EQ(g_tallySum, 10);
}

TEST(RefCountedTest, CallbackHoldersKeepLargeRecordsOnTheHeap) {
    struct Large {
        void Take(int v) {
            last = v;
            *seen = v;
        }
        bool operator==(const Large&) const = default;
        int* seen;
        int last = 0;
        char padding[40] = {};
    };
    int seen = 0;
    Callback<int> held = Callback<int>::BindRecord(Large{&seen}, &Large::Take);
    EXPECT_FALSE(held.IsInline());
    Callback<int> copy(held);
    EXPECT_TRUE(copy == held);
    copy.Invoke(4);
    EXPECT_EQ(seen, 4);
    EXPECT_FALSE(copy == held);  // only the copy's record took the call
}

}  // namespace
}  // namespace Orbwire
