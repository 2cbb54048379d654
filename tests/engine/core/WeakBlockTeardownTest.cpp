#include <gtest/gtest.h>

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/WeakPtr.h"

namespace {

struct Plain : public Gantry::RefCountedBase {};

// An object destroyed while it still owns its weak block (a weak reference
// taken on its way out, or an object not freed by its last release) gives
// the block up: weak pointers expire and nothing is left behind for the
// leak checker.
TEST(WeakBlockTeardown, DestroyedObjectReleasesItsBlockAndExpiresItsWeakPointers) {
    Plain* plain = new Plain;
    Gantry::WeakPtr<Plain> weak(plain);
    EXPECT_FALSE(weak.IsExpired());
    delete plain;
    EXPECT_TRUE(weak.IsExpired());
    EXPECT_EQ(weak.Lock().Get(), nullptr);
}

}  // namespace
