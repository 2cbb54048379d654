#include "engine/render/RenderDeviceGLES.h"

#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "engine/render/KeptFrameView.h"
#include "engine/render/Matrix4.h"
#include "engine/render/PlatformFrame.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace {

using namespace Gantry;

class RenderDeviceFake : public ::testing::Test {
protected:
    void SetUp() override {
        RenderDeviceGLES::ResetStateCache();
        device().SetViewSize(320, 200);
    }
    void TearDown() override {
        device().SetRenderView(nullptr);
        RenderDeviceGLES::ResetStateCache();
    }
    static RenderDeviceGLES& device() { return static_cast<RenderDeviceGLES&>(RenderDevice::GetInstance()); }
    RecordingGL::Scope gl_;
};

TEST_F(RenderDeviceFake, CompareAndBlendTables) {
    device().SetDepthFunc(8);
    EXPECT_TRUE(gl_.state().Has("DepthFunc(" + std::to_string(GL_LESS) + ")"));
    EXPECT_EQ(device().GetDepthFunc(), 8);
    EXPECT_EQ(device().GetBlendSrc(), 2);  // nothing set yet: one, one
    EXPECT_EQ(device().GetBlendDst(), 2);
    device().SetBlendFunc(0, 12);
    EXPECT_TRUE(gl_.state().Has("BlendFunc(0,0)"));
    EXPECT_EQ(device().GetBlendSrc(), 0);
    EXPECT_EQ(device().GetBlendDst(), 12);
    EXPECT_EQ(RenderDevice::MapBlendFactor(5), static_cast<unsigned>(GL_SRC_ALPHA));
    EXPECT_EQ(RenderDevice::MapBlendFactor(11), static_cast<unsigned>(GL_SRC_ALPHA_SATURATE));
}

TEST_F(RenderDeviceFake, BlendEnableCullAndColourAreCached) {
    device().SetBlendEnabled(1);
    device().SetBlendEnabled(1);
    EXPECT_EQ(gl_.state().Count("Enable(" + std::to_string(GL_BLEND)), 1u);
    device().SetBlendEnabled(3);  // bit 0 equals the state: nothing
    EXPECT_EQ(gl_.state().Count("Disable"), 0u);
    device().SetBlendEnabled(2);
    EXPECT_EQ(device().IsBlendEnabled(), 0);
    gl_.state().Clear();
    device().SetCullMode(5);
    EXPECT_TRUE(gl_.state().calls.empty());
    EXPECT_EQ(device().GetCullMode(), 0);
    device().SetCullMode(1);
    EXPECT_TRUE(gl_.state().Has("FrontFace(" + std::to_string(GL_CW) + ")"));
    device().SetTextureWrapS(0, 7);
    EXPECT_EQ(gl_.state().Count("TexParameteri"), 0u);
    EXPECT_EQ(device().GetWrapS(), static_cast<unsigned>(GL_CLAMP_TO_EDGE));
    device().SetDisplayColour(Colour(1, 2, 3, 4));
    Colour c;
    device().GetDisplayColour(&c);
    EXPECT_EQ(c, Colour(1, 2, 3, 4));
    device().SetDisplayColour(kColourWhite);
}

TEST_F(RenderDeviceFake, NoFixedFunctionCallsReachTheContext) {
    device().SetAlphaTestEnabled(1);
    device().SetAlphaFunc(9, 128);
    EXPECT_TRUE(gl_.state().calls.empty());  // ES 2.0 has no alpha test
    EXPECT_EQ(device().IsAlphaTestEnabled(), 1);
    EXPECT_EQ(device().GetAlphaFunc(), 9);
    EXPECT_EQ(device().GetAlphaReference(), 128);
    RenderTest::ResetRenderer();
    device().Init(0, "t", nullptr);
    for (const std::string& call : gl_.state().calls) {
        EXPECT_EQ(call.find("Enable(" + std::to_string(0x0B50)), std::string::npos);  // GL_LIGHTING
        EXPECT_EQ(call.find("Enable(" + std::to_string(0x0BC0)), std::string::npos);  // GL_ALPHA_TEST
    }
    EXPECT_TRUE(gl_.state().Has("BlendFunc(" + std::to_string(GL_SRC_ALPHA) + "," +
                                std::to_string(GL_ONE_MINUS_SRC_ALPHA) + ")"));
    EXPECT_EQ(device().GetBlendSrc(), 2);  // Init does not touch the cached factors
    EXPECT_EQ(device().GetAlphaFunc(), 4);
}

int g_screenQueries = 0;

TEST_F(RenderDeviceFake, HighResolutionAsksThePlatformOnce) {
    for (const bool scaled : {true, false}) {
        g_screenQueries = 0;
        RenderDeviceGLES::SetScreenQueryForTests(scaled ? +[] { return ++g_screenQueries > 0; }
                                                        : +[] { return ++g_screenQueries < 0; });
        EXPECT_EQ(device().IsHighResolution(), scaled);
        EXPECT_EQ(device().IsHighResolution(), scaled);
        EXPECT_EQ(g_screenQueries, 1);
    }
    RenderDeviceGLES::SetScreenQueryForTests(nullptr);
}

TEST_F(RenderDeviceFake, RotatedDisplaySwapsTheViewport) {
    RenderDeviceGLES& d = device();
    float rotation[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(rotation, rotation + 16, d.DisplayRotation);
    d.BeginFrame();
    EXPECT_EQ(d.GetViewportWidth(), 200);
    EXPECT_EQ(d.GetViewportHeight(), 320);
    EXPECT_TRUE(gl_.state().Has("Viewport(0,0,200,320)"));
    EXPECT_EQ(d.GetDepthFunc(), 3);
    d.FinishFrame();
    d.EndFrame();
    Matrix4::Identity(d.DisplayRotation);
}

// A divided frame keeps the view's logical size (layout and touches read it)
// and narrows only the pixels drawn; whole frames come back at divisor 1.
TEST_F(RenderDeviceFake, ARasterDivisorNarrowsOnlyTheDrawnPixels) {
    RenderDeviceGLES& d = device();
    const struct {
        int divisor;
        const char* viewport;
    } cases[] = {{8, "Viewport(0,0,40,25)"}, {0, "Viewport(0,0,320,200)"}, {1, "Viewport(0,0,320,200)"}};
    for (const auto& c : cases) {
        gl_.state().Clear();
        d.SetRasterDivisor(c.divisor);
        d.BeginFrame();
        EXPECT_TRUE(gl_.state().Has(c.viewport)) << "divisor " << c.divisor;
        EXPECT_EQ(d.GetViewportWidth(), 320);
        EXPECT_EQ(d.GetViewWidth(), 320);
        d.FinishFrame();
        d.EndFrame();
    }
    d.SetRasterDivisor(1);
}

// A window of another shape holds the picture centred: the frame is drawn
// there, at the picture's size.
TEST_F(RenderDeviceFake, APictureHeldInTheViewIsDrawnWhereItSits) {
    struct PillarboxedView final : RenderView {
        int GetFramebufferWidth() override { return 300; }
        int GetFramebufferHeight() override { return 200; }
        void CreateCustomFramebuffer(int, int) override {}
        unsigned GetDefaultFramebuffer() override { return 0; }
        int GetPictureLeft() override { return 90; }
        int GetPictureBottom() override { return 4; }
    } view;
    RenderDeviceGLES& d = device();
    d.SetRenderView(&view);
    d.BeginFrame();
    EXPECT_TRUE(gl_.state().Has("Viewport(90,4,300,200)"));
    EXPECT_EQ(d.GetViewportWidth(), 300);
    d.FinishFrame();
    d.EndFrame();
    d.SetRenderView(nullptr);
}

// The kept frame holds the picture at its own corner and presents it where
// the window holds it. Where the kept frame cannot be made, frames go
// straight to the window: they are drawn where the window holds the picture,
// and the screenshot and the launch image read that place from the view too.
TEST_F(RenderDeviceFake, AKeptFrameThatCannotBeMadeLeavesThePictureWhereTheWindowHoldsIt) {
    struct ResizedWindow final : GLView {
        bool HasContext() const override { return true; }
        int GetFramebufferWidth() const override { return 300; }
        int GetFramebufferHeight() const override { return 200; }
        int GetPictureLeft() const override { return 90; }
        int GetPictureBottom() const override { return 4; }
        void SetFramebuffer() override {}
        bool PresentFramebuffer() override { return true; }
    };
    const struct {
        bool made;
        int left, bottom;
        const char* viewport;
    } cases[] = {{true, 0, 0, "Viewport(0,0,300,200)"}, {false, 90, 4, "Viewport(90,4,300,200)"}};
    gl_.state().alphaBits = 8;  // an RGBA target, which the stand-in can complete
    gl_.state().attributes["a_position"] = 0;
    PlatformRenderView platform;
    RenderDeviceGLES& d = device();
    d.SetRenderView(&platform);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made ? "made" : "not made");
        gl_.state().framebuffersIncomplete = !c.made;
        KeptFrameView view(std::make_unique<ResizedWindow>());
        ASSERT_EQ(view.Create(), c.made);
        EXPECT_EQ(view.GetPictureLeft(), c.left);
        EXPECT_EQ(view.GetPictureBottom(), c.bottom);
        gl_.state().Clear();
        d.BeginFrame();
        EXPECT_TRUE(gl_.state().Has(c.viewport));
        d.FinishFrame();
        d.EndFrame();
    }
}

// Every BeginFrame takes the mutex, also of a frame already open (which it
// does not clear again); each needs its EndFrame before another thread gets
// the mutex.
TEST_F(RenderDeviceFake, EveryBeginFrameTakesTheMutexOnce) {
    RenderDevice& d = device();
    auto otherThreadGetsIt = [&d] {
        return std::async(std::launch::async,
                          [&d] {
                              if (!d.TryLock()) return false;
                              d.Unlock();
                              return true;
                          })
            .get();
    };
    d.BeginFrame();
    d.BeginFrame();
    EXPECT_EQ(gl_.state().Count("Clear"), 1u);
    d.FinishFrame();
    d.EndFrame();
    EXPECT_FALSE(otherThreadGetsIt()) << "the second BeginFrame still holds it";
    d.EndFrame();
    EXPECT_TRUE(otherThreadGetsIt());
}

}  // namespace
