#include "engine/platform/os/PlatformHelpers.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/os/MailComposer.h"

namespace {

std::vector<std::string> g_opened;
bool g_openResult = true;

bool RecordOpen(const char* url) {
    g_opened.push_back(url);
    return g_openResult;
}

class ExternalUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_opened.clear();
        g_openResult = true;
        previous = Gantry::SetExternalUrlOpener(&RecordOpen);
    }
    void TearDown() override {
        Gantry::SetExternalUrlOpener(previous);
        Gantry::SetOpenUrlHandler(nullptr);
    }
    Gantry::ExternalUrlOpener previous = nullptr;
};

TEST_F(ExternalUrlTest, OpensOnlyWebAndMailLinks) {
    EXPECT_EQ(Gantry::OpenExternalUrl(nullptr), 0);  // the update check may pass no link
    EXPECT_EQ(Gantry::OpenExternalUrl(""), 0);
    EXPECT_EQ(Gantry::OpenExternalUrl("file:///etc/passwd"), 0);
    EXPECT_EQ(Gantry::OpenExternalUrl("javascript:alert(1)"), 0);
    EXPECT_EQ(Gantry::OpenExternalUrl("--help"), 0);
    EXPECT_TRUE(g_opened.empty());

    EXPECT_EQ(Gantry::OpenExternalUrl("https://www.tunemoor.example/app"), 1);
    EXPECT_EQ(Gantry::OpenExternalUrl("HTTP://example.test/"), 1);
    g_openResult = false;
    EXPECT_EQ(Gantry::OpenExternalUrl("http://example.test/"), 0);
    ASSERT_EQ(g_opened.size(), 3u);

    Gantry::ShowPrivacyPolicy();
    EXPECT_EQ(g_opened.back(), "https://www.tunemoor.example/privacy");

    g_openResult = true;
    Gantry::InstallExternalUrlHandler();
    EXPECT_TRUE(Gantry::OpenMailComposer("band@example.test", "Hi", "a b"));
    EXPECT_EQ(g_opened.back(), "mailto:band@example.test?subject=Hi&body=a%20b");
}

TEST(NetworkStatus, OneObjectAndForcedAnswers) {
    Gantry::NetworkReachability& reachability = Gantry::NetworkReachability::GetInstance();
    EXPECT_EQ(&reachability, &Gantry::NetworkReachability::GetInstance());
    int32_t real = Gantry::GetNetworkStatus();
    EXPECT_TRUE(real == Gantry::kNotReachable || real == Gantry::kReachableViaLocalNetwork);
    reachability.ForceStatus(Gantry::kNotReachable);
    EXPECT_EQ(Gantry::GetNetworkStatus(), 0);
    reachability.ForceStatus(Gantry::kReachableViaLocalNetwork);
    EXPECT_NE(Gantry::GetNetworkStatus(), 0);
    reachability.ForceStatus(-1);
    EXPECT_EQ(Gantry::GetNetworkStatus(), real);
}

SDL_Surface* Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, a));
    return s;
}

TEST(UIImageHelper, StretchesToPowerOfTwoCanvasPremultiplied) {
    struct Case {
        int w, h, canvasW, canvasH;
    } cases[] = {{320, 480, 512, 512}, {1, 1, 1, 1}, {3, 5, 4, 8}, {64, 16, 64, 16}};
    for (const Case& c : cases) {
        SDL_Surface* image = Solid(c.w, c.h, 200, 100, 50, 128);
        int32_t w = -1, h = -1;
        uint8_t* pixels = Gantry::UIImageHelper::ConvertUIImageToBitmapRGBA8(image, &w, &h);
        SDL_FreeSurface(image);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, c.canvasW);
        EXPECT_EQ(h, c.canvasH);
        // Filled edge to edge, colour premultiplied by alpha.
        for (size_t i : {size_t{0}, static_cast<size_t>(w * h - 1)}) {
            EXPECT_EQ(pixels[4 * i + 0], 100);
            EXPECT_EQ(pixels[4 * i + 1], 50);
            EXPECT_EQ(pixels[4 * i + 2], 25);
            EXPECT_EQ(pixels[4 * i + 3], 128);
        }
        delete[] pixels;
    }

    // A two-colour image keeps its halves when stretched.
    SDL_Surface* image = Solid(3, 1, 255, 0, 0, 255);
    SDL_Rect right{2, 0, 1, 1};
    SDL_FillRect(image, &right, SDL_MapRGBA(image->format, 0, 0, 255, 255));
    int32_t w = 0, h = 0;
    uint8_t* pixels = Gantry::UIImageHelper::ConvertUIImageToBitmapRGBA8(image, &w, &h);
    SDL_FreeSurface(image);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[4 * 3 + 2], 255);
    delete[] pixels;

    EXPECT_EQ(Gantry::UIImageHelper::ConvertUIImageToBitmapRGBA8(nullptr, &w, &h), nullptr);
    EXPECT_EQ(Gantry::UIImageHelper::NewBitmapRGBA8ContextFromWidth(0, 4), nullptr);
    EXPECT_EQ(Gantry::UIImageHelper::GetBitmapDataFromContext(nullptr, 1, 1), nullptr);
}

}  // namespace
