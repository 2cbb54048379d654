/*
 * Pins down the reference-counting rules of SmartPtr, WeakPtr and their shared base, then the
 * atomic and mutex primitives. The probe types report their destruction through a pointer into the
 * test's own frame, because the object itself cannot be read once it is gone; that variable
 * therefore has to outlive the object. Single-threaded tests check exact counts after each step.
 * The race tests create many objects, let threads contend for them and judge by totals once the
 * threads have been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/Atomic.h"
#include "engine/core/Mutex.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/memory/WeakPtr.h"

namespace {

using Gantry::SmartPtr;
using Gantry::WeakPtr;

struct Tracked : public virtual Gantry::RefCountedBase {
    explicit Tracked(int* destroyed) : destroyed(destroyed) {}
    ~Tracked() override { ++*destroyed; }
    int* destroyed;
};

// Reaches the base through two paths: still one count.
struct Left : public virtual Gantry::RefCountedBase {};
struct Right : public virtual Gantry::RefCountedBase {};
// Left and Right both derive virtually, so the object holds a single RefCountedBase. With plain
// inheritance there would be two of them, and d->GetRefCount() would not even compile, being
// ambiguous.
struct Diamond : Left, Right {
    explicit Diamond(int* destroyed) : destroyed(destroyed) {}
    ~Diamond() override { ++*destroyed; }
    int* destroyed;
};

TEST(SmartPtr, CountsAndDestroysOnLastRelease) {
    int destroyed = 0;
    Tracked* raw = new Tracked(&destroyed);
    // A new object starts at 0 rather than 1: the first SmartPtr supplies the first reference, so
    // a raw `new` can be handed over without being counted twice.
    EXPECT_EQ(raw->GetRefCount(), 0);
    SmartPtr<Tracked> a(raw);
    EXPECT_EQ(raw->GetRefCount(), 1);
    {
        SmartPtr<Tracked> b = a;
        EXPECT_EQ(raw->GetRefCount(), 2);
        // Moving hands the reference over, so the count stays at 2 and b is left empty. Leaving
        // the scope then releases one reference, through c.
        SmartPtr<Tracked> c(std::move(b));
        EXPECT_EQ(raw->GetRefCount(), 2);
        EXPECT_FALSE(b);
    }
    // The count must not touch 0 on the way. Releasing the old pointer before taking the new one
    // would go from 1 to 0 and destroy the very object being assigned.
    a = raw;  // the object already held
    EXPECT_EQ(raw->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    a.Reset();
    EXPECT_EQ(destroyed, 1);
}

// Code elsewhere takes a count of 0 for an object on its way out: so it reads
// while the last release destroys it, whether a weak reference was taken or not.
struct CountWatcher : public virtual Gantry::RefCountedBase {
    explicit CountWatcher(int32_t* seen) : seen(seen) {}
    // A virtual base is destroyed after the derived destructor body has run, so the count can
    // still be read here.
    ~CountWatcher() override { *seen = GetRefCount(); }
    int32_t* seen;
};

TEST(SmartPtr, TheCountReadsZeroWhileTheLastReleaseDestroys) {
    for (bool withWeak : {false, true}) {
        // Starts at a value other than 0, so a destructor that did not run fails the check as
        // well.
        int32_t seen = -1;
        SmartPtr<CountWatcher> owner(new CountWatcher(&seen));
        WeakPtr<CountWatcher> weak;
        if (withWeak) weak = WeakPtr<CountWatcher>(owner);
        owner.Reset();
        EXPECT_EQ(seen, 0) << withWeak;
        EXPECT_FALSE(weak.Lock());
    }
}

TEST(SmartPtr, OneCountThroughSeveralPaths) {
    int destroyed = 0;
    SmartPtr<Diamond> d = Gantry::MakeSmart<Diamond>(&destroyed);
    SmartPtr<Left> left = d;
    SmartPtr<Right> right(d);
    EXPECT_EQ(d->GetRefCount(), 3);
    d.Reset();
    left.Reset();
    EXPECT_EQ(destroyed, 0);
    // The last reference goes through a Right, yet ~Diamond has to run: this relies on the base's
    // destructor being virtual.
    right = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(WeakPtr, LocksWhileAliveAndNullAfter) {
    int destroyed = 0;
    SmartPtr<Tracked> strong(new Tracked(&destroyed));
    WeakPtr<Tracked> weak(strong);
    // A weak reference can also start from a bare pointer, since the object itself leads to its
    // block.
    WeakPtr<Tracked> other(strong.Get());
    WeakPtr<Tracked> copy = weak;
    {
        SmartPtr<Tracked> locked = weak.Lock();
        EXPECT_EQ(locked.Get(), strong.Get());
        // Strong plus locked make 2; the three weak references add nothing to the object's count.
        EXPECT_EQ(strong->GetRefCount(), 2);
    }
    EXPECT_EQ(strong->GetRefCount(), 1);
    EXPECT_FALSE(weak.IsExpired());
    strong.Reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(weak.IsExpired());
    EXPECT_FALSE(weak.Lock());
    EXPECT_FALSE(other.Lock());
    EXPECT_FALSE(copy.Lock());
    EXPECT_FALSE(WeakPtr<Tracked>().Lock());

    // With a count of 0 there is no owner to share with, so Lock gives null. Once owner raises the
    // count to 1, a weak reference to the same object locks. The owner also destroys the object at
    // the end of the test.
    Tracked* neverHeld = new Tracked(&destroyed);
    EXPECT_FALSE(WeakPtr<Tracked>(neverHeld).Lock());
    SmartPtr<Tracked> owner(neverHeld);
    EXPECT_TRUE(WeakPtr<Tracked>(neverHeld).Lock());
}

// The block counts the object's reference plus one per weak reference, so
// its own count shows when it is shared and when it goes.
TEST(WeakPtr, ReferencesShareOneBlockThatOutlivesTheObject) {
    int destroyed = 0;
    SmartPtr<Tracked> strong(new Tracked(&destroyed));
    // Made with `new` so that the test can end each one at a chosen moment, after the object has
    // gone.
    auto* weak1 = new WeakPtr<Tracked>(strong);
    auto* weak2 = new WeakPtr<Tracked>(strong);
    // The call adds no reference of its own: 3 is the object's reference plus weak1 and weak2.
    Gantry::WeakReferenceBlock* block = strong->AcquireWeakBlock();
    EXPECT_EQ(block->GetRefCount(), 3);
    // Keeps the block alive for the checks below. Without it, deleting weak2 would drop the last
    // reference, and the reads after that would touch freed memory. The count goes from 3 to 4
    // here, and back to 3 when the object dies.
    SmartPtr<Gantry::WeakReferenceBlock> watch(block);
    strong.Reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(block->GetRefCount(), 3);  // two weak references and the watcher
    delete weak1;
    delete weak2;
    EXPECT_EQ(block->GetRefCount(), 1);
    EXPECT_FALSE(block->IsAlive());
}

TEST(Atomic, Primitives) {
    int32_t v = 5;
    // Increment and decrement return the new value, while the exchanges return the old one.
    EXPECT_EQ(Gantry::AtomicIncrement(&v), 6);
    EXPECT_EQ(Gantry::AtomicDecrement(&v), 5);
    EXPECT_EQ(Gantry::AtomicExchange(&v, 9), 5);
    EXPECT_EQ(Gantry::AtomicCompareExchange(&v, 1, 7), 9);  // comparand does not match
    EXPECT_EQ(v, 9);
    // The arguments are target, new value, comparand. This call returns 9 just as the failed one
    // before it did, so a caller detects success by comparing the result with the comparand.
    EXPECT_EQ(Gantry::AtomicCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);
    int a = 0, b = 0;
    int* p = &a;
    EXPECT_EQ(Gantry::AtomicExchangePointer(&p, &b), &a);
    EXPECT_EQ(Gantry::AtomicCompareExchangePointer(&p, &a, &a), &b);
    EXPECT_EQ(p, &b);
}

TEST(Mutex, IsRecursive) {
    Gantry::Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    // The third hold by the same thread. After two unlocks one hold remains, which another thread
    // has to probe for, since this thread would succeed anyway.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    mutex.Unlock();
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = mutex.TryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
    mutex.Unlock();
    std::thread([&] {
        otherGotIt = mutex.TryLock();
        // Unlocked on the thread that locked it, because a recursive mutex belongs to its owning
        // thread. The join makes the plain bool readable afterwards.
        if (otherGotIt) mutex.Unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(Mutex, GuardsCounterAcrossThreads) {
    Gantry::Mutex mutex;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                Gantry::MutexLock lock(mutex);
                // The second lock on the same thread would hang if the mutex were not recursive.
                // The counter is a plain int, so a total of 4 * 1000 depends on the mutex alone.
                Gantry::MutexLock again(mutex);
                ++counter;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(counter, 4000);
}

// ---- Races: also run under ThreadSanitizer (ctest -L race) ----------------

struct Canary : public virtual Gantry::RefCountedBase {
    explicit Canary(std::atomic<int>* destroyed) : destroyed(destroyed) {}
    ~Canary() override {
        // Overwrites the marker, so a lock that handed out a dying object would read something
        // other than 0x5EED.
        value.store(0);
        destroyed->fetch_add(1);
    }
    std::atomic<int> value{0x5EED};
    std::atomic<int>* destroyed;
};

// Two threads lock weak references while the main thread drops the last
// strong one; whoever ends up last destroys the object, exactly once, and no
// lock ever returns an object that is being destroyed.
TEST(WeakPtrRace, LockRacingLastRelease) {
    constexpr int kRounds = 400;
    constexpr int kLockers = 2;
    std::atomic<int> destroyed{0};
    std::atomic<int> round{-1};
    std::atomic<int> ready{0};
    std::atomic<int> badLocks{0};
    std::atomic<int> successfulLocks{0};
    // Filled before the threads start. Later the lockers read weak[r] while the main thread resets
    // strong[r], so the arrays themselves need no lock.
    WeakPtr<Canary> weak[kRounds];
    SmartPtr<Canary> strong[kRounds];
    for (int r = 0; r < kRounds; ++r) {
        strong[r] = new Canary(&destroyed);
        weak[r] = strong[r];
    }
    std::vector<std::thread> lockers;
    for (int t = 0; t < kLockers; ++t)
        lockers.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                while (round.load() < r) std::this_thread::yield();
                // Every locker reports once per round. The main thread waits for (r + 1) * 2
                // reports, 2 in round 0 and 4 in round 1, so its Reset falls close to the lock
                // attempts.
                ready.fetch_add(1);
                for (int k = 0; k < 3; ++k) {
                    SmartPtr<Canary> s = weak[r].Lock();
                    if (!s) break;
                    successfulLocks.fetch_add(1);
                    if (s->value.load() != 0x5EED) badLocks.fetch_add(1);
                }
            }
        });
    for (int r = 0; r < kRounds; ++r) {
        round.store(r);
        while (ready.load() < (r + 1) * kLockers) std::this_thread::yield();
        strong[r].Reset();
    }
    for (std::thread& t : lockers) t.join();
    EXPECT_EQ(destroyed.load(), kRounds);
    EXPECT_EQ(badLocks.load(), 0);
    for (int r = 0; r < kRounds; ++r) EXPECT_FALSE(weak[r].Lock());
    // How many locks succeed depends on scheduling, so the number is recorded but not checked.
    RecordProperty("successfulLocks", successfulLocks.load());
}

// Several threads assign one holder at once: each releases exactly what it
// displaced, so nothing leaks and nothing is released twice.
TEST(WeakPtrRace, ConcurrentAssignmentOfOneHolder) {
    std::atomic<int> destroyed{0};
    constexpr int kThreads = 3, kPerThread = 300;
    SmartPtr<Canary> shared;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // Of the 900 objects, 899 are displaced by a later assignment and the last one goes
            // with the Reset after the join.
            for (int i = 0; i < kPerThread; ++i) shared.Assign(new Canary(&destroyed));
        });
    for (std::thread& t : threads) t.join();
    shared.Reset();
    EXPECT_EQ(destroyed.load(), kThreads * kPerThread);
}

// Two threads making the first weak reference to one object end up sharing
// one block: the loser's block is dropped again.
TEST(WeakPtrRace, FirstWeakReferencesShareOneBlock) {
    constexpr int kRounds = 200;
    std::atomic<int> destroyed{0};
    std::atomic<int> round{-1};
    std::vector<SmartPtr<Canary>> strong(kRounds);
    // One row per thread, so the two makers write to different WeakPtrs and meet only at the
    // object's block.
    std::vector<WeakPtr<Canary>> made[2] = {std::vector<WeakPtr<Canary>>(kRounds),
                                            std::vector<WeakPtr<Canary>>(kRounds)};
    for (SmartPtr<Canary>& s : strong) s = new Canary(&destroyed);
    std::atomic<int> done{0};
    auto maker = [&](int t) {
        for (int r = 0; r < kRounds; ++r) {
            while (round.load() < r) std::this_thread::yield();
            made[t][r] = strong[r];
            done.fetch_add(1);
        }
    };
    std::thread first(maker, 0), second(maker, 1);
    for (int r = 0; r < kRounds; ++r) {
        // Opens round r for both makers at once; waiting for both results keeps one thread from
        // running ahead and making every first reference alone.
        round.store(r);
        while (done.load() < 2 * (r + 1)) std::this_thread::yield();
    }
    first.join();
    second.join();
    for (int r = 0; r < kRounds; ++r) {
        // The object plus two weak references. Had each thread kept a block of its own, the count
        // here would be 2.
        EXPECT_EQ(strong[r]->AcquireWeakBlock()->GetRefCount(), 3);
        strong[r].Reset();
        EXPECT_FALSE(made[0][r].Lock());
        EXPECT_FALSE(made[1][r].Lock());
    }
    EXPECT_EQ(destroyed.load(), kRounds);
}

}  // namespace
