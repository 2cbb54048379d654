// The energy drink action over a formed band: which member takes which
// area and prop, the drink or the bark a tap gives, and reopening.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/Store/DrinkAction.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Runs the drink screen inside a started hub and checks it from outside, through component paths,
// recorded studio calls and the scripts sent. Each test sets roles, stats and missing figures
// first and then opens the screen, because areas, figures and props are checked as they stand
// after opening. Energy is set after opening, just before the tap that depends on it. Nodes are
// made under a name, so a test can read a sprite's node back as text such as "drums". One test
// swaps the recording studio for the hub's own.
constexpr const char* kBlackout = ".mainscreen@DrinkActionScreen.Blackout";

// The studio as the drink action sees it: one node per figure, prop and
// highlight; barks and highlight calls recorded.
class RecordingDrinkStudio : public IDrinkActionStudio {
public:
    // A musician in noFigure gets null, leaves centre untouched and uses up no column.
    SceneNode* FindFigure(MusicianHandle* musician, Gantry::Vector2& centre) override {
        if (noFigure.count(musician) != 0) return nullptr;
        // Apart, so that a tap finds one member's area only.
        auto [it, added] = columns.emplace(musician, static_cast<int>(columns.size()));
        // A musician keeps the column of the first lookup, since emplace leaves an existing entry
        // alone. The first three musicians asked for stand at x 100, 250 and 400, and reopening
        // the screen does not move them.
        centre = {100.0f + 150.0f * static_cast<float>(it->second), 200.0f};
        return NodeFor("figure " + musician->name);
    }
    SceneNode* GetHighlightNode(int32_t index) override {
        return NodeFor("highlight " + std::to_string(index));
    }
    void ShowHighlight(MusicianHandle*, int32_t index) override { shown.push_back(index); }
    void HideHighlight(int32_t index) override { hidden.push_back(index); }
    SceneNode* FindProp(const std::string& name) override { return NodeFor(name); }
    void ShowBark(const std::string& text, MusicianHandle*) override { barks.push_back(text); }
    Gantry::Vector2 GetViewOrigin() override { return {0.0f, 0.0f}; }

    // Makes the node on first request and returns the same one for that name afterwards. NameOf
    // relies on this, as it compares pointers. The map holds a reference, so a node outlives the
    // sprites that show it.
    SceneNode* NodeFor(const std::string& name) {
        Gantry::SmartPtr<SceneNode>& node = nodes[name];
        if (!node) node = Gantry::SmartPtr<SceneNode>(new SceneNode());
        return node.Get();
    }
    // The name of a node this studio handed out, empty for none.
    std::string NameOf(const SceneNode* node) const {
        // A null node matches no entry, because NodeFor fills an entry as soon as it creates it. A
        // cleared sprite therefore reads as an empty name.
        for (const auto& [name, held] : nodes)
            if (held.Get() == node) return name;
        return "";
    }

    std::map<std::string, Gantry::SmartPtr<SceneNode>> nodes;
    std::set<MusicianHandle*> noFigure;
    std::map<MusicianHandle*, int> columns;
    std::vector<int32_t> shown, hidden;
    std::vector<std::string> barks;
};

// Gives the tests a hub with a formed band and the drink screen wired to the recording studio.
// Tests change only the roles they are about.
class DrinkActionTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ASSERT_TRUE(StartHubWithBand());
        screen = dynamic_cast<DrinkActionScreen*>(hub->GetChild(HubChild::DrinkAction));
        ASSERT_NE(screen, nullptr);
        screen->SetStudio(&drinkStudio);
        // The tests index members 0 to 3.
        ASSERT_GE(model->GetBand().size(), 4u);
        // With one plain role for the whole band, areas follow band order: member 0 takes area 0,
        // member 1 area 1 and so on.
        for (MusicianHandle* m : model->GetBand()) m->stateCode = kRoleGuitar;
    }
    void TearDown() override {
        // The screen is still null when SetUp stopped before finding it. An open screen is closed
        // while the hub and the studio still exist.
        if (screen != nullptr && screen->IsOpen()) screen->Close();
        ScreenHarness::TearDown();
    }
    MusicianHandle* Member(size_t i) { return model->GetBand()[i]; }
    // Returns once the slide-in has ended, so that presses and checks meet a settled screen.
    void Open() {
        // Its id makes it a popup: the hub opens it on its next idle frame.
        hub->PushChild(screen);
        Step();
        ASSERT_TRUE(screen->IsOpen());
        ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen@DrinkActionScreen", "slideIn"));
    }
    std::string Area(int i) { return std::string(kBlackout) + ".musoArea_" + std::to_string(i); }
    // Tells two cases apart: an empty string means the sprite is there but shows no node of this
    // studio, while "(missing)" means no such sprite was found at the path.
    std::string PropShown(int slot) {
        auto* sprite = dynamic_cast<ComponentGameLayerSprite*>(
            Find(std::string(kBlackout) + ".ComponentGameLayerSpriteFront_" + std::to_string(slot)));
        return sprite != nullptr ? drinkStudio.NameOf(sprite->GetNode()) : "(missing)";
    }
    std::string FigureShown(int area) {
        auto* sprite =
            dynamic_cast<ComponentGameLayerSprite*>(Find(Area(area) + ".ComponentGameLayerSprite"));
        return sprite != nullptr ? drinkStudio.NameOf(sprite->GetNode()) : "(missing)";
    }
    // A missing button or property also reads as false, so a test that expects false should expect
    // true later, as the first one does after closing.
    bool HomeInput() {
        Gantry::Component* home = Find(".mainscreen@HomeButtonTab.ComponentButtonPush");
        auto* input = home != nullptr ? home->FindProperty<bool>("inputEnabled") : nullptr;
        return input != nullptr && input->GetValue();
    }
    // Setting the stat alone reaches only the server; the counters are told separately so that the
    // hub's shown number follows.
    void SetDrinks(int32_t drinks) {
        server->SetStat("energy_drinks", drinks);
        hub->GetCounters().OnCountersChanged(kCounterMaskAll, false);
    }

    RecordingDrinkStudio drinkStudio;
    DrinkActionScreen* screen = nullptr;
};

TEST_F(DrinkActionTest, TheFirstArcadePlayerTakesAreaZeroAndTheOthersFollowWithTheirProps) {
    // The level picks the arcade prop's name: level 2 is expected to show "arcade_2".
    server->SetStat("recgamelevel", 2);
    Member(0)->stateCode = kRoleDj;
    Member(1)->stateCode = kRoleRecVideoGame;
    Member(2)->stateCode = kRoleRecVideoGame;  // a second arcade player is not lifted
    // The practice flag is combined with the instrument, and the drums must still be recognised.
    Member(3)->stateCode = kRolePractice | kRoleDrums;
    Open();

    // Member 1 is moved to the front as the first arcade player. Member 0 follows, member 2 is
    // passed over, and member 3 closes up into area 2.
    EXPECT_EQ(screen->GetAreaMusician(0), Member(1));
    EXPECT_EQ(screen->GetAreaMusician(1), Member(0));
    EXPECT_EQ(screen->GetAreaMusician(2), Member(3));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsEnabled(Area(i))) << i;
    for (int i = 3; i < DrinkActionScreen::kAreaCount; ++i) EXPECT_FALSE(IsEnabled(Area(i))) << i;
    EXPECT_EQ(FigureShown(0), "figure " + Member(1)->name);
    // Prop slots do not follow the areas: the drums in slot 0 belong to member 3 in area 2, and
    // the arcade in slot 2 to member 1 in area 0.
    EXPECT_EQ(PropShown(0), "drums");
    EXPECT_EQ(PropShown(1), "decks");
    EXPECT_EQ(PropShown(2), "arcade_2");
    EXPECT_EQ(drinkStudio.shown, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_FALSE(HomeInput());

    // A press on the backdrop, outside the members' areas, closes the screen without sending a
    // drink.
    ASSERT_TRUE(Press(std::string(kBlackout) + ".Clickable"));
    EXPECT_FALSE(screen->IsOpen());
    EXPECT_EQ(CountScript("energy_drink"), 0);
    EXPECT_EQ(PropShown(2), "");
    EXPECT_EQ(FigureShown(0), "");
    // Closing hides one highlight per area, not just the three that were shown.
    EXPECT_EQ(drinkStudio.hidden.size(), static_cast<size_t>(DrinkActionScreen::kAreaCount));
    EXPECT_TRUE(HomeInput());
}

// A member the studio has no figure for yet would be lifted from nowhere.
TEST_F(DrinkActionTest, AMemberWithoutAFigureIsSkipped) {
    drinkStudio.noFigure.insert(Member(1));
    Open();
    EXPECT_EQ(screen->GetAreaMusician(0), Member(0));
    // The skipped member leaves no gap: member 2 moves up into area 1 and the last area stays
    // empty.
    EXPECT_EQ(screen->GetAreaMusician(1), Member(2));
    EXPECT_EQ(screen->GetAreaMusician(2), Member(3));
    EXPECT_EQ(screen->GetAreaMusician(3), nullptr);
    EXPECT_FALSE(IsEnabled(Area(3)));
}

TEST_F(DrinkActionTest, ATapGivesTheDrinkOrTheRightBarkAndAlwaysCloses) {
    struct Case {
        const char* what;
        bool fullEnergy;
        int32_t tutorial;
        int32_t drinks;
        bool drinkGiven;
        const char* bark;
    };
    // Full energy is decided before the drink count, so a full member with no drinks gets the
    // full-energy bark. In tutorial step 11 a full member is given the drink all the same.
    const Case cases[] = {
        {"tired, drinks", false, 13, 3, true, nullptr},
        {"tired, no drinks", false, 13, 0, false, DrinkActionScreen::kNoDrinksBark},
        {"full", true, 13, 3, false, DrinkActionScreen::kFullEnergyBark},
        {"full in tutorial 11", true, 11, 3, true, nullptr},
        {"full, no drinks", true, 13, 0, false, DrinkActionScreen::kFullEnergyBark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scripts and barks add up over the cases, and the checks below expect the result of a
        // single tap.
        scripts.clear();
        drinkStudio.barks.clear();
        server->SetStat("tutorial", c.tutorial);
        SetDrinks(c.drinks);
        Open();
        // Set after opening, so the tap has to judge the energy of that moment and not a value
        // kept from the opening.
        Member(0)->GetRecord()->energy = c.fullEnergy ? GetMaxMusicianEnergy() : 2.0f;
        ASSERT_EQ(screen->GetAreaMusician(0), Member(0));
        EXPECT_EQ(hub->GetCounters().Get(kCounterDrinks).shown, c.drinks);
        ASSERT_TRUE(Press(Area(0)));
        EXPECT_FALSE(screen->IsOpen());
        EXPECT_EQ(CountScript("energy_drink"), c.drinkGiven ? 1 : 0);
        if (c.bark != nullptr) {
            // Comparing the whole list also catches a second bark.
            EXPECT_EQ(drinkStudio.barks, std::vector<std::string>{c.bark});
        } else {
            EXPECT_EQ(drinkStudio.barks, std::vector<std::string>{});
        }
        StepFrames(20);
    }
}

// Without a studio of its own the action drives the hub's studio room: the
// figures and props it lifts are the room's, each placed member's highlight
// shows, a tap's bark is spoken in the room and closing hides every highlight.
TEST_F(DrinkActionTest, WithoutItsOwnStudioTheActionDrivesTheHubsRoom) {
    screen->SetStudio(nullptr);
    Member(1)->stateCode = kRoleDrums;
    // Same spacing as in the recording studio, x 100 to 550, so the four areas lie apart.
    for (size_t i = 0; i < 4; ++i)
        studio.AddFigure(Member(i))->SetPosition({100.0f + 150.0f * static_cast<float>(i), 200.0f});
    // This test supplies the prop node itself, to compare the sprite's node with it below.
    studio.props["drums"] = Gantry::SmartPtr<SceneNode>(new SceneNode());
    server->SetStat("tutorial", 13);
    SetDrinks(3);
    Open();

    std::vector<std::string> shown;
    for (size_t i = 0; i < 4; ++i)
        shown.push_back("show highlight " + std::to_string(i) + " " + Member(i)->name);
    // The list must match exactly, so opening may record nothing in the room besides the four
    // highlights, in band order.
    EXPECT_EQ(studio.asked, shown);
    auto* figure = dynamic_cast<ComponentGameLayerSprite*>(Find(Area(2) + ".ComponentGameLayerSprite"));
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->GetNode(), studio.figures[Member(2)].Get());
    auto* drums = dynamic_cast<ComponentGameLayerSprite*>(
        Find(std::string(kBlackout) + ".ComponentGameLayerSpriteFront_0"));
    ASSERT_NE(drums, nullptr);
    EXPECT_EQ(drums->GetNode(), studio.props["drums"].Get());

    // Drops the opening's entries, so that the first one left is the tap's bark, which must come
    // before the highlights are hidden.
    studio.asked.clear();
    Member(2)->GetRecord()->energy = GetMaxMusicianEnergy();
    ASSERT_TRUE(Press(Area(2)));
    EXPECT_FALSE(screen->IsOpen());
    EXPECT_EQ(CountScript("energy_drink"), 0);
    ASSERT_FALSE(studio.asked.empty());
    EXPECT_EQ(studio.asked.front(), "bark " + Member(2)->name + ": " + DrinkActionScreen::kFullEnergyBark);
    EXPECT_EQ(studio.CountAsked("hide highlight "), DrinkActionScreen::kAreaCount);
}

TEST_F(DrinkActionTest, ReopeningBindsEachPressOnce) {
    SetDrinks(5);
    server->SetStat("tutorial", 13);
    // If each opening added another press handler, the fourth opening's tap would send four
    // scripts instead of one.
    for (int round = 0; round < 3; ++round) {
        Open();
        ASSERT_TRUE(Press(std::string(kBlackout) + ".Clickable"));
        EXPECT_FALSE(screen->IsOpen());
        StepFrames(20);
    }
    Open();
    // Low energy with five drinks in stock makes the tap give a drink, so the count below shows
    // how often the press was handled.
    Member(0)->GetRecord()->energy = 1.0f;
    ASSERT_TRUE(Press(Area(0)));
    EXPECT_EQ(CountScript("energy_drink"), 1);
    EXPECT_FALSE(screen->IsOpen());
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
