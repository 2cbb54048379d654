// The quests screen over the hub: the panels it fills from the back end's
// active quests, the tutorial posts of opening and closing, the collection
// of a completed quest (and that the save keeps it) and the "Custom" relay.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ScreenHarness.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Screens/QuestsScreen.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/UI/CustomCommandRelay.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor::ScreenTesting {

namespace {

const std::string kRoot = ".QuestsScreen";
// A prefix, not a whole path: a test appends the slot digit and then the part, as in kPanel +
// "0@QuestText".
const std::string kPanel = ".QuestsScreen@ChallengesWindow@QuestPanel";
const std::string kContainer = ".QuestsScreen@QuestCompletedPanel@ChallengeContainer";
constexpr const char* kOk = ".QuestsScreen@ChallengesWindow@OKButton";
constexpr const char* kNext = ".QuestsScreen@NextButton";

// Quests built here share one goal statistic, so a single SetStat moves them all and only the
// target tells them apart: at 1, a target of 1 is reached and a target of 2 is half done.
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
    // Pop takes two places, which leaves one for an amount. In the second row lyrics, fame and
    // coins fill all three, so inspirado 30 and drinks 5 are dropped; fame comes before coins
    // although MakeQuest takes cash first. Zero amounts, "None", an empty unlock and an unknown
    // kind take no place.
    const Case cases[] = {
        {"pop also gives Hip Hop", MakeQuest("q", 1, "unlock_genre_pop", 0, 50, 0, 0), {K::Genre, K::SecondGenre, K::Fame}},
        {"an unlock and four amounts", MakeQuest("q", 1, "unlock_lyrics_crime", 10, 50, 30, 5),
         {K::Lyrics, K::Fame, K::Coins}},
        {"amounts only", MakeQuest("q", 1, "None", 10, 0, 30, 5), {K::Coins, K::Inspirado, K::Drinks}},
        {"no unlock named", MakeQuest("q", 1, "", 0, 0, 0, 1), {K::Drinks}},
        {"an unknown unlock kind", MakeQuest("q", 1, "unlock_hat_red", 0, 0, 2, 0), {K::Inspirado}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<K> kinds;
        for (const QuestRewardIcon& icon : LayOutQuestRewards(c.quest)) kinds.push_back(icon.kind);
        // Comparing whole vectors checks the order and the number of icons at once.
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST(EmptySlotLook, FirstMatchWinsAndRecordingOnlyChangesTheButton) {
    struct Case {
        int32_t tutorial;
        bool retrievable;
        int32_t pack0, pack1;
        bool recording;
        const char* key;
        const char* comment;
    };
    // The rows follow the precedence. Tutorial 12 wins over a retrievable character and full
    // packs; at 13 retrieving beats hiring, pack0 beats pack1, and pack1 alone leads to the
    // purchase text. Recording keeps the hire key but swaps its comment, and changes nothing when
    // there is nothing left to offer.
    const Case cases[] = {
        {12, true, 3, 3, false, "questsAllDone", ""},
        {13, true, 3, 3, false, "questsRetrieveMore", "quest_retrieve"},
        {13, false, 1, 3, false, "questsHireMore", "quest_hire"},
        {13, false, 0, 1, false, "questsPurchaseMore", "quest_getcharpack"},
        {13, false, 0, 0, false, "questsAllDone", ""},
        {13, false, 1, 0, true, "questsHireMore", "no_hire_while_recording"},
        {13, false, 0, 0, true, "questsAllDone", ""},
    };
    for (const Case& c : cases) {
        const EmptySlotLook look = ChooseEmptySlotLook(c.tutorial, c.retrievable, c.pack0, c.pack1, c.recording);
        // STREQ compares the characters; a plain EXPECT_EQ on C strings would compare addresses.
        EXPECT_STREQ(look.key, c.key) << c.tutorial << " " << c.retrievable << c.pack0 << c.pack1 << c.recording;
        EXPECT_STREQ(look.comment, c.comment);
    }
}

class QuestsScreenTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        // The action manager is one instance shared by all tests in the process, so it is emptied
        // here and again in TearDown; otherwise a pop-in left running by one test would go on in
        // the next.
        ActionManager::GetInstance().Reset();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a hub
        // that did not start.
        ASSERT_TRUE(StartHubWithBand());
        // The default for these tests: from 13 on, empty slots are shown. Tests of earlier steps
        // set their own value.
        server->SetStat("tutorial", 13);
        for (const char* name : {"ChallengeOpen", "ChallengePost", "NextSong", "StoreChallenge",
                                 "RechargeChallenge", "OpenStudio"})
            Listen(name);
    }
    void TearDown() override {
        ActionManager::GetInstance().Reset();
        ScreenHarness::TearDown();
    }
    // The pop-ins run on the action manager, which the hub's step leaves alone.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Step();
            ActionManager::GetInstance().Update(kFrame);
        }
    }
    QuestsScreen& Quests() { return *dynamic_cast<QuestsScreen*>(hub->GetChild(HubChild::Quests)); }
    // The server's own array of plain pointers, so writing to it puts a quest in play directly.
    // Several tests store the address of a local record, which has to stay alive while the screen
    // can read it and is taken out again before the test returns.
    QuestRecord** Slots() { return server->GetActiveQuests(); }
    void Open() {
        hub->PushChild(&Quests());
        ASSERT_TRUE(Quests().IsOpen());
        // Gives the pop-ins time to run before a test reads or presses anything.
        Frames(60);
    }
    // Calls the OK handler directly, without a touch. Closing may take several frames, hence the
    // loop; the cap turns a screen that stays open into a failed assertion instead of a hang.
    void CloseWithOk() {
        Quests().OnOkPressed(nullptr);
        for (int i = 0; i < kStepCap && Quests().IsOpen(); ++i) Frames(1);
        ASSERT_FALSE(Quests().IsOpen());
    }
    // A general quest of the table, whose goal the test reaches or not.
    float TextY(const std::string& path) {
        auto* p = Find(path)->FindProperty<Gantry::Vector3>("position");
        // A missing property gives -1, which matches none of the expected positions, so the test
        // fails with a readable value instead of crashing.
        return p != nullptr ? p->GetValue().y : -1.0f;
    }
    float Progress(const std::string& path) {
        auto* p = Find(path)->FindProperty<float>("completionProgress");
        return p != nullptr ? p->GetValue() : -1.0f;
    }
    QuestRecord* TableQuest(int index) { return &GetChallengeQuestTable()[index]; }
    // Sets the statistic to exactly the target, the lowest value that should count as complete.
    void Reach(QuestRecord* quest) { server->SetStat(quest->statistic, quest->target); }
};

TEST_F(QuestsScreenTest, OpeningPostsTheTutorialHintsAndCountsEveryOpening) {
    server->SetStat("tutorial", 1);
    // Read first, because the count is compared as a difference and need not start at zero.
    const int32_t opened = server->GetStat("ac_open_challenge");
    for (int i = 0; i < 2; ++i) {
        Open();
        CloseWithOk();
    }
    EXPECT_EQ(CountPosted("ChallengeOpen"), 2);
    EXPECT_EQ(server->GetStat("ac_open_challenge"), opened + 2);
    EXPECT_EQ(CountPosted("ChallengePost"), 0);

    // From tutorial 13 the first list posts "ChallengePost" once and keeps
    // the other once-only bits.
    server->SetStat("tutorial", 13);
    // An unrelated bit that has to survive. The first opening adds 0x200000, giving 0x200001; the
    // second finds that bit set and posts nothing more.
    server->SetStat("tutorial2", 0x1);
    for (int i = 0; i < 2; ++i) {
        Open();
        CloseWithOk();
    }
    EXPECT_EQ(CountPosted("ChallengePost"), 1);
    EXPECT_EQ(server->GetStat("tutorial2"), 0x200001);
}

TEST_F(QuestsScreenTest, ClosingPostsTheTutorialStep) {
    struct Case {
        int32_t tutorial;
        bool slot1Filled;
        const char* post;
        int32_t after;
    };
    // Closing moves the tutorial on in two rows, 9 to 10 and 12 to 13. Step 12 also depends on
    // slot 1: while it is empty, nothing is posted and the step stays at 12.
    const Case cases[] = {
        {4, false, "NextSong", 4},          {8, false, "StoreChallenge", 8},
        {9, false, "RechargeChallenge", 10}, {12, true, "OpenStudio", 13},
        {12, false, nullptr, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tutorial);
        posted.clear();
        server->SetStat("tutorial", c.tutorial);
        Slots()[1] = c.slot1Filled ? TableQuest(40) : nullptr;
        Slots()[2] = nullptr;
        Open();
        CloseWithOk();
        // The total covers opening as well as closing, so this also checks that "ChallengeOpen"
        // stays silent at these steps.
        EXPECT_EQ(posted.size(), c.post != nullptr ? 1u : 0u);
        if (c.post != nullptr) {
            EXPECT_EQ(CountPosted(c.post), 1);
        }
        EXPECT_EQ(server->GetStat("tutorial"), c.after);
    }
}

TEST_F(QuestsScreenTest, PanelsShowQuestTextBarAndEmptySlotKeys) {
    QuestRecord single = MakeQuest("challenge1_3", 1, "None", 0, 0, 0, 0);
    QuestRecord counted = MakeQuest("challenge1_5", 2, "None", 0, 0, 0, 0);
    server->SetStat("quest_test_goal", 1);  // half of the counted one
    // The slots are filled before Open, and the single quest is moved to another statistic; on the
    // shared one it would stand at 1 of 1 and count as complete.
    Slots()[0] = &single;
    Slots()[1] = &counted;
    Slots()[2] = nullptr;
    // Neither is complete: the single one's goal is a statistic of its own.
    single.statistic = "quest_test_other";
    Open();
    // -1 means no completed quest is being presented, so the list is what shows.
    EXPECT_EQ(Quests().GetShownQuest(), -1);
    EXPECT_EQ(Text(kPanel + "0@QuestText"), "challenge1_3_desc");
    EXPECT_FALSE(IsEnabled(kPanel + "0@UnlockProgress"));
    // A target of 1 has no bar and its text sits at 58; with a bar the text moves to 39.
    EXPECT_EQ(TextY(kPanel + "0@QuestText"), 58.0f);
    EXPECT_TRUE(IsEnabled(kPanel + "1@UnlockProgress"));
    EXPECT_FLOAT_EQ(Progress(kPanel + "1@UnlockProgress"), 0.5f);
    EXPECT_EQ(TextY(kPanel + "1@QuestText"), 39.0f);
    EXPECT_TRUE(IsEnabled(kPanel + "2"));
    // Which key appears depends on the characters and packs the started hub has, so any of the
    // four is accepted.
    const std::string emptyKey = Text(kPanel + "2@QuestText");
    EXPECT_TRUE(emptyKey == "questsAllDone" || emptyKey == "questsHireMore" || emptyKey == "questsRetrieveMore" ||
                emptyKey == "questsPurchaseMore")
        << emptyKey;
    CloseWithOk();

    // Before tutorial 13 an empty slot is not shown.
    server->SetStat("tutorial", 12);
    Slots()[1] = &counted;
    Open();
    EXPECT_FALSE(IsEnabled(kPanel + "2"));
    // Both records are locals and TearDown runs after they are gone, so the slots must not keep
    // their addresses.
    Slots()[0] = Slots()[1] = nullptr;
}

// A screen file without the optional parts still fills the rest.
TEST_F(QuestsScreenTest, MissingOptionalPanelPartsAreSkipped) {
    QuestRecord counted = MakeQuest("challenge1_5", 2, "None", 0, 0, 0, 0);
    Slots()[0] = &counted;
    // The components have to exist before parts can be taken out, and the parts have to be gone
    // before Open fills the panels.
    Quests().EnsureBuilt();
    std::vector<std::unique_ptr<Gantry::Component>> removed;
    for (const char* part : {"@UnlockProgress", "@InfoButton", "@HireButton"}) {
        // The vector takes ownership of each part before it is detached, and keeps it alive until
        // the screen has closed.
        removed.emplace_back(Find(kPanel + "0" + part));
        removed.back()->RemoveFromParent();
    }
    Open();
    EXPECT_EQ(Text(kPanel + "0@QuestText"), "challenge1_5_desc");
    // The target is 2, yet with no bar to make room for, the text keeps the position of a quest
    // without one.
    EXPECT_EQ(TextY(kPanel + "0@QuestText"), 58.0f);
    CloseWithOk();
    Slots()[0] = nullptr;
}

// An empty slot's hire button, tapped: the screen leaves for what it offers.
TEST_F(QuestsScreenTest, AnEmptySlotsHireButtonTakesATap) {
    Slots()[1] = nullptr;
    Open();
    const std::string hire = kPanel + "1@HireButton";
    ASSERT_TRUE(IsEnabled(hire));
    ASSERT_TRUE(Press(hire)) << ExplainTouch(hire);
    for (int i = 0; i < kStepCap && Quests().IsOpen(); ++i) Frames(1);
    EXPECT_FALSE(Quests().IsOpen());
}

// Collecting used to live only in memory: the save now keeps it.
TEST_F(QuestsScreenTest, NextCompletesTheQuestAppliesItsRewardsAndSavesThem) {
    server->GetPlayer().ChooseQuest(0);
    QuestRecord* first = Slots()[0];
    ASSERT_NE(first, nullptr);
    Reach(first);
    // Copied now, since collecting puts another quest in the slot.
    const std::string firstKey = first->key;
    const int32_t inspirado = server->GetStat("inspirado");
    Open();
    ASSERT_EQ(Quests().GetShownQuest(), 0);
    ASSERT_FALSE(Quests().GetShownRewards().empty());
    ASSERT_TRUE(Press(kNext)) << ExplainTouch(kNext);
    Frames(5);
    ASSERT_NE(Slots()[0], nullptr);
    EXPECT_NE(Slots()[0]->key, firstKey);
    EXPECT_EQ(server->GetStat("inspirado"), inspirado + first->inspirado);

    // A fresh state filled from the file alone, so the checks below cannot pass on values that
    // exist only in the server's memory.
    PlayerState reloaded;
    PlayerSaveFile file(reloaded);
    file.Load("");
    EXPECT_TRUE(file.GetLoadMessage().empty()) << file.GetLoadMessage();
    EXPECT_EQ(reloaded.challengeKeys[0], Slots()[0]->key);
    EXPECT_EQ(reloaded.GetStat("inspirado"), server->GetStat("inspirado"));
    if (first->unlock != "None") {
        // The unlock's name is itself a statistic, non-zero once granted.
        EXPECT_NE(reloaded.GetStat(first->unlock), 0);
    }
}

TEST_F(QuestsScreenTest, CompletedQuestsArePresentedLowestSlotFirstThenTheNextWithoutTheList) {
    QuestRecord second = MakeQuest("challenge_test_2", 1, "None", 0, 0, 0, 1);
    Slots()[1] = nullptr;
    Slots()[2] = &second;
    server->SetStat("quest_test_goal", 1);
    Open();
    // The result is the slot's index, not a position among the filled slots: slot 1 is empty and
    // the completed quest is still reported as 2.
    EXPECT_EQ(Quests().GetShownQuest(), 2);
    EXPECT_EQ(Text(kContainer + "@QuestText"), "challenge_test_2_desc");
    Slots()[2] = nullptr;
}

// The relay fires for every screen file; a closed quests screen ignores it.
TEST_F(QuestsScreenTest, CustomPlayAnimationActsOnlyWhileOpen) {
    Quests().EnsureBuilt();  // loaded, not open
    ASSERT_NE(Find(kRoot), nullptr);
    // The same command is raised before and after Open, so being open is what makes the
    // difference. The root already exists here, so a missing component cannot explain the silence.
    CustomCommandRelay::Raise(nullptr, "PlayAnimation", "slideInInfo");
    EXPECT_FALSE(IsPlaying(kRoot, "slideInInfo"));
    Open();
    CustomCommandRelay::Raise(nullptr, "PlayAnimation", "slideInInfo");
    EXPECT_TRUE(IsPlaying(kRoot, "slideInInfo"));
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
