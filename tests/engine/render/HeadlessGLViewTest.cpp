// The headless surface behaves as the window does towards the frame loop.
#include "engine/render/HeadlessGLView.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Debug.h"
#include "engine/render/HeadlessGLContext.h"
#include "tests/engine/render/GLTestContext.h"

namespace {

std::string g_printed;
void Capture(const char* text) {
    g_printed += text;
}

// A viewport of any width rebuilds the headless framebuffer at the view's
// own size: the next frame binds it again.
TEST(HeadlessGLView, ACustomFramebufferSizeRebuildsTheFramebuffer) {
    Gantry::HeadlessGLView view(96, 64);
    ASSERT_TRUE(view.Create()) << Gantry::HeadlessGLContext::GetInstance().GetError();
    int deleted = 0;
    struct Count {
        int* n;
        void Deleted() { ++*n; }
    } count{&deleted};
    view.SetFramebufferDeletedListener(Gantry::Delegate0<void>(&count, &Count::Deleted));
    EXPECT_FALSE(view.IsFramebufferLost());
    Gantry::SetCustomFramebufferSize(48, 32);
    EXPECT_TRUE(view.IsFramebufferLost());
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(view.GetFramebufferWidth(), 96);
    EXPECT_EQ(view.GetFramebufferHeight(), 64);
    view.CreateFrameBufferIfNeeded();
    EXPECT_FALSE(view.IsFramebufferLost());
    EXPECT_EQ(Gantry::HeadlessGLContext::GetInstance().GetWidth(), 96);
}

// The context comes up but cannot be made current on a surface of no size:
// the log says so, as a window's would.
TEST(HeadlessGLView, AContextThatCannotBeMadeCurrentIsNamedInTheLog) {
    ASSERT_TRUE(GLTest::Context::MakeCurrent(8, 8)) << Gantry::HeadlessGLContext::GetInstance().GetError();
    g_printed.clear();
    Gantry::DebugSink previous = Gantry::SetDebugSink(&Capture);
    bool created = true;
    {
        Gantry::HeadlessGLView view(0, 0);
        created = view.Create();
        EXPECT_FALSE(view.HasContext());
    }
    Gantry::SetDebugSink(previous);
    EXPECT_FALSE(created);
    EXPECT_EQ(g_printed, "Failed to set ES context current\n");
}

}  // namespace
