// The window shows the bundle's launch image as soon as the game has a GL
// context, before the game's first frame: what a player sees while the game
// initialises is the image, not an empty window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "PlayThrough.h"
#include "PngFile.h"
#include "engine/platform/app/ViewController.h"
#include "engine/render/HeadlessGLContext.h"

namespace Tunemoor::PlayThrough {

namespace {

// Its own suite, so that the game runs in a process of its own.
class LaunchImageShown : public GamePlayThrough {};

TEST_F(LaunchImageShown, TheViewShowsTheLaunchImageBeforeTheGamesFirstFrame) {
    GLTest::Image image;
    ASSERT_TRUE(ReadPngFile(fs::path(TUNEMOOR_APP_BUNDLE) / "Default.png", &image));
    OpenGame();
    EXPECT_NE(session_->GetLaunchImageShownAt(), 0);
    // No frame has run: the game has not even initialised.
    EXPECT_FALSE(session_->GetController().IsGameInitialised());
    GLTest::Image view;
    Gantry::HeadlessGLContext& gl = Gantry::HeadlessGLContext::GetInstance();
    ASSERT_TRUE(gl.ReadPixels(&view.rgba));
    view.width = gl.GetWidth();
    view.height = gl.GetHeight();
    ASSERT_GT(view.width, 0);
    // The image stretched over the whole view, its first row at the top: each
    // of the image's pixels against the view's at the same place. Edges of
    // its lettering may blend with their neighbours; the rest matches.
    int matching = 0, compared = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* want = image.At(x, y);
            const uint8_t* got = view.At((2 * x + 1) * view.width / (2 * image.width),
                                         (2 * y + 1) * view.height / (2 * image.height));
            bool same = true;
            for (int c = 0; c < 3; ++c) same = same && std::abs(int(want[c]) - int(got[c])) <= 24;
            matching += same ? 1 : 0;
            ++compared;
        }
    }
    EXPECT_GE(matching, compared * 95 / 100)
        << matching << " of " << compared << " pixels match the launch image";
}

}  // namespace

}  // namespace Tunemoor::PlayThrough
