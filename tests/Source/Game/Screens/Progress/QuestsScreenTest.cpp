// The quests screen over the hub: the panels it fills from the back end's
// active quests, the tutorial posts of opening and closing, the collection
// of a completed quest (and that the save keeps it) and the "Custom" relay.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Progress/QuestsScreen.h"
#include "Source/Game/Screens/Progress/QuestsScreenInternal.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/CustomCommandRelay.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "tests/Source/Game/RulesFakes.h"
#include "tests/Source/Game/Screens/Common/HubFixture.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

const std::string kQuestsRoot = ".QuestsScreen";
const std::string kQuestPanel = ".QuestsScreen@ChallengesWindow@QuestPanel";
const std::string kQuestContainer = ".QuestsScreen@QuestCompletedPanel@ChallengeContainer";
constexpr const char* kQuestsOk = ".QuestsScreen@ChallengesWindow@OKButton";
constexpr const char* kQuestsNext = ".QuestsScreen@NextButton";

QuestRecord MakeQuest(const char* key, int32_t target, const char* unlock, int32_t cash, int32_t fame,
                      int32_t inspirado, int32_t drinks) {
    return QuestRecord(key, "quest_test_goal", target, unlock, cash, fame, inspirado, drinks, "", 0);
}

TEST(QuestRewardLayout, UnlocksFirstThenAmountsInOrderAtMostThree) {
    struct Case {
        const char* what;
        QuestRecord quest;
        std::vector<QuestRewardKind> kinds;
    };
    using K = QuestRewardKind;
    const Case cases[] = {
        {"pop also gives Hip Hop",
         MakeQuest("q", 1, "unlock_genre_pop", 0, 50, 0, 0),
         {K::Genre, K::SecondGenre, K::Fame}},
        {"an unlock and four amounts",
         MakeQuest("q", 1, "unlock_lyrics_crime", 10, 50, 30, 5),
         {K::Lyrics, K::Fame, K::Coins}},
        {"amounts only", MakeQuest("q", 1, "None", 10, 0, 30, 5), {K::Coins, K::Inspirado, K::Drinks}},
        {"no unlock named", MakeQuest("q", 1, "", 0, 0, 0, 1), {K::Drinks}},
        {"an unknown unlock kind", MakeQuest("q", 1, "unlock_hat_red", 0, 0, 2, 0), {K::Inspirado}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<K> kinds;
        for (const QuestRewardIcon& icon : LayOutQuestRewards(c.quest)) kinds.push_back(icon.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
}

template <typename T>
T Prop(Gantry::Component* c, const char* name) {
    Gantry::BindableProperty<T>* p = c != nullptr ? c->FindProperty<T>(name) : nullptr;
    return p != nullptr ? p->GetValue() : T{};
}

TEST(EmptySlotLook, FirstMatchWinsAndRecordingOnlyChangesTheButton) {
    struct Case {
        int32_t tutorial;
        bool retrievable;
        int32_t pack0, pack1;
        bool recording;
        const char* key;
        const char* comment;
        bool offered;
    };
    const Case cases[] = {
        {12, true, 3, 3, false, "questsAllDone", "", false},
        {13, true, 3, 3, false, "questsRetrieveMore", "quest_retrieve", true},
        {13, false, 1, 3, false, "questsHireMore", "quest_hire", true},
        {13, false, 0, 1, false, "questsPurchaseMore", "quest_getcharpack", true},
        {13, false, 0, 0, false, "questsAllDone", "", false},
        {13, false, 1, 0, true, "questsHireMore", "no_hire_while_recording", true},
        // A song on explains in every case, even with nothing to offer.
        {13, false, 0, 0, true, "questsAllDone", "no_hire_while_recording", false},
    };
    for (const Case& c : cases) {
        const EmptySlotLook look =
            ChooseEmptySlotLook(c.tutorial, c.retrievable, c.pack0, c.pack1, c.recording);
        EXPECT_STREQ(look.key, c.key)
            << c.tutorial << " " << c.retrievable << c.pack0 << c.pack1 << c.recording;
        EXPECT_STREQ(look.comment, c.comment);
        EXPECT_EQ(look.offered, c.offered);
    }
}

class QuestsScreenTest : public HubWithBand {
protected:
    QuestsScreenTest() : HubWithBand(13) {}
    void SetUp() override {
        HubWithBand::SetUp();
        if (HasFatalFailure()) return;
        for (const char* name : {"ChallengeOpen", "ChallengePost", "NextSong", "StoreChallenge",
                                 "RechargeChallenge", "OpenStudio"})
            Listen(name);
    }
    QuestsScreen& Quests() { return *dynamic_cast<QuestsScreen*>(hub->GetChild(HubChild::Quests)); }
    QuestRecord** Slots() { return server->GetActiveQuests(); }
    void Open() {
        hub->PushChild(&Quests());
        ASSERT_TRUE(Quests().IsOpen());
        Frames(60);
    }
    void CloseWithOk() {
        Quests().OnOkPressed(nullptr);
        for (int i = 0; i < kStepCap && Quests().IsOpen(); ++i) Frames(1);
        ASSERT_FALSE(Quests().IsOpen());
    }
    // A general quest of the table, whose goal the test reaches or not.
    float TextY(const std::string& path) {
        auto* p = Find(path)->FindProperty<Gantry::Vector3>("position");
        return p != nullptr ? p->GetValue().y : -1.0f;
    }
    float Progress(const std::string& path) {
        auto* p = Find(path)->FindProperty<float>("completionProgress");
        return p != nullptr ? p->GetValue() : -1.0f;
    }
    QuestRecord* TableQuest(int index) { return &GetChallengeQuestTable()[index]; }
    void Reach(QuestRecord* quest) { server->SetStat(quest->statistic, quest->target); }
};

TEST_F(QuestsScreenTest, OpeningPostsTheTutorialHintsAndCountsEveryOpening) {
    server->SetStat("tutorial", 1);
    const int32_t opened = server->GetStat("ac_open_challenge");
    for (int i = 0; i < 2; ++i) {
        Open();
        CloseWithOk();
    }
    EXPECT_EQ(CountPosted("ChallengeOpen"), 2);
    EXPECT_EQ(server->GetStat("ac_open_challenge"), opened + 2);
    EXPECT_EQ(CountPosted("ChallengePost"), 0);

    // From tutorial 13 the first list shows the challenge hint once and
    // keeps the other once-only bits.
    server->SetStat("tutorial", 13);
    server->SetStat("tutorial2", 0x1);
    for (int i = 0; i < 2; ++i) {
        Open();
        CloseWithOk();
    }
    EXPECT_EQ(CountPosted("ChallengePost"), 1);
    EXPECT_EQ(server->GetStat("tutorial2"), 0x200001);
}

// Opening stops whatever the blackout was playing before it fades in.
TEST_F(QuestsScreenTest, OpeningStopsTheBlackoutBeforeItFadesIn) {
    Gantry::Component* blackout = Find("mainscreen.Blackout");
    ASSERT_NE(blackout, nullptr);
    blackout->PlayAnimation("fadeOutBlackout", true);
    Open();
    EXPECT_FALSE(IsPlaying("mainscreen.Blackout", "fadeOutBlackout"));
    CloseWithOk();
}

TEST_F(QuestsScreenTest, ClosingPostsTheTutorialStep) {
    struct Case {
        int32_t tutorial;
        bool slot1Filled;
        const char* post;
        int32_t after;
    };
    const Case cases[] = {
        {4, false, "NextSong", 4},    {8, false, "StoreChallenge", 8}, {9, false, "RechargeChallenge", 10},
        {12, true, "OpenStudio", 13}, {12, false, nullptr, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tutorial);
        posted.clear();
        server->SetStat("tutorial", c.tutorial);
        Slots()[1] = c.slot1Filled ? TableQuest(40) : nullptr;
        Slots()[2] = nullptr;
        Open();
        CloseWithOk();
        EXPECT_EQ(posted.size(), c.post != nullptr ? 1u : 0u);
        if (c.post != nullptr) {
            EXPECT_EQ(CountPosted(c.post), 1);
        }
        EXPECT_EQ(server->GetStat("tutorial"), c.after);
    }
}

// Some musicians' challenge hints wait until an attribute passes 190; the key
// is the one the quest panel asks about ("challenge_<name>_<n>_hint").
TEST_F(QuestsScreenTest, AttributeHintsWaitForTheirMusiciansAttribute) {
    struct Case {
        const char* musician;
        int challenge;
        int32_t MusicianRecord::*attribute;  // the one raised; the others stay at 0
        bool allFive;
    };
    const Case cases[] = {
        {"One-eyed Willie", 1, &MusicianRecord::polish, false},
        {"Nora Dust", 1, &MusicianRecord::lyrics, false},
        {"Melanie Cholia", 3, &MusicianRecord::rhythm, false},
        {"Fax Feedback", 3, nullptr, true},
    };
    PlayerState& player = server->GetPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.musician);
        const std::string key =
            std::string("challenge_") + c.musician + "_" + std::to_string(c.challenge) + "_hint";
        EXPECT_FALSE(IsChallengeHintAvailable(key)) << "not in the band";
        MusicianRecord* m = NewMusicianRecord(c.musician);
        player.vipLounge.push_back(m);
        for (const int32_t value : {190, 191}) {
            for (int32_t MusicianRecord::*a :
                 {&MusicianRecord::creativity, &MusicianRecord::rhythm, &MusicianRecord::melody,
                  &MusicianRecord::lyrics, &MusicianRecord::polish})
                m->*a = c.allFive || a == c.attribute ? value : 0;
            EXPECT_EQ(IsChallengeHintAvailable(key), value > 190) << value;
        }
        if (c.allFive) {
            m->polish = 190;
            EXPECT_FALSE(IsChallengeHintAvailable(key)) << "one of five at 190";
        }
        player.vipLounge.pop_back();
        delete m;
    }
}

// Any other hint is offered when the hint texts the hub hands in have it.
TEST(QuestHints, OtherHintsAskTheHubsHintTexts) {
    RulesTesting::RecordingHints texts;
    texts.translated["challenge1_12_hint"] = 1;
    EXPECT_TRUE(IsChallengeHintAvailable("challenge1_12_hint", &texts));
    EXPECT_FALSE(IsChallengeHintAvailable("challenge1_13_hint", &texts));
    EXPECT_FALSE(IsChallengeHintAvailable("challenge1_12_hint")) << "outside a hub";
}

TEST_F(QuestsScreenTest, PanelsShowQuestTextBarAndEmptySlotKeys) {
    QuestRecord single = MakeQuest("challenge1_3", 1, "None", 0, 0, 0, 0);
    QuestRecord counted = MakeQuest("challenge1_5", 2, "None", 0, 0, 0, 0);
    server->SetStat("quest_test_goal", 1);  // half of the counted one
    Slots()[0] = &single;
    Slots()[1] = &counted;
    Slots()[2] = nullptr;
    // Neither is complete: the single one's goal is a statistic of its own.
    single.statistic = "quest_test_other";
    Open();
    EXPECT_EQ(Quests().GetShownQuest(), -1);
    EXPECT_EQ(Text(kQuestPanel + "0@QuestText"), "challenge1_3_desc");
    EXPECT_FALSE(IsEnabled(kQuestPanel + "0@UnlockProgress"));
    EXPECT_EQ(TextY(kQuestPanel + "0@QuestText"), 58.0f);
    EXPECT_TRUE(IsEnabled(kQuestPanel + "1@UnlockProgress"));
    EXPECT_FLOAT_EQ(Progress(kQuestPanel + "1@UnlockProgress"), 0.5f);
    EXPECT_EQ(TextY(kQuestPanel + "1@QuestText"), 39.0f);
    EXPECT_TRUE(IsEnabled(kQuestPanel + "2"));
    const std::string emptyKey = Text(kQuestPanel + "2@QuestText");
    EXPECT_TRUE(emptyKey == "questsAllDone" || emptyKey == "questsHireMore" ||
                emptyKey == "questsRetrieveMore" || emptyKey == "questsPurchaseMore")
        << emptyKey;
    CloseWithOk();

    // Before tutorial 13 an empty slot is not shown.
    server->SetStat("tutorial", 12);
    Slots()[1] = &counted;
    Open();
    EXPECT_FALSE(IsEnabled(kQuestPanel + "2"));
    Slots()[0] = Slots()[1] = nullptr;
}

// A screen file without the optional parts still fills the rest.
TEST_F(QuestsScreenTest, MissingOptionalPanelPartsAreSkipped) {
    QuestRecord counted = MakeQuest("challenge1_5", 2, "None", 0, 0, 0, 0);
    Slots()[0] = &counted;
    Quests().EnsureBuilt();
    std::vector<std::unique_ptr<Gantry::Component>> removed;
    for (const char* part : {"@UnlockProgress", "@InfoButton", "@HireButton"}) {
        removed.emplace_back(Find(kQuestPanel + "0" + part));
        removed.back()->RemoveFromParent();
    }
    Open();
    EXPECT_EQ(Text(kQuestPanel + "0@QuestText"), "challenge1_5_desc");
    EXPECT_EQ(TextY(kQuestPanel + "0@QuestText"), 58.0f);
    CloseWithOk();
    Slots()[0] = nullptr;
}

// An empty slot's hire button, tapped: the screen leaves for what it offers.
TEST_F(QuestsScreenTest, AnEmptySlotsHireButtonTakesATap) {
    Slots()[1] = nullptr;
    Open();
    const std::string hire = kQuestPanel + "1@HireButton";
    ASSERT_TRUE(IsEnabled(hire));
    ASSERT_TRUE(Press(hire)) << ExplainTouch(hire);
    for (int i = 0; i < kStepCap && Quests().IsOpen(); ++i) Frames(1);
    EXPECT_FALSE(Quests().IsOpen());
}

// Collecting completes the quest and pays it; the game's next save keeps it.
TEST_F(QuestsScreenTest, NextCompletesTheQuestAppliesItsRewardsForTheNextSave) {
    server->GetPlayer().ChooseQuest(0);
    QuestRecord* first = Slots()[0];
    ASSERT_NE(first, nullptr);
    Reach(first);
    const std::string firstKey = first->key;
    const int32_t inspirado = server->GetStat("inspirado");
    Open();
    ASSERT_EQ(Quests().GetShownQuest(), 0);
    ASSERT_FALSE(Quests().GetShownRewards().empty());
    // Next shows once the rewards are revealed, popping in to full size.
    for (int i = 0; i < kStepCap && !IsEnabled(kQuestsNext); ++i) Frames(1);
    ASSERT_TRUE(IsEnabled(kQuestsNext));
    Frames(30);
    ASSERT_TRUE(Press(kQuestsNext)) << ExplainTouch(kQuestsNext);
    Frames(5);
    ASSERT_NE(Slots()[0], nullptr);
    EXPECT_NE(Slots()[0]->key, firstKey);
    EXPECT_EQ(server->GetStat("inspirado"), inspirado + first->inspirado);

    server->SaveNow();  // as the game saves its progress
    PlayerState reloaded;
    PlayerSaveFile file(reloaded);
    file.Load("");
    EXPECT_TRUE(file.GetLoadMessage().empty()) << file.GetLoadMessage();
    EXPECT_EQ(reloaded.challengeKeys[0], Slots()[0]->key);
    EXPECT_EQ(reloaded.GetStat("inspirado"), server->GetStat("inspirado"));
    if (first->unlock != "None") {
        EXPECT_NE(reloaded.GetStat(first->unlock), 0);
    }
}

// The reward page covers the list (its rows take no touches under it); once
// the quest is collected the list comes back, and once its rows have slid in
// each row holding a quest is drawn whole and takes touches again.
TEST_F(QuestsScreenTest, TheListComesBackDrawnAfterACollection) {
    server->GetPlayer().ChooseQuest(0);
    ASSERT_NE(Slots()[0], nullptr);
    Reach(Slots()[0]);
    server->SetStat("tutorial2", 0x1);
    Open();
    EXPECT_EQ(CountPosted("ChallengePost"), 0) << "nothing is collected yet";
    ASSERT_EQ(Quests().GetShownQuest(), 0);
    for (int i = 0; i < kStepCap && !IsEnabled(kQuestsNext); ++i) Frames(1);
    for (int slot = 0; slot < 3; ++slot) {
        auto* input = Find(kQuestPanel + std::to_string(slot))->FindProperty<bool>("inputEnabled");
        EXPECT_FALSE(input->GetValue()) << "row " << slot << " takes touches under the reward page";
    }
    Frames(30);
    ASSERT_TRUE(Press(kQuestsNext)) << ExplainTouch(kQuestsNext);
    for (int i = 0; i < kStepCap && (Quests().GetShownQuest() >= 0 || !IsEnabled(kQuestsOk)); ++i) Frames(1);
    ASSERT_LT(Quests().GetShownQuest(), 0);
    UISequence& list = Quests().GetListSequence();
    for (int i = 0;
         i < kStepCap && (list.GetActionCount() == 0 || list.GetCurrentIndex() < list.GetActionCount()); ++i)
        Frames(1);
    ASSERT_EQ(list.GetCurrentIndex(), list.GetActionCount()) << "the rows never slid in";
    Frames(1);
    // The collection is what "Challenge complete!" celebrates, once.
    EXPECT_EQ(CountPosted("ChallengePost"), 1);
    EXPECT_EQ(server->GetStat("tutorial2"), 0x200001);
    EXPECT_FALSE(IsEnabled(".QuestsScreen@QuestCompletedPanel")) << "the faded page stays over the list";
    int rows = 0;
    for (int slot = 0; slot < 3; ++slot) {
        if (Slots()[slot] == nullptr) continue;
        ++rows;
        Gantry::Component* panel = Find(kQuestPanel + std::to_string(slot));
        Gantry::Component* plate = Find(kQuestPanel + std::to_string(slot) + "@Plate");
        ASSERT_TRUE(panel != nullptr && plate != nullptr);
        EXPECT_TRUE(plate->IsActive()) << "row " << slot;
        // As opaque as the window's border around it.
        EXPECT_EQ(plate->GetWorldColour().a,
                  Find(".QuestsScreen@ChallengesWindow@Border")->GetWorldColour().a)
            << "row " << slot << "; its own alpha "
            << int(panel->FindProperty<Gantry::Colour>("colour")->GetValue().a);
        EXPECT_TRUE(panel->FindProperty<bool>("inputEnabled")->GetValue()) << "row " << slot;
    }
    EXPECT_GT(rows, 0);
}

// The collected quest's row and the rows its collection opened wait in the
// list's queue, each played to its end, until the window's transition back
// to the list has ended.
TEST_F(QuestsScreenTest, RefilledRowsSlideInOnlyOnceTheListIsBack) {
    server->GetPlayer().ChooseQuest(0);
    Slots()[1] = Slots()[2] = nullptr;
    ASSERT_NE(Slots()[0], nullptr);
    Reach(Slots()[0]);
    server->SetStat("quest_rest_100", 1);  // the collection opens the late slots
    Open();
    ASSERT_EQ(Quests().GetShownQuest(), 0);
    for (int i = 0; i < kStepCap && !IsEnabled(kQuestsNext); ++i) Frames(1);
    Frames(30);
    ASSERT_TRUE(Press(kQuestsNext)) << ExplainTouch(kQuestsNext);
    UISequence& list = Quests().GetListSequence();
    for (int i = 0; i < kStepCap && list.GetActionCount() == 0; ++i) Frames(1);
    ASSERT_GT(list.GetActionCount(), 0u);
    const size_t late = (Slots()[1] != nullptr ? 1u : 0u) + (Slots()[2] != nullptr ? 1u : 0u);
    ASSERT_GT(late, 0u) << "the back end opened no late slot";
    ASSERT_EQ(list.GetActionCount(), 1 + late);
    for (size_t i = 0; i < list.GetActionCount(); ++i) {
        const UISequenceAction& action = list.GetAction(i);
        EXPECT_EQ(action.name, "slideInCompleted") << i;
        EXPECT_FLOAT_EQ(action.delay, i == 0 ? 0.5f : 0.2f) << i;
        EXPECT_EQ(action.time, UISequenceAction::kUntilEnded) << i;
    }
    EXPECT_EQ(list.GetAction(0).component.Get(), Find(kQuestPanel + "0"));

    Gantry::Component* window = Find(".QuestsScreen@ChallengesWindow");
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < kStepCap && !window->IsAnimationPlaying("trans_Challenge_Full", false); ++i) {
        EXPECT_FALSE(list.IsRunning()) << "the rows slide in under the reward page";
        Frames(1);
    }
    ASSERT_TRUE(window->IsAnimationPlaying("trans_Challenge_Full", false));
    for (int i = 0; i < kStepCap && window->IsAnimationPlaying("trans_Challenge_Full", false); ++i) {
        EXPECT_FALSE(list.IsRunning()) << "the rows slide in before the list is back";
        Frames(1);
    }
    Frames(1);
    EXPECT_TRUE(list.IsRunning());
}

// A finished challenge says so: its tick, with art, is fully shown by the
// time Next offers to collect it.
TEST_F(QuestsScreenTest, AFinishedChallengeShowsItsTickBeforeItIsCollected) {
    server->GetPlayer().ChooseQuest(0);
    ASSERT_NE(Slots()[0], nullptr);
    Reach(Slots()[0]);
    Open();
    ASSERT_EQ(Quests().GetShownQuest(), 0);
    for (int i = 0; i < kStepCap && !IsEnabled(kQuestsNext); ++i) Frames(1);
    ASSERT_TRUE(IsEnabled(kQuestsNext));
    auto* tick = dynamic_cast<Gantry::ComponentTexture*>(Find(kQuestContainer + "@Tick"));
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->IsActive());
    EXPECT_FALSE(tick->GetSpriteFrameName().IsEmpty()) << "the tick has no art and draws nothing";
    EXPECT_EQ(tick->GetWorldColour().a, 255);
}

TEST_F(QuestsScreenTest, CompletedQuestsArePresentedLowestSlotFirstThenTheNextWithoutTheList) {
    QuestRecord second = MakeQuest("challenge_test_2", 1, "None", 0, 0, 0, 1);
    Slots()[1] = nullptr;
    Slots()[2] = &second;
    server->SetStat("quest_test_goal", 1);
    Open();
    EXPECT_EQ(Quests().GetShownQuest(), 2);
    EXPECT_EQ(Text(kQuestContainer + "@QuestText"), "challenge_test_2_desc");
    Slots()[2] = nullptr;
}

// A musician's challenge names what it asks for as the game shows it: a
// store item, a genre or a lyrical theme by its shown name, never by the key
// its goal is counted under ("britannia", "lyrics brit pop").
TEST_F(QuestsScreenTest, ChallengeTextsNameWhatTheyAskForByTheirShownNames) {
    UseTranslations();
    MusicianRecord* tbone = FindMusicianTemplate("T-Bone Rambone");
    ASSERT_NE(tbone, nullptr);
    ASSERT_EQ(tbone->challenges[0].statistic, "quest_tbone_britannia");
    Slots()[0] = &tbone->challenges[0];
    Slots()[1] = Slots()[2] = nullptr;
    Open();
    auto* text = dynamic_cast<Gantry::ComponentText*>(Find(kQuestPanel + "0@QuestText"));
    ASSERT_NE(text, nullptr);
    const std::string shown = text->GetDisplayText().CStr();
    EXPECT_NE(shown.find("Britannia"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("britannia"), std::string::npos) << shown;
    CloseWithOk();
    Slots()[0] = nullptr;

    // Every challenge counted under a genre's or a theme's key.
    ITextLookup* texts = model->GetSeams().texts;
    ASSERT_NE(texts, nullptr);
    int checked = 0;
    for (int m = 0; m < kMusicianCount; ++m) {
        for (const QuestRecord& challenge : GetMusicianTable()[m].challenges) {
            if (challenge.key.empty()) continue;
            std::string named;
            const std::string& stat = challenge.statistic;
            for (int g = 0; g < GetGenreCount(); ++g)
                if (stat == "quest_lyrics_" + NameToKey(GetGenreTable()[g].name))
                    named = GetGenreTable()[g].name;
            for (int t = 0; t < kLyricalThemeCount; ++t)
                if (stat == "quest_genre_" + NameToKey(GetLyricalThemes()[t])) named = GetLyricalThemes()[t];
            if (named.empty()) continue;
            ++checked;
            const std::string description = texts->Translate(challenge.key + "_desc");
            EXPECT_NE(description.find(named), std::string::npos) << challenge.key << ": " << description;
        }
    }
    EXPECT_GT(checked, 20);
}

// The relay fires for every screen file; a closed quests screen ignores it.
TEST_F(QuestsScreenTest, CustomPlayAnimationActsOnlyWhileOpen) {
    Quests().EnsureBuilt();  // loaded, not open
    ASSERT_NE(Find(kQuestsRoot), nullptr);
    CustomCommandRelay::Raise(nullptr, "PlayAnimation", "slideInInfo");
    EXPECT_FALSE(IsPlaying(kQuestsRoot, "slideInInfo"));
    Open();
    CustomCommandRelay::Raise(nullptr, "PlayAnimation", "slideInInfo");
    EXPECT_TRUE(IsPlaying(kQuestsRoot, "slideInInfo"));
}

// ---- rank, stars, collection sequence, musician popup, hire button ----

TEST(QuestsScreenSounds, IdsNameTheSoundsOfTheTable) {
    using namespace QuestsDetail;
    const std::pair<int32_t, const char*> sounds[] = {
        {kQuestSoundWhooshIn, "ui_whoosh_in"},      {kQuestSoundRewardAdded, "challenge-reward-added-to-hud"},
        {kQuestSoundReward1, "challenge-reward-1"}, {kQuestSoundReward1 + 2, "challenge-reward-3"},
        {kQuestSoundLevelUp, "challenge-level-up"}, {kQuestSoundStarEarned, "challenge-star-earned"},
        {kQuestSoundSlam, "generic-slam"},          {kQuestSoundIntroClimax, "intro_climax"},
    };
    for (const auto& [id, name] : sounds) EXPECT_STREQ(AudioManager::SoundEventName(id), name) << id;
}

TEST(QuestsScreenStars, CollectedSlotAndFinalChainQuest) {
    const std::pair<int32_t, int32_t> cases[] = {{1, 0}, {5, 4}, {6, 5}, {11, 4}, {12, 5}, {13, 0}};
    for (const auto& [score, slot] : cases) EXPECT_EQ(StarSlotForScore(score), slot) << score;
    EXPECT_EQ(GetFinalChainQuest()->key, "challenge1_53");
}

class QuestsFlowTest : public QuestsScreenTest {
protected:
    void SetUp() override {
        QuestsScreenTest::SetUp();
        Listen("questBillyDone");
        ASSERT_GE(server->GetPlayer().band.size(), 2u);
        scorer_ = server->GetPlayer().band[0];
        owner_ = server->GetPlayer().band[1];
        scorer_->challengesDone = 0;
        owner_->challengesDone = 0;
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) Slots()[i] = nullptr;
        QuestsScreenTest::TearDown();
    }
    // The progress score made exactly `score` by the first member's count.
    void SetScore(int32_t score) {
        scorer_->challengesDone = 0;
        const int32_t base = server->GetProgressScore();
        ASSERT_LE(base, score);
        scorer_->challengesDone = score - base;
        ASSERT_EQ(server->GetProgressScore(), score);
    }
    // Both members one challenge short of three, each owning a complete
    // challenge in the first two slots.
    void TwoMembersCompletingTheirThirdChallenge() {
        scorer_->challengesDone = 2;
        owner_->challengesDone = 2;
        questA_ = OwnedQuest("challenge_test_a", scorer_, 0, 0);
        questB_ = OwnedQuest("challenge_test_b", owner_, 0, 0);
        server->SetStat("quest_test_goal", 1);
        Slots()[0] = &questA_;
        Slots()[1] = &questB_;
        Slots()[2] = nullptr;
    }
    // A complete character challenge of `owner`: collecting it counts one.
    QuestRecord OwnedQuest(const char* key, const MusicianRecord* owner, int32_t fame, int32_t drinks) {
        QuestRecord q = MakeQuest(key, 1, "None", 0, fame, 0, drinks);
        q.owner = owner;
        return q;
    }
    int StarsLit() {
        int lit = 0;
        for (int i = 0; i < 6; ++i)
            lit +=
                IsEnabled(".QuestsScreen@BandRankWindow@Stars.Star_" + std::to_string(i) + "@Star") ? 1 : 0;
        return lit;
    }
    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < kStepCap; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    bool InputOn(const std::string& path) {
        auto* p = Find(path)->FindProperty<bool>("inputEnabled");
        return p != nullptr && p->GetValue();
    }
    // Seconds of frames.
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

    MusicianRecord* scorer_ = nullptr;
    MusicianRecord* owner_ = nullptr;
    QuestRecord questA_, questB_;
};

TEST_F(QuestsFlowTest, StarsShowTheScoreWithinItsRankAndTheTitles) {
    Slots()[0] = Slots()[1] = Slots()[2] = nullptr;
    for (const auto& [score, lit] : {std::pair{0, 0}, {1, 1}, {5, 5}, {6, 0}, {14, 2}}) {
        SCOPED_TRACE(score);
        SetScore(score);
        model->UpdateBandLevel();
        Open();
        EXPECT_EQ(StarsLit(), lit);
        const auto& titles = model->GetBandTitles();
        EXPECT_EQ(Text(".QuestsScreen@BandRankWindow@BandRankText"), titles[model->GetBandLevel()].title);
        EXPECT_EQ(Text(".QuestsScreen@BandRankWindow@LvlLbl"),
                  "LVL " + std::to_string(model->GetBandLevel() + 1));
        CloseWithOk();
    }
    // At the last rank the next title is the last one again.
    SetScore(300);
    model->UpdateBandLevel();
    Open();
    EXPECT_EQ(Text(".QuestsScreen@BandRankWindow@BandRankTextLevelUp"), model->GetBandTitles().back().title);
    CloseWithOk();
    scorer_->challengesDone = 0;
}

// A second collection in one opening queues its row after the first's: a
// second after it, where the first row waited half a second.
TEST_F(QuestsFlowTest, ASecondCollectionsRowWaitsASecondAfterTheFirst) {
    QuestRecord first = OwnedQuest("challenge_test_a", owner_, 0, 0);
    QuestRecord second = OwnedQuest("challenge_test_b", owner_, 0, 0);
    server->SetStat("quest_test_goal", 1);
    Slots()[0] = &first;
    Slots()[1] = nullptr;
    Slots()[2] = &second;
    SetScore(7);  // no rank-up on the way
    Open();
    ASSERT_EQ(Quests().GetShownQuest(), 0);
    ASSERT_TRUE(StepUntil([&] { return IsEnabled(kQuestsNext); }));
    Quests().OnNextPressed(nullptr);
    ASSERT_TRUE(StepUntil([&] { return Quests().GetShownQuest() == 2 && IsEnabled(kQuestsNext); }));
    Quests().OnNextPressed(nullptr);
    UISequence& list = Quests().GetListSequence();
    ASSERT_TRUE(StepUntil([&] { return list.GetActionCount() == 2; }));
    EXPECT_FALSE(list.IsRunning()) << "the rows slide in under the reward page";
    EXPECT_FLOAT_EQ(list.GetAction(0).delay, 0.5f);
    EXPECT_FLOAT_EQ(list.GetAction(1).delay, 1.0f);
    EXPECT_EQ(list.GetAction(1).time, UISequenceAction::kUntilEnded);
    EXPECT_EQ(list.GetAction(0).component.Get(), Find(kQuestPanel + "0"));
    EXPECT_EQ(list.GetAction(1).component.Get(), Find(kQuestPanel + "2"));
}

// Slots 0 and 2 complete at a score of 10: slot 0 is collected (star 4),
// slot 2 follows without the list, its collection makes 12 (star 5) and the
// rank-up, and only then the list comes back.
TEST_F(QuestsFlowTest, CollectingTwoQuestsLightsTheStarsAndRanksUpBeforeTheList) {
    QuestRecord first = OwnedQuest("challenge_test_a", owner_, 40, 0);
    QuestRecord second = OwnedQuest("challenge_test_b", owner_, 0, 2);
    server->SetStat("quest_test_goal", 1);
    Slots()[0] = &first;
    Slots()[1] = nullptr;
    Slots()[2] = &second;
    SetScore(10);
    model->UpdateBandLevel();
    server->SetStat("tutorial2", 0);
    const int32_t rank = model->GetBandLevel();
    const int32_t drinks = server->GetStat("energy_drinks");
    Open();
    ASSERT_EQ(Quests().GetShownQuest(), 0);
    EXPECT_EQ(Text(kQuestContainer + "@QuestText"), "challenge_test_a_desc");
    EXPECT_EQ(Text(".QuestsScreen@BandRankWindow@LvlLbl"), "LVL " + std::to_string(rank + 1));
    ASSERT_TRUE(StepUntil([&] { return IsEnabled(kQuestsNext); }));

    Quests().OnNextPressed(nullptr);
    Quests().OnNextPressed(nullptr);  // a second press collects nothing more
    EXPECT_EQ(owner_->challengesDone, 1);
    EXPECT_EQ(server->GetProgressScore(), 11);
    EXPECT_TRUE(IsEnabled(".QuestsScreen@BandRankWindow@Stars.Star_4@Star"));
    Seconds(1.9f);
    EXPECT_FALSE(IsPlaying(".QuestsScreen@BandRankWindow", "collectStar4"));
    Seconds(0.3f);
    EXPECT_TRUE(IsPlaying(".QuestsScreen@BandRankWindow", "collectStar4"));
    EXPECT_EQ(audio.CountSound(QuestsDetail::kQuestSoundRewardAdded), 1);

    // Slot 2 is presented next; the list stays away.
    ASSERT_TRUE(StepUntil([&] { return Text(kQuestContainer + "@QuestText") == "challenge_test_b_desc"; }));
    EXPECT_EQ(Quests().GetShownQuest(), 2);
    EXPECT_FALSE(IsPlaying(".QuestsScreen@ChallengesWindow", "trans_Challenge_Full"));
    ASSERT_TRUE(StepUntil([&] { return IsEnabled(kQuestsNext); }));
    Quests().OnNextPressed(nullptr);
    EXPECT_EQ(server->GetProgressScore(), 12);
    EXPECT_EQ(server->GetStat("energy_drinks"), drinks + 2);
    Seconds(2.2f);
    EXPECT_TRUE(IsPlaying(".QuestsScreen@BandRankWindow", "collectStar5"));

    // The rank-up: the level label goes up by one and three fireworks start.
    ASSERT_TRUE(StepUntil([&] { return effects.Count("start Fireworks2_2") == 1; }));
    EXPECT_EQ(Text(".QuestsScreen@BandRankWindow@LvlLbl"), "LVL " + std::to_string(rank + 2));
    EXPECT_EQ(Quests().GetLevelNumber(), rank + 2);
    EXPECT_EQ(model->GetBandLevel(), rank + 1);
    Gantry::Component* locator = Find(".QuestsScreen@FireworksLocator");
    ASSERT_NE(locator, nullptr);
    struct Expected {
        const char* what;
        int32_t layer;
        Gantry::Vector2 offset;
    };
    const Expected expected[] = {{"start Fireworks4_2", 2, {0.0f, 10.0f}},
                                 {"start Fireworks1_2", 1, {-405.0f, -474.0f}},
                                 {"start Fireworks2_2", 1, {401.0f, -450.0f}}};
    std::vector<EffectCall> fireworks;
    for (const EffectCall& call : effects.calls)
        if (call.what.find("Fireworks") != std::string::npos) fireworks.push_back(call);
    ASSERT_EQ(fireworks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].what);
        const Gantry::Vector2 world = locator->LocalToWorld(expected[i].offset);
        EXPECT_EQ(fireworks[i].what, expected[i].what);
        EXPECT_EQ(fireworks[i].layer, expected[i].layer);
        EXPECT_FLOAT_EQ(fireworks[i].position.x, world.x);
        EXPECT_FLOAT_EQ(fireworks[i].position.y, world.y);
    }
    EXPECT_EQ(audio.CountSound(QuestsDetail::kQuestSoundLevelUp), 1);

    // Then the list: the window's transition from the banner and OK.
    ASSERT_TRUE(StepUntil([&] { return IsPlaying(".QuestsScreen@ChallengesWindow", "trans_Banner_Full"); }));
    ASSERT_TRUE(StepUntil([&] { return !IsPlaying(".QuestsScreen@ChallengesWindow", "trans_Banner_Full"); }));
    Frames(2);
    EXPECT_TRUE(InputOn(kQuestsOk));
    EXPECT_EQ(Quests().GetShownQuest(), -1);
    EXPECT_TRUE(Quests().GetPendingMusicians().empty());
    // The way back from a rank-up has no challenge hint.
    EXPECT_EQ(CountPosted("ChallengePost"), 0);
    CloseWithOk();
}

// Collecting the chain's last quest tells the hint controller once the list is back.
TEST_F(QuestsFlowTest, TheChainsLastQuestPostsWhenTheListComesBack) {
    QuestRecord* last = &GetChallengeQuestTable()[kChallengeQuestCount - 1];
    Reach(last);
    Slots()[0] = last;
    Slots()[1] = Slots()[2] = nullptr;
    Open();
    ASSERT_EQ(Quests().GetShownQuest(), 0);
    ASSERT_TRUE(StepUntil([&] { return IsEnabled(kQuestsNext); }));
    Quests().OnNextPressed(nullptr);
    EXPECT_EQ(CountPosted("questBillyDone"), 0);
    ASSERT_TRUE(StepUntil([&] { return CountPosted("questBillyDone") == 1; }));
    EXPECT_FALSE(Quests().IsChainFinished());
    CloseWithOk();
    EXPECT_EQ(CountPosted("questBillyDone"), 1);
    server->SetStat(last->statistic, 0);
}

// Two musicians finish their third challenge, A before B: B is thanked
// first, each popup grants one drink and slides out at half the flight.
TEST_F(QuestsFlowTest, ThreeChallengePopupsComeMostRecentFirstWithOneDrinkEach) {
    UseTranslations();
    MusicianRecord* a = scorer_;
    MusicianRecord* b = owner_;
    TwoMembersCompletingTheirThirdChallenge();
    const int32_t drinks = server->GetStat("energy_drinks");
    Open();
    for (const char* key : {"challenge_test_a_desc", "challenge_test_b_desc"}) {
        ASSERT_TRUE(StepUntil([&] {
            return Text(kQuestContainer + "@QuestText") == key && IsEnabled(kQuestsNext);
        })) << key;
        Quests().OnNextPressed(nullptr);
    }
    ASSERT_EQ(Quests().GetPendingMusicians(), (std::vector<std::string>{a->name, b->name}));
    ASSERT_TRUE(StepUntil([&] { return Quests().GetShownQuest() < 0 && InputOn(kQuestsOk); }));

    scripts.clear();
    Quests().OnOkPressed(nullptr);
    const std::string popup = ".QuestsScreen@MusoChallengesComplete@MusoChallengesCompletePopup";
    for (const MusicianRecord* m : {b, a}) {
        SCOPED_TRACE(m->name);
        std::string upper = m->name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ASSERT_TRUE(StepUntil([&] {
            return Quests().IsPopupShowing() && Text(popup + "@Text").find(upper) != std::string::npos;
        })) << Text(popup + "@Text");
        ASSERT_TRUE(StepUntilAnimationEnded(popup, "3challengesFinished"));
        Frames(1);
        Quests().OnMusoOkPressed(nullptr);
        Quests().OnMusoOkPressed(nullptr);  // pressed again: still one drink
        // The drink's show lasts 4 s: the popup leaves after 2.
        Seconds(1.9f);
        EXPECT_FALSE(IsPlaying(popup, "3challengesFinishedSlideOut"));
        Seconds(0.2f);
        EXPECT_TRUE(IsPlaying(popup, "3challengesFinishedSlideOut"));
        ASSERT_TRUE(Quests().IsOpen());
    }
    ASSERT_TRUE(StepUntil([&] { return !Quests().IsOpen(); }));
    EXPECT_EQ(CountScript("increment_stat"), 2);
    EXPECT_EQ(server->GetStat("energy_drinks"), drinks + 2);
    a->challengesDone = b->challengesDone = 0;
}

TEST_F(QuestsFlowTest, PopupForAMusicianWhoLeftNamesThemWithoutAPicture) {
    UseTranslations();
    Slots()[0] = Slots()[1] = Slots()[2] = nullptr;
    Open();
    Quests().FillMusoPopup("Gone Girlson");
    const std::string popup = ".QuestsScreen@MusoChallengesComplete@MusoChallengesCompletePopup";
    EXPECT_NE(Text(popup + "@Text").find("GONE GIRLSON"), std::string::npos) << Text(popup + "@Text");
    EXPECT_EQ(Text(popup + "@Text").find("[MUSO]"), std::string::npos);
    EXPECT_FALSE(IsEnabled(popup + "@MusicianImage"));
    CloseWithOk();
}

// The popup's slide-out is a delayed call: one asked for in a visit that
// has ended must not slide out the next visit's popup.
TEST_F(QuestsFlowTest, ASlideOutScheduledBeforeTheScreenClosedIsDropped) {
    const std::string popup = ".QuestsScreen@MusoChallengesComplete@MusoChallengesCompletePopup";
    TwoMembersCompletingTheirThirdChallenge();
    Open();
    Quests().ShowNextMusoPopup();  // shown only while the screen closes
    EXPECT_FALSE(Quests().IsPopupShowing());
    for (const char* key : {"challenge_test_a_desc", "challenge_test_b_desc"}) {
        ASSERT_TRUE(StepUntil([&] {
            return Text(kQuestContainer + "@QuestText") == key && IsEnabled(kQuestsNext);
        })) << key;
        Quests().OnNextPressed(nullptr);
    }
    ASSERT_TRUE(StepUntil([&] { return Quests().GetShownQuest() < 0 && InputOn(kQuestsOk); }));
    Slots()[0] = Slots()[1] = Slots()[2] = nullptr;
    Quests().OnOkPressed(nullptr);
    ASSERT_TRUE(StepUntil([&] { return Quests().IsPopupShowing(); }));
    ASSERT_TRUE(StepUntilAnimationEnded(popup, "3challengesFinished"));
    Quests().OnMusoOkPressed(nullptr);  // its slide-out is due in 2 s
    Quests().Close();

    // The next visit thanks the other musician; the old call must not act.
    Open();
    Quests().OnOkPressed(nullptr);
    ASSERT_TRUE(StepUntil([&] { return Quests().IsPopupShowing(); }));
    Seconds(2.2f);
    EXPECT_FALSE(IsPlaying(popup, "3challengesFinishedSlideOut"));
    EXPECT_TRUE(Quests().IsPopupShowing());
    EXPECT_TRUE(Quests().IsOpen());
    Quests().OnMusoOkPressed(nullptr);
    ASSERT_TRUE(StepUntil([&] { return !Quests().IsOpen(); }));
    scorer_->challengesDone = owner_->challengesDone = 0;
}

// The hire button leaves for the band manager's hire view: the hub holds
// the band manager back until this screen has closed.
TEST_F(QuestsFlowTest, HireButtonOpensTheBandManagerOnlyAfterThisScreenHasClosed) {
    Slots()[0] = Slots()[1] = Slots()[2] = nullptr;
    Open();
    auto* hire = dynamic_cast<ComponentButtonPush*>(Find(kQuestPanel + "0@HireButton"));
    ASSERT_NE(hire, nullptr);
    hire->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString("quest_hire"));
    UIController* band = hub->GetChild(HubChild::BandManager);
    Quests().OnHirePressed(hire);
    EXPECT_FALSE(band->IsOpen());
    EXPECT_EQ(band->GetScreenIdCode(), static_cast<uint32_t>(kScreenBandManager));
    EXPECT_EQ(hub->GetPendingPopups(), (std::vector<UIController*>{band}));
    bool questsOpenWhenBandOpened = true;
    for (int i = 0; i < kStepCap && !band->IsOpen(); ++i) {
        Frames(1);
        if (band->IsOpen()) questsOpenWhenBandOpened = Quests().IsOpen();
    }
    ASSERT_TRUE(band->IsOpen());
    EXPECT_FALSE(questsOpenWhenBandOpened);
    EXPECT_EQ(band->GetScreenIdCode(), static_cast<uint32_t>(kScreenBandManager));
    band->Close();
}

// A row's button is for an empty slot only, and says where it goes: rows
// with a quest, and rows the screen has not filled yet (those under the
// first reward page), show none.
TEST_F(QuestsScreenTest, OnlyAnEmptySlotOffersAButtonNamedForWhereItGoes) {
    UseTranslations();
    server->GetPlayer().ChooseQuest(0);
    Reach(Slots()[0]);
    Open();
    ASSERT_EQ(Quests().GetShownQuest(), 0);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FALSE(IsEnabled(kQuestPanel + std::to_string(slot) + "@HireButton"))
            << "row " << slot << " under the page";
    CloseWithOk();

    QuestRecord open = MakeQuest("challenge1_3", 1, "None", 0, 0, 0, 0);
    open.statistic = "quest_test_other";
    Slots()[0] = &open;
    Slots()[1] = nullptr;
    Open();
    ASSERT_EQ(Quests().GetShownQuest(), -1);
    EXPECT_FALSE(IsEnabled(kQuestPanel + "0@HireButton")) << "a quest's row offers a button";
    const std::string key = Text(kQuestPanel + "1@QuestText");
    const std::string hire = kQuestPanel + "1@HireButton";
    if (key == "questsAllDone") {
        EXPECT_FALSE(IsEnabled(hire));
    } else {
        ASSERT_TRUE(IsEnabled(hire)) << key;
        const std::map<std::string, std::string> comments = {{"questsRetrieveMore", "quest_retrieve"},
                                                             {"questsHireMore", "quest_hire"},
                                                             {"questsPurchaseMore", "quest_getcharpack"}};
        EXPECT_EQ(std::string(Prop<Gantry::AsciiString>(Find(hire), "comment").CStr()), comments.at(key));
    }
    // The caption is the screen file's; only an empty slot sets the text's width.
    auto* caption = dynamic_cast<Gantry::ComponentText*>(Find(hire + "@Caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(std::string(Prop<Gantry::AsciiString>(caption, "text").CStr()), "quest_hire");
    Gantry::Component* text = Find(kQuestPanel + "1@QuestText");
    EXPECT_EQ(Prop<float>(text, "width"),
              IsEnabled(hire) ? QuestsScreen::kTextWidthWithButton : QuestsScreen::kTextWidthAlone);
    text->SetProperty<float>("width", 123.0f);
    Quests().FillQuestPanel(kQuestPanel + "1", &open);
    EXPECT_EQ(Prop<float>(text, "width"), 123.0f) << "a quest's row sets a width";
    CloseWithOk();
    Slots()[0] = Slots()[1] = nullptr;
}

// A quest's hint closes when its backdrop is tapped: the popup goes, and
// the backdrop, a button over the whole screen, no longer lies over OK.
TEST_F(QuestsFlowTest, AClosedHintLeavesNothingOverTheScreen) {
    Slots()[0] = Slots()[1] = Slots()[2] = nullptr;
    Open();
    auto* hire = dynamic_cast<ComponentButtonPush*>(Find(kQuestPanel + "0@HireButton"));
    ASSERT_NE(hire, nullptr);
    model->SetPhase(kPhaseWriting);  // the button explains why it cannot go
    Quests().OnHirePressed(hire);
    model->SetPhase(kPhaseIdle);
    const std::string popup = ".QuestsScreen@InfoPopup";
    ASSERT_TRUE(IsEnabled(popup));
    Seconds(0.5f);
    ASSERT_TRUE(Press(popup + "@Filter")) << ExplainTouch(popup + "@Filter");
    Seconds(0.5f);
    EXPECT_FALSE(Find(popup)->IsActive()) << "the hint stays up after its close";
    auto* ok = Find(kQuestsOk);
    std::vector<Gantry::Component*> hits;
    const Gantry::UIRect r = ok->GetWorldBounds();
    Gantry::UIManager::GetInstance().GetRoot()->CollectTouchTargets(
        Gantry::Vector2{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, hits);
    for (Gantry::Component* c : hits)
        EXPECT_EQ(std::string(c->GetPath().CStr()).find(".QuestsScreen.InfoPopup"), std::string::npos)
            << c->GetPath().CStr() << " still lies over OK";
    ASSERT_TRUE(Press(kQuestsOk)) << ExplainTouch(kQuestsOk);
    for (int i = 0; i < kStepCap && Quests().IsOpen(); ++i) Frames(1);
    EXPECT_FALSE(Quests().IsOpen());
}

// Each row shows whose or what challenge it is: a character's challenge
// the character's portrait, slot 1 the songs' picture, any other the
// general one. The rows drew no icon at all.
TEST_F(QuestsFlowTest, EachRowsIconShowsWhoseOrWhatChallengeItIs) {
    QuestRecord own = OwnedQuest("challenge_test_a", owner_, 0, 0);
    QuestRecord songs = MakeQuest("challenge1_3", 1, "None", 0, 0, 0, 0);
    QuestRecord general = MakeQuest("challenge1_5", 1, "None", 0, 0, 0, 0);
    for (QuestRecord* q : {&own, &songs, &general}) q->statistic = "quest_test_other";  // none complete
    Slots()[0] = &own;
    Slots()[1] = &songs;
    Slots()[2] = &general;
    Open();
    ASSERT_EQ(Quests().GetShownQuest(), -1);
    const auto icon = [&](int slot) {
        return dynamic_cast<Gantry::ComponentTexture*>(
            Find(kQuestPanel + std::to_string(slot) + "@QuestIcon"));
    };
    const auto frame = [&](int slot) {
        return std::string(
            icon(slot)->FindProperty<Gantry::AsciiString>("SpriteFrameName")->GetValue().CStr());
    };
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_NE(icon(slot), nullptr);
        EXPECT_NE(icon(slot)->GetTexture(), nullptr) << "row " << slot << " draws no icon";
    }
    EXPECT_EQ(frame(0), "") << "not the owner's portrait";
    EXPECT_EQ(frame(1), "info_my_songs_NEW.png");
    EXPECT_EQ(frame(2), "ass_head.png");
    CloseWithOk();
    // Its character not in the band, the challenge shows the general picture.
    MusicianRecord gone;
    gone.name = "Someone Who Left";
    own.owner = &gone;
    Open();
    EXPECT_EQ(frame(0), "ass_head.png");
    EXPECT_NE(icon(0)->GetTexture(), nullptr);
    CloseWithOk();
}

// While a song is on, the button explains instead of leaving.
TEST_F(QuestsFlowTest, HireButtonWhileRecordingShowsWhy) {
    Slots()[0] = Slots()[1] = Slots()[2] = nullptr;
    Open();
    auto* hire = dynamic_cast<ComponentButtonPush*>(Find(kQuestPanel + "0@HireButton"));
    ASSERT_NE(hire, nullptr);
    hire->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString("no_hire_while_recording"));
    // A song in the making, as a recording leaves it.
    model->AddSong(BandModel::SongCompletion());
    ASSERT_NE(model->GetCurrentSong(), nullptr);
    model->SetPhase(kPhaseWriting);
    Quests().OnHirePressed(hire);
    EXPECT_TRUE(IsEnabled(".QuestsScreen@InfoPopup"));
    EXPECT_EQ(Text(".QuestsScreen@InfoPopup@ChallengeHintText"), "no_hire_while_recording");
    EXPECT_TRUE(Quests().IsOpen());
    EXPECT_TRUE(hub->GetPendingPopups().empty());
    model->SetPhase(kPhaseIdle);
    CloseWithOk();
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
