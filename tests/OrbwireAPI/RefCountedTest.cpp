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

}  // namespace
}  // namespace Orbwire
