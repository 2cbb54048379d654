// The training screen over the real hub and back end: the pickers of a new
// band, the refusals, a training from the "train" call to the filled bars,
// the failure paths and the drink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/ScriptReply.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/DownscaledTextureCache.h"
#include "Source/Game/Scene/EnergyBarNode.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Band/ContextualMenuOptions.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/Common/HintTokens.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/Scene/RecordingSoundOutput.h"
#include "tests/Source/Game/Scene/StudioSceneParts.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kTrainingScreenPanel = ".TrainingScreen.ScreenAnchor.TrainingPanel";
constexpr const char* kTrainButton = ".TrainingScreen.ScreenAnchor.TrainingPanel.ButtonGroup.TrainButton";
constexpr const char* kBackButton = ".TrainingScreen.ScreenAnchor.TrainingPanel.HeaderArea.BackButton";
constexpr const char* kHeaderBar = ".TrainingScreen.ScreenAnchor.TrainingPanel.MusoIdArea.EnergyBar";
constexpr const char* kMusicianPicker =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.ClipFrame.PanelContentsBackground.MusicianSelectionArea."
    "MusicianPicker";
constexpr const char* kDrinkButton =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.ClipFrame.PanelContentsBackground.MusicianSelectionArea."
    "DrinkButton";
constexpr const char* kCashFigure =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.HeaderArea.AvailableCashArea.Value";
constexpr const char* kBubble = ".TrainingScreen.ScreenAnchor.TrainingPanel.SpeechBubble";
constexpr const char* kStage =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.TrainingTypeReplicaArea.DuringTrainingArea";

int32_t Sound(const char* name) {
    for (int32_t id = 0; id < AudioManager::kSoundIdCount; ++id)
        if (std::string_view(AudioManager::SoundEventName(id)) == name) return id;
    return -1;
}

class TrainingScreenTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", 13);
        Listen("firstTrainingGood");
        Listen("serverError");
        for (MusicianHandle* m : model->GetBand()) m->GetRecord()->energy = 7.0f;
        SetCash(100000);
        // The catalogue as the game reads it once the save has loaded.
        std::string catalogue;
        ASSERT_TRUE(BandModelTestAccess::Call(*model, "list_training_types", "",
                                              [&](const ScriptReply& reply) { catalogue = reply.text; }));
        BandModelTestAccess::ReadTrainingTypes(*model, catalogue.c_str());
        std::vector<BandModel::TrainingType> types;
        model->CopyTrainingTypes(types);
        ASSERT_EQ(types.size(), 20u);
    }

    TrainingScreen* Screen() { return dynamic_cast<TrainingScreen*>(hub->GetChild(HubChild::Training)); }
    MusicianHandle* Member(size_t i) { return model->GetBand()[i]; }

    void SetCash(int32_t cash) {
        server->SetStat("cash", cash);
        hub->GetCounters().OnCountersChanged(0, false);
    }

    // Opens the screen for the member and waits for its slide-in.
    void Open(MusicianHandle* m) {
        ASSERT_EQ(Screen()->OpenForMusician(m), 1);
        hub->PushChild(Screen());
        ASSERT_TRUE(StepUntilAnimationEnded(".TrainingScreen", "slideIn"));
        StepFrames(10);  // the pickers settle
        scripts.clear();
        audio.sounds.clear();
    }

    // Scrolls the training picker to the training of that name.
    void Select(const std::string& name) {
        const std::vector<std::string> names = Screen()->GetPickerNames();
        const auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name;
        auto* picker =
            dynamic_cast<ComponentVEKList*>(Find(".TrainingScreen.ScreenAnchor.TrainingPanel.ClipFrame."
                                                 "PanelContentsBackground.TrainingSelectionArea."
                                                 "TrainingPicker"));
        ASSERT_NE(picker, nullptr);
        picker->ScrollToItem(static_cast<int32_t>(at - names.begin()), false, true);
        StepFrames(10);
        ASSERT_NE(Screen()->GetSelectedTraining(), nullptr);
        ASSERT_EQ(Screen()->GetSelectedTraining()->name, name);
    }

    bool StepUntilState(TrainingState state, int cap = 3000) {
        for (int i = 0; i < cap; ++i) {
            if (Screen()->GetState() == state) return true;
            Step();
        }
        ADD_FAILURE() << "state " << static_cast<int>(state) << " never came";
        return false;
    }

    // A frame of the game: the scene actions too, which move the stars.
    void StepWithActions(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ActionManager::GetInstance().Update(kFrame);
            Step();
        }
    }

    int32_t HeaderEnergy() {
        auto* bar = dynamic_cast<ComponentEnergyBar*>(Find(kHeaderBar));
        return bar != nullptr ? bar->FindProperty<int32_t>("energyBarValue")->GetValue() : -1;
    }
};

TEST_F(TrainingScreenTest, ANewBandListsEightUnlockedTrainingsThenTwelvePadlockedOnes) {
    Open(Member(0));
    const std::vector<std::string> names = Screen()->GetPickerNames();
    ASSERT_EQ(names.size(), 20u);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Screen()->IsUnlocked(names[i]), i < 8) << names[i];
    EXPECT_EQ(names[5], "Street Performance");
    EXPECT_EQ(names[6], "Music Management Game");
    EXPECT_EQ(names[8], "Music Museum Tour");
    EXPECT_EQ(names[10], "Jamaican Holiday");
}

// Each opening shows the band's cash in the header from its first frame:
// the figure counted up from nothing at every opening.
TEST_F(TrainingScreenTest, TheCashFigureStandsAtTheCashFromEachOpening) {
    for (const int32_t cash : {100000, 20000}) {
        SCOPED_TRACE(cash);
        SetCash(cash);
        ASSERT_EQ(Screen()->OpenForMusician(Member(0)), 1);
        hub->PushChild(Screen());
        const std::string expected = FormatNumberLocalized(cash).CStr();
        for (int frame = 0; frame < 30; ++frame) {
            auto* figure = dynamic_cast<Gantry::ComponentText*>(Find(kCashFigure));
            ASSERT_NE(figure, nullptr);
            ASSERT_EQ(std::string(figure->GetDisplayText().CStr()), expected) << "frame " << frame;
            Step();
        }
        Screen()->Close();
        Step();
    }
}

TEST_F(TrainingScreenTest, ThePickerOpensOnTheDearestAffordableTrainingOrTheFirst) {
    const struct {
        int32_t cash;
        int32_t index;
    } cases[] = {{100000, 7}, {19999, 4}, {4999, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cash);
        SetCash(c.cash);
        Open(Member(0));
        EXPECT_EQ(Screen()->GetSelectedIndex(), c.index);
        // Every opening lists each of the 20 trainings once, the chosen one in the frame.
        auto* picker = dynamic_cast<ComponentVEKList*>(
            Find(std::string(kTrainingScreenPanel) +
                 ".ClipFrame.PanelContentsBackground.TrainingSelectionArea.TrainingPicker"));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->GetItemCount(), 20);
        EXPECT_EQ(picker->GetCurrentIndex(), c.index);
        EXPECT_EQ(picker->GetCurrentItem()->GetPosition().y, 155.0f);
        Screen()->Close();
    }
}

TEST_F(TrainingScreenTest, AWriterIsNotListedAndWithEveryMemberBusyNothingOpens) {
    Member(0)->stateCode = kRoleWrite;
    ASSERT_EQ(Screen()->OpenForMusician(Member(0)), 1);
    hub->PushChild(Screen());
    EXPECT_EQ(Screen()->GetMusician(), Member(1));
    EXPECT_EQ(Find(std::string(kTrainingScreenPanel) +
                   ".ClipFrame.PanelContentsBackground.MusicianSelectionArea.MusicianPicker"
                   ".muso_entry_1"),
              nullptr);
    EXPECT_NE(Find(std::string(kTrainingScreenPanel) +
                   ".ClipFrame.PanelContentsBackground.MusicianSelectionArea.MusicianPicker"
                   ".muso_entry_2"),
              nullptr);
    Screen()->Close();

    for (MusicianHandle* m : model->GetBand()) m->stateCode = kRoleGuitar;
    EXPECT_EQ(Screen()->OpenForMusician(Member(0)), 0);
    EXPECT_FALSE(Screen()->IsOpen());
}

TEST_F(TrainingScreenTest, RefusalsComeInOrderWithTheirFeedbackAndNoTrainCall) {
    struct Case {
        const char* name;
        const char* training;
        float energy;
        int32_t cash;
        const char* sound;
        const char* logLine;
    };
    const Case cases[] = {
        {"locked", "Jamaican Holiday", 0.0f, 0, "button_not_available_padlock", "TRAINING LOCKED!"},
        {"energy 2.9 against 3", "Sing in the Shower", 2.9f, 0, "button_not_available", "NOT ENOUGH ENERGY!"},
        {"cash short", "Street Performance", 7.0f, 19999, "button_not_available", "NOT ENOUGH CASH!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Member(0)->GetRecord()->energy = c.energy;
        SetCash(c.cash > 0 ? c.cash : 100000);
        Open(Member(0));
        Select(c.training);
        log.clear();
        audio.sounds.clear();
        Screen()->OnTrainPressed();
        EXPECT_EQ(CountScript("train"), 0);
        EXPECT_EQ(audio.CountSound(Sound(c.sound)), 1);
        EXPECT_NE(std::find_if(log.begin(), log.end(),
                               [&](const std::string& l) { return l.find(c.logLine) != std::string::npos; }),
                  log.end());
        EXPECT_FALSE(Screen()->IsTrainingInProgress());
        if (std::string(c.name) == "locked") {
            const std::string current =
                std::string(kTrainingScreenPanel) +
                ".ClipFrame.PanelContentsBackground.TrainingSelectionArea.TrainingPicker";
            auto* picker = dynamic_cast<ComponentVEKList*>(Find(current));
            ASSERT_NE(picker->GetCurrentItem(), nullptr);
            EXPECT_TRUE(picker->GetCurrentItem()->IsAnimationPlaying("pulse", false));
        }
        if (std::string(c.name) == "cash short") {
            // The player's answer is the coin button shaking beside the price.
            auto* picker = dynamic_cast<ComponentVEKList*>(
                Find(std::string(kTrainingScreenPanel) +
                     ".ClipFrame.PanelContentsBackground.TrainingSelectionArea.TrainingPicker"));
            ASSERT_NE(picker->GetCurrentItem(), nullptr);
            Gantry::Component* coin = picker->GetCurrentItem()->FindChild("GetCoin");
            ASSERT_NE(coin, nullptr);
            EXPECT_TRUE(coin->IsEnabled());
            EXPECT_NE(
                ComponentNodeAdapter::GetForComponent(coin)->GetActionByTag(ComponentNodeAdapter::kJiggleTag),
                nullptr);
        }
        Screen()->Close();
    }
}

// A press while the picker still slides could train what the player has
// not chosen yet.
// The bars show whole segments of what the musician has: past full (a save
// holds up to 9) the bar is full.
TEST_F(TrainingScreenTest, TheHeaderBarShowsWholeSegmentsOfTheEnergy) {
    const struct {
        float energy;
        int32_t segments;
    } cases[] = {{9.0f, 7}, {2.9f, 2}, {0.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energy);
        Member(0)->GetRecord()->energy = c.energy;
        Open(Member(0));
        EXPECT_EQ(HeaderEnergy(), c.segments);
        Screen()->Close();
    }
}

// Every energy bar the screen shows fills the slot the screen file gives it
// (they were drawn at a third of it), and every button says what it does:
// Back and the drink showed only their frames' names.
namespace {
// The energy bars' sheet as the loading stages read it; a stand-in page
// spares the test a render device.
struct BarSheet {
    BarSheet() {
        Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile("spritesheets/energybar.plist",
                                                                        page.Get(), "");
    }
    ~BarSheet() { Gantry::SpriteFrameCache::GetInstance().Clear(); }
    Gantry::SmartPtr<Gantry::Texture> page{new SizedTexture()};
};
}  // namespace

TEST_F(TrainingScreenTest, EnergyBarsFillTheirSlotsAndEachButtonSaysWhatItDoes) {
    BarSheet sheet;
    UseTranslations();
    Open(Member(0));
    std::vector<ComponentEnergyBar*> bars = {dynamic_cast<ComponentEnergyBar*>(Find(kHeaderBar))};
    auto* musicians = dynamic_cast<ComponentVEKList*>(Find(kMusicianPicker));
    ASSERT_NE(musicians, nullptr);
    for (int32_t i = 0; i < musicians->GetItemCount(); ++i)
        bars.push_back(dynamic_cast<ComponentEnergyBar*>(musicians->GetItem(i)->FindChild("EnergyBar")));
    ASSERT_EQ(bars.size(), model->GetBand().size() + 1);
    for (ComponentEnergyBar* bar : bars) {
        ASSERT_NE(bar, nullptr);
        SCOPED_TRACE(bar->GetPath().CStr());
        ASSERT_NE(bar->GetBar()->GetSpriteFrame(), nullptr) << "the bar draws no frame";
        // The node is drawn at the component's scale, centred in its box.
        const float* content = bar->GetBar()->GetContentRect();
        const float scale = bar->GetWorldScale().x;
        const float width = (content[2] - content[0]) * scale, height = (content[3] - content[1]) * scale;
        const Gantry::UIRect slot = bar->GetWorldBounds();
        EXPECT_GE(width, 0.9f * (slot.x1 - slot.x0));
        EXPECT_LE(width, slot.x1 - slot.x0 + 1.0f);
        EXPECT_GE(height, 0.75f * (slot.y1 - slot.y0));
        EXPECT_LE(height, slot.y1 - slot.y0 + 1.0f);
    }
    EXPECT_GE(ExpectShownButtonsLabelled(".TrainingScreen"), 3);
    for (const auto& [button, word] : {std::pair{kBackButton, "BACK"}, std::pair{kDrinkButton, "DRINK"}}) {
        auto* label = dynamic_cast<Gantry::ComponentText*>(Find(std::string(button) + ".Label"));
        ASSERT_NE(label, nullptr) << button;
        EXPECT_EQ(std::string(label->GetDisplayText().CStr()), word);
    }
}

// The musician list reaches the whole band: each musician is chosen by a
// tap on its row where the row is drawn, and with the middle one chosen all
// five rows lie inside the list, clear of the drink button under it (rows of
// a hundred points showed two and a half musicians, the rest ran under the
// drink button or past the list).
TEST_F(TrainingScreenTest, EveryMusicianOfABandOfFiveIsReachedByATapOnItsRow) {
    const std::vector<std::string> candidates = server->GetAuditionCandidates(0);
    ASSERT_FALSE(candidates.empty());
    MusicianRecord* fifth = NewMusicianRecord(candidates.front().c_str());
    fifth->energy = 7.0f;
    server->GetPlayer().band.push_back(fifth);
    model->PollEnergy();
    model->RefreshRoster();
    ASSERT_EQ(model->GetBand().size(), 5u);
    Open(Member(0));
    auto* picker = dynamic_cast<ComponentVEKList*>(Find(kMusicianPicker));
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->GetItemCount(), 5);
    const Gantry::UIRect list = picker->GetWorldBounds();
    auto inside = [&](Gantry::Component* row) {
        const Gantry::UIRect r = row->GetWorldBounds();
        return r.y0 >= list.y0 && r.y1 <= list.y1;
    };
    for (int32_t i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        Gantry::Component* row = picker->GetItem(i);
        ASSERT_TRUE(inside(row)) << "the row to tap lies outside the list";
        ASSERT_TRUE(Press(row->GetPath().CStr())) << ExplainTouch(row->GetPath().CStr());
        StepFrames(60);
        EXPECT_EQ(Screen()->GetMusician(), Member(static_cast<size_t>(i)));
        if (i == 2)
            for (int32_t k = 0; k < 5; ++k) EXPECT_TRUE(inside(picker->GetItem(k))) << "row " << k;
    }
    EXPECT_GE(Find(kDrinkButton)->GetWorldBounds().y0, list.y1) << "the drink button lies over the list";
}

TEST_F(TrainingScreenTest, TrainIsIgnoredWhileThePickerSlides) {
    Open(Member(0));
    auto* picker = dynamic_cast<ComponentVEKList*>(
        Find(std::string(kTrainingScreenPanel) +
             ".ClipFrame.PanelContentsBackground.TrainingSelectionArea.TrainingPicker"));
    ASSERT_NE(picker, nullptr);
    // The list settles towards another entry: it speeds up from rest.
    const float from = picker->GetScrollOffset();
    picker->ScrollToItem(picker->GetCurrentIndex() == 0 ? 1 : 0, true, true);
    for (int i = 0; i < 5 && picker->GetScrollOffset() == from; ++i) Step();
    ASSERT_TRUE(picker->IsMoving());
    Screen()->OnTrainPressed();
    EXPECT_EQ(CountScript("train"), 0);
    EXPECT_FALSE(Screen()->IsTrainingInProgress());
    for (int i = 0; i < 120 && picker->IsMoving(); ++i) Step();
    Screen()->OnTrainPressed();
    EXPECT_EQ(CountScript("train"), 1);
}

TEST_F(TrainingScreenTest, ATrainingRunsOverTheBackEndFromStarsToDone) {
    MusicianHandle* m = Member(0);
    m->GetRecord()->lyrics = 30;
    Open(m);
    Select("Sing in the Shower");
    Press(kTrainButton);
    ASSERT_EQ(CountScript("train"), 1);
    const std::string& json = scripts.back().json;
    EXPECT_NE(json.find("\"action\":\"0\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"musician_id\":\"" + std::to_string(m->id) + "\""), std::string::npos) << json;
    EXPECT_EQ(server->GetStat("cash"), 100000 - 5000);
    EXPECT_FLOAT_EQ(m->GetRecord()->energy, 4.0f);
    const int32_t gained = m->GetRecord()->lyrics - 30;
    ASSERT_GT(gained, 0);
    EXPECT_EQ(Screen()->GetBarCount(), 1);
    EXPECT_EQ(Screen()->GetBarAttribute(0), 0);
    EXPECT_EQ(Screen()->CountQueuedStars(), static_cast<size_t>(gained));

    // The header bar drops one segment per batch, from the energy before.
    EXPECT_EQ(Screen()->GetEnergyAtStart(), 7);
    ASSERT_TRUE(StepUntilState(TrainingState::Stars));
    // One raised attribute: one bar shows, inside the stage that clips it.
    const std::string bars = std::string(kStage) + ".BarsArea.AttributeArea_";
    EXPECT_TRUE(IsEnabled(bars + "0"));
    EXPECT_FALSE(IsEnabled(bars + "1"));
    EXPECT_FALSE(IsEnabled(bars + "2"));
    auto* bar = dynamic_cast<Gantry::ComponentVisual*>(Find(bars + "0"));
    auto* stage = dynamic_cast<Gantry::ComponentVisual*>(Find(kStage));
    ASSERT_TRUE(bar != nullptr && stage != nullptr);
    EXPECT_GE(bar->GetWorldBounds().y0, stage->GetWorldBounds().y0);
    EXPECT_LE(bar->GetWorldBounds().y1, stage->GetWorldBounds().y1);
    // The lyrics label slides onto its bar, level with the bar's holder.
    StepWithActions(30);
    auto* label = dynamic_cast<Gantry::ComponentVisual*>(
        Find(std::string(kTrainingScreenPanel) + ".PanelOverlay.AttributeLabels.Att_0"));
    auto* holder = dynamic_cast<Gantry::ComponentVisual*>(Find(bars + "0.AttHolder"));
    ASSERT_TRUE(label != nullptr && holder != nullptr);
    EXPECT_NEAR(label->GetWorldBounds().y0, holder->GetWorldBounds().y0, 1.0f) << "the label missed its bar";
    std::vector<int32_t> seen;
    while (Screen()->GetState() == TrainingState::Stars) {
        if (seen.empty() || seen.back() != Screen()->GetEnergyAtStart())
            seen.push_back(Screen()->GetEnergyAtStart());
        Step();
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{6, 5, 4}));
    EXPECT_EQ(Screen()->CountQueuedStars(), 0u);
    EXPECT_EQ(HeaderEnergy(), 4);

    ASSERT_TRUE(StepUntilState(TrainingState::Done));
    EXPECT_FLOAT_EQ(Screen()->GetBarValue(0), static_cast<float>(m->GetRecord()->lyrics));
    EXPECT_EQ(Screen()->GetBarLevelUps(0), 1 + (gained - 1) / 10);
    EXPECT_TRUE(IsPlaying(kTrainingScreenPanel, "showConfirmButton"));
    EXPECT_TRUE(IsEnabled(std::string(kTrainingScreenPanel) + ".ButtonGroup.TrainAgainButton"));
    EXPECT_EQ(CountPosted("firstTrainingGood"), 1);
    EXPECT_EQ(audio.CountSound(Sound("training_level_up")), std::min(2, Screen()->GetBarLevelUps(0)));

    // Training again goes back to choosing; the tutorial hint stays done. The
    // player's press reaches the button the training's start took input from.
    StepWithActions(60);  // the button pops in
    Press(std::string(kTrainingScreenPanel) + ".ButtonGroup.TrainAgainButton");
    EXPECT_FALSE(Screen()->IsTrainingInProgress()) << "the train-again button took no press";
    ASSERT_TRUE(StepUntilState(TrainingState::Idle));
    EXPECT_TRUE(IsEnabled(kBackButton));
    // Back to choosing, the musician's row shows the energy the training spent.
    auto* rowBar =
        dynamic_cast<ComponentEnergyBar*>(Find(std::string(kMusicianPicker) + ".muso_entry_1.EnergyBar"));
    ASSERT_NE(rowBar, nullptr);
    EXPECT_EQ(rowBar->FindProperty<int32_t>("energyBarValue")->GetValue(), 4);
    // The stage leaves with the training: the pickers show where it stood.
    EXPECT_FALSE(IsEnabled(std::string(kTrainingScreenPanel) + ".TrainingTypeReplicaArea"));
    for (int i = 0; i < 60; ++i) {  // the train button pops back in
        ActionManager::GetInstance().Update(kFrame);
        Step();
    }
    EXPECT_TRUE(Press(kTrainButton));
    ASSERT_TRUE(StepUntilState(TrainingState::Done));
    EXPECT_EQ(CountPosted("firstTrainingGood"), 1);
}

// Whatever number of bars a training lays out, no bar draws over the
// musician's card on the stage (the portrait, or the look that stands in
// for it) or over a row of the musician picker beside it, as the finished
// training shows them.
TEST_F(TrainingScreenTest, NoBarOfAFinishedTrainingCrossesAMusiciansCard) {
    auto boxOf = [&](const std::string& path) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(path));
        return visual != nullptr ? std::optional<Gantry::UIRect>(visual->GetWorldBounds()) : std::nullopt;
    };
    auto crosses = [](const Gantry::UIRect& a, const Gantry::UIRect& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    // One unlocked training per number of raised attributes.
    Open(Member(0));
    std::map<int, std::string> byRaised;
    const std::vector<std::string> names = Screen()->GetPickerNames();
    ASSERT_GE(names.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {  // a new band's unlocked trainings
        const std::string& name = names[i];
        Select(name);
        int raised = 0;
        for (int k = 0; k < 3; ++k)
            raised += IsEnabled(std::string(kStage) + ".BarsArea.AttributeArea_" + std::to_string(k)) ? 1 : 0;
        byRaised.emplace(raised, name);
    }
    Screen()->Close();
    StepFrames(60);
    EXPECT_EQ(byRaised.size(), 3u) << "a bar layout went unchecked";
    for (const auto& [raised, name] : byRaised) {
        SCOPED_TRACE(name);
        MusicianHandle* m = Member(0);
        m->GetRecord()->energy = 7.0f;
        SetCash(100000);
        Open(m);
        Select(name);
        Screen()->OnTrainPressed();
        ASSERT_TRUE(StepUntilState(TrainingState::Done));
        StepWithActions(60);
        std::vector<std::string> cards = {std::string(kStage) + ".MusoHolderReplicaArea"};
        auto* picker = dynamic_cast<ComponentVEKList*>(Find(kMusicianPicker));
        ASSERT_NE(picker, nullptr);
        for (int32_t row = 0; row < picker->GetItemCount(); ++row)
            if (Gantry::Component* item = picker->GetItem(row)) cards.emplace_back(item->GetPath().CStr());
        for (int k = 0; k < raised; ++k) {
            const auto bar = boxOf(std::string(kStage) + ".BarsArea.AttributeArea_" + std::to_string(k) +
                                   ".ProgressBarHolder");
            ASSERT_TRUE(bar.has_value()) << k;
            for (const std::string& card : cards)
                if (const auto box = boxOf(card); box && IsEnabled(card))
                    EXPECT_FALSE(crosses(*bar, *box)) << "bar " << k << " crosses " << card;
        }
        Screen()->Close();
        StepFrames(60);
    }
}

// The hub's own button pushes the screen before a musician is chosen: the
// labels and bars still follow the training it opens on (they stood as the
// file laid them out, three bars for a one-attribute training).
TEST_F(TrainingScreenTest, OpenedByTheHubButtonTheBarsAndLabelsFollowTheTraining) {
    SetCash(5000);  // the screen opens on the dearest affordable: a one-attribute training
    hub->PushChild(Screen());
    ASSERT_TRUE(StepUntilAnimationEnded(".TrainingScreen", "slideIn"));
    StepFrames(10);
    const BandModel::TrainingType* training = Screen()->GetSelectedTraining();
    ASSERT_NE(training, nullptr);
    ASSERT_NE(Screen()->GetMusician(), nullptr);
    int raised = 0;
    for (int a = 0; a < TrainingScreen::kAttributeCount; ++a) {
        const bool up = (training->attributeMask & (1u << a)) != 0;
        raised += up ? 1 : 0;
        auto* label = dynamic_cast<Gantry::ComponentVisual*>(Find(
            std::string(kTrainingScreenPanel) + ".PanelOverlay.AttributeLabels.Att_" + std::to_string(a)));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetColour().a, up ? 255 : 80) << training->name << " attribute " << a;
    }
    ASSERT_LT(raised, 3) << training->name;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(IsEnabled(std::string(kStage) + ".BarsArea.AttributeArea_" + std::to_string(k)), k < raised)
            << training->name << " bar " << k;
}

TEST_F(TrainingScreenTest, TheResultBarkFollowsItsChance) {
    UseTranslations();
    for (int32_t chance : {100, 0}) {
        SCOPED_TRACE(chance);
        BalanceSettings::GetInstance()->trainingSuccessBarkChance = chance;
        Member(0)->GetRecord()->energy = 7.0f;
        Open(Member(0));
        Select("Sing in the Shower");
        Screen()->OnTrainPressed();
        ASSERT_TRUE(StepUntilState(TrainingState::Done));
        EXPECT_EQ(IsEnabled(kBubble), chance == 100);
        if (chance == 100) {
            EXPECT_NE(Text(std::string(kBubble) + ".Text"), "");
            EXPECT_EQ(Text(std::string(kBubble) + ".Text").find('*'), std::string::npos);
            // The bark stays long enough to read, then shrinks away.
            const auto bubbleScale = [&] {
                auto* scale = Find(kBubble)->FindProperty<Gantry::Vector3>("scale");
                return scale != nullptr ? scale->GetValue().x : -1.0f;
            };
            StepFrames(2 * 60);
            EXPECT_GT(bubbleScale(), 0.9f) << "the bark is gone before it can be read";
            StepFrames(8 * 60);
            EXPECT_LT(bubbleScale(), 0.05f) << "the bark stays over the pickers";
        }
        Screen()->Close();
    }
    BalanceSettings::GetInstance()->trainingSuccessBarkChance = 60;
}

// "Make a Mix Tape" raises creativity alone: while its label stands by the
// bar no other label shows under it, the result's bark stays clear of the
// training's name and price, the tutorial hint's ability is the musician's
// best (lyrics), not the one trained, and TRAIN! is gone until the player chooses
// again; then every label is back in its own row and TRAIN! returns.
TEST_F(TrainingScreenTest, AMixTapeShowsCreativityAloneAndPutsEveryLabelBackAfterwards) {
    BalanceSettings::GetInstance()->trainingSuccessBarkChance = 100;
    MusicianHandle* m = Member(0);
    MusicianRecord* r = m->GetRecord();
    r->lyrics = 150;
    r->creativity = 40;
    r->rhythm = 15;
    server->SetStat("tutorial2", 1);
    Open(m);
    Select("Make a Mix Tape");
    const std::string labels = std::string(kTrainingScreenPanel) + ".PanelOverlay.AttributeLabels.Att_";
    auto box = [&](const std::string& path) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(path));
        return visual != nullptr ? visual->GetWorldBounds() : Gantry::UIRect{};
    };
    auto alpha = [&](const std::string& path) { return static_cast<int>(Find(path)->GetWorldColour().a); };
    auto overlaps = [](const Gantry::UIRect& a, const Gantry::UIRect& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    std::vector<Gantry::UIRect> rows;
    for (int a = 0; a < 5; ++a) rows.push_back(box(labels + std::to_string(a)));

    Press(kTrainButton);
    ASSERT_EQ(CountScript("train"), 1);
    EXPECT_FALSE(IsEnabled(kTrainButton)) << "TRAIN! shows while it does nothing";
    ASSERT_TRUE(StepUntilState(TrainingState::Stars));
    StepWithActions(40);
    const Gantry::UIRect moved = box(labels + "1");
    EXPECT_GT(std::fabs(moved.y0 - rows[1].y0), 1.0f) << "the creativity label did not go to its bar";
    for (int a : {0, 2, 3, 4}) {
        if (overlaps(box(labels + std::to_string(a)), moved))
            EXPECT_EQ(alpha(labels + std::to_string(a)), 0) << "label " << a << " shows under creativity's";
    }
    ASSERT_TRUE(StepUntilState(TrainingState::Done));
    EXPECT_FALSE(IsEnabled(kTrainButton));
    EXPECT_TRUE(IsEnabled(std::string(kTrainingScreenPanel) + ".ButtonGroup.TrainAgainButton"));
    std::string lyrics = TranslateHintText("Lyrics");
    for (char& c : lyrics) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(HintController::GetInstance().ExpandTokens("[BESTATTR]"), lyrics)
        << "the hint names the musician's best attribute, not what the training raised";
    ASSERT_TRUE(IsEnabled(kBubble));
    for (const char* part : {".Name", ".Cost"})
        EXPECT_FALSE(overlaps(box(kBubble), box(std::string(kTrainingScreenPanel) +
                                                ".TrainingTypeReplicaArea.TrainingOptionPrototype" + part)))
            << "the bark lies over the training's " << part;

    StepWithActions(60);
    Press(std::string(kTrainingScreenPanel) + ".ButtonGroup.TrainAgainButton");
    ASSERT_TRUE(StepUntilState(TrainingState::Idle));
    StepWithActions(60);
    EXPECT_TRUE(IsEnabled(kTrainButton));
    EXPECT_NEAR(box(labels + "1").y0, rows[1].y0, 1.0f)
        << "the creativity label stays by the bar that has gone";
    for (int a : {0, 2, 3, 4}) EXPECT_EQ(alpha(labels + std::to_string(a)), 80) << "label " << a;
    EXPECT_EQ(Find(std::string(kTrainingScreenPanel) + ".PanelOverlay.PlusesArea")->GetWorldColour().a, 255);
    BalanceSettings::GetInstance()->trainingSuccessBarkChance = 60;
}

// A course raising three abilities: each label moves beside its bar and is
// drawn there, inside every box that clips it (the third bar's label went
// below the label column's box, which cut it away).
TEST_F(TrainingScreenTest, EachOfThreeRaisedLabelsIsDrawnBesideItsBar) {
    Open(Member(0));
    Select("Reading and Research");
    ASSERT_EQ(Screen()->GetSelectedTraining()->attributeMask, 0b01110u);
    Press(kTrainButton);
    ASSERT_TRUE(StepUntilState(TrainingState::Stars));
    StepWithActions(60);
    const std::string labels = std::string(kTrainingScreenPanel) + ".PanelOverlay.AttributeLabels.Att_";
    const std::string bars = std::string(kStage) + ".BarsArea.AttributeArea_";
    for (int bar = 0; bar < 3; ++bar) {
        SCOPED_TRACE("bar " + std::to_string(bar));
        auto* label = dynamic_cast<Gantry::ComponentVisual*>(Find(labels + std::to_string(bar + 1)));
        auto* holder =
            dynamic_cast<Gantry::ComponentVisual*>(Find(bars + std::to_string(bar) + ".AttHolder"));
        ASSERT_TRUE(label != nullptr && holder != nullptr);
        const Gantry::UIRect box = label->GetWorldBounds();
        EXPECT_NEAR(box.y0, holder->GetWorldBounds().y0, 1.0f) << "the label missed its bar";
        EXPECT_EQ(label->GetWorldColour().a, 255);
        for (Gantry::Component* up = label->GetParent(); up != nullptr; up = up->GetParent()) {
            auto* clips = up->FindProperty<bool>("clipsChildren");
            auto* visual = dynamic_cast<Gantry::ComponentVisual*>(up);
            if (clips == nullptr || !clips->GetValue() || visual == nullptr) continue;
            const Gantry::UIRect cut = visual->GetWorldBounds();
            EXPECT_TRUE(box.x0 >= cut.x0 && box.x1 <= cut.x1 && box.y0 >= cut.y0 && box.y1 <= cut.y1)
                << up->GetId().CStr() << " (" << cut.y0 << ".." << cut.y1 << ") cuts the label at " << box.y0
                << ".." << box.y1;
        }
    }
}

// The pluses of what a training raises stand just right of the level they
// raise, so each reads as that level's: they stood far out at the panel's
// right edge. Each course of one ability shows its plus in that ability's
// row alone (lyrics 0, creativity 1, melody 2, rhythm 3, polish 4).
TEST_F(TrainingScreenTest, AGainsPlusesStandBesideTheLevelTheyRaise) {
    const struct {
        const char* course;
        int attribute;
    } cases[] = {{"Sing in the Shower", 0},
                 {"Make a Mix Tape", 1},
                 {"Watch a Rockumentary", 2},
                 {"Go to a Festival", 3},
                 {"Hit the Club", 4}};
    MusicianHandle* m = Member(0);
    m->GetRecord()->creativity = 40;
    Open(m);
    const std::string overlay = std::string(kTrainingScreenPanel) + ".PanelOverlay";
    auto plusOf = [&](int a) {
        return dynamic_cast<Gantry::ComponentVisual*>(
            Find(overlay + ".PlusesArea.pluses_" + std::to_string(a) + ".plus_0"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.course);
        Select(c.course);
        if (HasFatalFailure()) return;
        for (int a = 0; a < 5; ++a) {
            ASSERT_NE(plusOf(a), nullptr);
            EXPECT_EQ(plusOf(a)->IsActive(), a == c.attribute) << "the plus of row " << a;
        }
        auto* level = dynamic_cast<Gantry::ComponentVisual*>(
            Find(overlay + ".AttributeLabels.Att_" + std::to_string(c.attribute) + ".Level_0"));
        ASSERT_NE(level, nullptr);
        const Gantry::UIRect p = plusOf(c.attribute)->GetWorldBounds(), l = level->GetWorldBounds();
        EXPECT_GE(p.x0, l.x1) << "the plus lies over the level";
        EXPECT_LT(p.x0 - l.x1, 16.0f) << "the plus stands " << p.x0 - l.x1 << " right of its level";
        EXPECT_TRUE(p.y0 < l.y1 && l.y0 < p.y1) << "the plus is off its level's line";
    }
}

// Opening the screen finishes the reduced texture under way, so that its
// lines are not still being made while the musician trains.
TEST_F(TrainingScreenTest, OpeningFinishesTheTextureBeingReduced) {
    struct Job : DownscaledTextureEntry {
        bool GenerateLines(bool finish) override { return finish; }
    };
    DownscaledTextureCache::ResetForTests();
    auto job = std::make_unique<Job>();
    job->SetReady(true);
    job->RunStep(false);
    DownscaledTextureCache::Instance().Add(std::move(job));
    Open(Member(0));
    EXPECT_EQ(DownscaledTextureCache::Instance().GetCount(), 0u);
    DownscaledTextureCache::ResetForTests();
}

TEST_F(TrainingScreenTest, ABarAtThirtyFedTwoStarsReachesThirtyOneWithOneLevelUpAndKeepsAStar) {
    Open(Member(0));
    Screen()->InitBarForTest(0, 0, 30.0f, 2);
    for (int i = 0; i < kStepCap && Screen()->GetBarLevelUps(0) == 0; ++i) Step();
    EXPECT_FLOAT_EQ(Screen()->GetBarValue(0), 31.0f);
    EXPECT_EQ(Screen()->GetBarLevelUps(0), 1);
    EXPECT_EQ(Screen()->CountRowStars(0), 1u);
}

TEST_F(TrainingScreenTest, AThirdLevelUpOfOneBarShowsNothing) {
    Open(Member(0));
    effects.calls.clear();
    Screen()->InitBarForTest(0, 2, 1.0f, 30);
    for (int i = 0; i < 3000 && Screen()->GetState() != TrainingState::Done; ++i) Step();
    StepFrames(60);  // the last particle falls due
    EXPECT_EQ(Screen()->GetBarLevelUps(0), 3);
    EXPECT_FLOAT_EQ(Screen()->GetBarValue(0), 31.0f);
    EXPECT_EQ(audio.CountSound(Sound("training_level_up")), 2);
    EXPECT_EQ(effects.Count("start trainingLevelUp_Melody"), 2);
}

// The level-up particle falls due 0.383 s after its sound; a screen closed
// meanwhile starts none, even once it has opened again.
TEST_F(TrainingScreenTest, TheLevelUpParticleDiesWithTheScreen) {
    Open(Member(0));
    effects.calls.clear();
    Screen()->InitBarForTest(0, 4, 30.0f, 1);
    for (int i = 0; i < kStepCap && Screen()->GetBarLevelUps(0) == 0; ++i) Step();
    ASSERT_EQ(Screen()->GetBarLevelUps(0), 1);
    Screen()->Close();
    Open(Member(1));  // the next opening's labels are there when it falls due
    StepFrames(30);
    EXPECT_EQ(effects.Count("start trainingLevelUp_Polish"), 0);
}

TEST_F(TrainingScreenTest, WithNoStarsTheScreenIsDoneAfterThreeSecondsWithTheFailSound) {
    Member(0)->GetRecord()->lyrics = TrainingScreen::kMaxAttributeValue;
    Open(Member(0));
    Select("Sing in the Shower");
    Screen()->OnTrainPressed();
    ASSERT_TRUE(StepUntilState(TrainingState::Stars));
    EXPECT_EQ(Screen()->CountQueuedStars(), 0u);
    StepFrames(static_cast<int>(2.9f / kFrame));
    EXPECT_EQ(Screen()->GetState(), TrainingState::Stars);
    StepFrames(12);
    EXPECT_EQ(Screen()->GetState(), TrainingState::Done);
    EXPECT_EQ(audio.CountSound(Sound("generic_event_fail")), 1);
    EXPECT_TRUE(IsPlaying(kTrainingScreenPanel, "showConfirmButton"));
}

// The cash was spent behind the screen's back: the back end charges the
// training whatever the balance, and the training plays out.
TEST_F(TrainingScreenTest, ATrainingTheScreenAllowsRunsWhateverTheCash) {
    Open(Member(0));
    Select("Sing in the Shower");
    server->SetStat("cash", 10);
    Screen()->OnTrainPressed();
    EXPECT_EQ(CountScript("train"), 1);
    EXPECT_EQ(CountPosted("serverError"), 0);
    EXPECT_LT(server->GetStat("cash"), 10);
    ASSERT_TRUE(StepUntilState(TrainingState::Stars));
}

TEST_F(TrainingScreenTest, OpeningAnOpenScreenKeepsItsPickersAndSelection) {
    Open(Member(0));
    Select("Hit the Club");
    const size_t entries = Screen()->GetPickerNames().size();
    EXPECT_EQ(Screen()->OpenForMusician(Member(1)), 0);
    EXPECT_EQ(Screen()->GetMusician(), Member(0));
    EXPECT_EQ(Screen()->GetSelectedTraining()->name, "Hit the Club");
    EXPECT_EQ(Screen()->GetPickerNames().size(), entries);
}

// The gains table can hold more points than the musician's record shows
// (a value changed behind the screen): only the prepared stars are queued.
TEST_F(TrainingScreenTest, TheStarQueueTakesNoMoreThanThePreparedStars) {
    MusicianHandle* m = Member(0);
    m->GetRecord()->lyrics = 60;
    Open(m);
    Select("Sing in the Shower");
    m->GetRecord()->lyrics = 40;
    Screen()->OnTrainPressed();
    ASSERT_EQ(CountScript("train"), 1);
    int32_t points = 0;
    for (int u = 0; u < 6; ++u) points += server->GetTrainingGains()[u];
    ASSERT_GT(points, 0);
    EXPECT_EQ(Screen()->CountPreparedStars(), 0u);
    EXPECT_EQ(Screen()->CountQueuedStars(), 0u);
    ASSERT_TRUE(StepUntilState(TrainingState::Done));
}

TEST_F(TrainingScreenTest, ADrinkFillsTheBarAfterASecondAndGivesInputBackAt1Point8) {
    server->SetStat("energy_drinks", 3);
    Member(0)->GetRecord()->energy = 2.0f;
    Open(Member(0));
    Screen()->OnDrinkPressed();
    EXPECT_EQ(CountScript("energy_drink"), 1);
    auto* can = dynamic_cast<ComponentMusicianDragDropArea*>(
        Find(std::string(kTrainingScreenPanel) + ".MusoIdArea.EnergyBar.AnimatedDrink"));
    ASSERT_NE(can, nullptr);
    auto* pouring = dynamic_cast<SpriteNode*>(can->GetNode());
    ASSERT_NE(pouring, nullptr);
    EXPECT_EQ(pouring->GetAnimation(), AnimationManager::GetInstance().FindAnimation("DrinkAnimation").Get());
    EXPECT_FALSE(pouring->GetAnimation()->loop) << "the can gulps once";
    Gantry::Component* panel = Find(kTrainingScreenPanel);
    EXPECT_FALSE(panel->FindProperty<bool>("inputEnabled")->GetValue());
    StepFrames(static_cast<int>(1.1f / kFrame));
    EXPECT_EQ(HeaderEnergy(), 7);
    EXPECT_FALSE(panel->FindProperty<bool>("inputEnabled")->GetValue());
    StepFrames(static_cast<int>(0.75f / kFrame));
    EXPECT_TRUE(panel->FindProperty<bool>("inputEnabled")->GetValue());
    EXPECT_EQ(can->GetNode(), nullptr);
}

// Switching from a tired musician to a rested one fills the header bar a
// segment a frame; the training's cost is marked on the last segments of
// the full bar all the way (it stayed on the two segments the tired
// musician had).
TEST_F(TrainingScreenTest, SwitchingToARestedMusicianMarksTheCostOnTheFullBarsLastSegments) {
    BarSheet sheet;  // the segments' fills, to tell the cost's from the rest
    Member(0)->GetRecord()->energy = 2.0f;
    Open(Member(0));
    auto* header = dynamic_cast<ComponentEnergyBar*>(Find(kHeaderBar));
    ASSERT_NE(header, nullptr);
    EnergyBarNode* bar = header->GetBar();
    ASSERT_EQ(bar->GetLevel(), 2);
    ASSERT_LT(bar->GetType(), 3);
    const char* costFills[] = {"energy_sml_yellow.png", "energy_med_yellow.png", "energy_lge_yellow.png"};
    Gantry::SmartPtr<Gantry::SpriteFrame> costFill =
        Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(costFills[bar->GetType()]);
    ASSERT_TRUE(costFill);
    const int32_t cost = Screen()->GetSelectedTraining()->energyCost;
    ASSERT_TRUE(cost > 0 && cost < 7);

    auto* picker = dynamic_cast<ComponentVEKList*>(Find(kMusicianPicker));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(Press(picker->GetItem(1)->GetPath().CStr()));
    for (int frame = 0; frame < 120 && Screen()->GetMusician() != Member(1); ++frame) Step();
    ASSERT_EQ(Screen()->GetMusician(), Member(1));
    ASSERT_EQ(HeaderEnergy(), 7);
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE("level " + std::to_string(bar->GetLevel()));
        for (int32_t i = 0; i < bar->GetLevel(); ++i)
            EXPECT_EQ(bar->GetSegment(i)->GetSpriteFrame() == costFill.Get(), i >= 7 - cost)
                << "segment " << i << " of a cost of " << cost;
        Step();
    }
    EXPECT_EQ(bar->GetLevel(), 7);
}

TEST_F(TrainingScreenTest, TheDrinkFollowUpsDieWithTheScreen) {
    server->SetStat("energy_drinks", 3);
    Member(1)->GetRecord()->energy = 1.0f;
    Open(Member(0));
    Member(0)->GetRecord()->energy = 2.0f;
    Screen()->OnDrinkPressed();
    Screen()->Close();
    Open(Member(1));
    StepFrames(static_cast<int>(2.0f / kFrame));
    EXPECT_EQ(HeaderEnergy(), 1);
}

TEST_F(TrainingScreenTest, TheMenusTrainOptionOpensTheScreenOnItsMusicianOnce) {
    TrainContextOption train(PlugContextualMenu());
    train.OnSelected(Member(1));
    EXPECT_TRUE(Screen()->IsOpen());
    EXPECT_EQ(Screen()->GetMusician(), Member(1));
    train.OnSelected(Member(0));
    EXPECT_EQ(Screen()->GetMusician(), Member(1));
}

TEST_F(TrainingScreenTest, TrainingTheWholeBandInOneOpeningSetsTheAchievement) {
    Open(Member(0));
    Select("Sing in the Shower");
    for (size_t i = 0; i < model->GetBand().size(); ++i) {
        SCOPED_TRACE(i);
        auto* picker = dynamic_cast<ComponentVEKList*>(
            Find(std::string(kTrainingScreenPanel) +
                 ".ClipFrame.PanelContentsBackground.MusicianSelectionArea.MusicianPicker"));
        picker->ScrollToItem(static_cast<int32_t>(i), false, true);
        StepFrames(10);
        ASSERT_EQ(Screen()->GetMusician(), Member(i));
        EXPECT_EQ(server->GetStat("ac_train_all"), 0);
        Screen()->OnTrainPressed();
        ASSERT_TRUE(StepUntilState(TrainingState::Done));
        Screen()->OnTrainAgainPressed();
        ASSERT_TRUE(StepUntilState(TrainingState::Idle));
    }
    EXPECT_EQ(server->GetStat("ac_train_all"), 1);
}

// Leaving without a training: the musician the screen opened for says so in
// the studio, unless it has no energy left.
TEST_F(TrainingScreenTest, LeavingWithoutTrainingBarksInTheStudioUnlessTheMusicianIsSpent) {
    class BarkRecorder : public NullMenuStudio {
    public:
        void ShowBark(const std::string& text, MusicianHandle* m) override { barks.push_back({text, m}); }
        std::vector<std::pair<std::string, MusicianHandle*>> barks;
    } room;
    PlugContextualMenu(&room);
    UseTranslations();
    for (float energy : {7.0f, 0.0f}) {
        SCOPED_TRACE(energy);
        room.barks.clear();
        Member(1)->GetRecord()->energy = energy;
        Open(Member(1));
        Screen()->OnBackPressed();
        ASSERT_TRUE(StepUntilClosed(Screen()));
        ASSERT_EQ(room.barks.size(), energy > 0.0f ? 1u : 0u);
        if (!room.barks.empty()) {
            EXPECT_EQ(room.barks[0].second, Member(1));
            EXPECT_EQ(room.barks[0].first.find('*'), std::string::npos) << room.barks[0].first;
        }
    }
}

// A locked entry scrolls into place on the first tap and explains its
// unlock on the second.
TEST_F(TrainingScreenTest, TappingTheCurrentLockedEntryShowsItsUnlockHint) {
    const std::string popup = ".TrainingScreen.ScreenAnchor.InfoPopup";
    Open(Member(0));
    Select("Jamaican Holiday");
    EXPECT_FALSE(IsEnabled(popup));
    const std::vector<std::string> names = Screen()->GetPickerNames();
    const auto at = std::find(names.begin(), names.end(), "Jamaican Holiday") - names.begin();
    const std::string entry =
        std::string(kTrainingScreenPanel) +
        ".ClipFrame.PanelContentsBackground.TrainingSelectionArea.TrainingPicker.training_entry_10";
    ASSERT_EQ(at, 10);
    Press(entry);
    StepFrames(2);
    EXPECT_TRUE(IsEnabled(popup));
    EXPECT_EQ(Text(popup + "@TrainingUnlockHintText"), "Jamaican Holiday_unlocked");
}

// An unlocked training the hub's cash does not cover shows the coin button;
// the look leaves the entry when the selection moves on.
TEST_F(TrainingScreenTest, TheCashShortfallLookFollowsTheSelection) {
    SetCash(10000);
    Open(Member(0));
    const std::string list = std::string(kTrainingScreenPanel) +
                             ".ClipFrame.PanelContentsBackground.TrainingSelectionArea.TrainingPicker.";
    Select("Street Performance");
    EXPECT_TRUE(IsEnabled(list + "training_entry_5.GetCoin"));
    Select("Reading and Research");
    EXPECT_TRUE(IsEnabled(list + "training_entry_9.GetCoin"));
    EXPECT_FALSE(IsEnabled(list + "training_entry_5.GetCoin"));
    Select("Sing in the Shower");
    EXPECT_FALSE(IsEnabled(list + "training_entry_9.GetCoin"));
    EXPECT_FALSE(IsEnabled(list + "training_entry_0.GetCoin"));
}

// Each star's head and trails hop up and over into their row, land there at
// their sizes, and fade out as they burst into the bar.
TEST_F(TrainingScreenTest, StarsHopIntoTheirRowAndBurstIntoTheBar) {
    Member(0)->GetRecord()->lyrics = 30;
    Open(Member(0));
    Select("Sing in the Shower");
    Screen()->OnTrainPressed();
    ASSERT_GT(Screen()->CountQueuedStars(), 0u);
    const std::string star = std::string(kStage) + ".StarsArea2.star_0.";
    Gantry::SmartPtr<ComponentNodeAdapter> sprites[3];
    for (int s = 0; s < 3; ++s) {
        Gantry::Component* c = Find(star + "Star_" + std::to_string(s));
        ASSERT_NE(c, nullptr);
        sprites[s] = ComponentNodeAdapter::GetForComponent(c);
    }
    float highest = 0.0f;
    for (int i = 0; i < 3000 && Screen()->GetState() != TrainingState::Bars; ++i) {
        StepWithActions();
        highest = std::min(highest, sprites[0]->GetPosition().y);
    }
    ASSERT_EQ(Screen()->GetState(), TrainingState::Bars);
    const Gantry::Vector2 landed = sprites[0]->GetPosition();
    EXPECT_NE(landed.x, 0.0f);
    // Up and over: far above both the take-off and the row.
    EXPECT_LT(highest, std::min(0.0f, landed.y) - 300.0f);
    const float scales[3] = {0.5f, 0.45f, 0.4f};
    const uint8_t opacities[3] = {255, 120, 80};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_NEAR(sprites[s]->GetPosition().x, landed.x, 0.01f);
        EXPECT_NEAR(sprites[s]->GetPosition().y, landed.y, 0.01f);
        EXPECT_NEAR(sprites[s]->GetScale(), scales[s], 0.01f);
        EXPECT_EQ(sprites[s]->GetOpacity(), opacities[s]);
    }
    for (int i = 0; i < 3000 && Screen()->GetState() != TrainingState::Done; ++i) StepWithActions();
    StepWithActions(30);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(sprites[s]->GetOpacity(), 0) << s;
}

// The musician trains in its own look with the training's prop in front;
// one without a look keeps its portrait, and the training still ends.
// The world point at the middle of a component's box.
static Gantry::Vector2 CentreOf(Gantry::Component* component) {
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(component);
    if (visual == nullptr) return {};
    const Gantry::UIRect box = visual->GetLocalBounds();
    return visual->LocalToWorld({(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2});
}

TEST_F(TrainingScreenTest, AMusicianTrainsInItsLookOrKeepsItsPortrait) {
    for (bool hasLook : {true, false}) {
        SCOPED_TRACE(hasLook);
        MusicianHandle* m = Member(hasLook ? 0 : 1);
        if (!hasLook) {
            m->GetRecord()->sprite = "_999";
            m->texture = nullptr;
        }
        Open(m);
        Select("Sing in the Shower");
        Screen()->OnTrainPressed();
        ASSERT_TRUE(StepUntilState(TrainingState::Stars));
        SpriteNode* sprite = Screen()->GetTrainingSprite();
        auto* area =
            dynamic_cast<ComponentMusicianDragDropArea*>(Find(std::string(kStage) + ".MusoTraining"));
        ASSERT_NE(area, nullptr);
        if (hasLook) {
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(area->GetNode(), sprite);
            const std::string look = std::string(m->LoadTexture()) + "_training_singing";
            EXPECT_EQ(sprite->GetAnimation(),
                      AnimationManager::GetInstance().FindAnimation(look.c_str()).Get());
            auto* prop = dynamic_cast<SpriteNode*>(sprite->GetChildByTag(502));
            ASSERT_NE(prop, nullptr);
            EXPECT_EQ(prop->GetAnimation(),
                      AnimationManager::GetInstance().FindAnimation("_training_singing").Get());

        } else {
            EXPECT_EQ(sprite, nullptr);
            EXPECT_EQ(area->GetNode(), nullptr);
        }
        // The portrait gives way to the look, or stays.
        Gantry::Component* portrait = Find(std::string(kStage) + ".MusoHolderReplicaArea");
        ASSERT_NE(portrait, nullptr);
        // The look stands where the portrait stood.
        const Gantry::Vector2 lookAt = CentreOf(area), portraitAt = CentreOf(portrait);
        EXPECT_NEAR(lookAt.x, portraitAt.x, 1.0f);
        EXPECT_NEAR(lookAt.y, portraitAt.y, 1.0f);
        EXPECT_EQ(portrait->FindProperty<Gantry::Colour>("colour")->GetValue().a, hasLook ? 0 : 255);
        ASSERT_TRUE(StepUntilState(TrainingState::Done));
        // The portrait is back and the look is let go.
        EXPECT_EQ(Screen()->GetTrainingSprite(), nullptr);
        EXPECT_EQ(area->GetNode(), nullptr);
        Screen()->Close();
    }
}

// The training's looping sound is kept apart and fades out over 0.6 s once
// the stars are out, or when no star came.
class SoundFadeRecorder : public RecordingAudio {
public:
    SoundVoice* PlaySoundMarked(int32_t id, int32_t limit) override {
        marked.push_back(id);
        PlaySound(id, limit);
        return nullptr;
    }
    void FadeOutSound(int32_t id, float seconds) override { fades.push_back({id, seconds}); }
    std::vector<int32_t> marked;
    std::vector<std::pair<int32_t, float>> fades;
};

TEST_F(TrainingScreenTest, TheTrainingSoundFadesOutWhenTheStarsAreDone) {
    SoundFadeRecorder recorder;
    ScreenSeams seams = hub->GetSeams();
    seams.audio = &recorder;
    hub->SetSeams(seams);
    const int32_t shower = Sound("training_anim_singing_shower");
    for (bool stars : {true, false}) {
        SCOPED_TRACE(stars);
        recorder.marked.clear();
        recorder.fades.clear();
        Member(0)->GetRecord()->lyrics = stars ? 30 : TrainingScreen::kMaxAttributeValue;
        Member(0)->GetRecord()->energy = 7.0f;
        Open(Member(0));
        Select("Sing in the Shower");
        Screen()->OnTrainPressed();
        EXPECT_EQ(recorder.marked, std::vector<int32_t>{shower});
        ASSERT_TRUE(StepUntilState(TrainingState::Stars));
        EXPECT_TRUE(recorder.fades.empty());
        ASSERT_TRUE(StepUntilState(stars ? TrainingState::Bars : TrainingState::Done));
        ASSERT_EQ(recorder.fades.size(), 1u);
        EXPECT_EQ(recorder.fades[0].first, shower);
        EXPECT_FLOAT_EQ(recorder.fades[0].second, 0.6f);
        Screen()->Close();
        EXPECT_EQ(recorder.fades.size(), 1u) << "faded twice";
    }
    seams.audio = &audio;
    hub->SetSeams(seams);
}

// The live seam keeps the voice marked until it fades.
TEST(ScreenAudioSeam, TheLiveAudioFadesAKeptVoice) {
    AudioManager::DestroyInstance();  // the next one plays into the recorder
    RecordingSoundOutput output;
    const int32_t shower = Sound("training_anim_singing_shower");
    IScreenAudio& audio = GetLiveScreenAudio();
    audio.PlaySoundMarked(shower, -1);
    ASSERT_EQ(AudioManager::GetInstance().GetSlotSoundId(0), shower);
    EXPECT_TRUE(AudioManager::GetInstance().IsSlotMarked(0));
    audio.FadeOutSound(shower, 0.6f);
    EXPECT_EQ(output.stopFades, std::vector<float>{0.6f});
    EXPECT_FALSE(AudioManager::GetInstance().IsSlotMarked(0));
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
