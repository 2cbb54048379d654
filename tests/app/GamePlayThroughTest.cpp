// The game as the binary assembles it, played headless over the built bundle
// beside the online stand-in: a pinned clock (and so pinned draws), real
// touches at the screen points of components found by path, text through the
// platform keyboard. All along the road it counts what a player would see
// broken: sprite frames no loaded sheet holds, untranslated "*KEY" texts and
// files no mount holds.
#include "PlayThrough.h"

#include <algorithm>
#include <cmath>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/GameCamera.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Screens/Band/AssignMusicians.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/HintTable.h"
#include "Source/Game/Screens/Song/SongCharts.h"
#include "engine/platform/audio/OpenALMixerOut.h"
#include "engine/platform/audio/SoundManager.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/TextureRegistry.h"
#include "engine/ui/components/ComponentTextInput.h"

namespace Tunemoor::PlayThrough {

namespace {

// The road, in order. The test walks the steps up to kLastWalkedStep that
// nothing blocks; the others wait (see kBlockedBy).
enum class Step {
    FirstStart,   // loading against the stand-in, to the start screen
    NewBand,      // the sign-in skipped (or slot 1), four picks, the name typed, the reveal
    FirstSong,    // record, settings, assignment, recording, results, charts, release (sales: see FirstSong)
    Store,        // buy an item
    BandManager,  // audition, hire
    Training,
    QuestsAndInfo,  // the quests and the information screen
    MenuSlider,
    Restart,  // quit, start again: the band and the song are there
};
constexpr Step kLastWalkedStep = Step::Restart;

constexpr const char* kResultsChartIcon = ".SongComplete.CenterAnchor@FloatingContainer@ChartIcon";
constexpr const char* kResultsMatchText = ".SongComplete.CenterAnchor@FloatingContainer@Clipper@MatchText";
constexpr const char* kResultsMatchFace = ".SongComplete.CenterAnchor@FloatingContainer@Clipper@MatchIcon2";

bool BoxInside(const Gantry::UIRect& inner, const Gantry::UIRect& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

std::string BoxText(const Gantry::UIRect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f,%.0f)-(%.0f,%.0f)", r.x0, r.y0, r.x1, r.y1);
    return text;
}

// What stops each step, as far as it was seen; empty for the steps that walk.
constexpr const char* kBlockedBy[] = {
    "",  // first start
    "",  // new band
    "",  // first song
    ("walked by GamePlayThroughHub; the road arrives at tutorial step 8 without the cash and drinks the "
     "steps spend, and the band and training buttons show only past step 12"),  // store
    "walked by GamePlayThroughHub (see the store)",                             // band manager
    "walked by GamePlayThroughHub (see the store)",                             // training
    "walked by GamePlayThroughHub (see the store)",                             // quests and information
    "walked by GamePlayThroughHub (see the store)",                             // menu slider
    "",                                                                         // restart
};

}  // namespace

void GamePlayThrough::FirstStart() {
    OpenGame();
    ASSERT_TRUE(FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenOpen(); },
                            kNetworkWaitFrames, "the start screen", true));
    // Play waits for the online user the stand-in makes.
    auto* start = static_cast<StartScreen*>(Hub().GetChild(HubChild::Start));
    ASSERT_TRUE(
        FramesUntil([&] { return IsLive(kPlayButton); }, kNetworkWaitFrames, "a live play button", true));
    EXPECT_TRUE(start->IsOnlineReady()) << "the online user never came";
    ExpectLabelsClearOfTheirButtons(".StartScreen");
}

void GamePlayThrough::NewBand() {
    auto* start = static_cast<StartScreen*>(Hub().GetChild(HubChild::Start));
    ASSERT_TRUE(TapComponent(kPlayButton));
    // Online, a new player is offered the sign-in first and skips it; with
    // local saves the slots show and the first is taken.
    UIController* accounts = Hub().GetChild(HubChild::Accounts);
    ASSERT_TRUE(FramesUntil([&] { return accounts->IsOpen() || start->GetProfiles().IsShown(); },
                            kFramesPerSecond, "the sign-in or the save slots"));
    if (accounts->IsOpen()) {
        ASSERT_TRUE(
            FramesUntil([&] { return IsLive(kAccountsSkip); }, 2 * kFramesPerSecond, "the sign-in's skip"));
        // Both networks are offered whether or not this build can sign in with them.
        EXPECT_TRUE(IsShown(".Accounts.Popup.LoginPanel@FacebookButton2"));
        EXPECT_TRUE(IsShown(".Accounts.Popup.LoginPanel@GooglePlusButton2"));
        FramesUntil([&] { return !Find(".Accounts.Popup.LoginPanel")->IsAnimationPlaying("slideIn", true); },
                    kFramesPerSecond, "the sign-in's slide");
        KeepShot("look_sign_in");
        ExpectTheSignInBoxOffersEachNetworkOnce();
        // Each sign-in button shows what it is: the second Facebook button was
        // a blank blue box beside the Google one's face; now it covers the name.
        const GLTest::Image shot = Screenshot();
        for (const char* button : {"FacebookButton2", "GooglePlusButton2"})
            EXPECT_GT(ShareOffItsMainColour(shot, std::string(".Accounts.Popup.LoginPanel@") + button), 0.1f)
                << button << " is a blank box";
        ASSERT_TRUE(TapComponent(kAccountsSkip));
    } else {
        ASSERT_TRUE(TapFirstSlotOnceShown());
    }
    FormBand(kBandName);
    if (HasFatalFailure()) return;
    // The new band's hub: Billy's welcome slides in over the studio and rests.
    ASSERT_TRUE(FramesUntil(
        [&] {
            Gantry::Component* hints = Find(".Hints");
            return IsReady(kHintMain) && hints != nullptr && !hints->IsAnimationPlaying("slideIn", true);
        },
        2 * kFramesPerSecond, "the welcome hint"));
}

// The solo panel as the player decides on it: the musician's name inside the
// panel's frame, each card's energy bar under its own portrait, and OK saying
// what the solo costs.
void GamePlayThrough::ExpectTheSoloPanelReadsWhole() {
    auto* name = dynamic_cast<Gantry::ComponentText*>(Find(".ChallengeScreen@MusoIdArea.Name"));
    Gantry::Component* backdrop = Find(".ChallengeScreen@SoloPanel.Backdrop");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(backdrop, nullptr);
    const Gantry::UIRect ink = TextInkOf(*name), inside = backdrop->GetWorldBounds();
    EXPECT_TRUE(BoxInside(ink, inside))
        << "the name " << BoxText(ink) << " leaves the panel " << BoxText(inside);
    Gantry::Component* picker = Find(".ChallengeScreen@MusicianPicker");
    ASSERT_NE(picker, nullptr);
    int cards = 0;
    for (Gantry::Component* item = picker->GetFirstChild(); item != nullptr; item = item->GetNextSibling()) {
        Gantry::Component* bar = item->FindComponent("EnergyBar");
        Gantry::Component* portrait = item->FindComponent("MusicianImageArea");
        if (!item->IsActive() || bar == nullptr || portrait == nullptr) continue;
        ++cards;
        const Gantry::UIRect b = bar->GetWorldBounds(), p = portrait->GetWorldBounds();
        EXPECT_TRUE(b.y0 >= p.y1 && b.x0 >= p.x0 && b.x1 <= p.x1)
            << "the energy bar " << BoxText(b) << " floats beside the portrait " << BoxText(p);
    }
    EXPECT_GT(cards, 0);
    EXPECT_EQ(Find(".ChallengeScreen@OkButton.Cost"), nullptr) << "OK shows no cost";
}

// The results' line-up: at each card's foot its row of badges stands in the
// middle of the card, whichever of them are shown, and every badge keeps
// inside its card's width, so none reads as the next card's.
void GamePlayThrough::ExpectEachCardsBadgesCentred() {
    static constexpr float kSlack = 1.0f;
    int cards = 0;
    for (const char* name : {"Singer", "Spare1", "Spare2", "Spare3", "Spare4", "Drummer"}) {
        Gantry::Component* slot = Find(std::string(".SongComplete@") + name);
        if (slot == nullptr || !slot->IsActive()) continue;
        Gantry::Component* pose = slot->FindComponent("Pose");
        ASSERT_NE(pose, nullptr) << name;
        const Gantry::UIRect card = pose->GetWorldBounds();
        float x0 = 0.0f, x1 = 0.0f;
        bool under = false;
        for (const char* badge : {"Badge1", "Badge2", "Badge3"}) {
            Gantry::Component* b = slot->FindComponent(badge);
            if (b == nullptr || !b->IsActive()) continue;
            const Gantry::UIRect box = b->GetWorldBounds();
            EXPECT_TRUE(box.x0 >= card.x0 - kSlack && box.x1 <= card.x1 + kSlack)
                << name << "'s " << badge << " " << BoxText(box) << " stands outside its card "
                << BoxText(card);
            if (box.y0 + box.y1 < card.y0 + card.y1)
                continue;  // on the card's top, not in the row at its foot
            x0 = under ? std::min(x0, box.x0) : box.x0;
            x1 = under ? std::max(x1, box.x1) : box.x1;
            under = true;
        }
        if (!under) continue;
        ++cards;
        EXPECT_NEAR((x0 + x1) / 2, (card.x0 + card.x1) / 2, kSlack)
            << name << "'s badges (" << x0 << " to " << x1 << ") stand off the middle of its card "
            << BoxText(card);
    }
    EXPECT_GT(cards, 0);
}

// "Rock + Love =" and at once the face that says how well they match, with
// no gap between the sum and its answer.
void GamePlayThrough::ExpectTheMatchFaceBesideItsText() {
    static constexpr float kMostGap = 12.0f;
    auto* match = dynamic_cast<Gantry::ComponentText*>(Find(kResultsMatchText));
    Gantry::Component* face = Find(kResultsMatchFace);
    ASSERT_TRUE(match != nullptr && face != nullptr);
    ASSERT_TRUE(face->IsActive());
    const Gantry::UIRect ink = TextInkOf(*match), f = face->GetWorldBounds();
    EXPECT_GE(f.x0, ink.x1) << "the face " << BoxText(f) << " lies over the text " << BoxText(ink);
    EXPECT_LE(f.x0 - ink.x1, kMostGap) << "a gap between \"" << match->GetDisplayText().CStr() << "\" "
                                       << BoxText(ink) << " and its face " << BoxText(f);
}

// A chart icon reads as a chart: a picture on its field, not a bare square
// of the chart's colour.
void GamePlayThrough::ExpectTheChartIconShowsAChart(const std::string& path) {
    // Off the field by more than this (red, green and blue summed) is the picture.
    static constexpr int kApart = 60;
    static constexpr float kLeastShare = 0.08f;
    Gantry::Component* icon = Find(path);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->IsActive());
    const GLTest::Image shot = Screenshot();
    ASSERT_FALSE(shot.rgba.empty());
    const Gantry::UIRect r = icon->GetWorldBounds();
    auto pixel = [&](float u, float v) {
        const Gantry::Vector2 at = WindowPointOf({r.x0 + (r.x1 - r.x0) * u, r.y0 + (r.y1 - r.y0) * v});
        return &shot.rgba[(static_cast<size_t>(at.y) * shot.width + static_cast<size_t>(at.x)) * 4];
    };
    // The field, inside the rim at the top left corner.
    const uint8_t* field = pixel(0.1f, 0.1f);
    int looked = 0, apart = 0;
    for (float v = 0.1f; v <= 0.9f; v += 0.05f) {
        for (float u = 0.1f; u <= 0.9f; u += 0.05f) {
            const uint8_t* p = pixel(u, v);
            ++looked;
            if (std::abs(p[0] - field[0]) + std::abs(p[1] - field[1]) + std::abs(p[2] - field[2]) > kApart)
                ++apart;
        }
    }
    EXPECT_GE(apart, static_cast<int>(looked * kLeastShare))
        << path << " is a bare square: " << apart << " of " << looked << " points off its field";
}

// The drag demonstration's hand reads as a hand: a silhouette whose skin
// leaves most of its box to the slot behind, not a card of the hand's colour
// filling the box.
void GamePlayThrough::ExpectThePointingHandReadsAsAHand(const std::string& path) {
    static constexpr int kSkin[3] = {0xF0, 0xC0, 0xA0};
    // Off the skin by at most this (red, green and blue summed) is the hand.
    static constexpr int kSlack = 60;
    static constexpr float kMostShare = 0.6f;
    static constexpr float kLeastShare = 0.1f;
    auto* hand = dynamic_cast<Gantry::ComponentVisual*>(Find(path));
    ASSERT_NE(hand, nullptr);
    ASSERT_TRUE(hand->IsActive());
    const GLTest::Image shot = Screenshot();
    ASSERT_FALSE(shot.rgba.empty());
    const Gantry::UIRect r = hand->GetWorldBounds();
    int looked = 0, skin = 0;
    for (float v = 0.05f; v <= 0.951f; v += 0.05f) {
        for (float u = 0.05f; u <= 0.951f; u += 0.05f) {
            const Gantry::Vector2 at = WindowPointOf({r.x0 + (r.x1 - r.x0) * u, r.y0 + (r.y1 - r.y0) * v});
            const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
            const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
            ++looked;
            if (std::abs(p[0] - kSkin[0]) + std::abs(p[1] - kSkin[1]) + std::abs(p[2] - kSkin[2]) <= kSlack)
                ++skin;
        }
    }
    ASSERT_GT(looked, 0) << path << " is off screen";
    EXPECT_GE(skin, static_cast<int>(looked * kLeastShare)) << path << " draws no hand";
    EXPECT_LE(skin, static_cast<int>(looked * kMostShare))
        << path << " is a card of the hand's colour, not a hand: " << skin << " of " << looked
        << " points of its box " << BoxText(r) << " in skin";
}

// A figure drawn over a chart badge reads at a glance: against every part
// of the badge under it, the field and the bars alike, its ink keeps the
// contrast plain text asks for. The badge is looked at with the figure
// hidden for one frame.
void GamePlayThrough::ExpectTheFigureReadsOverItsBadge(Gantry::ComponentText* figure,
                                                       const std::string& what) {
    static constexpr double kLeastContrast = 4.5;
    // The share of the badge under the figure, nearest the ink in
    // lightness, that may still fall short: the blended rim of a shape.
    static constexpr double kRimShare = 0.03;
    // The ink differs from the badge under it by more than this (red, green
    // and blue summed) somewhere, or the figure was not drawn.
    static constexpr int kDrawn = 60;
    ASSERT_NE(figure, nullptr) << what;
    ASSERT_TRUE(figure->IsActive()) << what;
    const std::string text = figure->GetDisplayText().CStr();
    ASSERT_FALSE(text.empty()) << what;
    const Gantry::UIRect box = TextInkOf(*figure);
    const GLTest::Image shown = Screenshot();
    const Gantry::Colour colour = figure->GetColour();
    Gantry::Colour hidden = colour;
    hidden.a = 0;
    figure->SetColour(hidden);
    const GLTest::Image bare = Screenshot();
    figure->SetColour(colour);
    ASSERT_FALSE(shown.rgba.empty() || bare.rgba.empty());
    const Gantry::Vector2 from = WindowPointOf({box.x0, box.y0}), to = WindowPointOf({box.x1, box.y1});
    const int x0 = std::max(0, static_cast<int>(from.x)), y0 = std::max(0, static_cast<int>(from.y));
    const int x1 = std::min(shown.width, static_cast<int>(to.x)),
              y1 = std::min(shown.height, static_cast<int>(to.y));
    ASSERT_TRUE(x1 > x0 && y1 > y0) << what << " is off screen";
    // Relative luminance of an sRGB pixel.
    auto lightness = [](const uint8_t* p) {
        auto linear = [](uint8_t v) {
            const double c = v / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
    };
    auto at = [](const GLTest::Image& image, int x, int y) {
        return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    };
    int inkOff = 0;
    double ink = 0.0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t *a = at(shown, x, y), *b = at(bare, x, y);
            const int off = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
            if (off > inkOff) inkOff = off, ink = lightness(a);
        }
    }
    ASSERT_GT(inkOff, kDrawn) << what << " (\"" << text << "\") is not drawn";
    std::vector<double> under;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) under.push_back(lightness(at(bare, x, y)));
    std::sort(under.begin(), under.end(),
              [ink](double a, double b) { return std::abs(a - ink) < std::abs(b - ink); });
    const double badge = under[static_cast<size_t>(static_cast<double>(under.size()) * kRimShare)];
    const double contrast = (std::max(ink, badge) + 0.05) / (std::min(ink, badge) + 0.05);
    std::printf("[ road ] %s (\"%s\"): contrast %.2f over its badge\n", what.c_str(), text.c_str(), contrast);
    EXPECT_GE(contrast, kLeastContrast)
        << what << " (\"" << text << "\") barely stands off its badge " << BoxText(box);
}

// Under each candidate of the new band screen a soft shadow, not an empty
// dark plate: the corners of the darkened patch show the floor.
void GamePlayThrough::ExpectSoftShadowsUnder(const std::vector<Gantry::Component*>& slots) {
    // Darker than the floor by more than this (red, green and blue summed) is shadow.
    static constexpr int kShade = 12;
    static constexpr int kInset = 2;
    const GLTest::Image shot = Screenshot();
    ASSERT_FALSE(shot.rgba.empty());
    auto level = [&](int x, int y) {
        const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
        return p[0] + p[1] + p[2];
    };
    int shadows = 0;
    for (Gantry::Component* slot : slots) {
        const Gantry::UIRect card = slot->GetWorldBounds();
        const Gantry::Vector2 from = WindowPointOf({card.x0, card.y1});
        const Gantry::Vector2 to = WindowPointOf({card.x1, card.y1 + (card.y1 - card.y0) * 0.5f});
        const int x0 = std::max(0, static_cast<int>(from.x)), y0 = std::max(0, static_cast<int>(from.y) + 2);
        const int x1 = std::min(shot.width - 1, static_cast<int>(to.x));
        const int y1 = std::min(shot.height - 1, static_cast<int>(to.y));
        if (x1 <= x0 || y1 <= y0) continue;
        const int floor = level(x0, y0);
        int dx0 = x1, dy0 = y1, dx1 = -1, dy1 = -1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (level(x, y) < floor - kShade) {
                    dx0 = std::min(dx0, x), dy0 = std::min(dy0, y), dx1 = std::max(dx1, x),
                    dy1 = std::max(dy1, y);
                }
        if (dx1 - dx0 < 4 * kInset || dy1 - dy0 < 4 * kInset) continue;
        ++shadows;
        for (const auto& [x, y] :
             {std::pair{dx0 + kInset, dy0 + kInset}, std::pair{dx1 - kInset, dy0 + kInset},
              std::pair{dx0 + kInset, dy1 - kInset}, std::pair{dx1 - kInset, dy1 - kInset}})
            EXPECT_GE(level(x, y), floor - kShade) << slot->GetPath().CStr() << ": the shadow's corner at "
                                                   << x << "," << y << " is dark: a plate, not a soft shadow";
        EXPECT_LT(level((dx0 + dx1) / 2, (dy0 + dy1) / 2), floor - kShade) << slot->GetPath().CStr();
    }
    EXPECT_EQ(shadows, static_cast<int>(slots.size())) << "candidates without a shadow under them";
}

// The box a figure of the studio room covers on screen, as this frame draws
// it, in UI points: a scene point's world place through the room's camera.
Gantry::UIRect GamePlayThrough::UiRectOfWorldBox(StudioScene* studio, const float box[4]) {
    const GameCamera* camera = studio->GetCamera();
    if (camera == nullptr) return {};
    const Gantry::Vector2 origin = camera->GetViewOrigin();
    const float* view = camera->GetViewRectangle();
    const Gantry::Vector2 size = Gantry::UIManager::GetInstance().GetScreenSize();
    const float sx = size.x / (view[2] - view[0]), sy = size.y / (view[3] - view[1]);
    const float x0 = (box[0] - origin.x) * sx, y0 = (box[1] - origin.y) * sy;
    const float x1 = (box[2] - origin.x) * sx, y1 = (box[3] - origin.y) * sy;
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// The box a node's content covers on screen, centred on the node.
Gantry::UIRect GamePlayThrough::UiRectOfContent(StudioScene* studio, SceneNode& node) {
    node.UpdateTransform();
    const float* m = node.GetWorldMatrix();
    const float* rect = node.GetContentRect();
    const float hw = (rect[2] - rect[0]) * 0.5f * std::abs(m[0]);
    const float hh = (rect[3] - rect[1]) * 0.5f * std::abs(m[5]);
    const float box[4] = {m[12] - hw, m[13] - hh, m[12] + hw, m[13] + hh};
    return UiRectOfWorldBox(studio, box);
}

void GamePlayThrough::WatchPointPopUps(StudioScene* studio, PopUpWatch& watch) {
    // A pop-up comes in at 130 over its musician's feet and rises 60; each of
    // the two newer ones the room leaves room for lifts it 50 more.
    static constexpr float kLiftedTwice = -130.0f - 60.0f - 2.0f * 50.0f;
    // The HUD's counters along the top of the screen, as drawn.
    static const char* const kTopCounters[] = {"FameButton", "CashButton", "InspiradoButton",
                                               "EnergyDrinkCounter"};
    std::string counters;
    float countersEdge = -1.0f;
    for (const char* name : kTopCounters) {
        Gantry::Component* counter = Find(std::string(".PlayerAttributes.BucketsContainer.") + name);
        if (counter == nullptr || !counter->IsActive() || counter->GetWorldColour().a == 0) continue;
        const Gantry::UIRect box = counter->GetWorldBounds();
        if (box.y1 > countersEdge) countersEdge = box.y1, counters = name + (" " + BoxText(box));
    }
    if (countersEdge < 0.0f) return;
    // The round buttons along the bottom, their ghosts and the home tab, as drawn.
    std::vector<std::pair<std::string, Gantry::UIRect>> buttons;
    std::function<void(Gantry::Component*)> visit = [&](Gantry::Component* c) {
        if (c == nullptr || !c->IsActive() || c->GetWorldColour().a == 0) return;
        if (dynamic_cast<ComponentButtonPush*>(c) != nullptr || std::string(c->GetId().CStr()) == "Ghost")
            buttons.emplace_back(c->GetPath().CStr(), c->GetWorldBounds());
        for (Gantry::Component* child = c->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            visit(child);
    };
    visit(Find(".mainscreen@GameControls"));
    visit(Find(".mainscreen@HomeButtonTab"));
    const Gantry::Vector2 screen = Gantry::UIManager::GetInstance().GetScreenSize();
    for (MusicianHandle* musician : BandModel::GetInstance()->GetBand()) {
        MusicianActor* actor = studio->FindMusicianActor(musician);
        SceneNode* icons = actor != nullptr ? actor->GetChildByTag(kActorTagWorkIcons) : nullptr;
        if (icons == nullptr) continue;
        float box[4];
        studio->GetActorBounds(actor, box);
        icons->UpdateTransform();
        for (const auto& child : icons->GetChildren()) {
            auto* icon = dynamic_cast<SpriteNode*>(child.Get());
            if (icon == nullptr || child->GetTag() == kWorkIconFizzleTag || !icon->IsVisible() ||
                icon->GetOpacity() == 0 || icon->GetScaleY() <= 0.0f)
                continue;
            icon->UpdateTransform();
            icon->GetQuadBounds(box);
            Gantry::UIRect drawn = UiRectOfWorldBox(studio, box);
            // Its "+N" beside it: the label's box, centred on the label.
            for (const auto& labelNode : icon->GetChildren()) {
                const Gantry::UIRect label = UiRectOfContent(studio, *labelNode);
                drawn = {std::min(drawn.x0, label.x0), std::min(drawn.y0, label.y0),
                         std::max(drawn.x1, label.x1), std::max(drawn.y1, label.y1)};
            }
            watch.stackClearance = std::min(watch.stackClearance, drawn.y0 - countersEdge);
            // Fading, or lifted by more than two newer ones: the stack's own height.
            if (icon->GetOpacity() < 255 || icon->GetPosition().y < kLiftedTwice - 0.5f) continue;
            ++watch.seen;
            const std::string what = musician->name + "'s " + BoxText(drawn);
            if (drawn.y0 - countersEdge < watch.worstClearance) {
                watch.worstClearance = drawn.y0 - countersEdge;
                watch.worst = what + " against " + counters;
            }
            for (const auto& [path, button] : buttons)
                if (!BoxesApart(button, drawn))
                    watch.covered.insert(what + " over " + path + " " + BoxText(button));
            if (drawn.x0 < 0.0f || drawn.y0 < 0.0f || drawn.x1 > screen.x || drawn.y1 > screen.y)
                watch.covered.insert(what + " out of the window");
        }
    }
}

void GamePlayThrough::ExpectPopUpsInTheOpen(const PopUpWatch& watch, const char* recording) {
    std::printf(
        "[ road ] point pop-ups over the %s recording: %d drawn, the highest %.0f under the counters "
        "(%.0f with the whole stacks)\n",
        recording, watch.seen, watch.worstClearance, watch.stackClearance);
    EXPECT_GT(watch.seen, 0) << "no point pop-up over the " << recording << " recording";
    EXPECT_GE(watch.worstClearance, 0.0f) << "a point pop-up over the counters: " << watch.worst;
    EXPECT_TRUE(watch.covered.empty())
        << "point pop-ups under the round buttons or out of the window:" << Join(watch.covered);
}

void GamePlayThrough::WatchBarks(StudioScene* studio, BarkWatch& watch) {
    // A placement fits where its bubble's centre stands in this window of the
    // scene; the last placement is taken when none fits.
    static constexpr float kFitTop = 100.0f, kFitBottom = 450.0f, kFitRight = 800.0f;
    SpeechBubbleNode* bubble = studio->GetSpeechBubble();
    if (bubble == nullptr || !bubble->IsVisible() || bubble->GetOpacity() == 0) return;
    const Gantry::Vector2 at = bubble->GetPosition();
    // A bubble at one of the fixed points (the keys', the drummer's), once
    // each, to look at with TUNEMOOR_PLAY_SHOTS.
    if ((at.x == 290.0f && at.y == 270.0f) || (at.x == 750.0f && at.y == 150.0f)) {
        const std::string name = "look_bark_at_" + std::to_string(static_cast<int>(at.x));
        if (bubble->GetScaleY() >= 1.0f && watch.pointsShot.insert(name).second) KeepShot(name);
    }
    LabelNode* label = bubble->GetLabel();
    const Gantry::TextBlock* lines = label != nullptr ? label->GetTextBlock() : nullptr;
    if (lines == nullptr) return;
    studio->UpdateTransform();
    bubble->UpdateTransform();
    const Gantry::UIRect text = UiRectOfContent(studio, *label);
    const Gantry::Vector2 screen = Gantry::UIManager::GetInstance().GetScreenSize();
    if (text.x0 >= screen.x || text.y0 >= screen.y) return;
    ++watch.seen;
    // The hub's round buttons along the bottom, and their ghosts, as drawn.
    std::string under;
    std::function<void(Gantry::Component*)> visit = [&](Gantry::Component* c) {
        if (c == nullptr || !c->IsActive() || c->GetWorldColour().a == 0 || !under.empty()) return;
        if (dynamic_cast<ComponentButtonPush*>(c) != nullptr || std::string(c->GetId().CStr()) == "Ghost") {
            const Gantry::UIRect b = c->GetWorldBounds();
            if (!BoxesApart(b, text)) under = std::string(c->GetPath().CStr()) + " " + BoxText(b);
        }
        for (Gantry::Component* child = c->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            visit(child);
    };
    visit(Find(".mainscreen@GameControls"));
    visit(Find(".mainscreen@HomeButtonTab"));
    if (under.empty()) return;
    const bool placed = at.y > kFitTop && at.y < kFitBottom && at.x < kFitRight;
    char where[48];
    std::snprintf(where, sizeof where, " at %.0f,%.0f", at.x, at.y);
    (placed ? watch.covered : watch.placeless)
        .emplace("\"" + std::string(lines->GetText()) + "\"" + where,
                 "text " + BoxText(text) + " under " + under);
}

void GamePlayThrough::ExpectBarksReadable(const BarkWatch& watch) {
    auto listed = [](const std::map<std::string, std::string>& barks) {
        std::set<std::string> lines;
        for (const auto& [bark, where] : barks) lines.insert(bark + ", " + where);
        return Join(lines);
    };
    EXPECT_TRUE(watch.covered.empty())
        << "barks placed in the room under the hub's buttons:" << listed(watch.covered);
    // One the room had no place for stands below its musician, above the
    // buttons too.
    EXPECT_TRUE(watch.placeless.empty())
        << "barks with no place in the room, drawn under the hub's buttons:" << listed(watch.placeless);
}

void GamePlayThrough::FormBand(const std::string& name) {
    auto* login = static_cast<Login*>(Hub().GetChild(HubChild::Login));
    ASSERT_TRUE(
        FramesUntil([&] { return login->IsOpen(); }, kNetworkWaitFrames, "the new band screen", true));
    const int firstFrame = faults_.frame;
    // Each touch waits for what it needs, so the road runs only the frames a
    // player would wait: the candidates at rest (they drop in), the details
    // pane gone and each pick landed on its star before the next pick.
    auto candidatesRest = [&](const char* what) {
        return FramesUntilAtRest(login->GetCandidateSlots(), kSettleFrames, what);
    };
    ASSERT_TRUE(candidatesRest("the candidates' drop"));
    KeepShot("look_new_band");
    ExpectSoftShadowsUnder(login->GetCandidateSlots());
    for (int i = 0; i < kBandSize; ++i) {
        SCOPED_TRACE("pick " + std::to_string(i));
        ASSERT_TRUE(TapComponent(kLoginSlot + std::to_string(i)));
        ASSERT_TRUE(FramesUntil([&] { return IsReady(kLoginAction); }, kFramesPerSecond, "PICK"));
        if (i == 0) KeepShot("look_new_band_details");
        ASSERT_TRUE(TapComponent(kLoginAction));
        ASSERT_TRUE(
            FramesUntil([&] { return !IsShown(kLoginDetails); }, kFramesPerSecond, "the details' fade"));
        ASSERT_TRUE(candidatesRest("the pick on its star"));
        if (i == 1) {
            KeepShot("look_new_band_picked");
            ExpectLabelsClearOfTheirButtons(".Login");
        }
    }
    ASSERT_TRUE(FramesUntil([&] { return IsReady(kLoginGo); }, 2 * kFramesPerSecond, "the line-up's OK"));
    ASSERT_TRUE(TapComponent(kLoginGo));
    ASSERT_TRUE(FramesUntil([&] { return login->GetState() == Login::kStateNaming; }, kFramesPerSecond,
                            "the naming"));
    // The band jumps into its line-up while the name field fades in.
    ASSERT_TRUE(candidatesRest("the line-up"));
    ASSERT_TRUE(FramesUntil(
        [&] {
            Gantry::Component* area = Find(kLoginNameArea);
            return area != nullptr && !area->IsAnimationPlaying("fadeIn", true);
        },
        kFramesPerSecond, "the name field's fade"));
    KeepShot("look_naming");
    ExpectLabelsClearOfTheirButtons(".Login");
    ASSERT_TRUE(TapComponent(kLoginNameField));
    if (typeTheBandName_) {
        typeTheBandName_(name);
        if (HasFatalFailure()) return;
    } else {
        TypeText(name);
    }
    ASSERT_TRUE(FramesUntil([&] { return IsReady(kLoginStart); }, kFramesPerSecond, "the start button"));
    ASSERT_TRUE(TapComponent(kLoginStart));
    ASSERT_TRUE(FramesUntil([&] { return IsShown(".Login@CenterAnchor@BandName"); }, kNetworkWaitFrames,
                            "the band's name in the reveal", true));
    KeepShot("look_reveal");
    // The spot lights sweep and the first fireworks burst.
    Frames(1.2f);
    KeepShot("look_reveal_fireworks");
    ASSERT_TRUE(FramesUntil([&] { return !login->IsOpen(); }, kNetworkWaitFrames, "the reveal's end", true));
    EXPECT_EQ(GetPlayerBandName(), name);
    EXPECT_EQ(BandModel::GetInstance()->GetBand().size(), static_cast<size_t>(kBandSize));
    // The hub takes the new band: its HUD makes its entrance over the studio.
    ASSERT_TRUE(FramesUntil([&] { return !Hub().IsHudEntrancePending() && !Hub().IsHudSliding(); },
                            kSettleFrames, "the HUD's entrance"));
    std::printf("[ road ] band formed in %d frames\n", faults_.frame - firstFrame);
    std::fflush(stdout);
}

namespace {

constexpr const char* kSongName = "Harbour Lights";
const std::string kAssignSlots = kAssignSlotBase;
constexpr const char* kAssignContainer = ".AssignMusicians.CenterAnchor.FloatingContainer";
constexpr const char* kResultsName = ".SongComplete.CenterAnchor@FloatingContainer@NameSongTextInput";
constexpr const char* kResultsNext = ".SongComplete.CenterAnchor@FloatingContainer@NextButton";
constexpr const char* kResultsTwitter = ".SongComplete.CenterAnchor@FloatingContainer@PostToTwitterButton";
constexpr const char* kResultsFacebook = ".SongComplete.CenterAnchor@FloatingContainer@PostToFaceBookButton";
constexpr const char* kChartsBlackout = ".SongCharts.ScreenAnchor.blackout";
constexpr int kDragSteps = 12;
// A slot's drop-target colour, and a point of the slot only its backdrop covers.
const Gantry::Colour kSlotLit{254, 115, 97, 255};
constexpr int kSlotColourSlack = 30;
constexpr float kSlotBesideX = 6.0f;
constexpr float kSlotBesideY = 140.0f;
constexpr const char* kSecondSongName = "Low Tide";
constexpr const char* kRoadQuestsButton = ".mainscreen@GameControls.QuestsButtonSlot.Slider.InfoButton";
constexpr const char* kRoadQuestsOk = ".QuestsScreen@ChallengesWindow@OKButton";
constexpr const char* kRoadQuestsNext = ".QuestsScreen@NextButton";
constexpr const char* kRoadSalesOk = ".SongSalesComplete@NewSalesCompletePanel@OkButton";
constexpr const char* kRoadSalesBlackout = ".SongSalesComplete@NewSalesCompletePanel.Blackout";
constexpr const char* kRoadSalesSongName = ".SongSalesComplete@NewSalesCompletePanel@SongName";
// The tutorial's step once the first sales are in: Billy points at the challenges again.
constexpr int32_t kTutorialAfterFirstSales = 8;
// The tutorial's step while the first solo is offered.
constexpr int32_t kTutorialFirstSolo = 5;
constexpr int32_t kTutorialAfterFirstSolo = 6;
// The challenge the tutorial's store step asks for: "Buy something for the studio."
constexpr const char* kStoreQuest = "challenge1_2";
// The second song and the first song's sales take about 4,000 passes of the
// walk (each a frame or a tap); a stall ends the walk at four times that.
constexpr int kFirstSalesWaits = 16000;
constexpr const char* kRoadSoloOption = ".ContextualMenu.ContextualScreen.Menu.Solo.button";
constexpr const char* kRoadChallengeOk = ".ChallengeScreen.ScreenAnchor.SoloPanel@OkButton";
constexpr const char* kRoadSoloButton = ".ChallengeGameScreen.SoloGameScreen@NewMp3Solo@SoloButton";
constexpr const char* kRoadSoloCollect = ".ChallengeGameScreen.SoloGameScreen@CollectButton";

// The effects among `names` with a spark inside `box` that the frame draws
// after the UI layer `layer`, over what that layer shows there.
std::vector<std::string> SparksOver(std::initializer_list<const char*> names, const Gantry::UIRect& box,
                                    int32_t layer) {
    // The frame's passes: a particle layer, then a UI layer.
    static constexpr int32_t kPasses[4][2] = {
        {0, 0}, {2, 1}, {3, TunemoorGame::kTopUILayer}, {1, Gantry::UIManager::kOverlayLayer}};
    auto pass = [](int32_t of, int column) {
        for (int i = 0; i < 4; ++i)
            if (kPasses[i][column] == of) return i;
        return -1;
    };
    std::vector<std::string> over;
    const Gantry::ParticleKitApi& kit = Gantry::ParticleKit();
    for (const char* name : names) {
        Gantry::ParticleEmitter* emitter = Gantry::ParticleEffectManager::GetInstance().FindEffect(name);
        if (emitter == nullptr || emitter->IsHidden() || pass(emitter->GetLayer(), 0) <= pass(layer, 1))
            continue;
        Gantry::KitPortion portion;
        if (kit.HasSomethingToDraw(emitter->GetHandle()) != 1 ||
            kit.BeginVertices(emitter->GetHandle(), &portion) != Gantry::kKitOk)
            continue;
        Gantry::KitParticle spark;
        while (kit.NextParticle(&spark) == Gantry::kKitDelivered) {
            const float x = (spark.corners[0].x + spark.corners[2].x) / 2,
                        y = (spark.corners[0].y + spark.corners[2].y) / 2;
            if (x < box.x0 || x > box.x1 || y < box.y0 || y > box.y1) continue;
            over.push_back(std::string(name) + " at " + std::to_string(static_cast<int>(x)) + "," +
                           std::to_string(static_cast<int>(y)));
            break;
        }
    }
    return over;
}

// The key of the challenge in an active slot, empty when the slot is empty.
std::string ActiveQuest(int slot) {
    const QuestRecord* quest = LocalScriptServer::GetInstance()->GetActiveQuests()[slot];
    return quest != nullptr ? quest->key : std::string();
}

// The rules back end's record of a released song, by name.
const PlayerSong* ReleasedSong(const std::string& name) {
    LocalScriptServer* rules = LocalScriptServer::GetInstance();
    if (rules == nullptr) return nullptr;
    for (const PlayerSong& song : rules->GetSongs())
        if (song.name == name) return &song;
    return nullptr;
}

}  // namespace

void GamePlayThrough::FirstSong() {
    BandModel* model = BandModel::GetInstance();
    UIController* settings = Hub().GetChild(HubChild::SongSettings);
    // Each wait reads and dismisses the hints that come up meanwhile.
    auto until = [&](const std::function<bool()>& done, int cap, const char* what) {
        return FramesUntilPastHints(done, cap, what);
    };
    auto noHint = [&] { return !IsShown(kHintMain); };

    // Billy points at the record button.
    ASSERT_TRUE(until([&] { return IsLive(kRecordButton) && !IsReady(kHintMain); }, kNetworkWaitFrames,
                      "a live record button"));
    ASSERT_TRUE(TapComponent(kRecordButton));
    ASSERT_TRUE(until([&] { return settings->IsOpen(); }, kFramesPerSecond, "the song settings"));
    ASSERT_TRUE(
        until([&] { return IsReady(kSettingsNext) && noHint(); }, kNetworkWaitFrames, "the settings' Next"));
    KeepShot("look_song_settings");
    ASSERT_TRUE(TapComponent(kSettingsNext));
    ASSERT_TRUE(until([&] { return !settings->IsOpen(); }, kNetworkWaitFrames, "the settings' close"));

    // "PICK A WRITER": the write badge dragged onto the musician the hand points at.
    auto* assign = static_cast<AssignMusicians*>(Hub().GetChild(HubChild::AssignMusicians));
    ASSERT_TRUE(until([&] { return assign->IsOpen(); }, kNetworkWaitFrames, "the writer's assignment"));
    const SongRecord* song = model->GetCurrentSong();
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(song->genre.empty());
    EXPECT_FALSE(song->style.empty());
    ASSERT_TRUE(
        until([&] { return IsReady(kAssignNext) && noHint(); }, kNetworkWaitFrames, "the assignment's Next"));
    // The hint's close starts the drag demonstration at once: the hand
    // comes in beside the write badge before it presses.
    const std::string pointingHand = std::string(kAssignContainer) + "@PointingHand";
    ASSERT_TRUE(FramesUntil(
        [&] {
            Gantry::Component* hand = Find(pointingHand);
            return hand != nullptr && hand->IsActive() && hand->GetWorldColour().a == 255;
        },
        kFramesPerSecond / 4, "the drag demonstration's hand"));
    ExpectThePointingHandReadsAsAHand(pointingHand);
    const std::vector<uint32_t>& jobs = assign->GetSlotJobs();
    const auto writer = std::find(jobs.begin(), jobs.end(), AssignMusicians::kJobWrite);
    ASSERT_NE(writer, jobs.end());
    const int from = static_cast<int>(writer - jobs.begin());
    const int to = assign->GetHandTarget();
    ASSERT_NE(from, to) << "the hand points at the writer already";
    Gantry::Component* zone = Find(kAssignSlots + std::to_string(from) + ".InstrumentDragDropZone");
    ASSERT_NE(zone, nullptr);
    const Gantry::UIRect bounds = zone->GetWorldBounds();
    // The slot under the carried badge lights up, beside the badge's way and
    // clear of the slot's portrait, bar and numbers; the slot it left does not.
    auto beside = [&](int slot) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(kAssignSlots + std::to_string(slot)));
        const Gantry::UIRect r = visual != nullptr ? visual->GetWorldBounds() : Gantry::UIRect{};
        return Gantry::Vector2{std::min(r.x0, r.x1) + kSlotBesideX, std::min(r.y0, r.y1) + kSlotBesideY};
    };
    Drag({(bounds.x0 + bounds.x1) * 0.5f, (bounds.y0 + bounds.y1) * 0.5f}, assign->GetSlotCentre(to),
         kDragSteps, [&] {
             KeepShot("look_assign_drag");
             ExpectFrameColourAt({beside(to)}, kSlotLit, kSlotColourSlack, "the lit drop target");
             const GLTest::Image shot = Screenshot();
             ASSERT_FALSE(shot.rgba.empty());
             const Gantry::Vector2 left = WindowPointOf(beside(from));
             const uint8_t* p =
                 &shot.rgba[(static_cast<size_t>(left.y) * shot.width + static_cast<size_t>(left.x)) * 4];
             EXPECT_GT(
                 std::abs(p[0] - kSlotLit.r) + std::abs(p[1] - kSlotLit.g) + std::abs(p[2] - kSlotLit.b),
                 kSlotColourSlack)
                 << "the slot the badge left is lit too";
         });
    EXPECT_EQ(jobs[to], AssignMusicians::kJobWrite) << "the drag did not move the write badge";
    EXPECT_EQ(jobs[from], 0u);
    const auto assignments = assign->GetAssignments();
    ASSERT_EQ(assignments.size(), 1u);
    EXPECT_EQ(assignments[0].second, model->GetBand()[to]);
    KeepShot("look_assign_writer");
    ASSERT_TRUE(TapComponent(kAssignNext));

    // Writing, then recording and mixing with the badges as they come.
    auto* complete = Hub().GetChild(HubChild::SongComplete);
    StudioScene* studio = session_->GetParts().GetStudioScene();
    ASSERT_NE(studio, nullptr);
    PopUpWatch popUps;
    BarkWatch barks;
    std::set<uint32_t> phasesShot;
    // The cable sparks out of the glow pool at once, at their most; the
    // first ones looked at half a second on their way.
    size_t sparksRunning = 0;
    int sparkShotIn = -1;
    ASSERT_TRUE(until(
        [&] {
            const uint32_t phase = model->GetPhase();
            if (phase == kPhaseRecording) WatchPointPopUps(studio, popUps);
            WatchBarks(studio, barks);
            const size_t sparks = static_cast<size_t>(kGlowPoolSize) - studio->GetGlowPoolSize();
            if (sparksRunning == 0 && sparks > 0) sparkShotIn = kFramesPerSecond / 2;
            if (sparkShotIn >= 0 && sparkShotIn-- == 0) KeepShot("look_cable_sparks");
            sparksRunning = std::max(sparksRunning, sparks);
            if (noHint() && phasesShot.insert(phase).second)
                KeepShot("look_phase_" + std::to_string(phase) + (assign->IsOpen() ? "_assign" : ""));
            if (assign->IsOpen() && !assign->IsCommitted() && IsReady(kAssignNext) && noHint()) {
                if (beforeAssignNext_) beforeAssignNext_(*assign);
                TapComponent(kAssignNext);
            }
            return complete->IsOpen();
        },
        kNetworkWaitFrames, "the song's results"));
    // The points rising over the band while it records, up to two newer ones
    // over each, stay between the HUD's counters and its round buttons.
    ExpectPopUpsInTheOpen(popUps, "first");
    EXPECT_GT(barks.seen, 0) << "no bark drawn over the first song";
    // The points each worker brings run along the place's cable to the counters.
    EXPECT_GT(sparksRunning, 0u) << "no spark ran along a cable over the first song";
    ExpectBarksReadable(barks);

    // The results: the name typed through the keyboard.
    ASSERT_TRUE(until([&] { return IsReady(kResultsName) && IsReady(kResultsNext) && noHint(); },
                      kNetworkWaitFrames, "the results' name field"));
    KeepShot("look_results");
    ExpectTextsReadUnder(".SongComplete");
    ExpectEachCardsBadgesCentred();
    ExpectLabelsClearOfTheirButtons(".SongComplete");
    ExpectTheMatchFaceBesideItsText();
    ExpectTheChartIconShowsAChart(kResultsChartIcon);
    {
        // Once NEXT has popped in, the results offer both share buttons,
        // whatever the build can post through.
        Frames(1.2f);
        EXPECT_TRUE(IsReady(kResultsNext));
        EXPECT_TRUE(IsShown(kResultsTwitter));
        EXPECT_TRUE(IsShown(kResultsFacebook));
    }
    ASSERT_TRUE(TapComponent(kResultsName));
    TypeText(kSongName);
    ASSERT_TRUE(TapComponent(kResultsNext));

    // The charts: the song lands, a tap goes on, the song is released.
    auto* charts = static_cast<SongCharts*>(Hub().GetChild(HubChild::SongCharts));
    ASSERT_TRUE(until(
        [&] { return charts->IsOpen() && charts->GetClimbState() == SongCharts::kRevealed && noHint(); },
        kNetworkWaitFrames, "the charts' landing"));
    KeepShot("look_charts");
    EXPECT_FALSE(complete->IsOpen());
    ASSERT_TRUE(TapComponent(kChartsBlackout));
    ASSERT_TRUE(until([&] { return ReleasedSong(kSongName) != nullptr; }, kNetworkWaitFrames, "the release"));
    const std::vector<SongRecord*>& made = model->GetSongs();
    EXPECT_TRUE(std::any_of(made.begin(), made.end(), [](const SongRecord* s) {
        return s != nullptr && s->name == kSongName;
    })) << "the game's own record lacks the typed name";

    FirstSales();
}

// After the release Billy points at the challenges; their OK hands over to
// the second song, whose recording stops for the first solo until a musician
// is tapped in the studio. The first song's sales end meanwhile and their
// screen pays out.
void GamePlayThrough::FirstSales() {
    BandModel* model = BandModel::GetInstance();
    LocalScriptServer* rules = LocalScriptServer::GetInstance();
    UIController* quests = Hub().GetChild(HubChild::Quests);
    UIController* settings = Hub().GetChild(HubChild::SongSettings);
    auto* assign = static_cast<AssignMusicians*>(Hub().GetChild(HubChild::AssignMusicians));
    UIController* complete = Hub().GetChild(HubChild::SongComplete);
    auto* charts = static_cast<SongCharts*>(Hub().GetChild(HubChild::SongCharts));
    UIController* sales = Hub().GetChild(HubChild::SongSalesComplete);
    UIController* challenge = Hub().GetChild(HubChild::Challenge);
    StudioScene* studio = session_->GetParts().GetStudioScene();
    ASSERT_NE(studio, nullptr);
    auto until = [&](const std::function<bool()>& done, int cap, const char* what) {
        return FramesUntilPastHints(done, cap, what);
    };
    auto noHint = [&] { return !IsShown(kHintMain); };
    bool named = false;
    bool secondCharted = false;
    bool quitting = false;
    bool questsSeen = false;
    bool lingered = false;
    bool collectLookedAt = false;
    std::string last;
    // The hub is free for the record button when nothing is open over it but
    // Billy's pointer, which waits for that very button.
    auto onlyHintOpen = [&] {
        for (const UIController* child : Hub().GetChildren())
            if (child->IsOpen() && child->GetName() != HintController::kScreenName) return false;
        return true;
    };
    auto press = [&](const std::string& path, const char* what) {
        if (!IsReady(path)) return false;
        // Popped in: a button at scale 0 is not there to press yet.
        const Gantry::UIRect box = Find(path)->GetWorldBounds();
        if (box.x1 - box.x0 < 1.0f || box.y1 - box.y0 < 1.0f) return false;
        if (last != what) std::printf("[ road ] %s (%s)\n", what, DescribeGame().c_str());
        last = what;
        return TapComponent(path);
    };
    bool answeredSlowly = false;
    bool readOverTheSolo = false;
    PopUpWatch laterPopUps;
    BarkWatch laterBarks;
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (model->GetPhase() == kPhaseRecording) WatchPointPopUps(studio, laterPopUps);
            WatchBarks(studio, laterBarks);
            if (quitAtFirstSoloPrompt_ && IsShown(kHintMain) &&
                rules->GetStat("tutorial") == kTutorialFirstSolo && model->GetPhase() == kPhaseRecording) {
                quitting = true;
                return true;
            }
            if (!answeredSlowly && rules->GetStat("tutorial") == kTutorialFirstSolo && IsReady(kHintMain) &&
                (model->GetPauseReasons() & kPauseSoloPrompt) != 0) {
                answeredSlowly = true;
                AnswerTheSoloPromptLikeAWindowPlayer(studio);
                if (HasFatalFailure()) return true;
            }
            // The hint that comes with the solo's OK is read at leisure, while
            // the solo's stage comes up behind it.
            if (!readOverTheSolo && challenge->IsOpen() && last == "challenge ok" && IsReady(kHintMain)) {
                readOverTheSolo = true;
                Frames(3.0f);
            }
            TapHintsAway();
            if (sales->IsOpen()) return true;
            if (IsReady(kHintMain)) return false;
            const int32_t tutorial = rules->GetStat("tutorial");
            // Past the solo, as a player at a window went: the challenges'
            // flame followed, the solo's reward collected, and the quit came
            // over the list that now asks for a purchase.
            if (quitOverTheStoreChallenge_ && tutorial == kTutorialAfterFirstSolo && !challenge->IsOpen()) {
                if (!quests->IsOpen()) {
                    if (IsLive(kRoadQuestsButton)) press(kRoadQuestsButton, "quests after the solo");
                } else if (IsReady(kRoadQuestsNext)) {
                    press(kRoadQuestsNext, "quests next after the solo");
                } else if (IsReady(kRoadQuestsOk) && ActiveQuest(0) == kStoreQuest) {
                    quitting = true;
                    return true;
                }
                return false;
            }
            if (quests->IsOpen()) {
                if (IsReady(kRoadQuestsNext)) {
                    KeepShot("look_quest_reward");
                    ExpectTheRewardIconsOfOneSize();
                }
                press(kRoadQuestsNext, "quests next");
                if (press(kRoadQuestsOk, "quests OK")) questsSeen = true;
            } else if (!questsSeen && tutorial == 4 && model->GetPhase() == kPhaseIdle &&
                       IsLive(kRoadQuestsButton) && !settings->IsOpen() && !assign->IsOpen()) {
                press(kRoadQuestsButton, "quests button");
            }
            // One more song; then the band waits for the first one's sales.
            if (ReleasedSong(kSecondSongName) == nullptr && model->GetPhase() == kPhaseIdle &&
                IsLive(kRecordButton) && onlyHintOpen())
                press(kRecordButton, "record");
            if (settings->IsOpen()) press(kSettingsNext, "settings next");
            if (assign->IsOpen() && !assign->IsCommitted()) {
                if (beforeAssignNext_ && IsReady(kAssignNext)) beforeAssignNext_(*assign);
                press(kAssignNext, "assign next");
            }
            // A menu that timed out stays on, faded to nothing: its SOLO is not there.
            if (model->GetPauseReasons() == kPauseSoloPrompt && studio->GetHintFrom() != nullptr &&
                !IsSeen(kRoadSoloOption)) {
                if (!lingered) {
                    // Once, as a player who takes his time; SOLO pressed at its end.
                    lingered = true;
                    LingerOverTheSoloMenu(studio);
                    if (HasFatalFailure()) return true;
                } else {
                    std::printf("[ road ] tap the soloist\n");
                    TapStudioNode(studio, studio->GetHintFrom());
                }
            }
            // The first solo: its option, the panel's OK, the taps while it
            // plays, the collection.
            if (tutorial == kTutorialFirstSolo && !challenge->IsOpen() && IsSeen(kRoadSoloOption))
                press(kRoadSoloOption, "solo option");
            if (challenge->IsOpen()) {
                if (last != "challenge ok" && IsReady(kRoadChallengeOk)) {
                    KeepShot("look_challenge");
                    ExpectTextsReadUnder(".ChallengeScreen");
                    ExpectTheSoloPanelReadsWhole();
                }
                press(kRoadChallengeOk, "challenge ok");
                if (model->GetPhase() == kPhaseSolo && IsReady(kRoadSoloButton)) {
                    if (last != "solo button")
                        std::printf("[ road ] solo button (%s)\n", DescribeGame().c_str());
                    last = "solo button";
                    TapComponentAsItMoves(kRoadSoloButton);
                }
                if (model->GetPhase() == kPhaseSoloDone && IsReady(kRoadSoloCollect) && !collectLookedAt) {
                    // The stage's sparkles and fog stay behind COLLECT.
                    collectLookedAt = true;
                    Gantry::Component* collect = Find(kRoadSoloCollect);
                    std::set<std::string> over;
                    for (int frame = 0; frame < kFramesPerSecond / 2; ++frame) {
                        Frame();
                        for (const std::string& spark :
                             SparksOver({"soloMiddle", "soloFront", "soloFogBack"}, collect->GetWorldBounds(),
                                        collect->GetEffectiveLayer()))
                            over.insert(spark);
                    }
                    KeepShot("look_solo_collect");
                    EXPECT_TRUE(over.empty()) << "the solo's effects over COLLECT:" << Join(over);
                }
                if (model->GetPhase() == kPhaseSoloDone) press(kRoadSoloCollect, "solo collect");
            }
            if (complete->IsOpen()) {
                if (!named && IsReady(kResultsName)) {
                    TapComponent(kResultsName);
                    TypeText(kSecondSongName);
                    named = true;
                }
                if (named) press(kResultsNext, "results next");
            }
            if (charts->IsOpen() && named) secondCharted = true;
            if (charts->IsOpen() && charts->GetClimbState() == SongCharts::kRevealed)
                press(kChartsBlackout, "charts");
            return sales->IsOpen();
        },
        kFirstSalesWaits, "the first sales", true));
    if (quitting && quitOverTheStoreChallenge_) {
        // The recording in the making goes with the quit; the band records
        // the second song again, and the first one's sales follow.
        quitOverTheStoreChallenge_ = false;
        const int32_t tutorial = rules->GetStat("tutorial");
        std::printf("[ road ] quit over the challenges after the solo (%s)\n", DescribeGame().c_str());
        ReturnToTheBand();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(LocalScriptServer::GetInstance()->GetStat("tutorial"), tutorial)
            << "the tutorial moved with the quit";
        ExpectEachSongOnce();
        FirstSales();
        return;
    }
    if (quitting) {
        // The window closed over the prompt. The unfinished recording goes
        // with the quit (a save keeps no song in the making): the band comes
        // back idle at the solo's step, and the road goes on with a new
        // recording.
        quitAtFirstSoloPrompt_ = false;
        const SongRecord* recording = model->GetCurrentSong();
        ASSERT_NE(recording, nullptr);
        const int32_t tutorial = rules->GetStat("tutorial");
        std::printf("[ road ] quit at the first solo's prompt, recording \"%s\" at %.1f s\n",
                    recording->name.c_str(), model->GetPhaseElapsed());
        ReturnToTheBand();
        ASSERT_FALSE(HasFatalFailure());
        model = BandModel::GetInstance();
        rules = LocalScriptServer::GetInstance();
        EXPECT_EQ(model->GetPhase(), kPhaseIdle) << DescribeGame();
        EXPECT_EQ(rules->GetStat("tutorial"), tutorial) << "the tutorial moved with the quit";
        // The first song, charted before the quit, comes back once.
        ExpectEachSongOnce();
        FirstSales();
        return;
    }
    EXPECT_TRUE(secondCharted) << "the second song was released without its charts";
    ExpectPopUpsInTheOpen(laterPopUps, "second");
    // Which musician barks, and which line, are drawn from the scene's random
    // numbers, and after a restart how many were drawn before the recording
    // depends on how many frames the sign-in and load waits took: the room
    // keeps every line a recording player may say clear of the round buttons
    // wherever the player stands, so the barks are checked after a restart too.
    ExpectBarksReadable(laterBarks);
    ASSERT_NE(ReleasedSong(kSongName), nullptr);
    // The menu that offered the solo faded with it, not seen over what came after.
    EXPECT_FALSE(IsSeen(".ContextualMenu.ContextualScreen")) << "the contextual menu is still seen";
    EXPECT_NE(ReleasedSong(kSecondSongName), nullptr);

    // The sales screen's OK pays the song's cash once.
    // Popped in: the OK a player sees, not one still at scale 0.
    auto okShown = [&] {
        const Gantry::UIRect box = Find(kRoadSalesOk)->GetWorldBounds();
        return box.x1 - box.x0 >= 1.0f && box.y1 - box.y0 >= 1.0f;
    };
    ASSERT_TRUE(until([&] { return IsReady(kRoadSalesOk) && noHint() && okShown(); }, kNetworkWaitFrames,
                      "the sales' OK"));
    // A second on, the counters have rolled and the OK has popped in.
    Frames(1.0f);
    KeepShot("look_sales");
    if (atFirstSales_) atFirstSales_();
    // Seen, not only pressable: the screen's opening left its panel, and so
    // all it holds, fully transparent while the OK still took the tap.
    for (const char* drawn : {kRoadSalesOk, kRoadSalesBlackout, kRoadSalesSongName})
        EXPECT_GT(static_cast<int>(Find(drawn)->GetWorldColour().a), 0) << drawn << " is not drawn";
    ExpectTextsReadUnder(".SongSalesComplete");
    const int32_t cashBefore = rules->GetStat("cash");
    ASSERT_TRUE(TapComponent(kRoadSalesOk));
    // A hint that came up over the screen meanwhile took that tap: the
    // player answers it and presses OK again (a pressed OK takes no more).
    ASSERT_TRUE(until(
        [&] {
            if (sales->IsOpen() && IsReady(kRoadSalesOk) && noHint() && okShown())
                press(kRoadSalesOk, "sales OK again");
            return !sales->IsOpen();
        },
        kNetworkWaitFrames, "the sales' close"));
    EXPECT_GT(rules->GetStat("cash"), cashBefore) << "the first sales paid nothing";
    EXPECT_EQ(rules->GetStat("tutorial"), kTutorialAfterFirstSales);
    Frames(1.0f);
    // The selling song's ticker slides in once the hints have closed: a hint
    // that kept its mark among the hub's open screens held every ticker back
    // for good.
    const std::vector<TickerRecord*>& tickers = Hub().GetSalesTickers().GetActive();
    EXPECT_TRUE(FramesUntil(
        [&] {
            return std::any_of(tickers.begin(), tickers.end(),
                               [](const TickerRecord* t) { return !t->waiting; });
        },
        5 * kFramesPerSecond, "a sales ticker sliding in"))
        << tickers.size() << " tickers wait; open screens 0x" << std::hex
        << BandModel::GetInstance()->GetOpenScreens();
}
namespace {

// Counts the taps the studio room hands on as taps on a musician.
struct RoadStudioTaps {
    void OnTapped(SpriteNode*, MusicianHandle*) { ++count; }
    int count = 0;
};

}  // namespace

// The first solo's prompt as a player at a window meets it: read at leisure
// (half a minute before its OK), the OK and then the musician under the
// pointing hand each clicked with the press and the release inside one
// frame. The menu opens on the hinted musician with SOLO on it, and the
// prompt does not come back while the player does so.
void GamePlayThrough::AnswerTheSoloPromptLikeAWindowPlayer(StudioScene* studio) {
    BandModel* model = BandModel::GetInstance();
    ContextualMenu& menu = ContextualMenu::Instance();
    constexpr int kReadingFrames = 30 * kFramesPerSecond;
    auto promptText = [&] {
        auto* shown = dynamic_cast<Gantry::ComponentText*>(Find(kHintText));
        return shown != nullptr ? std::string(shown->GetDisplayText().CStr()) : std::string();
    };
    const std::string prompt = promptText();
    std::printf("[ window solo ] prompt: %s (held by 0x%x)\n", prompt.c_str(), model->GetPauseReasons());
    for (int frame = 0; frame < kReadingFrames; ++frame) Frame();
    ASSERT_TRUE(IsReady(kHintMain)) << "the prompt went away by itself";
    EXPECT_EQ(promptText(), prompt);
    const Gantry::UIRect ok = Find(kHintMain)->GetWorldBounds();
    ClickInOneFrame({(ok.x0 + ok.x1) * 0.5f, (ok.y0 + ok.y1) * 0.5f});
    ASSERT_TRUE(FramesUntil([&] { return !IsShown(kHintMain) && studio->GetHintFrom() != nullptr; },
                            5 * kFramesPerSecond, "the hand after the prompt's OK"));
    std::printf("[ window solo ] after OK: held by 0x%x\n", model->GetPauseReasons());
    // The player looks where the hand points for a moment, then clicks.
    Frames(2.0f);
    ASSERT_FALSE(IsShown(kHintMain)) << "the prompt came back moments after its OK";
    if (whileTheSoloHandPoints_) whileTheSoloHandPoints_(*studio);
    // The test's own player took the solo from there.
    if (Hub().GetChild(HubChild::Challenge)->IsOpen()) return;
    SceneNode* soloist = studio->GetHintFrom();
    ASSERT_NE(soloist, nullptr);
    ClickInOneFrame(UiPointOfStudioNode(studio, soloist));
    const bool opened = FramesUntil([&] { return menu.IsOpen() && IsReady(kRoadSoloOption); },
                                    kFramesPerSecond, "SOLO on the hinted musician's menu");
    std::printf("[ window solo ] menu %s, held by 0x%x\n", menu.IsOpen() ? "open" : "closed",
                model->GetPauseReasons());
    EXPECT_TRUE(opened);
    EXPECT_FALSE(IsShown(kHintMain));
    if (opened) {
        Frames(0.5f);
        KeepShot("look_window_solo_menu");
        // The hand still points at the soloist; the menu names him where the
        // hand leaves him readable.
        SpriteNode* hand = studio->GetGiantHand();
        auto* name = dynamic_cast<Gantry::ComponentText*>(Find(".ContextualMenu@MusicianName"));
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(hand->IsVisible());
        EXPECT_FALSE(std::string(name->GetDisplayText().CStr()).empty());
        const Gantry::UIRect handBox = UiRectOfStudioNode(studio, hand), nameInk = TextInkOf(*name);
        EXPECT_TRUE(BoxesApart(handBox, nameInk))
            << "the hand " << BoxText(handBox) << " covers the name " << BoxText(nameInk);
    }
    // Left alone, the menu fades after its time and the band waits again.
    ASSERT_TRUE(FramesUntil([&] { return !menu.IsOpen() && !IsSeen(".ContextualMenu.ContextualScreen"); },
                            10 * kFramesPerSecond, "the menu's timeout"));
}

void GamePlayThrough::LingerOverTheSoloMenu(StudioScene* studio) {
    BandModel* model = BandModel::GetInstance();
    ContextualMenu& menu = ContextualMenu::Instance();
    SceneNode* soloist = studio->GetHintFrom();
    ASSERT_NE(soloist, nullptr);
    constexpr const char* kMenuScreen = ".ContextualMenu.ContextualScreen";
    // The player taps the soloist, lets the menu time out, looks on for a
    // few seconds and taps again. The prompt may come back once the band has
    // been held by it alone for twenty seconds (the menu's visits stop that
    // count), but never over the menu.
    constexpr int kLookOnFrames = 4 * kFramesPerSecond;
    constexpr int kLingerFrames = 60 * kFramesPerSecond;
    int prompts = 0, overMenu = 0, taps = 0, closedFor = 0;
    bool hintWas = false;
    std::string was;
    TapStudioNode(studio, soloist);
    for (int frame = 0; frame < kLingerFrames; ++frame) {
        Frame();
        const bool hint = IsShown(kHintMain);
        const bool drawn = IsSeen(kMenuScreen);
        char line[160];
        std::snprintf(line, sizeof line, "menu %s%s, prompt %s, held by 0x%x",
                      menu.IsOpen() ? "open" : "closed", drawn ? " drawn" : "", hint ? "shown" : "away",
                      model->GetPauseReasons());
        if (was != line) {
            std::printf("[ solo menu ] %.2f s: %s\n", frame / static_cast<float>(kFramesPerSecond), line);
            was = line;
        }
        if (hint && !hintWas) ++prompts;
        hintWas = hint;
        if (hint && drawn) ++overMenu;
        if (hint) {
            TapHintsAway();
            continue;
        }
        closedFor = menu.IsOpen() ? 0 : closedFor + 1;
        if (closedFor > kLookOnFrames) {
            TapStudioNode(studio, soloist);
            ++taps;
            closedFor = 0;
        }
    }
    std::printf("[ solo menu ] %d taps on the soloist, %d prompts\n", taps, prompts);
    EXPECT_GT(taps, 3);
    EXPECT_EQ(overMenu, 0) << "frames the solo prompt was drawn over the menu";

    // Touches on the menu's SOLO are the menu's alone, where it lies over
    // the room as much as anywhere: the room sees neither a drag that starts
    // on it nor a tap on it.
    RoadStudioTaps roomTaps;
    studio->musicianTapped.AddListener(&roomTaps, &RoadStudioTaps::OnTapped);
    auto soloShown = [&] {
        return menu.IsOpen() && IsReady(kRoadSoloOption) &&
               !Find(kMenuScreen)->IsAnimationPlaying("FadeIn", true);
    };
    // The soloist tapped for it; the count starts once it shows.
    auto openMenu = [&] {
        if (!menu.IsOpen()) TapStudioNode(studio, soloist);
        const bool open = FramesUntil(soloShown, kFramesPerSecond, "the soloist's menu");
        roomTaps.count = 0;
        return open;
    };
    if (openMenu()) {
        const Gantry::UIRect box = Find(kRoadSoloOption)->GetWorldBounds();
        const Gantry::Vector2 solo{(box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f};
        // The drag ends beside the menu where nobody stands: let go over
        // another musician, it opens that one's menu instead (a resting one's
        // shows his name alone), and the soloist is not tapped while it shows.
        auto onAMusician = [&](const Gantry::Vector2& p) {
            for (const auto& actor : studio->GetActors()) {
                const Gantry::UIRect r = UiRectOfStudioNode(studio, actor.Get());
                if (p.x >= r.x0 - 8.0f && p.x <= r.x1 + 8.0f && p.y >= r.y0 - 8.0f && p.y <= r.y1 + 8.0f)
                    return true;
            }
            return false;
        };
        // The band may stand shoulder to shoulder along the back wall: the
        // floor in front of it is tried after the points beside the menu.
        Gantry::Vector2 end{};
        bool found = false;
        for (const float dy : {40.0f, 140.0f})
            for (const float dx : {-150.0f, 150.0f, -220.0f, 220.0f}) {
                if (found) break;
                end = {solo.x + dx, solo.y + dy};
                found = !onAMusician(end);
            }
        ASSERT_FALSE(onAMusician(end)) << "no empty floor beside the menu at " << end.x << "," << end.y;
        std::printf("[ solo menu ] drag from SOLO at %.0f,%.0f to the floor at %.0f,%.0f\n", solo.x, solo.y,
                    end.x, end.y);
        Drag(solo, end, kDragSteps);
        EXPECT_EQ(roomTaps.count, 0) << "a drag from SOLO reached the room";
        EXPECT_EQ(MusicianAppearance::Instance().heldMusician, nullptr)
            << "a drag from SOLO lifted a musician";
        EXPECT_FALSE(menu.IsOpen()) << "a drag from SOLO let go on no musician left the menu open";
    }
    Frames(0.5f);
    if (openMenu()) {
        ASSERT_TRUE(TapComponent(kRoadSoloOption));
        EXPECT_EQ(roomTaps.count, 0) << "the tap on SOLO reached the room";
        EXPECT_TRUE(Hub().GetChild(HubChild::Challenge)->IsOpen());
    }
    studio->musicianTapped.RemoveListener(&roomTaps, &RoadStudioTaps::OnTapped);
}

// The process ends and starts again over the same folders and account; the
// player presses Play and comes back to the band.
void GamePlayThrough::ReturnToTheBand() {
    CloseGame();
    OpenGame();
    ASSERT_TRUE(FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenOpen(); },
                            kNetworkWaitFrames, "the start screen again", true));
    ASSERT_TRUE(FramesUntil([&] { return IsLive(kPlayButton); }, kNetworkWaitFrames,
                            "a live play button again", true));
    auto* start = static_cast<StartScreen*>(Hub().GetChild(HubChild::Start));
    ASSERT_TRUE(TapComponent(kPlayButton));
    // A returning player may still be offered the sign-in or the slots.
    UIController* accounts = Hub().GetChild(HubChild::Accounts);
    UIController* login = Hub().GetChild(HubChild::Login);
    bool slotTaken = false;
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (accounts->IsOpen() && IsLive(kAccountsSkip)) TapComponent(kAccountsSkip);
            if (!slotTaken && start->GetProfiles().IsShown()) {
                slotTaken = TapFirstSlotOnceShown();
            }
            return !start->IsOpen() && !accounts->IsOpen() && BandModel::GetInstance() != nullptr &&
                   !BandModel::GetInstance()->GetBand().empty();
        },
        kNetworkWaitFrames, "the hub with the band", true));
    EXPECT_FALSE(login->IsOpen()) << "a new band was asked for";
    Frames(2.0f);
}

// The process ends and starts again over the same folders and account: the
// band, its released song and its cash come back, and the tutorial goes on
// where it was.
void GamePlayThrough::Restart() {
    LocalScriptServer* rules = LocalScriptServer::GetInstance();
    ASSERT_NE(rules, nullptr);
    const std::string band = GetPlayerBandName();
    const int32_t cash = rules->GetStat("cash"), fame = rules->GetStat("fame");
    const int32_t tutorial = rules->GetStat("tutorial");
    const size_t songs = rules->GetSongs().size();
    ASSERT_GT(songs, 0u);
    ASSERT_NE(ReleasedSong(kSongName), nullptr);

    ReturnToTheBand();
    ASSERT_FALSE(HasFatalFailure());
    rules = LocalScriptServer::GetInstance();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(GetPlayerBandName(), band);
    EXPECT_EQ(BandModel::GetInstance()->GetBand().size(), static_cast<size_t>(kBandSize));
    EXPECT_EQ(rules->GetSongs().size(), songs);
    ExpectEachSongOnce();
    const PlayerSong* song = ReleasedSong(kSongName);
    ASSERT_NE(song, nullptr) << "the released song is gone";
    EXPECT_EQ(rules->GetStat("cash"), cash);
    EXPECT_EQ(rules->GetStat("fame"), fame);
    EXPECT_EQ(rules->GetStat("tutorial"), tutorial) << "the tutorial started over";
    // Billy does not greet the band again.
    auto* hintText = dynamic_cast<Gantry::ComponentText*>(Find(kHintText));
    const std::string shown =
        hintText != nullptr && IsShown(kHintMain) ? hintText->GetDisplayText().CStr() : "";
    EXPECT_EQ(shown.find("Welcome to the studio"), std::string::npos) << shown;

    // With no screen open over the hub (a hint may point at a button), the
    // hub's blackout does not dim the room: it went with the start screen
    // that brought it.
    auto onlyHints = [&] {
        for (const UIController* child : Hub().GetChildren())
            if (child != &HintController::GetInstance()) return false;
        return true;
    };
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return onlyHints();
        },
        kNetworkWaitFrames, "the hub with no screen open", true));
    Frames(1.0f);
    ASSERT_TRUE(onlyHints()) << DescribeGame();
    KeepShot("look_restart_hub");
    Gantry::Component* blackout = Find(".mainscreen.Blackout");
    ASSERT_NE(blackout, nullptr);
    auto* colour = blackout->FindProperty<Gantry::Colour>("colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_FALSE(blackout->IsActive() && colour->GetValue().a > 0)
        << "the room stays dimmed (alpha " << int(colour->GetValue().a) << ") with nothing over it";
}

// The studio is drawn through the game camera: a new band's hub shows the
// room over most of the frame, not the clear colour (a studio drawn off
// screen left only the counters and texts on red). Its own suite: the road
// runs in a process of its own.
using GamePlayThroughStudio = GamePlayThrough;

TEST_F(GamePlayThroughStudio, TheNewBandsHubShowsTheStudio) {
    FirstStart();
    if (HasFatalFailure()) return;
    // The studio the loading made has its room sheet uploaded already.
    const Gantry::SmartPtr<Gantry::Texture> room =
        Gantry::TextureRegistry::GetInstance().Find("textures/sheets/environment_ios_hd.tex");
    ASSERT_TRUE(room) << "the loading stages registered no room sheet";
    EXPECT_NE(room->GetGLName(), 0u) << "the room sheet was not uploaded when it was made";
    NewBand();
    if (HasFatalFailure()) return;
    const GLTest::Image shot = Screenshot();
    ASSERT_FALSE(shot.rgba.empty());
    // The clear colour, also under the hint's dimming: red well above green and blue.
    static constexpr int kRedLead = 60;
    size_t clear = 0;
    const size_t pixels = shot.rgba.size() / 4;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &shot.rgba[i * 4];
        if (p[0] > p[1] + kRedLead && p[0] > p[2] + kRedLead) ++clear;
    }
    EXPECT_LT(clear * 2, pixels) << clear << " of " << pixels << " pixels show the clear colour";
    // The headless game's sound moves with its step clock and only with it:
    // a second of frames plays a second of sound (to within one buffer), and
    // time that passes without a frame plays nothing.
    auto* sound = dynamic_cast<Gantry::OpenALMixerOut*>(Gantry::SoundManager::GetInstance().GetOutput());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetPacing(), Gantry::MixPacing::kGameClock);
    EXPECT_TRUE(sound->HasDevice()) << "the loopback device did not open";
    const uint64_t before = sound->GetClockFrames();
    Frames(1.0f);
    const uint64_t played = sound->GetClockFrames() - before;
    EXPECT_NEAR(static_cast<double>(played), Gantry::kMixRate, Gantry::OpenALMixerOut::kBufferFrames);
    const uint64_t fills = sound->GetFillCount();
    usleep(200 * 1000);
    EXPECT_EQ(sound->GetFillCount(), fills) << "the sound mixed while no frame was stepped";
}

TEST_F(GamePlayThrough, TheRoadFromFirstStartAsFarAsTheGameGoes) {
    struct Stage {
        Step step;
        const char* name;
        void (GamePlayThrough::*walk)();
    };
    const Stage road[] = {
        {Step::FirstStart, "first start", &GamePlayThrough::FirstStart},
        {Step::NewBand, "new band", &GamePlayThrough::NewBand},
        {Step::FirstSong, "first song", &GamePlayThrough::FirstSong},
        {Step::Store, "store", &GamePlayThrough::Store},
        {Step::BandManager, "band manager", &GamePlayThrough::BandManager},
        {Step::Training, "training", &GamePlayThrough::Training},
        {Step::QuestsAndInfo, "quests and information", &GamePlayThrough::QuestsAndInfo},
        {Step::MenuSlider, "menu slider", &GamePlayThrough::MenuSlider},
        {Step::Restart, "restart", &GamePlayThrough::Restart},
    };
    for (const Stage& stage : road) {
        if (stage.step > kLastWalkedStep || kBlockedBy[static_cast<size_t>(stage.step)][0] != '\0') {
            std::printf("[ road ] not walked: %s (%s)\n", stage.name,
                        kBlockedBy[static_cast<size_t>(stage.step)]);
            continue;
        }
        SCOPED_TRACE(stage.name);
        (this->*stage.walk)();
        if (HasFatalFailure()) return;
        std::printf("[ road ] walked: %s\n", stage.name);
        std::fflush(stdout);
        // After the restart the hub's sales tickers slide in and out on the
        // stand-in's timing, so no two runs show the same frame; the step
        // checks the band, its songs, cash, fame and tutorial instead.
        if (stage.step == Step::Restart) continue;
        std::string golden = std::string("road_") + stage.name;
        std::replace(golden.begin(), golden.end(), ' ', '_');
        ExpectScreenLike(golden);
    }
    std::printf("[ road ] sprite frames no sheet holds: %zu%s\n", faults_.missingFrames.size(),
                Join(faults_.missingFrames).c_str());
    std::printf("[ road ] untranslated texts: %zu%s\n", faults_.keyTexts.size(),
                Join(faults_.keyTexts).c_str());
    std::printf("[ road ] files no mount holds: %zu%s\n", faults_.missedFiles.size(),
                Join(faults_.missedFiles).c_str());
    std::printf("[ road ] the player's own files, looked for before they were written: %zu\n",
                faults_.unwrittenFiles.size());
    EXPECT_TRUE(faults_.missingFrames.empty());
    EXPECT_TRUE(faults_.keyTexts.empty());
    EXPECT_TRUE(faults_.missedFiles.empty());
    std::printf("[ road ] texts that overflow their box: %zu%s\n", faults_.overflowingTexts.size(),
                Join(faults_.overflowingTexts).c_str());
    EXPECT_TRUE(faults_.overflowingTexts.empty());
}

}  // namespace Tunemoor::PlayThrough
