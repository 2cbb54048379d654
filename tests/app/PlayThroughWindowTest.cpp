// The hub drawn as a window draws it: the surface loses its pixels at every
// present, as a window's back buffer does at a swap, so the frames go to the
// kept frame, are drawn again only where they changed, and are copied onto
// the surface when presented. Each frame drawn partly is the same frame
// drawn whole, byte for byte, and what is presented is what was drawn. Its
// own suite, so it runs in a process of its own.
#include "PlayThrough.h"

#include "engine/platform/app/GLView.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/KeptFrameView.h"

namespace Tunemoor::PlayThrough {

namespace {

// The hub's frames looked at, at full size.
constexpr int kCheckedFrames = 90;
constexpr int kPresentedFrames = 20;

// The bound framebuffer's pixels, bottom row first.
std::vector<uint8_t> ReadBound(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace

class GamePlayThroughWindow : public GamePlayThrough {
protected:
    void SetUp() override {
        drawAsWindow_ = true;
        GamePlayThrough::SetUp();
    }
};

TEST_F(GamePlayThroughWindow, TheHubPresentedFromTheKeptFrameIsTheHubDrawnWhole) {
    ToTheNewBand();
    if (HasFatalFailure()) return;
    auto* view = dynamic_cast<Gantry::KeptFrameView*>(Gantry::GetGLView());
    ASSERT_NE(view, nullptr) << "the window's frames are not drawn into a kept frame";
    EXPECT_EQ(view->GetContentAge(), 1);
    Gantry::FrameReplay* replay = Gantry::RenderDevice::GetInstance().GetFrameReplay();
    ASSERT_NE(replay, nullptr) << "no partial redraw in the window";
    EXPECT_EQ(replay->GetContentAge(), 1);

    const int divisor = RasterDevice().GetRasterDivisor();
    RasterDevice().SetRasterDivisor(1);
    {
        SCOPED_TRACE("each frame drawn partly against the same frame drawn whole");
        replay->SetCheckEachFrame(true);
        const Gantry::FrameReplay::Counts start = replay->GetCounts();
        for (int i = 0; i < kCheckedFrames; ++i) {
            AdvanceFrame(true);
            TapHintsAway();
        }
        replay->SetCheckEachFrame(false);
        const Gantry::FrameReplay::Counts& end = replay->GetCounts();
        EXPECT_GT(end.partial - start.partial, 0) << "no frame of the hub was drawn partly";
        EXPECT_GT(end.checked - start.checked, kCheckedFrames / 2);
        EXPECT_EQ(end.mismatchedFrames - start.mismatchedFrames, 0);
        EXPECT_EQ(end.mismatchedPixels - start.mismatchedPixels, 0);
    }
    {
        SCOPED_TRACE("what each present puts on the surface against the frame drawn");
        // The surface keeps what was presented for a moment: the next frame's
        // start presents the last frame's picture, read before the new one is drawn.
        auto& surface = static_cast<Gantry::HeadlessGLView&>(view->GetSurface());
        surface.SetDiscardOnPresent(false);
        struct Pictures {
            int width = 0, height = 0;
            std::vector<uint8_t> drawn, presented;
            int compared = 0, differing = 0;
            void OnPreRender() {
                GLint framebuffer = 0;
                glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                presented = ReadBound(width, height);
                glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
                if (drawn.empty()) return;
                ++compared;
                if (presented != drawn) ++differing;
            }
            void OnPostRender() { drawn = ReadBound(width, height); }
        } pictures;
        pictures.width = session_->GetWidth();
        pictures.height = session_->GetHeight();
        auto& events = Gantry::ApplicationEvents::GetInstance();
        events.OnPreRender.AddListener(&pictures, &Pictures::OnPreRender);
        events.OnPostRender.AddListener(&pictures, &Pictures::OnPostRender);
        for (int i = 0; i < kPresentedFrames; ++i) AdvanceFrame(true);
        events.OnPreRender.RemoveListener(&pictures, &Pictures::OnPreRender);
        events.OnPostRender.RemoveListener(&pictures, &Pictures::OnPostRender);
        surface.SetDiscardOnPresent(true);
        EXPECT_EQ(pictures.compared, kPresentedFrames - 1);
        EXPECT_EQ(pictures.differing, 0);
    }
    RasterDevice().SetRasterDivisor(divisor);
}

}  // namespace Tunemoor::PlayThrough
