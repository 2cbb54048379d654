// The hub's bottom and counter buttons, gated by the tutorial, and the
// deep link's "Item special" hint.
#include <gtest/gtest.h>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "engine/ui/Component.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Starts each test with a hub and a band already up and the content lists requested. The assertion
// in SetUp is fatal, so when the hub cannot start, GoogleTest skips the test body and the hub and
// model pointers are not used.
class HubButtonsTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ASSERT_TRUE(StartHubWithBand());
        model->RequestContentLists(BandModel::ListsCompletion());
    }
    UIController* Child(HubChild child) { return hub->GetChild(child); }
};

TEST_F(HubButtonsTest, ButtonsOpenTheirScreensOnlyWhenTheTutorialAllows) {
    HubButtons& buttons = hub->GetButtons();
    struct Case {
        const char* what;
        int32_t tutorial;
        int32_t drinks;
        // A pointer to member lets one loop press different buttons. The handlers are called
        // directly with a null push event, so no input is simulated.
        void (HubButtons::*press)(ComponentButtonPush*);
        HubChild opens;
        bool expectOpen;
    };
    // The record and cash rows come in pairs around the gate: cash stays shut at step 8 and opens
    // the store at step 9. The two drinks rows keep step 13 and change only the stock, so 0 or 1
    // drinks alone decides which screen opens.
    const Case cases[] = {
        {"record at step 7", 7, 1, &HubButtons::OnRecordButton, HubChild::SongSettings, false},
        {"record at step 13", 13, 1, &HubButtons::OnRecordButton, HubChild::SongSettings, true},
        {"cash at step 8", 8, 1, &HubButtons::OnCashButton, HubChild::Shop, false},
        {"cash at step 9", 9, 1, &HubButtons::OnCashButton, HubChild::Shop, true},
        {"no drinks after the tutorial: the store", 13, 0, &HubButtons::OnDrinksButton, HubChild::Shop, true},
        {"one drink: the drink screen", 13, 1, &HubButtons::OnDrinksButton, HubChild::DrinkAction, true},
        {"quests at step 1", 1, 1, &HubButtons::OnQuestsButton, HubChild::Quests, false},
        {"band", 13, 1, &HubButtons::OnBandButton, HubChild::BandManager, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both stats are set on each pass and before the press, because the server keeps the
        // values of the previous case.
        server->SetStat("tutorial", c.tutorial);
        server->SetStat("energy_drinks", c.drinks);
        (buttons.*c.press)(nullptr);
        // The drink screen is a popup: queued, it opens when the hub is idle.
        EXPECT_EQ(hub->IsChildOpenOrQueued(Child(c.opens)), c.expectOpen);
        // Whatever this case opened must be gone before the next one. Two rows expect the store,
        // and a store left open would satisfy the later one without its button working.
        hub->ResetHub();
        // The store slides out before it can open again.
        StepFrames(30);
    }
}

// At tutorial step 9 the hint that sent the player to the quests held the
// room still: opening the quests gives it back.
TEST_F(HubButtonsTest, TheQuestsAtTutorialStepNineGiveTheRoomBack) {
    // Steps 8 and 10 surround step 9, so a restore on either side of it fails the test. The quests
    // open at all three.
    for (int32_t step : {8, 9, 10}) {
        SCOPED_TRACE(step);
        server->SetStat("tutorial", step);
        // The counter keeps growing across the loop, so each step is judged by its difference from
        // this reading.
        const int before = studio.interactionRestores;
        hub->GetButtons().OnQuestsButton(nullptr);
        EXPECT_TRUE(Child(HubChild::Quests)->IsOpen());
        EXPECT_EQ(studio.interactionRestores - before, step == 9 ? 1 : 0);
        hub->ResetHub();
        StepFrames(2);
    }
}

// The training button opens training on the musician picked in the room.
TEST_F(HubButtonsTest, TheTrainingButtonOpensForTheMusicianSelectedInTheRoom) {
    server->SetStat("tutorial", 13);
    for (MusicianHandle* m : model->GetBand()) m->GetRecord()->energy = 7.0f;
    ASSERT_GE(model->GetBand().size(), 3u);
    // The third musician is picked, so a screen that simply took the first of the band would fail.
    MusicianHandle* picked = model->GetBand()[2];
    studio.selected = picked;
    hub->GetButtons().OnTrainingButton(nullptr);
    auto* training = dynamic_cast<TrainingScreen*>(Child(HubChild::Training));
    ASSERT_NE(training, nullptr);
    ASSERT_TRUE(training->IsOpen());
    EXPECT_EQ(training->GetMusician(), picked);
}

TEST_F(HubButtonsTest, TheSpecialItemHintWaitsTwoSecondsAndTheEndOfTheTutorial) {
    HintController& hints = PlugHintController();
    UseTranslations();
    Listen("Item special");
    server->SetStat("tutorial", 13);
    hub->QueueSpecialItemHint("Store", "inap_drinks_01");
    EXPECT_EQ(hub->GetButtons().GetSpecialItemScreen(), "Store") << "the link's screen is kept with its item";
    // 1.9 seconds stays just short of the delay and the next 0.2 brings the total to 2.1, just
    // past it.
    Step(1.9f);
    EXPECT_EQ(CountPosted("Item special"), 0);
    Step(0.2f);
    EXPECT_EQ(CountPosted("Item special"), 1);
    StepFrames(10);
    EXPECT_EQ(CountPosted("Item special"), 1);
    EXPECT_EQ(hints.GetTokens().itemName, "inap_drinks_01") << "the hint names the linked item";
    EXPECT_EQ(hints.ExpandTokens("[ITEM] is special today."), "ENERGY DRINK PACK is special today.");

    // Still in the tutorial: no hint.
    server->SetStat("tutorial", 12);
    hub->QueueSpecialItemHint(nullptr, nullptr);
    EXPECT_EQ(hub->GetButtons().GetSpecialItemScreen(), "");
    // 2.5 seconds is longer than the delay, so the wait alone cannot explain the silence. The
    // count of 1 is the hint posted earlier at step 13.
    Step(2.5f);
    EXPECT_EQ(CountPosted("Item special"), 1);
}

TEST_F(HubButtonsTest, TwoCompleteQuestsSoundTheAlertOnceAndLightTheQuestsFlame) {
    QuestRecord first("quest_a", "alert_test_a", 2, "", 0, 0, 0, 0, "", 0);
    QuestRecord second("quest_b", "alert_test_b", 1, "", 0, 0, 0, 0, "", 0);
    QuestRecord** slots = server->GetActiveQuests();
    // The server's slots will point at records local to this test, so the old pointers are kept
    // and put back before those records are destroyed.
    QuestRecord* saved[3] = {slots[0], slots[1], slots[2]};
    slots[0] = &first;
    slots[1] = &second;
    slots[2] = nullptr;
    server->SetStat("challenge_alert_played", 0);
    server->SetStat("tutorial", 14);
    hub->ShowHud();  // the quests button shows
    hub->CheckChallengeAlert();
    EXPECT_EQ(audio.CountSound(53), 0) << "no quest is complete yet";
    // These stats complete the quests: the first reaches its target of 2 exactly, the second
    // passes its target of 1 with 5.
    server->SetStat("alert_test_a", 2);
    server->SetStat("alert_test_b", 5);
    hub->CheckChallengeAlert();
    // The repeated check sees the same complete quests and must add neither a sound nor a flame.
    hub->CheckChallengeAlert();
    EXPECT_EQ(audio.CountSound(53), 1);
    EXPECT_EQ(effects.Count("start challenge_flame"), 1);
    EXPECT_EQ(server->GetStat("challenge_alert_played"), 1);
    for (int i = 0; i < 3; ++i) slots[i] = saved[i];
}

// The quest flag that marks its second prompt as spoken.
constexpr uint8_t kPromptSpokenFlag = 0x4;

// Knows one quest's second prompt.
class PromptTexts : public ITextLookup {
public:
    // Any other key comes back with a star in front, so "quest_a" gives "*quest_a" and only one
    // quest has a real second prompt.
    std::string Translate(const std::string& key) override {
        return key == "quest_speak_prompt2" ? "We did it!" : "*" + key;
    }
};

TEST_F(HubButtonsTest, ACompleteQuestsMusicianSpeaksItsPromptOnce) {
    PromptTexts texts;
    // The seams are copied, changed in one field and set again, which leaves the others as they
    // were.
    BandModelSeams seams = model->GetSeams();
    seams.texts = &texts;
    model->SetSeams(seams);
    ASSERT_FALSE(model->GetBand().empty());
    const std::string speaker = model->GetBand()[0]->name;
    const MusicianRecord* owner = nullptr;
    // The quest's owner is a server record while the model's band holds handles, so the two are
    // matched by name.
    for (const MusicianRecord* r : server->GetPlayer().band)
        if (r->name == speaker) owner = r;
    ASSERT_NE(owner, nullptr);
    QuestRecord quest("quest_speak", "alert_test_speak", 1, "", 0, 0, 0, 0, "", 0);
    quest.owner = owner;
    QuestRecord** slots = server->GetActiveQuests();
    QuestRecord* saved[3] = {slots[0], slots[1], slots[2]};
    slots[0] = &quest;
    slots[1] = slots[2] = nullptr;
    server->SetStat("tutorial", 14);
    server->SetStat("alert_test_speak", 1);
    hub->ShowHud();
    hub->CheckChallengeAlert();
    EXPECT_EQ(studio.questPrompts, std::vector<std::string>{"quest_speak:" + speaker});
    EXPECT_NE(quest.flags & kPromptSpokenFlag, 0);
    // Spoken once: the flame lit again later does not repeat it.
    hub->GetWidgets().ExtinguishButtonFlame(HubPaths::QuestsButton.Resolve());
    // With the flame out this check could light it again, but the flag set on the quest keeps the
    // prompt count at 1.
    hub->CheckChallengeAlert();
    EXPECT_EQ(studio.questPrompts.size(), 1u);
    for (int i = 0; i < 3; ++i) slots[i] = saved[i];
    // The lookup is local to this test, so the model must let go of it before the test returns.
    seams.texts = nullptr;
    model->SetSeams(seams);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
