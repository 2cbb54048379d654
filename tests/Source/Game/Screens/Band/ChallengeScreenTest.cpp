// The solo challenge over the hub and the real back end: the panel's
// openings and costs, the store under it, and a whole solo to its results.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Screens/Band/ChallengeParts.h"
#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/Band/ContextualMenuOptions.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "tests/Source/Game/Screens/Common/HubFixture.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Takes the solo challenge from its selection panel through the game to its results, over a hub
// whose band has a singer, an idle member, a drummer and a guitarist. The usual path is to fetch
// the screen from the hub, open it for a musician, wait for the panel to slide in, and press OK;
// the game screen then loads, StartSolo sets the clock going, and collecting the results closes
// the screen. Timed behaviour is checked by stepping a counted number of frames just short of the
// expected moment and then just past it. The second fixture replaces the room with a stage of its
// own, so scene nodes can be compared by identity.
constexpr const char* kPicker =
    "ChallengeScreen.ScreenAnchor.SoloPanel@PanelContentsBackground.MusicianSelectionArea.MusicianPicker";
constexpr const char* kOk = "ChallengeScreen.ScreenAnchor.SoloPanel@OkButton";
constexpr const char* kBack = "ChallengeScreen.ScreenAnchor.SoloPanel@BackButton";
constexpr const char* kInspiradoFigure = "ChallengeScreen.ScreenAnchor.SoloPanel@InspiradoValue";

// Keeps the "event" string of each tutorial event in order of arrival, so a test can count how
// often a step was reported.
struct TutorialSteps {
    void On(const Gantry::NamedEvent& event) { steps.push_back(event.GetString("event").CStr()); }
    std::vector<std::string> steps;
};

class ChallengeScreenTest : public HubWithBand {
protected:
    ChallengeScreenTest() : HubWithBand(13) {}
    void SetUp() override {
        // Saved before anything that can fail, because TearDown also runs after a failed SetUp and
        // would otherwise write the initial 0 into the shared settings.
        savedCost_ = BalanceSettings::GetInstance()->soloInspiradoCost;
        HubWithBand::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the lines below would go on with a half-built hub.
        if (HasFatalFailure()) return;
        UseTranslations();
        // These are the hints whose postings the tests count later, so they are registered before
        // any screen opens.
        Listen("FirstSoloAppear");
        Listen("shermanclassicUnlock");
        server->SetStat("inspirado", 100);
        // Parts in the song: singer, nothing, drums, guitar.
        band = CastBand({kRoleSinger, kRoleIdle, kRoleDrums, kRoleGuitar});
        // The tests index the band from 0 to 3 without checking, so a failed casting has to stop
        // them here.
        ASSERT_FALSE(band.empty());
    }
    void TearDown() override {
        // The settings are a singleton that outlives the test; a cost changed by one test would
        // otherwise carry over into the next.
        BalanceSettings::GetInstance()->soloInspiradoCost = savedCost_;
        HubWithBand::TearDown();
    }
    ChallengeScreen* Challenge() {
        auto* challenge = dynamic_cast<ChallengeScreen*>(hub->GetChild(HubChild::Challenge));
        // The hub is handed over at each fetch, so tests should get the screen through this helper
        // and not from the hub directly.
        if (challenge != nullptr) challenge->SetHub(hub.get());
        return challenge;
    }
    // Opens the panel for the musician, presses OK and waits for the solo's
    // game screen.
    void OpenSoloGame(ChallengeScreen* challenge, MusicianHandle* musician) {
        challenge->OpenForMusician(musician);
        ASSERT_TRUE(StepUntilAnimationEnded("ChallengeScreen.ScreenAnchor.SoloPanel", "slideIn"));
        Press(kOk);
        // The loading time is not fixed, so the loop polls frame by frame; the cap turns a load
        // that never ends into a failed assertion instead of a hang.
        for (int i = 0; i < kStepCap && !challenge->IsGameScreenLoaded(); ++i) Frames(1);
        // A failure returns only from this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(challenge->IsGameScreenLoaded());
    }

    // Handles by band index: 0 sings, 1 has no part, 2 drums and 3 plays guitar. Some tests change
    // a part afterwards.
    std::vector<MusicianHandle*> band;
    int32_t savedCost_ = 0;
};

TEST_F(ChallengeScreenTest, EntriesKeepTheirBandPositionAndTheSoloedAreNotOfferedAgain) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr) << "the challenge screen is registered with the hub";
    EXPECT_EQ(challenge->GetSolosLeft(), 3);
    challenge->OpenForMusician(band[2]);
    ASSERT_TRUE(challenge->IsOpen());
    EXPECT_EQ(challenge->GetMusician(), band[2]);
    // Entry numbers are band positions counted from 1. The idle member at index 1 leaves a gap at
    // 2, and the guitarist at index 3 is still entry 4.
    EXPECT_NE(Find(std::string(kPicker) + ".muso_entry_1"), nullptr);
    EXPECT_EQ(Find(std::string(kPicker) + ".muso_entry_2"), nullptr) << "no part, no solo";
    EXPECT_NE(Find(std::string(kPicker) + ".muso_entry_3"), nullptr);
    EXPECT_NE(Find(std::string(kPicker) + ".muso_entry_4"), nullptr);
    // The first musician must stay selected, so tests that want another one close the screen
    // before opening it again.
    challenge->OpenForMusician(band[0]);
    EXPECT_EQ(challenge->GetMusician(), band[2]) << "an opening while open is ignored";

    ASSERT_TRUE(StepUntilAnimationEnded("ChallengeScreen.ScreenAnchor.SoloPanel", "slideIn"));
    Press(kBack);
    ASSERT_TRUE(StepUntilClosed(challenge));
    // Leaving by Back clears no memory of the choice, which is what a later opening without a
    // musician falls back on.
    EXPECT_EQ(challenge->GetLastMusician(), band[2]);
    EXPECT_FALSE(challenge->HasAnySoloed()) << "Back is no solo";
}

// The panel's inspirado figure shows the player's inspirado from the
// panel's first frame at each opening: it counted up from nothing.
TEST_F(ChallengeScreenTest, TheInspiradoFigureStandsAtTheInspiradoFromEachOpening) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    // Two amounts in a row show that the second opening does not start from the first one's
    // figure; 1234 also passes through the thousands format.
    for (const int32_t inspirado : {100, 1234}) {
        SCOPED_TRACE(inspirado);
        server->SetStat("inspirado", inspirado);
        challenge->OpenForMusician(band[2]);
        ASSERT_TRUE(challenge->IsOpen());
        const std::string expected = FormatNumberLocalized(inspirado).CStr();
        // The text is compared before each step, so frame 0 is the state straight after opening,
        // and a count-up at any point in the 30 frames would be caught.
        for (int frame = 0; frame < 30; ++frame) {
            auto* figure = dynamic_cast<Gantry::ComponentText*>(Find(kInspiradoFigure));
            ASSERT_NE(figure, nullptr);
            ASSERT_EQ(std::string(figure->GetDisplayText().CStr()), expected) << "frame " << frame;
            Frames(1);
        }
        ASSERT_TRUE(StepUntilAnimationEnded("ChallengeScreen.ScreenAnchor.SoloPanel", "slideIn"));
        Press(kBack);
        ASSERT_TRUE(StepUntilClosed(challenge));
    }
}

// The panel slides in to where the screen file puts it, and the chosen
// musician's name is drawn once: the header and the picker's card both
// showed it, one above the other at the top of the window.
TEST_F(ChallengeScreenTest, ThePanelStandsInPlaceAndNamesItsMusicianOnce) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    challenge->OpenForMusician(band[2]);
    ASSERT_TRUE(StepUntilAnimationEnded("ChallengeScreen.ScreenAnchor.SoloPanel", "slideIn"));
    const Gantry::UIRect panel = Find("ChallengeScreen.ScreenAnchor.SoloPanel")->GetWorldBounds();
    EXPECT_FLOAT_EQ(panel.x0, 130.0f);
    EXPECT_FLOAT_EQ(panel.y0, 60.0f);
    // An empty name would match every empty text component, so it is ruled out before counting.
    const std::string name = band[2]->GetRecord()->name;
    ASSERT_FALSE(name.empty());
    int drawn = 0;
    std::function<void(Gantry::Component*)> visit = [&](Gantry::Component* c) {
        // A hidden or fully transparent component ends the walk for its whole branch, so names
        // below it do not count as drawn.
        if (c == nullptr || !c->IsActive() || c->GetWorldColour().a == 0) return;
        auto* text = c->FindProperty<Gantry::AsciiString>("text");
        // Only a text equal to the whole name counts; a sentence that contains the name does not.
        if (dynamic_cast<Gantry::ComponentText*>(c) != nullptr && text != nullptr &&
            name == text->GetValue().CStr())
            ++drawn;
        // Children are reached by first child and next sibling, so the walk goes depth first
        // through the visible tree.
        for (Gantry::Component* child = c->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            visit(child);
    };
    visit(Find("ChallengeScreen"));
    EXPECT_EQ(drawn, 1) << name << " is drawn " << drawn << " times";
}

// The panel reads as finished: OK's caption stands in the middle of its
// button, the drink can stands beside the musician's card, and the levels
// lie across the panel clear of everything else on it (they stood over the
// window's top edge while the panel's middle stood empty).
TEST_F(ChallengeScreenTest, ThePanelsPartsStandWhereTheyRead) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    challenge->OpenForMusician(band[2]);
    ASSERT_TRUE(StepUntilAnimationEnded("ChallengeScreen.ScreenAnchor.SoloPanel", "slideIn"));
    // Uses EXPECT because a lambda that returns a value cannot contain ASSERT; a missing component
    // gives an empty rectangle and the test continues.
    auto box = [this](const std::string& path) {
        Gantry::Component* c = Find(path);
        EXPECT_NE(c, nullptr) << path;
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c);
        return visual != nullptr ? visual->GetWorldBounds() : Gantry::UIRect{};
    };
    // Boxes are apart when one ends where the other begins or earlier, on either axis. Shared
    // edges are allowed: a box ending at x 100 and one starting at 100 do not overlap.
    auto apart = [](const Gantry::UIRect& a, const Gantry::UIRect& b) {
        return a.x0 >= b.x1 || b.x0 >= a.x1 || a.y0 >= b.y1 || b.y0 >= a.y1;
    };
    const Gantry::UIRect ok = box(kOk), caption = box(std::string(kOk) + ".Caption");
    // Half the sum of two opposite edges is the centre; the caption may sit up to one unit off to
    // allow for rounding.
    EXPECT_NEAR((caption.y0 + caption.y1) / 2, (ok.y0 + ok.y1) / 2, 1.0f) << "OK sits off its middle";
    EXPECT_NEAR((caption.x0 + caption.x1) / 2, (ok.x0 + ok.x1) / 2, 1.0f);

    const std::string selection = "ChallengeScreen.ScreenAnchor.SoloPanel@MusicianSelectionArea";
    const std::string item = std::string(kPicker) + ".muso_entry_3";
    // Under the card and its bar, beside the badge, clear of the picker
    // (which would take its touches).
    const Gantry::UIRect card = box(item + ".MusicianImageArea"), can = box(selection + ".DrinkButton"),
                         badge = box(selection + ".InstrumentBadge");
    EXPECT_TRUE(apart(can, box(kPicker))) << "the picker covers the can";
    EXPECT_LE(can.y0 - card.y1, 30.0f) << "the can floats away under the card";
    // Both comparisons together mean that the horizontal spans overlap, so the can is at least
    // partly below the card.
    EXPECT_TRUE(can.x0 < card.x1 && card.x0 < can.x1) << "the can stands outside the card's column";
    // Overlapping vertical spans and no common area can only mean side by side, which is how the
    // test expresses a shared row.
    EXPECT_TRUE(can.y0 < badge.y1 && badge.y0 < can.y1 && apart(can, badge))
        << "the can leaves the badge's row";

    const Gantry::UIRect panel = box("ChallengeScreen.ScreenAnchor.SoloPanel");
    // Everything the level labels must keep clear of; a new part on the panel belongs in this list
    // to be covered.
    const std::string others[] = {kOk,
                                  kBack,
                                  "ChallengeScreen.ScreenAnchor.SoloPanel@InspiradoArea",
                                  "ChallengeScreen.ScreenAnchor.SoloPanel@MusoIdArea",
                                  item,
                                  selection + ".InstrumentBadge",
                                  selection + ".DrinkButton",
                                  "ChallengeScreen.ScreenAnchor.SoloPanel@SoloSelectionArea.SoloPicker"};
    // Five labels against eight parts make forty pairs, and each label must also lie wholly inside
    // the panel.
    for (int i = 0; i < 5; ++i) {
        const std::string label = "ChallengeScreen.ScreenAnchor@AttributeLabels.Att_" + std::to_string(i);
        SCOPED_TRACE(label);
        const Gantry::UIRect l = box(label);
        EXPECT_TRUE(l.x0 >= panel.x0 && l.x1 <= panel.x1 && l.y0 >= panel.y0 && l.y1 <= panel.y1);
        for (const std::string& other : others) EXPECT_TRUE(apart(l, box(other))) << "over " << other;
    }
}

// Each musician's card shows the musician's picture, and OK draws its
// button frame, blue while the solo is affordable and grey once it is not.
TEST_F(ChallengeScreenTest, TheCardsShowTheirMusiciansAndOkItsFrame) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    challenge->OpenForMusician(band[2]);
    ASSERT_TRUE(StepUntilAnimationEnded("ChallengeScreen.ScreenAnchor.SoloPanel", "slideIn"));
    // The three band positions with a part; position 2 has no entry to look at.
    for (int position : {1, 3, 4}) {
        const std::string image =
            std::string(kPicker) + ".muso_entry_" + std::to_string(position) + ".MusicianImageArea";
        auto* texture = dynamic_cast<Gantry::ComponentTexture*>(Find(image));
        ASSERT_NE(texture, nullptr) << image;
        EXPECT_NE(texture->GetTexture(), nullptr) << image << " draws no picture";
    }
    // The assertions inside return from the lambda only, so a failed first frame check does not
    // stop the second one.
    auto expectOkFrame = [this](const char* frameName) {
        auto* sprite =
            dynamic_cast<Gantry::ComponentTexture*>(Find(std::string(kOk) + ".ComponentCappedSprite"));
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->GetTexture(), nullptr) << "OK draws no frame";
        Gantry::SmartPtr<Gantry::SpriteFrame> frame =
            Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(frameName);
        ASSERT_TRUE(frame) << frameName;
        const Gantry::Vector2 at = sprite->GetTexCoordPos(), size = sprite->GetTexCoordSize();
        // The component gives a position and a size while the sprite frame holds two corners, so
        // the size is added: a position of 0.25 and a size of 0.5 give a far edge of 0.75.
        const float box[4] = {at.x, at.y, at.x + size.x, at.y + size.y};
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(box[i], frame->texCoords[i]) << frameName << " corner " << i;
        EXPECT_GT(sprite->GetWorldColour().a, 0);
    };
    expectOkFrame("btn_blue_off.png");
    server->SetStat("inspirado", 0);
    // The stat was written directly on the back end, so the test raises the currency event itself,
    // with the inspirado mask, to make the panel look at its button again.
    model->OnCurrencyChanged.Raise(kCounterMaskInspirado, model, 0);
    Frames(2);
    expectOkFrame("btn_grey.png");
}

TEST_F(ChallengeScreenTest, SoloLevelsOutsideOneToFourAreClamped) {
    // Costs are read from the settings and not written out as numbers, so a change of balance does
    // not break the test.
    BalanceSettings& settings = *BalanceSettings::GetInstance();
    struct Case {
        int32_t stat;
        int32_t level;
        int32_t cost;
    };
    // Level n uses the cost numbered n - 1. A stat of 9 becomes level 4 and costs soloEnergyCost3;
    // -3 becomes level 1 and costs soloEnergyCost0.
    const Case cases[] = {{0, 1, settings.soloEnergyCost0},
                          {-3, 1, settings.soloEnergyCost0},
                          {2, 2, settings.soloEnergyCost1},
                          {4, 4, settings.soloEnergyCost3},
                          {9, 4, settings.soloEnergyCost3}};
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stat);
        // The stat belongs to the singer's skill, so the panel is opened for band[0], the singer.
        server->SetStat("lyrics_solo", c.stat);
        challenge->OpenForMusician(band[0]);
        ASSERT_TRUE(challenge->IsOpen());
        EXPECT_EQ(challenge->GetSoloLevel(), c.level);
        EXPECT_EQ(challenge->GetEnergyCost(), c.cost);
        EXPECT_EQ(Text("ChallengeScreen@SoloPicker.lyrics.Level"), "LEVEL " + std::to_string(c.level));
        // Closing is needed between cases because an opening while the panel is open is ignored
        // and would keep the old level.
        challenge->Close();
        Frames(2);
    }
}

// Without a musician the panel opens for the last one, or with nobody
// remembered for the first listed; it never refuses with a sound, even with
// nobody left to list.
TEST_F(ChallengeScreenTest, WithoutAMusicianItOpensForTheLastOneWithoutASound) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    challenge->OpenForMusician(nullptr);
    ASSERT_TRUE(challenge->IsOpen()) << "the store's reopen with nobody remembered";
    // Nobody is remembered yet, so the choice falls on the first listed entry.
    EXPECT_EQ(challenge->GetMusician(), band[0]);
    challenge->Close();
    Frames(2);

    challenge->OpenForMusician(band[3]);
    challenge->Close();
    Frames(2);
    challenge->OpenForMusician(nullptr);
    EXPECT_EQ(challenge->GetMusician(), band[3]) << "the last musician";
    challenge->Close();
    Frames(2);

    // Without a part nobody can be listed, which leaves the panel open but empty in the next step.
    for (MusicianHandle* member : band) member->stateCode = kRoleIdle;
    audio.sounds.clear();
    challenge->OpenForMusician(nullptr);
    EXPECT_TRUE(challenge->IsOpen());
    EXPECT_EQ(audio.CountSound(174), 0);
    challenge->Close();
    Frames(2);
    // The other way in behaves differently with the same empty list: it refuses to open and plays
    // sound 174 once.
    challenge->OpenForFirstAvailable();
    EXPECT_FALSE(challenge->IsOpen());
    EXPECT_EQ(audio.CountSound(174), 1);
}

// The remembered musician may have left the band (and its handle gone) by
// the store's reopen: the panel opens for the first listed instead of
// reading the freed handle.
TEST_F(ChallengeScreenTest, ALastMusicianWhoLeftTheBandIsNotRead) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    challenge->OpenForMusician(band[3]);
    challenge->Close();
    Frames(2);
    // Confirms that the screen really holds the handle that is about to go; otherwise the
    // reopening below would prove nothing.
    ASSERT_EQ(challenge->GetLastMusician(), band[3]);
    // The id is read before the call. Afterwards band[3] is a stale pointer and must not be
    // dereferenced, here or by the screen.
    BandModel::GetInstance()->RemoveBandMember(band[3]->id);
    challenge->OpenForMusician(nullptr);
    ASSERT_TRUE(challenge->IsOpen());
    EXPECT_EQ(challenge->GetMusician(), band[0]);
    challenge->Close();
    Frames(2);
}

// With the cost set above 30, a player between 30 and the cost finds the
// panel's input off at "slideIn" and no store; below 30 the store opens.
TEST_F(ChallengeScreenTest, ShortOfTheCostThePanelLocksAndOnlyBelowThirtyTheStoreOpens) {
    struct Case {
        int32_t inspirado;
        bool store;
    };
    // At a cost of 40, 35 is too little for a solo but not below 30, while 20 is below both
    // limits. TearDown restores the setting.
    BalanceSettings::GetInstance()->soloInspiradoCost = 40;
    for (const Case c : {Case{35, false}, Case{20, true}}) {
        SCOPED_TRACE(c.inspirado);
        server->SetStat("inspirado", c.inspirado);
        ChallengeScreen* challenge = Challenge();
        ASSERT_NE(challenge, nullptr);
        challenge->OpenForMusician(band[0]);
        ASSERT_TRUE(StepUntilAnimationEnded("ChallengeScreen.ScreenAnchor.SoloPanel", "slideIn"));
        // One more frame after the slide-in lets the shortage take effect before the store and the
        // panel's input are read.
        Frames(1);
        UIController* shop = hub->GetChild(HubChild::Shop);
        EXPECT_EQ(shop->IsOpen(), c.store);
        EXPECT_FALSE(
            Find("ChallengeScreen.ScreenAnchor.SoloPanel")->FindProperty<bool>("inputEnabled")->GetValue());
        if (shop->IsOpen()) {
            // The store hangs under the challenge and not directly under the hub, so closing it
            // leads back to this panel.
            EXPECT_EQ(shop->GetParent(), challenge);
            shop->Close();
            // Gives the store time to slide out before the challenge closes and the next case
            // fetches the screen again.
            Frames(20);
        }
        challenge->Close();
        Frames(2);
    }
}

// Opening over a loaded solo game puts its flames indicator out.
TEST_F(ChallengeScreenTest, OpeningOverALoadedSoloGamePutsItsFlamesOut) {
    // Puts the game screen up without any solo, so its flames component exists before the panel
    // opens.
    Gantry::UIManager::GetInstance().DisplayScreen(ChallengeScreen::kGameScreen);
    Gantry::Component* flames = ChallengeParts::Flames.Resolve();
    ASSERT_NE(flames, nullptr);
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    challenge->OpenForMusician(band[0]);
    EXPECT_TRUE(flames->IsAnimationPlaying("off", true));
    challenge->Close();
    Frames(2);
}

TEST_F(ChallengeScreenTest, TheLastDrinkFillsTheMusicianAndThenTheDrinkButtonOpensTheStore) {
    constexpr const char* kDrink =
        "ChallengeScreen.ScreenAnchor.SoloPanel@PanelContentsBackground.MusicianSelectionArea.DrinkButton";
    // A single drink, so the first press uses up the stock and the second finds none.
    server->SetStat("energy_drinks", 1);
    band[0]->GetRecord()->energy = 3.0f;
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    challenge->OpenForMusician(band[0]);
    ASSERT_TRUE(StepUntilAnimationEnded("ChallengeScreen.ScreenAnchor.SoloPanel", "slideIn"));
    // The plus marks a button that leads to the store, so it must be off while a drink is left.
    EXPECT_FALSE(IsEnabled(std::string(kDrink) + ".PlusTex"));
    Press(kDrink);
    EXPECT_EQ(server->GetStat("energy_drinks"), 0);
    // One drink lifts the energy from 3 to 7.
    EXPECT_FLOAT_EQ(band[0]->GetRecord()->energy, 7.0f);
    auto* drinkArea = dynamic_cast<ComponentMusicianDragDropArea*>(
        Find("ChallengeScreen.ScreenAnchor.SoloPanel@MusoIdArea.EnergyBar.AnimatedDrink"));
    ASSERT_NE(drinkArea, nullptr);
    // The smart pointer keeps the node alive after the screen drops it, so its missing parent can
    // still be checked below.
    Gantry::SmartPtr<SceneNode> drinking = drinkArea->GetNode();
    ASSERT_NE(drinking.Get(), nullptr) << "the drink shows over the energy bar";
    EXPECT_NE(drinking->GetParent(), nullptr);
    EXPECT_TRUE(Find(kDrink)->FindProperty<bool>("inputEnabled")->GetValue())
        << "one drink: the button stays";
    Frames(100);  // 1.67 s
    EXPECT_FALSE(IsEnabled(std::string(kDrink) + ".PlusTex"));
    // 100 frames are about 1.67 s and 110 about 1.83 s, so the two checks enclose the 1.8 s mark.
    Frames(10);
    EXPECT_TRUE(IsEnabled(std::string(kDrink) + ".PlusTex")) << "the plus shows 1.8 s after the drink";
    EXPECT_EQ(drinking->GetParent(), nullptr) << "the drink has gone with it";
    // With no drinks left, the same button now opens the store as a child of this panel.
    Press(kDrink);
    UIController* shop = hub->GetChild(HubChild::Shop);
    EXPECT_TRUE(shop->IsOpen());
    EXPECT_EQ(shop->GetParent(), challenge);
}

TEST_F(ChallengeScreenTest, TheFirstTutorialSoloWaitsForTheHintAndMovesTheTutorialOn) {
    server->SetStat("tutorial", 5);
    // As the model's first-solo prompt leaves it: the clock and the charts held.
    model->Pause(kPauseSoloPrompt);
    // The hold has three parts: a pause reason, an open-screen count and a chart hold. Opening the
    // challenge has to lift what the prompt left behind.
    model->AddOpenScreens(kPauseSoloPrompt);
    model->chartHoldReasons |= kChartHoldSoloPrompt;
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    challenge->OpenForMusician(band[0]);
    ASSERT_TRUE(challenge->IsOpen());
    EXPECT_EQ(CountPosted("FirstSoloAppear"), 1);
    // The opening itself moves the tutorial from 5 to 6, before OK is pressed.
    EXPECT_EQ(server->GetStat("tutorial"), 6);
    // Only the solo prompt's bit is looked at, since other reasons may pause the clock at the same
    // time.
    EXPECT_EQ(model->GetPauseReasons() & kPauseSoloPrompt, 0u);
    EXPECT_EQ(model->chartHoldReasons, 0u) << "the charts would stand still for good: no sales";
    EXPECT_FALSE(Find(kOk)->FindProperty<bool>("inputEnabled")->GetValue());
    EXPECT_FALSE(IsEnabled(kBack)) << "no way back before step 6";
    // Stands in for the end of the hint; until this call OK is visible but takes no input.
    challenge->EnableOkButton();
    EXPECT_TRUE(Find(kOk)->FindProperty<bool>("inputEnabled")->GetValue());
}

TEST_F(ChallengeScreenTest, TheSoloOptionOfTheMenuOpensThePanelForItsMusician) {
    ContextualMenu& menu = PlugContextualMenu();
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    // The option is tried in the recording phase, with the band's parts already cast.
    model->SetPhase(kPhaseRecording);
    SoloContextOption solo(menu);
    solo.OnSelected(band[3]);
    ASSERT_TRUE(challenge->IsOpen());
    EXPECT_EQ(challenge->GetMusician(), band[3]);
}

TEST_F(ChallengeScreenTest, TheStoreOverTheGameHoldsItAndWhatWasBoughtCanBeTapped) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenSoloGame(challenge, band[0]));
    challenge->StartSolo();
    Frames(30);
    challenge->OpenShopInspirado();
    UIController* shop = hub->GetChild(HubChild::Shop);
    ASSERT_TRUE(shop->IsOpen());
    EXPECT_TRUE(challenge->IsSoloPausedByShop());
    // Taken after the store has opened, so any later difference would be time running under the
    // store.
    const float timeLeft = challenge->GetRules().GetTimeLeft();
    Frames(120);
    // Compared exactly, because a held clock is not touched at all; 120 frames would otherwise
    // cost about two seconds.
    EXPECT_EQ(challenge->GetRules().GetTimeLeft(), timeLeft);

    server->SetStat("inspirado", server->GetStat("inspirado") + 50);  // bought in the store
    shop->Close();
    for (int i = 0; i < kStepCap && shop->IsOpen(); ++i) Step();  // the store slides out
    ASSERT_FALSE(shop->IsOpen());
    // Taps left are taken anew from the inspirado once the store has gone, so the 50 just bought
    // are usable in the running solo.
    EXPECT_EQ(challenge->GetRules().GetTapsLeft(), server->GetStat("inspirado"));
    // 25 frames are about 0.42 s and 35 about 0.58 s, so the checks lie on either side of the half
    // second.
    Frames(25);
    EXPECT_TRUE(challenge->IsSoloPausedByShop()) << "the game resumes half a second later";
    Frames(10);
    EXPECT_FALSE(challenge->IsSoloPausedByShop());
    // Shows that the clock runs again, and not merely that the pause flag has been dropped.
    EXPECT_LT(challenge->GetRules().GetTimeLeft(), timeLeft);
    // The store left the inspirado button on the lower layer: it still
    // takes a tap, and the store comes again.
    const std::string button = ".PlayerAttributes.BucketsContainer.InspiradoButton";
    EXPECT_EQ(Find(button)->GetLayer(), 0);
    ASSERT_TRUE(Press(button)) << ExplainTouch(button);
    Frames(2);
    EXPECT_TRUE(shop->IsOpen());
}

// The time bars follow the clock only on frames the game runs; at a calm
// intensity the overlay's "noPulse" starts again every frame.
TEST_F(ChallengeScreenTest, TheBarsMoveOnlyWhileTheGameRunsAndNoPulseRestartsEachFrame) {
    const std::string mp3 = "ChallengeGameScreen.SoloGameScreen@NewMp3Solo";
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenSoloGame(challenge, band[0]));
    auto width = [&](const char* bar) {
        return Find(mp3 + "@" + bar)->FindProperty<float>("width")->GetValue();
    };
    // An arbitrary width the game would not set by itself; it survives three frames only if
    // nothing updates the bar before the solo starts.
    Find(mp3 + "@Bar")->SetProperty<float>("width", 123.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(width("Bar"), 123.0f) << "set before the solo started";
    challenge->StartSolo();
    Frames(1);
    EXPECT_FLOAT_EQ(width("Bar"), static_cast<float>(challenge->GetRules().GetBarWidth()));
    // The overlay has to follow the bar, or its pulse would cover a different stretch of time than
    // the bar shows.
    EXPECT_FLOAT_EQ(width("BarOverlay"), width("Bar"));

    Gantry::Component* overlay = Find(mp3 + "@BarOverlay");
    std::vector<float> left;
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        ASSERT_TRUE(overlay->IsAnimationPlaying("noPulse", false));
        // Sampled once a frame. An animation left running would have less time remaining at each
        // sample, while one restarted each frame gives the same value four times.
        left.push_back(overlay->GetAnimationTimeRemaining("noPulse", false));
    }
    for (float l : left) EXPECT_FLOAT_EQ(l, left.front());
}

// Under the store the stage steps down: its studio pictures and the
// musician's anchor drop to layer 0 and the solo's effects go off the stage;
// half a second after the store closes all comes back.
TEST_F(ChallengeScreenTest, TheStoreTakesTheStageDownAndResumingPutsItBack) {
    const std::string stage = "ChallengeGameScreen.SoloGameScreen";
    const std::string anchorPath = stage + ".MusicianAnchor";
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenSoloGame(challenge, band[0]));
    challenge->StartSolo();
    Frames(10);
    // Returns five layers in a fixed order, the four studio pictures and then the musician's
    // anchor, so one comparison covers the whole stage.
    auto layers = [&] {
        std::vector<int32_t> out;
        for (int k = 0; k < 4; ++k)
            out.push_back(Find(stage + ".Overlays.ComponentGameLayerSprite" + std::to_string(k))->GetLayer());
        out.push_back(Find(anchorPath)->GetLayer());
        return out;
    };
    const std::vector<int32_t> up(5, 1), down(5, 0);
    EXPECT_EQ(layers(), up);
    // Effects are placed in world space, so the expected point is worked out from a height in the
    // anchor's own space.
    auto anchorAt = [&](float y) {
        const Gantry::Vector2 p = Find(anchorPath)->LocalToWorld({0.0f, y});
        return p;
    };
    auto expectAt = [&](const char* effect, float y) {
        // Checked first because indexing the map with a missing name would insert a default
        // position and compare against that.
        ASSERT_EQ(effects.movedTo.count(effect), 1u) << effect;
        EXPECT_FLOAT_EQ(effects.movedTo[effect].x, anchorAt(y).x) << effect;
        EXPECT_FLOAT_EQ(effects.movedTo[effect].y, anchorAt(y).y) << effect;
    };

    challenge->OpenShopInspirado();
    UIController* shop = hub->GetChild(HubChild::Shop);
    ASSERT_TRUE(shop->IsOpen());
    EXPECT_EQ(layers(), down);
    // The heights are the normal ones plus 1000: -5 becomes 995 and 50 becomes 1050, which moves
    // the effects off the stage without stopping them.
    expectAt("soloMiddle", 995.0f);
    expectAt("soloFogBack", 1050.0f);
    expectAt("soloFront", 1050.0f);

    shop->Close();
    for (int i = 0; i < kStepCap && shop->IsOpen(); ++i) Step();
    ASSERT_FALSE(shop->IsOpen());
    Frames(25);
    // The store is already closed here, so the stage must wait for the game's delayed resume and
    // not for the store.
    EXPECT_EQ(layers(), down) << "the stage comes back with the game, half a second later";
    Frames(10);
    ASSERT_FALSE(challenge->IsSoloPausedByShop());
    EXPECT_EQ(layers(), up);
    // Back at the original heights, so nothing of the shift by 1000 remains after a visit to the
    // store.
    expectAt("soloMiddle", -5.0f);
    expectAt("soloFogBack", 50.0f);
    expectAt("soloFront", 50.0f);
}

// The taps a solo has spent stay off the inspirado counter while the store
// holds the solo: a delayed update falling due then shows the spendable
// inspirado less those taps, and only then.
TEST_F(ChallengeScreenTest, ADelayedInspiradoUpdateUnderTheStoreLeavesTheSolosTapsOff) {
    constexpr const char* kInspiradoText = ".PlayerAttributes.BucketsContainer.InspiradoButton.InspiradoText";
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenSoloGame(challenge, band[0]));
    challenge->StartSolo();
    Frames(5);
    // Three taps, so the number taken off the counter further down is 3.
    for (int i = 0; i < 3; ++i) challenge->OnSoloButtonPressed();
    ASSERT_EQ(challenge->GetInspiradoTapsUsed(), 3);
    HubCounters& counters = hub->GetCounters();

    // Not held by the store: the update shows what may be spent.
    counters.RefreshInspiradoCounter(0.2f);
    // 20 frames are about 0.33 s, enough for an update delayed by 0.2 s; the empty queue confirms
    // that it ran.
    Frames(20);
    ASSERT_EQ(counters.CountDelayedUpdates(), 0u);
    EXPECT_EQ(Text(kInspiradoText), std::to_string(counters.GetSpendableInspirado()));

    challenge->OpenShopInspirado();
    ASSERT_TRUE(challenge->IsSoloPausedByShop());
    server->SetStat("inspirado", server->GetStat("inspirado") + 50);  // bought in the store
    // The same delayed update as before, now with the solo held, so the store is the only reason
    // for a different figure.
    counters.RefreshInspiradoCounter(0.2f);
    Frames(20);
    ASSERT_EQ(counters.CountDelayedUpdates(), 0u);
    // The purchase is included in the spendable amount and the three taps are taken off it.
    // Without the subtraction the counter would give the player back inspirado already spent.
    EXPECT_EQ(Text(kInspiradoText), std::to_string(counters.GetSpendableInspirado() - 3));
}

TEST_F(ChallengeScreenTest, ADrummersSoloRunsToItsResultsAndCountsTowardTheUnlock) {
    server->SetStat("tutorial", 6);
    // One drum solo short of the unlock, so this solo takes the count to 0 and sets the unlock
    // stat.
    server->SetStat("numDrumSolosLeftForUnlock", 1);
    TutorialSteps tutorial;
    AnalyticsReporter::GetInstance().EnableSending();
    Gantry::EventDispatcher::GetInstance().Subscribe("tutorial", &tutorial, &TutorialSteps::On);
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    challenge->OpenForMusician(band[2]);
    ASSERT_TRUE(StepUntilAnimationEnded("ChallengeScreen.ScreenAnchor.SoloPanel", "slideIn"));
    // Read before OK, because the fee is taken by the press itself and not when the game starts.
    const int32_t inspirado = server->GetStat("inspirado");
    Press(kOk);
    EXPECT_EQ(server->GetStat("inspirado"), inspirado - BalanceSettings::GetInstance()->soloInspiradoCost);
    for (int i = 0; i < kStepCap && !challenge->IsGameScreenLoaded(); ++i) Frames(1);
    ASSERT_TRUE(challenge->IsGameScreenLoaded());
    EXPECT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseSolo));
    EXPECT_TRUE(challenge->HasAnySoloed());

    challenge->StartSolo();  // the studio's intro has ended
    ASSERT_TRUE(challenge->IsSoloActive());
    Frames(30);
    // A hint over the game holds its clock until it goes.
    const float timeLeft = challenge->GetRules().GetTimeLeft();
    model->Pause(kPauseHint);
    Frames(120);
    EXPECT_EQ(challenge->GetRules().GetTimeLeft(), timeLeft);
    model->Unpause(kPauseHint);
    // A single frame is enough to show that the clock falls again once the hint's reason is
    // lifted.
    Frames(1);
    EXPECT_LT(challenge->GetRules().GetTimeLeft(), timeLeft);
    // Lets the solo run out by itself; 1200 frames are about 20 s, after which the phase check
    // fails instead of looping on.
    for (int i = 0; i < 1200 && model->GetPhase() == kPhaseSolo; ++i) Frames(1);
    ASSERT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseSoloDone));
    EXPECT_FALSE(challenge->IsSoloActive());
    challenge->OnCollectPressed();
    challenge->OnCollectPressed();  // a second press collects nothing more
    ASSERT_TRUE(StepUntilClosed(challenge));
    // The rules keep their score after the screen has closed, so it can still be read here.
    EXPECT_GT(challenge->GetRules().GetStandardPoints(), 0);
    EXPECT_EQ(server->GetStat("numDrumSolosLeftForUnlock"), 0);
    EXPECT_EQ(server->GetStat("unlock_sherman_classic"), 1);
    EXPECT_EQ(CountPosted("shermanclassicUnlock"), 1);
    EXPECT_NE(model->GetPhase(), static_cast<uint32_t>(kPhaseSoloDone));
    EXPECT_EQ(challenge->GetMusician(), nullptr);
    // Unlike Back, a finished solo forgets the musician, so a later opening without one starts
    // from the list.
    EXPECT_EQ(challenge->GetLastMusician(), nullptr) << "the hub cleans up after the game";
    EXPECT_EQ(std::count(tutorial.steps.begin(), tutorial.steps.end(), "T008"), 1);
}

// Without a studio of its own the solo shows the hub's room: the soloist's
// figure on the stage is the room's, and the hub's clean-up gives the room
// its view back once.
TEST_F(ChallengeScreenTest, TheSoloShowsTheHubsRoomAndGivesItsViewBack) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    // The figure has to be in the room before the game screen loads, as the stage looks it up
    // then.
    SpriteNode* figure = studio.AddFigure(band[0]);
    ASSERT_NO_FATAL_FAILURE(OpenSoloGame(challenge, band[0]));
    auto* overlay = dynamic_cast<ComponentGameLayerSprite*>(
        Find("ChallengeGameScreen.SoloGameScreen.Overlays.ComponentGameLayerSprite0"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetNode(), figure);
    // The view must still be on loan while the game is up; the count becomes 1 only after the
    // clean-up.
    EXPECT_EQ(studio.CountAsked("restore view"), 0);

    challenge->StartSolo();
    // Ends the solo without playing through its time, since only the stage and the clean-up matter
    // here.
    challenge->OnSoloFinished();
    challenge->OnCollectPressed();
    ASSERT_TRUE(StepUntilClosed(challenge));
    EXPECT_EQ(studio.CountAsked("restore view"), 1);
}

// The room as the stage sees it: the soloist's figure and the props by id.
class StageStudio : public ISoloStudio {
public:
    void StartMusicianOnFire(MusicianHandle*, int32_t) override {}
    void EndMusicianOnFire(MusicianHandle*) override {}
    void LaunchAttributeIcon(MusicianHandle*, int32_t, bool) override {}
    void RestoreView() override { ++restores; }
    SceneNode* FindMusicianNode(MusicianHandle* musician) override {
        // The same figure answers for any musician, so a match shows that the stage asked the
        // studio, not whom it asked for.
        return musician != nullptr ? figure.Get() : nullptr;
    }
    SceneNode* FindRoomNode(const char* id) override {
        auto it = props.find(id);
        // An unknown id gives null, which leaves the overlay empty.
        return it != props.end() ? it->second.Get() : nullptr;
    }

    Gantry::SmartPtr<SceneNode> figure{new SceneNode()};
    // A guitar is in the room on purpose of the lookup, yet the guitarist's case expects no prop
    // on the stage.
    std::map<std::string, Gantry::SmartPtr<SceneNode>> props{{"drums", new SceneNode()},
                                                             {"cymbal", new SceneNode()},
                                                             {"decks", new SceneNode()},
                                                             {"guitar", new SceneNode()}};
    int restores = 0;
};

class SoloStageTest : public ChallengeScreenTest {
protected:
    static constexpr const char* kStage = "ChallengeGameScreen.SoloGameScreen";
    void SetUp() override {
        ChallengeScreenTest::SetUp();
        // Raises the 100 of the base fixture, because one of these tests pays for several solos in
        // a row.
        server->SetStat("inspirado", 1000);
        challenge = Challenge();
        ASSERT_NE(challenge, nullptr);
        // The screen keeps only a pointer to this fixture's member, so it has to be set before a
        // game is opened and cleared before the fixture goes.
        challenge->SetStudio(&studio);
    }
    void TearDown() override {
        // Detached before the base tears down the hub; the null check covers a SetUp that failed
        // before the screen was fetched.
        if (challenge != nullptr) challenge->SetStudio(nullptr);
        ChallengeScreenTest::TearDown();
    }
    // Ends the game at once and collects nothing.
    void EndGame() {
        challenge->StartSolo();
        challenge->OnSoloFinished();
        challenge->OnCollectPressed();
        ASSERT_TRUE(StepUntilClosed(challenge));
    }
    SceneNode* Overlay(int k) {
        auto* sprite = dynamic_cast<ComponentGameLayerSprite*>(
            Find(std::string(kStage) + ".Overlays.ComponentGameLayerSprite" + std::to_string(k)));
        // Null means either no such component or a component without a node, so callers that
        // expect null accept both.
        return sprite != nullptr ? sprite->GetNode() : nullptr;
    }
    SceneNode* Mote(int i) {
        auto* area = dynamic_cast<ComponentMusicianDragDropArea*>(
            Find(std::string(kStage) + ".Overlays.SpotlightDust.dust_" + std::to_string(i)));
        return area != nullptr ? area->GetNode() : nullptr;
    }
    // Returns the index of the single lit sparkle, or a negative code: -1 for none, -2 for a
    // missing child, -3 for more than one and -4 for a partly faded one. Opacities 0, 255, 0 give
    // 1; 255, 255, 0 give -3. A result of at least 0 therefore proves that exactly one is lit.
    int LitSparkle(SceneNode* mote) {
        int lit = -1;
        for (int k = 0; k < 3; ++k) {
            SceneNode* sparkle = mote->GetChildByTag(k);
            if (sparkle == nullptr) return -2;
            if (sparkle->GetOpacity() == 255)
                lit = lit == -1 ? k : -3;
            else if (sparkle->GetOpacity() != 0)
                return -4;
        }
        return lit;
    }

    // Hides the base fixture's member of the same name: in these tests "studio" is the stage and
    // not the hub's room.
    StageStudio studio;
    ChallengeScreen* challenge = nullptr;
};

TEST_F(SoloStageTest, TheSoloistStandsOnTheStageWithTheirInstrument) {
    // The idle member becomes a DJ, which adds a case with one prop beside the drummer's two and
    // the guitarist's none.
    band[1]->stateCode = kRoleDj;
    struct Case {
        size_t member;
        const char* prop1;
        const char* prop2;
    } cases[] = {{2, "drums", "cymbal"}, {1, "decks", nullptr}, {3, nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        ASSERT_NO_FATAL_FAILURE(OpenSoloGame(challenge, band[c.member]));
        EXPECT_EQ(Overlay(0), studio.figure.Get());
        EXPECT_EQ(Overlay(1), c.prop1 != nullptr ? studio.props[c.prop1].Get() : nullptr);
        EXPECT_EQ(Overlay(2), c.prop2 != nullptr ? studio.props[c.prop2].Get() : nullptr);
        // The count runs on through all three cases, so each one is measured from its own starting
        // value.
        const int restores = studio.restores;
        EndGame();
        EXPECT_EQ(studio.restores, restores + 1) << "the hub's clean-up gives the room its view back";
    }
}

TEST_F(SoloStageTest, DustDriftsWithOneSparkleLitChangesAndFadesAtTheEnd) {
    ASSERT_NO_FATAL_FAILURE(OpenSoloGame(challenge, band[0]));
    // Checked before StartSolo: the dust is already drifting while the stage waits for the solo.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        SceneNode* mote = Mote(i);
        ASSERT_NE(mote, nullptr);
        EXPECT_GE(LitSparkle(mote), 0) << "exactly one of the three sparkles shows";
        EXPECT_EQ(ActionManager::GetInstance().GetActionCount(mote), 1u) << "the mote drifts";
    }
    challenge->StartSolo();
    EXPECT_FLOAT_EQ(challenge->GetSparkleTimer(), 1.0f);
    Frames(61);  // past the first second the sparkles change, and the timer starts over
    const float timer = challenge->GetSparkleTimer();
    // After 61 frames the timer has just restarted at a second or more and may have lost up to two
    // frames since. A timer that had not restarted would be near or below 0.
    EXPECT_GE(timer, 1.0f - 2 * kFrame);
    EXPECT_LT(timer, 1.5f);
    for (int i = 0; i < 10; ++i) EXPECT_GE(LitSparkle(Mote(i)), 0);

    // Holds the first mote so its opacity and actions can be read however the screen treats its
    // own reference.
    Gantry::SmartPtr<SceneNode> first = Mote(0);
    challenge->OnSoloFinished();
    challenge->OnCollectPressed();
    // Once the tally ends the motes stop drifting and fade out.
    for (int i = 0; i < kStepCap && first->GetOpacity() != 0; ++i) Frames(1);
    EXPECT_EQ(first->GetOpacity(), 0);
    // Two further frames let the finished fade leave the action list, so a count above zero would
    // mean a drift still running.
    Frames(2);
    EXPECT_EQ(ActionManager::GetInstance().GetActionCount(first.Get()), 0u)
        << "no drift left to bring it back";
    ASSERT_TRUE(StepUntilClosed(challenge));
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
