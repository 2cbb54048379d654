// Partial redraw on the real (software) GL device: frames whose flushes are
// kept and drawn again at the frame's end, only where they changed, come out
// byte for byte as the same frames drawn whole as they come, including the
// frames where deferral has to stop half way.
#include "engine/render/FrameReplay.h"
#include "engine/render/LaunchImageQuad.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "RenderTestSupport.h"
#include "TextureFixtures.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderDeviceGLES.h"
#include "engine/render/SpriteBatch.h"

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Gantry;
using Kind = DamageTracker::Kind;
using Stop = FrameReplay::Stop;

constexpr int kFrameSize = 64;

// Heap allocations made by this thread while counting is on (the sanitizers'
// allocator tells every allocation, whatever asked for it).
thread_local bool t_counting = false;
std::atomic<int> g_allocations{0};
void OnMalloc(const volatile void*, size_t) {
    if (t_counting) ++g_allocations;
}
void OnFree(const volatile void*) {}
int CountAllocations(const std::function<void()>& work) {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    EXPECT_TRUE(installed);
    g_allocations = 0;
    t_counting = true;
    work();
    t_counting = false;
    return g_allocations;
}

// One frame: a first flush, something its caller
// does between, and a second flush over it.
struct FrameScript {
    const char* name;
    float actorX = 44.3f;
    Colour badge = kColourWhite;
    std::function<void()> between;
    Kind kind;               // how a deferred frame ends
    Stop stop = Stop::None;  // why deferral stopped half way, if it did
};

class FrameReplayGL : public GLTest::Fixture {
protected:
    void SetUp() override {
        GLTest::Fixture::SetUp();
        if (IsSkipped()) return;
        RenderTest::StartDevice(kFrameSize, kFrameSize);
        SpriteBatch::GetInstance().Init(2, nullptr);
        RenderDevice::GetInstance().SetClearColour(Colour(20, 40, 60, 255));
    }
    void TearDown() override {
        if (IsSkipped()) return;
        RenderDevice& device = RenderDevice::GetInstance();
        device.SetFrameReplay(nullptr);
        device.SetClearColour(kColourBlack);
        device.SetCullMode(kCullFrontCounterClockwise);
        SpriteBatch::GetInstance().Shutdown();
        RenderTest::ResetRenderer();
    }

    void MakeTextures() {
        wall_ = RenderTest::MakeRgbaTexture(RenderTest::GradientRgba(0), 4);
        paint_ = RenderTest::MakeRgbaTexture(RenderTest::GradientRgba(90), 4);
    }

    // Opens a batch whose layer 0 draws the frame's pixels one to one.
    static SpriteBatch& BeginPixelLayer() {
        SpriteBatch& batch = SpriteBatch::GetInstance();
        batch.Begin();
        float ortho[16];
        BuildOrthoMatrix(kFrameSize, 0, 0, kFrameSize, -1, 1, ortho);
        batch.SetLayerTransform(0, ortho);
        batch.SetCurrentLayer(0);
        return batch;
    }

    void FlushOne(const std::vector<SpriteDraw>& sprites) {
        SpriteBatch& batch = BeginPixelLayer();
        for (const SpriteDraw& sprite : sprites) batch.AddSprite(sprite);
        batch.Flush(kFlushInSubmissionOrder, nullptr);
    }

    // `resolve` false closes the frame without resolving its draws first.
    GLTest::Image Draw(const FrameScript& f, bool resolve = true) {
        RenderDevice& device = RenderDevice::GetInstance();
        device.BeginFrame();
        FlushOne({{.texture = wall_.Get(), .x = 33, .y = 31, .width = 57, .height = 47, .blendMode = 0},
                  {.texture = paint_.Get(),
                   .x = f.actorX,
                   .y = 20.6f,
                   .width = 9,
                   .height = 13,
                   .rotation = 20,
                   .colour = Colour(120, 60, 255, 180),
                   .blendMode = 0}});
        if (f.between) f.between();
        FlushOne({{.texture = paint_.Get(),
                   .x = 12.5f,
                   .y = 52.25f,
                   .width = 7,
                   .height = 5,
                   .colour = f.badge,
                   .blendMode = 0}});
        glDisable(GL_SCISSOR_TEST);
        if (resolve) device.ResolveFrame();
        device.FinishFrame();
        device.EndFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return GLTest::Context::ReadBack();
    }

    // The frames drawn whole as they come, then with partial redraw: the same bytes.
    void Play(const std::vector<FrameScript>& frames, int contentAge) {
        RenderDevice& device = RenderDevice::GetInstance();
        // Blending and culling pass from frame to frame: both runs start alike.
        const int cull = device.GetCullMode();
        auto startAlike = [&] {
            MakeTextures();
            device.SetCullMode(cull);
            device.SetBlendEnabled(0);
        };
        startAlike();
        std::vector<GLTest::Image> whole;
        for (const FrameScript& f : frames) whole.push_back(Draw(f));
        startAlike();
        FrameReplay replay;
        replay.SetContentAge(contentAge);
        device.SetFrameReplay(&replay);
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(frames[i].name);
            const GLTest::Image image = Draw(frames[i]);
            EXPECT_EQ(GLTest::Compare(image, whole[i], 0), "");
            if (contentAge < 1) continue;
            EXPECT_EQ(replay.GetLastStop(), frames[i].stop);
            if (frames[i].stop == Stop::None) EXPECT_EQ(replay.GetLastDecision().kind, frames[i].kind);
        }
        device.SetFrameReplay(nullptr);
    }

    SmartPtr<Texture> wall_, paint_;
};

TEST_F(FrameReplayGL, PartialFramesMatchTheFramesDrawnWhole) {
    const std::vector<uint8_t> newRow = TextureFixtures::SolidRgba(4, 1, 255, 255, 0, 200);
    const std::vector<FrameScript> frames = {
        {.name = "first", .kind = Kind::Whole},
        {.name = "the same", .kind = Kind::Nothing},
        {.name = "actor moved", .actorX = 40.1f, .kind = Kind::Partial},
        {.name = "badge recoloured", .actorX = 40.1f, .badge = Colour(255, 0, 0, 90), .kind = Kind::Partial},
        {.name = "both back", .kind = Kind::Partial},
        {.name = "a depth clear half way",
         .between = [] { RenderDevice::GetInstance().ClearDepth(); },
         .kind = Kind::Whole,
         .stop = Stop::DepthClear},
        {.name = "culling switched half way",
         .between = [] { RenderDevice::GetInstance().SetCullMode(kCullNone); },
         .kind = Kind::Whole,
         .stop = Stop::StateChange},
        // Drawn straight to GL over the first flush, under the second.
        {.name = "a direct draw half way",
         .between =
             [&] {
                 UIVertex strip[4];
                 const float corners[4][2] = {{8, 40}, {32, 40}, {8, 16}, {32, 16}};
                 for (int i = 0; i < 4; ++i) {
                     strip[i].x = corners[i][0], strip[i].y = corners[i][1];
                     strip[i].u = float(i & 1), strip[i].v = float(i >> 1);
                     strip[i].a = 160;
                 }
                 DrawTriangleStrip(strip, 4, 0, nullptr, wall_.Get());
             },
         .kind = Kind::Whole,
         .stop = Stop::DirectDraw},
        // The first flush read the old row, the second the new one.
        {.name = "texture changed after a kept draw",
         .between =
             [&] {
                 EXPECT_TRUE(static_cast<Texture2D*>(paint_.Get())
                                 ->ReplaceRows(1, 1, newRow.data(), PixelFormats::kRGBA8888));
             },
         .kind = Kind::Whole,
         .stop = Stop::TextureChange},
        {.name = "a flush under a scissor box",
         .between = [] { glEnable(GL_SCISSOR_TEST), glScissor(0, 0, 30, 30); },
         .kind = Kind::Whole,
         .stop = Stop::Scissor},
        // What the last frame drew as it came is not known well enough to keep.
        {.name = "still after all that", .kind = Kind::Whole},
    };
    Play(frames, 1);
}

// The batch's flushes kept for the frame's end take the storage made when
// the batch was set up: a frame allocates nothing.
TEST_F(FrameReplayGL, KeptFlushesAllocateNothing) {
    RenderDevice& device = RenderDevice::GetInstance();
    MakeTextures();
    FrameReplay replay;
    replay.SetContentAge(1);
    device.SetFrameReplay(&replay);
    const FrameScript still{.name = "still", .kind = Kind::Nothing};
    for (int i = 0; i < 3; ++i) Draw(still);
    const std::vector<SpriteDraw> first = {
        {.texture = wall_.Get(), .x = 33, .y = 31, .width = 57, .height = 47, .blendMode = 0},
        {.texture = paint_.Get(), .x = 44.3f, .y = 20.6f, .width = 9, .height = 13, .blendMode = 0}};
    const std::vector<SpriteDraw> second = {
        {.texture = paint_.Get(), .x = 12.5f, .y = 52.25f, .width = 7, .height = 5, .blendMode = 0}};
    device.BeginFrame();
    ASSERT_TRUE(replay.IsDeferring());
    EXPECT_EQ(CountAllocations([&] {
                  FlushOne(first);
                  FlushOne(second);
              }),
              0);
    EXPECT_TRUE(replay.IsDeferring());
    device.ResolveFrame();
    device.FinishFrame();
    device.EndFrame();
    device.SetFrameReplay(nullptr);
}

// A kept flush leaves the matrices as drawing it would: the callers' next
// draws read them. A vertex list last leaves its own world, a sprite last
// leaves none.
TEST_F(FrameReplayGL, AKeptFlushLeavesTheMatricesItsDrawWould) {
    RenderDevice& device = RenderDevice::GetInstance();
    MatrixStack& ms = MatrixStack::GetInstance();
    MakeTextures();
    UIVertex tri[3];
    tri[1].x = 10, tri[2].y = 10;
    float moved[16];
    Matrix4::Identity(moved);
    moved[12] = 7, moved[13] = 3;
    auto flush = [&](bool listLast) {
        SpriteBatch& batch = BeginPixelLayer();
        const SpriteDraw sprite{.texture = wall_.Get(), .x = 20, .y = 20, .width = 8, .height = 8};
        if (listLast) batch.AddSprite(sprite);
        ms.SetCurrent(MatrixStack::kWorld, moved);
        batch.Submit(paint_.Get(), tri, 3, 3, 0, -1, -1);
        ms.ResetWorld();
        if (!listLast) batch.AddSprite(sprite);
        batch.Flush(kFlushInSubmissionOrder, nullptr);
        std::vector<float> left;
        for (auto which : {MatrixStack::kWorld, MatrixStack::kView, MatrixStack::kProjection})
            left.insert(left.end(), ms.Current(which), ms.Current(which) + 16);
        return left;
    };
    for (const bool listLast : {true, false}) {
        SCOPED_TRACE(listLast ? "a list last" : "a sprite last");
        device.BeginFrame();
        const std::vector<float> drawn = flush(listLast);
        device.FinishFrame();
        device.EndFrame();
        EXPECT_FLOAT_EQ(drawn[12], listLast ? 7.0f : 0.0f);
        FrameReplay replay;
        replay.SetContentAge(1);
        device.SetFrameReplay(&replay);
        const FrameScript still{.name = "still", .kind = Kind::Nothing};
        for (int i = 0; i < 2; ++i) Draw(still);
        device.BeginFrame();
        ASSERT_TRUE(replay.IsDeferring());
        const std::vector<float> kept = flush(listLast);
        EXPECT_TRUE(replay.IsDeferring());
        EXPECT_EQ(kept, drawn);
        device.ResolveFrame();
        device.FinishFrame();
        device.EndFrame();
        device.SetFrameReplay(nullptr);
    }
}

TEST_F(FrameReplayGL, AFramebufferThatKeepsNothingIsDrawnWholeAsItComes) {
    const std::vector<FrameScript> frames = {
        {.name = "first", .kind = Kind::Whole},
        {.name = "the same", .kind = Kind::Whole},
        {.name = "actor moved", .actorX = 40.1f, .kind = Kind::Whole},
    };
    Play(frames, 0);
}

TEST_F(FrameReplayGL, ALostContextOrAnUnresolvedFrameStillGetsItsPixels) {
    MakeTextures();
    FrameReplay replay;
    replay.SetContentAge(1);
    RenderDevice::GetInstance().SetFrameReplay(&replay);
    const FrameScript still{.name = "still", .kind = Kind::Nothing};
    const GLTest::Image first = Draw(still);
    Draw(still);
    EXPECT_EQ(replay.GetLastDecision().kind, Kind::Nothing);
    // What the framebuffer held went with the context.
    replay.Forget();
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(GLTest::Compare(Draw(still), first, 0), "");
    EXPECT_EQ(replay.GetLastDecision().reason, DamageTracker::Reason::FirstFrame);
    // A frame closed without resolving its draws still gets its pixels.
    const FrameScript moved{.name = "moved", .actorX = 40.1f, .kind = Kind::Partial};
    const GLTest::Image resolved = Draw(moved);
    Draw(still);
    EXPECT_EQ(GLTest::Compare(Draw(moved, false), resolved, 0), "");
    EXPECT_EQ(replay.GetLastDecision().kind, Kind::Partial);
    RenderDevice::GetInstance().SetFrameReplay(nullptr);
}

// The launch image shown again between frames (a link opened while the game
// runs) is drawn over the kept pixels outside any frame: the next frame,
// though its draws are the last one's, is drawn whole and the image is gone.
TEST_F(FrameReplayGL, ALaunchImageDrawnBetweenFramesIsGoneAfterTheNextFrame) {
    MakeTextures();
    FrameReplay replay;
    replay.SetContentAge(1);
    RenderDevice::GetInstance().SetFrameReplay(&replay);
    const FrameScript still{.name = "still", .kind = Kind::Nothing};
    const GLTest::Image game = Draw(still);
    Draw(still);
    ASSERT_EQ(replay.GetLastDecision().kind, Kind::Nothing);
    ASSERT_TRUE(LaunchImageQuad::Draw(paint_->GetGLName(), 0, 0, kFrameSize, kFrameSize));
    ASSERT_NE(GLTest::Compare(GLTest::Context::ReadBack(), game, 0), "");
    EXPECT_EQ(GLTest::Compare(Draw(still), game, 0), "");
    EXPECT_EQ(replay.GetLastDecision().kind, Kind::Whole);
    // Then the frames build on what is kept again.
    EXPECT_EQ(GLTest::Compare(Draw(still), game, 0), "");
    EXPECT_EQ(replay.GetLastDecision().kind, Kind::Nothing);
    RenderDevice::GetInstance().SetFrameReplay(nullptr);
}

}  // namespace
