// The batch's draws told to a damage tracker on the real (software) GL
// device: every pixel a change alters lies in the damage, and clearing the
// damage and drawing the frame again only there gives the frame drawn whole,
// byte for byte, filtering and sub-pixel placement included.
#include "engine/render/DamageTracker.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "RenderTestSupport.h"
#include "TextureFixtures.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/RenderDeviceGLES.h"
#include "engine/render/SpriteBatch.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Gantry;
using Kind = DamageTracker::Kind;

// The device, the projection, the tracker's viewport and the flip of y in the pixel loop share
// this one side, so they must change together.
constexpr int kSize = 64;

// One sprite of the scene, as the case changes it.
struct Piece {
    std::string name;
    SpriteDraw draw;
};
using Scene = std::vector<Piece>;

// Holds the textures and the two ways to draw a scene: DrawFrame makes the pixels, and
// TrackedFrame wraps it so that a tracker hears of the draws. A scene is redrawn from plain data,
// so the same frame can be made again for comparison.
class DamageTrackerGL : public GLTest::Fixture {
protected:
    void SetUp() override {
        GLTest::Fixture::SetUp();
        // GTEST_SKIP in the base class returns only from the base's SetUp, so without this check
        // the device would be started with no context. TearDown still runs for a skipped test and
        // makes the same check.
        if (IsSkipped()) return;
        RenderTest::StartDevice(kSize, kSize);
        SpriteBatch::GetInstance().Init(2, nullptr);
        RenderDevice& device = RenderDevice::GetInstance();
        // The device keeps this colour, and a partial redraw reads it back for its own clear, so
        // both kinds of frame start from the same background.
        device.SetClearColour(Colour(20, 40, 60, 255));
        wall_ = RenderTest::MakeRgbaTexture(RenderTest::GradientRgba(0), 4);
        glass_ = RenderTest::MakeRgbaTexture(TextureFixtures::SolidRgba(4, 4, 30, 200, 90, 77), 4);
        paint_ = RenderTest::MakeRgbaTexture(RenderTest::GradientRgba(90), 4);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        RenderDevice& device = RenderDevice::GetInstance();
        // The trackers are locals of the test bodies and are gone by now, so the device must not
        // keep a pointer to one.
        device.SetDamageTracker(nullptr);
        // Closes a frame left open before the batch and the renderer it draws with are shut down.
        if (device.IsFrameOpen()) {
            device.FinishFrame();
            device.EndFrame();
        }
        device.SetClearColour(kColourBlack);
        SpriteBatch::GetInstance().Shutdown();
        RenderTest::ResetRenderer();
    }

    // The order here is the drawing order, and the cases count on it: pop_back hides the badge,
    // and swapping entries 1 and 2 exchanges the glass and the actor, which must overlap for the
    // picture to change.
    Scene Base() const {
        return {
            // Scaled 4 x 4 -> 57 x 47 with bilinear filtering.
            {"wall", {.texture = wall_.Get(), .x = 33, .y = 31, .width = 57, .height = 47, .blendMode = 0}},
            {"glass", {.texture = glass_.Get(), .x = 30, .y = 36, .width = 40, .height = 20, .blendMode = 0}},
            {"actor",
             {.texture = paint_.Get(),
              .x = 44.3f,
              .y = 20.6f,
              .width = 9,
              .height = 13,
              .rotation = 20,
              .colour = Colour(120, 60, 255, 180),
              .blendMode = 0}},
            {"badge",
             {.texture = paint_.Get(), .x = 12.5f, .y = 52.25f, .width = 7, .height = 5, .blendMode = 0}},
        };
    }

    // Draws a scene in a frame of its own, from a cleared framebuffer or,
    // given `only`, over the last frame with only those rectangles cleared
    // and drawn again.
    GLTest::Image DrawFrame(const Scene& scene, const std::vector<PixelRect>* only = nullptr) {
        RenderDevice& device = RenderDevice::GetInstance();
        SpriteBatch& batch = SpriteBatch::GetInstance();
        // One pass for a whole frame, otherwise one for each rectangle, since GL has a single
        // scissor box at a time.
        const int passes = only == nullptr ? 1 : static_cast<int>(only->size());
        // Left out for a partial frame, because the pixels outside the damage must survive from
        // the last one.
        if (only == nullptr) device.BeginFrame();
        for (int pass = 0; pass < passes; ++pass) {
            if (only != nullptr) {
                const PixelRect& r = (*only)[size_t(pass)];
                glEnable(GL_SCISSOR_TEST);
                // The rectangles go to GL unchanged, so they count y from the bottom of the
                // framebuffer. The scissor limits the clear as well as the draws that follow.
                glScissor(r.x, r.y, r.width, r.height);
                const Colour& c = device.GetClearColour();
                glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            batch.Begin();
            float ortho[16];
            BuildOrthoMatrix(kSize, 0, 0, kSize, -1, 1, ortho);
            batch.SetLayerTransform(0, ortho);
            batch.SetCurrentLayer(0);
            // The full scene goes in on each pass and the scissor drops what falls outside.
            // Sprites must not be picked by hand here, since anything that touches the rectangle
            // adds to its pixels.
            for (const Piece& p : scene) batch.AddSprite(p.draw);
            // Sprites overlap, so drawing them in another order could give other bytes.
            batch.Flush(kFlushInSubmissionOrder, nullptr);
        }
        // A scissor left on would also cut down the clear of the next whole frame.
        glDisable(GL_SCISSOR_TEST);
        // A partial frame was not begun here, so it is ended only if the device says that one is
        // open.
        if (device.IsFrameOpen()) {
            device.FinishFrame();
            device.EndFrame();
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return GLTest::Context::ReadBack();
    }

    // The same, with the draws told to the tracker.
    GLTest::Image TrackedFrame(DamageTracker& tracker, const Scene& scene,
                               std::string_view surfaceKey = "fb") {
        RenderDevice& device = RenderDevice::GetInstance();
        FrameSurface surface;
        // Age 1 says that the framebuffer still holds the frame just before this one, which is
        // true here because the tests draw to it again and again.
        surface.contentAge = 1;
        surface.key = surfaceKey;
        surface.viewport[2] = surface.viewport[3] = kSize;
        // The tracker has to be attached and its frame begun before the first draw, and its
        // decision is ready only after EndFrame. Detaching it afterwards keeps the plain DrawFrame
        // calls from reaching it.
        device.SetDamageTracker(&tracker);
        tracker.BeginFrame(surface);
        GLTest::Image image = DrawFrame(scene);
        tracker.EndFrame();
        device.SetDamageTracker(nullptr);
        return image;
    }

public:
    // Base() puts the pointers of these textures into its draws, so they have to stay alive while
    // a scene made from them is in use.
    SmartPtr<Texture> wall_, glass_, paint_;
};

// Right and top edges are exclusive: a rectangle at x 10 with width 5 holds 10 to 14. The y is
// GL's, counted from the bottom.
bool InDamage(const std::vector<PixelRect>& rects, int x, int glY) {
    for (const PixelRect& r : rects)
        if (x >= r.x && x < r.x + r.width && glY >= r.y && glY < r.y + r.height) return true;
    return false;
}

TEST_F(DamageTrackerGL, PartialFramesMatchTheWholeOnesByteForByte) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        Kind kind;
        bool repaint = false;  // the actor's texture gets a row of new pixels between the frames
    };
    // A wrong name is reported as a failure, and the first piece is returned so that the caller
    // still has a valid reference to change.
    auto find = [](Scene& s, const char* name) -> SpriteDraw& {
        for (Piece& p : s)
            if (p.name == name) return p.draw;
        ADD_FAILURE() << name;
        return s[0].draw;
    };
    const SmartPtr<Texture> glass = glass_;
    const Case cases[] = {
        {"still", [](Scene&) {}, Kind::Nothing},
        {"moved a third of a pixel", [&](Scene& s) { find(s, "actor").x += 0.33f; }, Kind::Partial},
        {"moved", [&](Scene& s) { find(s, "badge").y -= 6.5f; }, Kind::Partial},
        {"recoloured", [&](Scene& s) { find(s, "actor").colour = Colour(255, 0, 0, 90); }, Kind::Partial},
        {"hidden", [](Scene& s) { s.pop_back(); }, Kind::Partial},
        {"shown",
         [&](Scene& s) {
             s.push_back(
                 {"hint",
                  {.texture = glass.Get(), .x = 50, .y = 50, .width = 6.3f, .height = 3, .blendMode = 0}});
         },
         Kind::Partial},
        {"reordered", [](Scene& s) { std::swap(s[1], s[2]); }, Kind::Partial},
        {"texture pixels changed", [](Scene&) {}, Kind::Partial, true},
    };
    // One row of the 4 pixel wide texture, 16 bytes.
    const std::vector<uint8_t> newRow = TextureFixtures::SolidRgba(4, 1, 255, 255, 0, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> paint = RenderTest::GradientRgba(90);
        // A new texture for each case, so that a row replaced in one cannot show in another. It
        // has to be made before Base() takes its pointer.
        paint_ = RenderTest::MakeRgbaTexture(paint, 4);
        // A row is 4 pixels of 4 bytes, so bytes 16 to 31 are row 1, the one that repaint
        // replaces.
        const std::vector<uint8_t> oldRow(paint.begin() + 16, paint.begin() + 32);
        // Does nothing unless the case asks for it. The pixels change inside the same texture
        // object, so the draws of both frames are equal and the tracker has to notice the new
        // contents. The badge uses this texture too, so its pixels count as well as the actor's.
        auto repaint = [&](const std::vector<uint8_t>& row) {
            if (c.repaint)
                EXPECT_TRUE(static_cast<Texture2D*>(paint_.Get())
                                ->ReplaceRows(1, 1, row.data(), PixelFormats::kRGBA8888));
        };
        const Scene before = Base();
        Scene after = before;
        c.change(after);
        // The change drawn whole, told to the tracker.
        DamageTracker tracker;
        const GLTest::Image first = TrackedFrame(tracker, before);
        repaint(newRow);
        const GLTest::Image whole = TrackedFrame(tracker, after);
        const DamageTracker::Decision decision = tracker.GetDecision();
        ASSERT_EQ(decision.kind, c.kind);
        // Every pixel the change altered is in the damage.
        int changed = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Compares the four bytes of one pixel, so a change in alpha alone counts too.
                if (std::equal(first.At(x, y), first.At(x, y) + 4, whole.At(x, y))) continue;
                ++changed;
                // Image rows count from the top and damage from the bottom: row 0 is GL row 63.
                EXPECT_TRUE(InDamage(decision.rects, x, kSize - 1 - y)) << "pixel " << x << "," << y;
            }
        }
        // Without this a case whose change altered no pixel would pass the loop above with nothing
        // checked.
        EXPECT_EQ(changed == 0, c.kind == Kind::Nothing) << changed << " pixels changed";
        if (decision.kind != Kind::Partial) continue;
        EXPECT_LT(decision.share, 0.5);
        // The last frame again, then only the damage redrawn: the whole frame's bytes.
        repaint(oldRow);
        // Puts the old frame back into the framebuffer for the partial redraw to build on.
        // Comparing it with tolerance 0 also shows that drawing a scene twice gives the same
        // bytes, without which the next comparison would mean little.
        EXPECT_EQ(GLTest::Compare(DrawFrame(before), first, 0), "");
        // The new row must be in place before the redraw, as it was when the whole frame was
        // drawn.
        repaint(newRow);
        EXPECT_EQ(GLTest::Compare(DrawFrame(after, &decision.rects), whole, 0), "");
    }
}

TEST_F(DamageTrackerGL, ANewSurfaceOrDepthTestingDrawsWhole) {
    DamageTracker tracker;
    const Scene scene = Base();
    TrackedFrame(tracker, scene);
    // The scene is the same as before and only the key differs, so the key alone must force the
    // whole frame.
    TrackedFrame(tracker, scene, "another framebuffer or clear colour");
    EXPECT_EQ(tracker.GetDecision().reason, DamageTracker::Reason::SurfaceChanged);
    // The whole frame just drawn is the base for this one, so with the key unchanged nothing is
    // left to draw.
    TrackedFrame(tracker, scene, "another framebuffer or clear colour");
    EXPECT_EQ(tracker.GetDecision().kind, Kind::Nothing);
    // Tested depth makes each entry's pixels depend on every other's depth.
    RenderDevice::GetInstance().SetDepthTestEnabled(1);
    TrackedFrame(tracker, scene, "another framebuffer or clear colour");
    // The setting belongs to the shared device, so it is put back before the check.
    RenderDevice::GetInstance().SetDepthTestEnabled(0);
    EXPECT_EQ(tracker.GetDecision().reason, DamageTracker::Reason::UnknownBounds);
}

}  // namespace
