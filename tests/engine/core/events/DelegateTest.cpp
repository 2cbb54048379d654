/*
 * Binds delegates to methods and free functions and checks calling, comparing, copying and
 * emptiness, then checks the ids that StaticTypeId gives to types. Calls leave their mark in
 * Counter::total or in g_freeTotal, which the expectations read back. Type ids come from a counter
 * that lasts for the whole process, so the id tests depend on which types have asked before them.
 */
#include "engine/core/events/Delegate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Gantry::Delegate0;
using Gantry::Delegate1;
using Gantry::Delegate2;

struct Counter {
    virtual ~Counter() = default;
    void Add(int n) { total += n; }
    void Sub(int n) { total -= n; }
    virtual void Hit(int n) { total += n; }
    int Get() const { return total; }
    int total = 0;
};

// Adds twice the argument, so the total tells which Hit ran: 5 gives 10 here but 5 in Counter.
struct Doubler : Counter {
    void Hit(int n) override { total += 2 * n; }
};

int g_freeTotal = 0;
void FreeAdd(int n) {
    g_freeTotal += n;
}
void FreeOther(int) {}

TEST(Delegate, InvokesMethodsAndFunctions) {
    Counter c;
    Delegate1<void, int> method(&c, &Counter::Add);
    method.Invoke(3);
    method(4);
    EXPECT_EQ(c.total, 7);
    EXPECT_TRUE(method.IsInline());

    // The global outlives the test, so a repeated run in one process would start from the old sum
    // without this reset.
    g_freeTotal = 0;
    Delegate1<void, int> function(&FreeAdd);
    function.Invoke(5);
    EXPECT_EQ(g_freeTotal, 5);

    Delegate0<int> getter(&c, &Counter::Get);
    EXPECT_EQ(getter.Invoke(), 7);
    EXPECT_EQ(Delegate0<int>().Invoke(), 0);  // empty: nothing called

    // The unary plus turns the captureless lambda into a plain function pointer, whose type
    // carries the return and argument types.
    Delegate2<bool, int, const std::string&> two =
        Gantry::MakeDelegate(+[](int n, const std::string& s) { return static_cast<int>(s.size()) == n; });
    EXPECT_TRUE(two.Invoke(3, "abc"));
}

TEST(Delegate, VirtualMethodCallsTheOverride) {
    Doubler d;
    Counter* asBase = &d;
    Delegate1<void, int> hit(asBase, &Counter::Hit);
    hit.Invoke(5);
    EXPECT_EQ(d.total, 10);
}

TEST(Delegate, EqualityTable) {
    Counter a, b;
    const Delegate1<void, int> empty1, empty2;
    const Delegate1<void, int> aAdd(&a, &Counter::Add), aAdd2(&a, &Counter::Add);
    const Delegate1<void, int> aSub(&a, &Counter::Sub), bAdd(&b, &Counter::Add);
    const Delegate1<void, int> free1(&FreeAdd), free2(&FreeAdd), other(&FreeOther);
    // Rows hold references, so the delegates above must outlive the table. Mixed pairs appear in
    // both orders to show that equality is symmetric.
    const struct {
        const Delegate1<void, int>& x;
        const Delegate1<void, int>& y;
        bool equal;
        const char* what;
    } table[] = {
        {empty1, empty2, true, "two empty delegates"},
        {aAdd, aAdd, true, "a delegate with itself"},
        {aAdd, aAdd2, true, "same object and method"},
        {aAdd, bAdd, false, "same method, other object of the class"},
        {aAdd, aSub, false, "same object, other method"},
        {free1, free2, true, "same function"},
        {free1, other, false, "other function"},
        {aAdd, free1, false, "method and function"},
        {free1, aAdd, false, "function and method"},
        {empty1, aAdd, false, "empty and bound"},
        {aAdd, empty1, false, "bound and empty"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.x.Equals(row.y), row.equal) << row.what;
        EXPECT_EQ(row.x == row.y, row.equal) << row.what;
    }
}

TEST(Delegate, CopyingClonesAndEmptySourceEmpties) {
    Counter c;
    Delegate1<void, int> bound(&c, &Counter::Add);
    Delegate1<void, int> copy(bound);
    EXPECT_TRUE(copy == bound);
    copy.Invoke(2);
    EXPECT_EQ(c.total, 2);

    // Assigning an empty delegate must drop the old binding; if it survived, the call with 100
    // would raise the total to 102.
    copy = Delegate1<void, int>();
    EXPECT_TRUE(copy.IsEmpty());
    copy.Invoke(100);  // does nothing
    EXPECT_EQ(c.total, 2);

    Delegate1<void, int> nullFunction(static_cast<void (*)(int)>(nullptr));
    EXPECT_TRUE(nullFunction.IsEmpty());
}

TEST(Delegate, ConstMethodsAndDerivedObjects) {
    Doubler d;
    d.total = 4;
    const Doubler& cd = d;
    Delegate0<int> get(&cd, &Counter::Get);
    EXPECT_EQ(get.Invoke(), 4);
    Delegate1<void, int> add(&d, &Counter::Add);  // method of a base class
    add.Invoke(1);
    EXPECT_EQ(d.total, 5);
}

// Every number makes a distinct type. A new test needs a number of its own, or the type may
// already have its id.
template <int>
struct Fresh {};

TEST(StaticTypeId, IdsFollowTheCounterFrom0xF00D0000) {
    const uint32_t first = Gantry::StaticTypeId<Fresh<1>>::Get();
    const uint32_t second = Gantry::StaticTypeId<Fresh<2>>::Get();
    EXPECT_GT(first, Gantry::kStaticTypeIdBase);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Gantry::StaticTypeId<Fresh<1>>::Get(), first);
}

TEST(StaticTypeIdDeathTest, FirstIdOfAProcessIs0xF00D0001) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no id handed out yet
    // The child process reports the comparison through its exit code, because expectations inside
    // it would not reach the parent.
    EXPECT_EXIT(std::exit(Gantry::StaticTypeId<Fresh<3>>::Get() == 0xF00D0001u ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

}  // namespace
