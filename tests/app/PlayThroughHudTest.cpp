// The hub as a player sees it, in frames drawn whole: the studio room over the
// whole view with its wall above its floor, every HUD button and counter the
// hub shows drawn where the screen puts it, and no pickup left over it. Its
// own suite, so it runs in a process of its own.
#include "PlayThrough.h"

#include <cstdlib>

#include "Source/Game/Scene/GameCamera.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Screens/Store/Shop.h"
#include "engine/ui/components/ComponentSprite.h"

namespace Tunemoor::PlayThrough {

namespace {

const std::string kHudControls = ".mainscreen@GameControls.";
const std::string kHudCounters = ".PlayerAttributes.BucketsContainer.";
// The HUD a new band's hub shows, then the HUD of a band past the tutorial
// (the solo button waits for inspirado, the song slot for a song, the drinks
// counter slides in when drinks are given).
const std::vector<std::string> kHudOfANewBand = {
    kHudControls + "RecordSongButtonSlot.Slider.RecordButton",
    kHudControls + "DrinkButtonSlot.Slider.DrinkButton",
    kHudCounters + "FameButton",
};
const std::vector<std::string> kHudOfAnIdleHub = {
    kHudControls + "RecordSongButtonSlot.Slider.RecordButton",
    kHudControls + "InfoButtonSlot.Slider.InfoButton",
    kHudControls + "StoreButtonSlot.Slider.StoreButton",
    kHudControls + "QuestsButtonSlot.Slider.InfoButton",
    kHudControls + "TrainingButtonSlot.Slider.TrainingButton",
    kHudControls + "DrinkButtonSlot.Slider.DrinkButton",
    ".mainscreen@HomeButtonTab.ComponentButtonPush",
    kHudCounters + "FameButton",
    kHudCounters + "CashButton",
    kHudCounters + "CashButton.Icon",
    kHudCounters + "InspiradoButton",
};
// The hint's panel, its speaker and its button; the store's and the slider's
// backdrops and buttons.
const std::string kHudHint = ".Hints.ScreenAnchor.AssBoxPanel.";
const std::string kHudStore = ".Shop.CenterAnchor.FloatingContainer.";
const std::string kHudSlider = ".mainscreen@SliderMenu.";
constexpr const char* kHudStoreButton = ".mainscreen@GameControls.StoreButtonSlot.Slider.StoreButton";
constexpr const char* kHudHomeTab = ".mainscreen@HomeButtonTab";
// The clear colour, also under a hint's dimming: red well above green and blue.
constexpr int kHudClearRedLead = 60;
// A pixel counts as changed when its channels move this much in all.
constexpr int kHudChangedPixel = 48;
constexpr int kHudBandRows = 32;

void HudSaveShot(const GLTest::Image& shot, const std::string& name) {
    if (const char* shots = std::getenv("TUNEMOOR_PLAY_SHOTS"))
        GLTest::WritePam(shot, (fs::path(shots) / (name + ".pam")).string());
}

bool HudIsPlaying(const char* path, const char* animation) {
    Gantry::Component* component = Gantry::UIManager::GetInstance().FindComponent(path);
    return component != nullptr && component->IsAnimationPlaying(animation, true);
}

const uint8_t* HudPixel(const GLTest::Image& image, int x, int y) {
    return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
}

}  // namespace

class GamePlayThroughHud : public GamePlayThrough {
protected:
    // No band of rows across the frame shows the clear colour for more than
    // half its pixels: the studio reaches every edge.
    void ExpectTheStudioFillsTheFrame(const GLTest::Image& shot) {
        ASSERT_FALSE(shot.rgba.empty());
        for (int top = 0; top < shot.height; top += kHudBandRows) {
            const int bottom = std::min(shot.height, top + kHudBandRows);
            size_t clear = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < shot.width; ++x) {
                    const uint8_t* p = HudPixel(shot, x, y);
                    if (p[0] > p[1] + kHudClearRedLead && p[0] > p[2] + kHudClearRedLead) ++clear;
                }
            const size_t pixels = static_cast<size_t>(bottom - top) * shot.width;
            EXPECT_LT(clear * 2, pixels) << "rows " << top << "-" << bottom << ": " << clear << " of "
                                         << pixels << " pixels show the clear colour";
        }
    }
    // The room's wall stands above its floor on screen, and the two reach from
    // the top of the view to its bottom.
    void ExpectTheRoomStandsUpright() {
        StudioScene* studio = session_->GetParts().GetStudioScene();
        ASSERT_NE(studio, nullptr);
        const GameCamera* camera = studio->GetCamera();
        ASSERT_NE(camera, nullptr);
        const Gantry::Vector2 origin = camera->GetViewOrigin();
        const float* view = camera->GetViewRectangle();
        const float screenHeight = Gantry::UIManager::GetInstance().GetScreenSize().y;
        float top[2], bottom[2];
        const char* const parts[2] = {"walls", "studio_floor"};
        for (int i = 0; i < 2; ++i) {
            auto* sprite = dynamic_cast<SpriteNode*>(studio->FindRoomNode(parts[i]));
            if (sprite == nullptr) {
                ADD_FAILURE() << "the room has no " << parts[i];
                return;
            }
            float box[4];
            sprite->GetQuadBounds(box);
            top[i] = (box[1] - origin.y) / (view[3] - view[1]) * screenHeight;
            bottom[i] = (box[3] - origin.y) / (view[3] - view[1]) * screenHeight;
        }
        EXPECT_LT(top[0] + bottom[0], top[1] + bottom[1]) << "the floor is drawn above the wall";
        EXPECT_LE(std::min(top[0], top[1]), 0.0f) << "the room leaves the top of the view bare";
        EXPECT_GE(std::max(bottom[0], bottom[1]), screenHeight)
            << "the room leaves the bottom of the view bare";
    }
    // Each component has its art, and a frame without the components differs
    // from one with them over most of each one's rectangle: they are drawn
    // where the screens put them, over the studio. A textured component must
    // have its art; a plain quad is its own colour.
    void ExpectDrawn(const std::vector<std::string>& paths) {
        std::vector<Gantry::ComponentVisual*> shown;
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(path));
            ASSERT_NE(visual, nullptr) << "no visual component";
            ASSERT_TRUE(visual->IsActive()) << "not shown";
            if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(visual))
                EXPECT_NE(texture->GetTexture(), nullptr) << "shown without art";
            else
                EXPECT_TRUE(visual->IsA(Gantry::ComponentQuad::StaticTypeInfo().typeId))
                    << "draws nothing of its own";
            shown.push_back(visual);
        }
        const GLTest::Image with = Screenshot();
        for (Gantry::ComponentVisual* visual : shown) visual->SetEnabled(false);
        const GLTest::Image without = Screenshot();
        for (Gantry::ComponentVisual* visual : shown) visual->SetEnabled(true);
        ASSERT_FALSE(with.rgba.empty());
        ASSERT_FALSE(without.rgba.empty());
        for (size_t i = 0; i < shown.size(); ++i) {
            const Gantry::UIRect r = shown[i]->GetWorldBounds();
            const int x0 = std::max(0, static_cast<int>(r.x0) + 2),
                      y0 = std::max(0, static_cast<int>(r.y0) + 2);
            const int x1 = std::min(with.width, static_cast<int>(r.x1) - 2);
            const int y1 = std::min(with.height, static_cast<int>(r.y1) - 2);
            size_t changed = 0, pixels = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x, ++pixels) {
                    const uint8_t *a = HudPixel(with, x, y), *b = HudPixel(without, x, y);
                    if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) >
                        kHudChangedPixel)
                        ++changed;
                }
            EXPECT_GT(pixels, 0u) << paths[i] << " lies off screen";
            EXPECT_GT(changed * 2, pixels) << paths[i] << ": only " << changed << " of " << pixels
                                           << " pixels of its rectangle are drawn by it";
        }
    }
    // A panel's backdrop, with everything its panel draws over it hidden, is
    // drawn over most of its rectangle.
    void ExpectBackdropDrawn(const std::string& path) {
        Gantry::Component* backdrop = Find(path);
        ASSERT_NE(backdrop, nullptr) << path;
        std::vector<Gantry::Component*> hidden;
        for (Gantry::Component* above = backdrop->GetNextSibling(); above != nullptr;
             above = above->GetNextSibling())
            if (above->IsEnabled()) {
                above->SetEnabled(false);
                hidden.push_back(above);
            }
        ExpectDrawn({path});
        for (Gantry::Component* above : hidden) above->SetEnabled(true);
    }
};

TEST_F(GamePlayThroughHud, TheHubDrawsItsHudOverTheWholeStudio) {
    ToTheNewBand();
    if (HasFatalFailure()) return;
    {
        SCOPED_TRACE("the new band's hub");
        const GLTest::Image shot = Screenshot();
        HudSaveShot(shot, "hud_new_band");
        ExpectTheStudioFillsTheFrame(shot);
        ExpectTheRoomStandsUpright();
        ExpectDrawn(kHudOfANewBand);
        EXPECT_FALSE(Hub().IsHudEntrancePending()) << "the HUD never made its entrance over the studio";
    }
    {
        SCOPED_TRACE("the welcome hint");
        ASSERT_TRUE(
            FramesUntil([&] { return IsReady(kHintMain); }, 2 * kFramesPerSecond, "the welcome hint"));
        ASSERT_TRUE(FramesUntil([&] { return !HudIsPlaying(".Hints", "slideIn"); }, 2 * kFramesPerSecond,
                                "the hint"));
        ExpectBackdropDrawn(kHudHint + "BackdropFill");
        ExpectDrawn({kHudHint + "AssistantImage", kHudHint + "MainButton"});
        // The text lies beside the speaker and inside the panel, its first line whole.
        auto* text = dynamic_cast<Gantry::ComponentText*>(Find(kHintText));
        ASSERT_NE(text, nullptr);
        Frame();
        const Gantry::UIRect panel =
            dynamic_cast<Gantry::ComponentVisual*>(Find(kHudHint + "Backdrop"))->GetWorldBounds();
        const Gantry::UIRect speaker =
            dynamic_cast<Gantry::ComponentVisual*>(Find(kHudHint + "AssistantImage"))->GetWorldBounds();
        const Gantry::Matrix4 world = text->GetWorldTransform();
        const Gantry::UIRect lines = text->GetTextBounds();
        float corner[4];
        Gantry::Matrix4::TransformPoint(lines.x0, lines.y0, 0.0f, world.m, corner);
        EXPECT_GE(corner[0], speaker.x1) << "the text starts over the speaker";
        EXPECT_GE(corner[1], panel.y0) << "the first line starts above the panel";
        Gantry::Matrix4::TransformPoint(lines.x1, lines.y1, 0.0f, world.m, corner);
        EXPECT_LE(corner[0], panel.x1);
        EXPECT_LE(corner[1], panel.y1) << "the last line ends below the panel";
        EXPECT_EQ(TextOverflow(*text), "");
        // The overflow count sees lines taller or wider than their box.
        const Gantry::AsciiString said = text->GetDisplayText();
        const float width = text->GetWidth(), height = text->GetHeight();
        const Gantry::AsciiString alignment =
            text->FindProperty<Gantry::AsciiString>("alignment")->GetValue();
        // Lines stacked past the box's foot; an unwrapped line past its side
        // (a wrapped one shrinks until it fits).
        struct Squeeze {
            const char* text;
            const char* alignment;
            float width, height;
        };
        for (const Squeeze& squeeze :
             {Squeeze{"Four lines of words, far more than the one line this box has room for.", "topleft",
                      width, 80.0f},
              Squeeze{"One line far wider than its box", "toptextbox", 160.0f, height}}) {
            text->SetProperty("text", Gantry::AsciiString(squeeze.text));
            text->SetProperty("alignment", Gantry::AsciiString(squeeze.alignment));
            text->SetProperty("width", squeeze.width);
            text->SetProperty("height", squeeze.height);
            Frame();
            EXPECT_NE(TextOverflow(*text), "") << squeeze.text;
        }
        text->SetProperty("text", said);
        text->SetProperty("alignment", alignment);
        text->SetProperty("width", width);
        text->SetProperty("height", height);
        Frame();
        EXPECT_EQ(TextOverflow(*text), "");
        TapHintsAway();
    }
    HandTheStudioOver();
    if (HasFatalFailure()) return;
    {
        SCOPED_TRACE("the idle hub");
        const GLTest::Image shot = Screenshot();
        HudSaveShot(shot, "hud_idle");
        ExpectTheStudioFillsTheFrame(shot);
        ExpectDrawn(kHudOfAnIdleHub);
        ExpectNoPickupRestsOnTheHub();
    }
    {
        SCOPED_TRACE("the store's shelves");
        auto* shop = static_cast<Shop*>(Hub().GetChild(HubChild::Shop));
        ASSERT_TRUE(TapComponent(kHudStoreButton));
        ASSERT_TRUE(
            FramesUntil([&] { return shop->IsStoreOpen() && shop->GetViewMode() == 0 && IsReady(".Shop"); },
                        3 * kFramesPerSecond, "the store's shelves"));
        ExpectBackdropDrawn(kHudStore + "Backdrop");
        ExpectDrawn({kHudStore + "HeaderArea.ExitButton", kHudStore + "Clipper.ButtonSkins",
                     kHudStore + "Clipper.ButtonPowerups"});
        ASSERT_TRUE(TapComponent(kHudStore + "HeaderArea.ExitButton"));
        ASSERT_TRUE(FramesUntil([&] { return !shop->IsStoreOpen() && !IsShown(".Shop"); },
                                3 * kFramesPerSecond, "the store shut"));
    }
    {
        SCOPED_TRACE("the menu slider");
        HubHud& hud = Hub().GetHud();
        ASSERT_TRUE(TapComponent(kHudHomeTab));
        ASSERT_TRUE(FramesUntil(
            [&] { return hud.IsMenuSliderOpen() && !HudIsPlaying(".mainscreen", "menuSliderIn"); },
            2 * kFramesPerSecond, "the open slider"));
        ExpectBackdropDrawn(kHudSlider + "Backdrop");
        ExpectDrawn({kHudSlider + "HomeButton", kHudSlider + "HomeButton_4"});
    }
}

}  // namespace Tunemoor::PlayThrough
