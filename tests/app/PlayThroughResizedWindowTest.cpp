// The game in a real window (the SDL video driver's), resized to other
// shapes: the window holds the picture centred between black margins, the
// mouse is read in the picture where it sits, and a screenshot is the
// picture, not the window's corner; a link opened then shows the launch
// image where the picture sits. Each test is a suite of its own, so its
// window is its process's only one.
#include <SDL2/SDL.h>

#include "PlayThrough.h"
#include "PngFile.h"
#include "app/FrameCapture.h"
#include "engine/platform/app/GLView_Linux.h"
#include "engine/platform/app/ViewController.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/render/KeptFrameView.h"

namespace Tunemoor::PlayThrough {

namespace {

// Frames drawn after a resize before the picture is looked at: the first
// one after the window's framebuffer was dropped presents nothing.
constexpr int kFramesAfterResize = 3;
// The share, in hundredths, of the launch image's pixels unlike the game's
// picture that a frame after the image may still match (where the start
// screen moved in between).
constexpr int kLaunchImageLeftAtMost = 50;

class GamePlayThroughResizedWindow : public GamePlayThrough {
protected:
    void SetUp() override {
        windowed_ = true;
        // The driver stays loaded past the window: unloaded, the leak
        // checker could no longer tell its blocks from ours.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
        GamePlayThrough::SetUp();
    }
    // From the start screen: the window resized to other shapes, and at
    // each the pointer's sizes, the picture the window shows, its margins
    // and a screenshot looked at.
    void ResizeAndLook();
};

// What the window shows: its whole drawable, bottom row first.
std::vector<uint8_t> ReadWindow(int width, int height) {
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<uint8_t> shown(static_cast<size_t>(width) * height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    return shown;
}

// The share of the launch image's pixels, in hundredths, that the window
// shows stretched over the picture at `left`, `bottom` (window rows bottom
// first, the image's top first). Edges of its lettering may blend with their
// neighbours; the rest matches. Given the game's picture (bottom row first),
// only the pixels where it does not look like the image are counted: those
// the game's frames never show.
int LaunchImageShownPercent(const GLTest::Image& image, const std::vector<uint8_t>& shown, int windowWidth,
                            int left, int bottom, int width, int height,
                            const std::vector<uint8_t>* game = nullptr) {
    auto alike = [](const uint8_t* a, const uint8_t* b) {
        bool same = true;
        for (int c = 0; c < 3; ++c) same = same && std::abs(int(a[c]) - int(b[c])) <= 24;
        return same;
    };
    int matching = 0, counted = 0;
    for (int y = 0; y < image.height; ++y) {
        const int fromTop = (2 * y + 1) * height / (2 * image.height);
        for (int x = 0; x < image.width; ++x) {
            const int across = (2 * x + 1) * width / (2 * image.width);
            const uint8_t* want = image.At(x, y);
            if (game != nullptr &&
                alike(want, &(*game)[(static_cast<size_t>(height - 1 - fromTop) * width + across) * 4]))
                continue;
            ++counted;
            const uint8_t* got =
                &shown[(static_cast<size_t>(bottom + height - 1 - fromTop) * windowWidth + left + across) *
                       4];
            matching += alike(want, got) ? 1 : 0;
        }
    }
    return matching * 100 / std::max(1, counted);
}

}  // namespace

void GamePlayThroughResizedWindow::ResizeAndLook() {
    GLTest::Image launchImage;
    ASSERT_TRUE(ReadPngFile(fs::path(TUNEMOOR_APP_BUNDLE) / "Default.png", &launchImage));
    Gantry::GLView_Linux* window = session_->GetWindow();
    ASSERT_NE(window, nullptr) << "the game opened no window";
    RasterDevice().SetRasterDivisor(1);
    // Settled: the stand-in server's replies are in, none arrives mid-look.
    ASSERT_TRUE(FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenSettled(); },
                            kNetworkWaitFrames, "the settled start screen", true));
    ASSERT_EQ(session_->GetWidth(), 960);
    ASSERT_EQ(session_->GetHeight(), 640);
    // The offscreen driver's surface keeps the size the window opened with:
    // the window is looked at within it.
    struct Case {
        const char* name;
        int width, height;
        // The picture in the window, from its top left.
        int left, top, pictureWidth, pictureHeight;
    };
    const Case cases[] = {
        {"wider: margins left and right", 960, 400, 180, 0, 600, 400},
        {"taller: margins above and below", 480, 600, 0, 140, 480, 320},
        {"as it opened: no margins", 960, 640, 0, 0, 960, 640},
    };
    auto& events = Gantry::ApplicationEvents::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetWindowSize(window->GetWindow(), c.width, c.height);
        session_->WindowResized();

        // The pointer's sizes are the window's and the picture's in it.
        const Gantry::ViewSizes& sizes = session_->GetPointer().GetSizes();
        EXPECT_EQ(sizes.windowWidth, c.width);
        EXPECT_EQ(sizes.windowHeight, c.height);
        EXPECT_EQ(sizes.drawableWidth, c.width);
        EXPECT_EQ(sizes.drawableHeight, c.height);
        EXPECT_EQ(sizes.pictureLeft, c.left);
        EXPECT_EQ(sizes.pictureTop, c.top);
        EXPECT_EQ(sizes.pictureWidth, c.pictureWidth);
        EXPECT_EQ(sizes.pictureHeight, c.pictureHeight);

        for (int i = 0; i < kFramesAfterResize; ++i) AdvanceFrame(true);
        // The next frame is captured, then presented as the frame after
        // would present it at its start; the offscreen driver's swap keeps
        // what was presented in the window.
        FrameCapture capture(0, [] { return false; });
        events.OnPostRender.AddListener(&capture, &FrameCapture::OnPostRender);
        AdvanceFrame(true);
        events.OnPostRender.RemoveListener(&capture, &FrameCapture::OnPostRender);
        ASSERT_TRUE(Gantry::GetGLView()->PresentFramebuffer());
        const std::vector<uint8_t> shown = ReadWindow(c.width, c.height);

        ASSERT_TRUE(capture.HasPixels());
        EXPECT_EQ(capture.GetWidth(), c.pictureWidth);
        EXPECT_EQ(capture.GetHeight(), c.pictureHeight);
        if (capture.GetWidth() != c.pictureWidth || capture.GetHeight() != c.pictureHeight) continue;
        // Bottom rows first: the picture's lowest row is `bottom` up the window.
        const int bottom = c.height - c.top - c.pictureHeight;
        const size_t row = static_cast<size_t>(c.pictureWidth) * 4;
        int differingRows = 0, colouredMargin = 0, picturePixels = 0, litPixels = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* p = &shown[(static_cast<size_t>(y) * c.width + x) * 4];
                const bool inPicture =
                    x >= c.left && x < c.left + c.pictureWidth && y >= bottom && y < bottom + c.pictureHeight;
                if (inPicture) {
                    ++picturePixels;
                    if (p[0] + p[1] + p[2] > 0) ++litPixels;
                } else if (p[0] != 0 || p[1] != 0 || p[2] != 0) {
                    ++colouredMargin;
                }
            }
        }
        for (int y = 0; y < c.pictureHeight; ++y) {
            const uint8_t* windowRow = &shown[(static_cast<size_t>(bottom + y) * c.width + c.left) * 4];
            const uint8_t* captured = &capture.GetPixels()[static_cast<size_t>(y) * row];
            if (std::memcmp(windowRow, captured, row) != 0) ++differingRows;
        }
        EXPECT_EQ(colouredMargin, 0) << "the margins are not black";
        EXPECT_GT(litPixels, picturePixels / 2) << "the window shows no picture where it sits";
        EXPECT_EQ(differingRows, 0) << "the screenshot is not the picture the window shows";
        // The start screen is drawn over the clear colour: a picture of one
        // colour would match wherever it was read.
        const uint8_t* first = capture.GetPixels().data();
        int unlikeFirst = 0;
        for (size_t i = 0; i < capture.GetPixels().size(); i += 4)
            unlikeFirst += std::memcmp(first, &capture.GetPixels()[i], 3) != 0 ? 1 : 0;
        EXPECT_GT(unlikeFirst, picturePixels / 100) << "the picture is one colour: nothing was drawn";

        // A link opened while the game runs shows the launch image again,
        // over the picture where it sits; the next frame gives the game back:
        // the window shows that frame, and none of the launch image is left.
        session_->GetController().AttachHoldingView();
        EXPECT_GE(LaunchImageShownPercent(launchImage, ReadWindow(c.width, c.height), c.width, c.left, bottom,
                                          c.pictureWidth, c.pictureHeight),
                  95)
            << "the launch image is not shown where the picture sits";
        FrameCapture next(0, [] { return false; });
        events.OnPostRender.AddListener(&next, &FrameCapture::OnPostRender);
        AdvanceFrame(true);
        events.OnPostRender.RemoveListener(&next, &FrameCapture::OnPostRender);
        EXPECT_FALSE(session_->GetController().IsHoldingViewShown());
        ASSERT_TRUE(Gantry::GetGLView()->PresentFramebuffer());
        const std::vector<uint8_t> after = ReadWindow(c.width, c.height);
        ASSERT_TRUE(next.HasPixels());
        ASSERT_EQ(next.GetPixels().size(), capture.GetPixels().size());
        int rowsNotTheFrame = 0;
        for (int y = 0; y < c.pictureHeight; ++y) {
            const uint8_t* windowRow = &after[(static_cast<size_t>(bottom + y) * c.width + c.left) * 4];
            if (std::memcmp(windowRow, &next.GetPixels()[static_cast<size_t>(y) * row], row) != 0)
                ++rowsNotTheFrame;
        }
        EXPECT_EQ(rowsNotTheFrame, 0) << "the window does not show the frame after the link";
        // The start screen shows much of the launch image: what is looked
        // for is the image where the game's picture before the link is unlike it.
        const int launchLeft = LaunchImageShownPercent(launchImage, after, c.width, c.left, bottom,
                                                       c.pictureWidth, c.pictureHeight, &capture.GetPixels());
        EXPECT_LT(launchLeft, kLaunchImageLeftAtMost)
            << "the launch image is still shown after the next frame";
    }
}

TEST_F(GamePlayThroughResizedWindow, FramesKeptAndCopiedOntoTheWindowTakeThePicturesPlace) {
    OpenGame();
    if (HasFatalFailure()) return;
    ASSERT_NE(dynamic_cast<Gantry::KeptFrameView*>(Gantry::GetGLView()), nullptr) << "no kept frame";
    ResizeAndLook();
}

// Without partial redraw the frames are drawn straight onto the window,
// where the picture sits.
// Its own suite: a second game opened in one process gets a new window's
// context, which the engine's GL caches of the first do not follow.
class GamePlayThroughResizedWindowStraight : public GamePlayThroughResizedWindow {};

TEST_F(GamePlayThroughResizedWindowStraight, FramesDrawnStraightOntoTheWindowTakeThePicturesPlace) {
    setenv("TUNEMOOR_PARTIAL_REDRAW", "0", 1);
    OpenGame();
    unsetenv("TUNEMOOR_PARTIAL_REDRAW");
    if (HasFatalFailure()) return;
    ASSERT_EQ(dynamic_cast<Gantry::KeptFrameView*>(Gantry::GetGLView()), nullptr);
    ResizeAndLook();
}

}  // namespace Tunemoor::PlayThrough
