// A window's path with partial redraw: frames drawn into the kept frame,
// partly where only part changed, and copied onto a surface that loses its
// pixels at every present (as a window's swap does). What each present puts
// on the surface is, byte for byte, the same frame drawn whole straight onto
// the surface; a new size or a lost context makes the kept frame again and
// its next frame is drawn whole.
#include "engine/render/KeptFrameView.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "RenderTestSupport.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/GLResource.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/Matrix4.h"
#include "engine/render/RenderDeviceGLES.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/SpriteBatch.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace Gantry;
using Kind = DamageTracker::Kind;
using Reason = DamageTracker::Reason;

constexpr int kKeptViewSize = 64;

// The headless surface as a window: what each present shows is read back
// before the surface loses it.
class WindowLikeSurface final : public HeadlessGLView {
public:
    WindowLikeSurface() : HeadlessGLView(kKeptViewSize, kKeptViewSize) { SetDiscardOnPresent(true); }
    bool PresentFramebuffer() override {
        GLint framebuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        EXPECT_EQ(framebuffer, 0) << "presented from the surface's own framebuffer";
        shown = GLTest::Context::ReadBack();
        const bool presented = HeadlessGLView::PresentFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        afterSwap = GLTest::Context::ReadBack();
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        return presented;
    }
    GLTest::Image shown, afterSwap;
};

// A window of another shape: the picture is the lower-left quarter's size,
// held a quarter in from the left and the bottom.
class CentringSurface final : public HeadlessGLView {
public:
    static constexpr int kPicture = kKeptViewSize / 2;
    static constexpr int kMargin = kKeptViewSize / 4;
    CentringSurface() : HeadlessGLView(kKeptViewSize, kKeptViewSize) {}
    int GetFramebufferWidth() const override { return kPicture; }
    int GetFramebufferHeight() const override { return kPicture; }
    int GetPictureLeft() const override { return kMargin; }
    int GetPictureBottom() const override { return kMargin; }
    bool PresentFramebuffer() override {
        shown = GLTest::Context::ReadBack();
        return HeadlessGLView::PresentFramebuffer();
    }
    GLTest::Image shown;
};

struct KeptFrameScript {
    const char* name;
    float actorX = 44.3f;
    Colour badge = kColourWhite;
    Kind kind;
    Reason reason = Reason::None;  // why a frame is drawn whole
};

class KeptFrameViewGL : public GLTest::Fixture {
protected:
    void SetUp() override {
        GLTest::Fixture::SetUp();
        if (IsSkipped()) return;
        StartDevice();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        RenderDevice& device = RenderDevice::GetInstance();
        device.SetFrameReplay(nullptr);
        device.SetClearColour(kColourBlack);
        wall_.Reset();
        paint_.Reset();
        SpriteBatch::GetInstance().Shutdown();
        RenderTest::ResetRenderer();
    }
    void StartDevice() {
        RenderTest::StartDevice(kKeptViewSize, kKeptViewSize);
        SpriteBatch::GetInstance().Init(2, nullptr);
        RenderDevice::GetInstance().SetClearColour(Colour(20, 40, 60, 255));
        wall_ = RenderTest::MakeRgbaTexture(RenderTest::GradientRgba(0), 4);
        paint_ = RenderTest::MakeRgbaTexture(RenderTest::GradientRgba(90), 4);
    }

    void Flush(const SpriteDraw& sprite, const SpriteDraw* backdrop) {
        SpriteBatch& batch = SpriteBatch::GetInstance();
        batch.Begin();
        float ortho[16];
        BuildOrthoMatrix(kKeptViewSize, 0, 0, kKeptViewSize, -1, 1, ortho);
        batch.SetLayerTransform(0, ortho);
        batch.SetCurrentLayer(0);
        if (backdrop != nullptr) batch.AddSprite(*backdrop);
        batch.AddSprite(sprite);
        batch.Flush(kFlushInSubmissionOrder, nullptr);
    }

    // One frame as the frame loop draws it: begin, the draws, resolve, close.
    void Draw(const KeptFrameScript& f) {
        RenderDevice& device = RenderDevice::GetInstance();
        device.BeginFrame();
        const SpriteDraw wall{
            .texture = wall_.Get(), .x = 33, .y = 31, .width = 57, .height = 47, .blendMode = 0};
        Flush({.texture = paint_.Get(),
               .x = f.actorX,
               .y = 20.6f,
               .width = 9,
               .height = 13,
               .rotation = 20,
               .colour = Colour(120, 60, 255, 180),
               .blendMode = 0},
              &wall);
        Flush({.texture = paint_.Get(),
               .x = 12.5f,
               .y = 52.25f,
               .width = 7,
               .height = 5,
               .colour = f.badge,
               .blendMode = 0},
              nullptr);
        device.ResolveFrame();
        device.FinishFrame();
        device.EndFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The frame drawn whole, straight onto the surface, with nothing kept.
    GLTest::Image DrawWhole(const KeptFrameScript& f) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        Draw(f);
        return GLTest::Context::ReadBack();
    }

    // Through the window's path: the frame's start binds the view, the frame
    // is drawn and presented; what the surface showed is the whole frame.
    void DrawAndPresent(KeptFrameView& view, WindowLikeSurface& surface, const FrameReplay& replay,
                        const KeptFrameScript& f, const GLTest::Image& whole) {
        SCOPED_TRACE(f.name);
        view.CreateFrameBufferIfNeeded();
        Draw(f);
        ASSERT_TRUE(view.PresentFramebuffer());
        EXPECT_EQ(GLTest::Compare(surface.shown, whole, 0), "");
        EXPECT_EQ(replay.GetLastDecision().kind, f.kind);
        if (f.kind == Kind::Whole) EXPECT_EQ(replay.GetLastDecision().reason, f.reason);
        // The surface lost the picture with the swap: the next frame cannot have read it.
        const uint8_t* lost = surface.afterSwap.At(0, 0);
        EXPECT_TRUE(lost[0] == 255 && lost[1] == 0 && lost[2] == 255);
    }

    SmartPtr<Texture> wall_, paint_;
};

TEST_F(KeptFrameViewGL, EachPresentedFrameIsTheFrameDrawnWhole) {
    const std::vector<KeptFrameScript> frames = {
        {.name = "first", .kind = Kind::Whole, .reason = Reason::FirstFrame},
        {.name = "the same", .kind = Kind::Nothing},
        {.name = "actor moved", .actorX = 40.1f, .kind = Kind::Partial},
        {.name = "badge recoloured", .actorX = 40.1f, .badge = Colour(255, 0, 0, 90), .kind = Kind::Partial},
        {.name = "the same again", .actorX = 40.1f, .badge = Colour(255, 0, 0, 90), .kind = Kind::Nothing},
        {.name = "both back", .kind = Kind::Partial},
    };
    std::vector<GLTest::Image> whole;
    for (const KeptFrameScript& f : frames) whole.push_back(DrawWhole(f));

    auto owned = std::make_unique<WindowLikeSurface>();
    WindowLikeSurface& surface = *owned;
    ASSERT_TRUE(surface.Create());
    KeptFrameView view(std::move(owned));
    ASSERT_TRUE(view.Create());
    EXPECT_EQ(view.GetContentAge(), 1);
    EXPECT_NE(view.GetDefaultFramebuffer(), 0u);
    FrameReplay replay;
    replay.SetContentAge(view.GetContentAge());
    RenderDevice::GetInstance().SetFrameReplay(&replay);
    for (size_t i = 0; i < frames.size(); ++i) DrawAndPresent(view, surface, replay, frames[i], whole[i]);
    EXPECT_EQ(replay.GetCounts().partial, 3);
    EXPECT_EQ(replay.GetCounts().nothing, 2);
}

TEST_F(KeptFrameViewGL, ADroppedFramebufferOrALostContextDrawsTheNextFrameWhole) {
    const KeptFrameScript still{.name = "still", .kind = Kind::Nothing};
    const KeptFrameScript moved{.name = "moved", .actorX = 40.1f, .kind = Kind::Partial};
    const GLTest::Image stillWhole = DrawWhole(still), movedWhole = DrawWhole(moved);

    auto owned = std::make_unique<WindowLikeSurface>();
    WindowLikeSurface& surface = *owned;
    ASSERT_TRUE(surface.Create());
    KeptFrameView view(std::move(owned));
    ASSERT_TRUE(view.Create());
    FrameReplay replay;
    replay.SetContentAge(view.GetContentAge());
    RenderDevice::GetInstance().SetFrameReplay(&replay);
    DrawAndPresent(view, surface, replay,
                   {.name = "first", .kind = Kind::Whole, .reason = Reason::FirstFrame}, stillWhole);
    DrawAndPresent(view, surface, replay, still, stillWhole);

    // The render device set its viewport (a new size, a turned screen): the
    // surface dropped its framebuffer, and the kept frame is made again.
    view.CreateCustomFramebuffer(kKeptViewSize, kKeptViewSize);
    EXPECT_TRUE(view.IsFramebufferLost());
    DrawAndPresent(
        view, surface, replay,
        {.name = "after the drop", .actorX = 40.1f, .kind = Kind::Whole, .reason = Reason::FirstFrame},
        movedWhole);
    DrawAndPresent(view, surface, replay, {.name = "back", .kind = Kind::Partial}, stillWhole);

    // The context went: every GL name with it. The device starts again on
    // the new one, as at start-up.
    GLResource::ReleaseAll();
    EXPECT_EQ(view.GetContentAge(), 0);
    GLResource::RestoreAll();
    ShaderManager::GetInstance().Reset();
    RenderDeviceGLES::ResetStateCache();
    RenderDevice::GetInstance().Init(0, "test", nullptr);
    EXPECT_TRUE(view.IsFramebufferLost());
    DrawAndPresent(view, surface, replay,
                   {.name = "after the loss", .kind = Kind::Whole, .reason = Reason::FirstFrame}, stillWhole);
    EXPECT_EQ(view.GetContentAge(), 1);
    DrawAndPresent(view, surface, replay, moved, movedWhole);
}

// The kept frame is the picture; presenting puts it where the surface holds
// its picture, not at the surface's corner.
TEST_F(KeptFrameViewGL, APictureHeldInFromTheCornerIsPresentedThere) {
    const KeptFrameScript frame{.name = "first", .kind = Kind::Whole};
    const GLTest::Image whole = DrawWhole(frame);

    auto owned = std::make_unique<CentringSurface>();
    CentringSurface& surface = *owned;
    ASSERT_TRUE(surface.Create());
    KeptFrameView view(std::move(owned));
    ASSERT_TRUE(view.Create());
    view.CreateFrameBufferIfNeeded();
    Draw(frame);
    ASSERT_TRUE(view.PresentFramebuffer());
    ASSERT_EQ(surface.shown.width, kKeptViewSize);
    ASSERT_EQ(surface.shown.height, kKeptViewSize);
    // Rows are top first: the picture's lowest row sits kMargin rows above the surface's.
    constexpr int kPicture = CentringSurface::kPicture, kMargin = CentringSurface::kMargin;
    int differing = 0;
    for (int y = 0; y < kPicture; ++y) {
        for (int x = 0; x < kPicture; ++x) {
            const uint8_t* drawn = whole.At(x, kKeptViewSize - 1 - y);
            const uint8_t* shown = surface.shown.At(x + kMargin, kKeptViewSize - 1 - (y + kMargin));
            if (!std::equal(drawn, drawn + 4, shown)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
