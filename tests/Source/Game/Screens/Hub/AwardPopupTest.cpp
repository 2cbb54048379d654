// The award popup over the hub: its two tables, what each panel shows, and
// that OK flies exactly what the popup showed, once.
#include <gtest/gtest.h>

#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Hub/AwardPopup.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "tests/Source/Game/Screens/Common/HubFixture.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Pins rows of both award tables through the one lookup. The sample keys show how the prefix picks
// the result: a plain award key gives the WINNER text, "nom_" the NOMINATED text with the
// silhouette icon, and "fail_" the RUNNER UP text with the silver icon. Strings are compared
// exactly, so the newline and the space after it count, as does the spelling.
TEST(AwardTable, KeysFindTheirRowWholeAndInTheirOwnTable) {
    struct Case {
        const char* key;
        const char* text;
        const char* icon;
        const char* name;
        AwardKind kind;
    };
    const Case cases[] = {
        {"boostcoverband", "TRUBUTE BAND", "famebooster_tributeband.png", "TRUBUTE BAND", AwardKind::Booster},
        {"boostfanletter", "FAN LETTER", "famebooster_letter.png", "FAN LETTER", AwardKind::Booster},
        {"awardhalloffame", "WINNER!\n HALL OF FAME!", "ss_awards_gold.png", "HALL OF FAME GOLD",
         AwardKind::Band},
        {"awardbestvideo", "WINNER!\n BEST VIDEO!", "ss_awards_gold.png", "BEST VIDEO GOLD", AwardKind::Song},
        {"nom_awardpeopleschoice", "NOMINATED!\n SONG OF THE YEAR!", "ss_awards_silhouette.png",
         "PEOPLE'S CHOICE SONG OF THE YEAR NOMINATION", AwardKind::Song},
        {"fail_awardlifetime", "RUNNER UP!\n LIFETIME ACHIEVEMENT!", "ss_awards_silver.png",
         "LIFETIME ACHIEVEMENT SILVER", AwardKind::Band},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const AwardRow* row = FindAwardRow(c.key);
        // An assert, not an expect, because the lines below dereference the row; one missing key
        // therefore also ends the remaining cases.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->text, c.text);
        EXPECT_STREQ(row->icon, c.icon);
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(row->kind, c.kind);
    }
    // Whole keys, case-sensitive, and a "boost" key only in the booster table.
    for (const char* key : {"awardhalloffam", "AwardHallOfFame", "boostawardhalloffame", "boost", ""})
        EXPECT_EQ(FindAwardRow(key), nullptr) << key;
}

class AwardPopupTest : public HubWithBand {
protected:
    AwardPopupTest() : HubWithBand(13) {}
    // Null when the hub has no such child or it is of another type. ShowFromNotice dereferences
    // the result unchecked, so a test asserts on it first.
    AwardPopup* Popup() { return dynamic_cast<AwardPopup*>(hub->GetChild(HubChild::AwardPopup)); }
    // The hub's award notice: the popup filled and queued, then opened.
    bool ShowFromNotice(const std::string& key, int32_t fame, int32_t inspirado) {
        HubNotice notice;
        notice.kind = kNoticeAward;
        notice.text1 = key;
        notice.value1 = fame;
        notice.value2 = inspirado;
        // Adding the notice only queues it; the hub opens the popup on a later frame. The loop
        // steps one frame at a time and stops at the cap, so a popup that stays shut gives false
        // instead of a hang.
        hub->AddNotice(notice);
        for (int i = 0; i < kStepCap && !Popup()->IsOpen(); ++i) Frames(1);
        if (!Popup()->IsOpen()) return false;
        Frames(40);  // faded and slid in
        return true;
    }
    // A missing component or property reads as an empty string, so a wrong path fails the
    // comparison instead of crashing.
    std::string Frame(const char* path) {
        Gantry::Component* c = Find(path);
        auto* frame = c ? c->FindProperty<Gantry::AsciiString>("SpriteFrameName") : nullptr;
        return frame ? std::string(frame->GetValue().CStr()) : "";
    }
    size_t Flights() { return hub->GetCounters().CountDelayedUpdates(); }
};

TEST_F(AwardPopupTest, ABoosterShowsBothAmountsAndFliesThemOnceOnOk) {
    AwardPopup* popup = Popup();
    ASSERT_NE(popup, nullptr) << "the award popup is registered with the hub";
    // The notice only carries the amounts to show; the model's fame is raised by the same 5
    // separately, so that the flight has real fame to take from the counter's pending amount.
    model->IncrementStat("fame", 5, false, false);
    ASSERT_TRUE(ShowFromNotice("boostcoverband", 5, 2));
    EXPECT_TRUE(IsEnabled("Award.FameBoostPanel"));
    EXPECT_FALSE(IsEnabled("Award.AwardPanel"));
    EXPECT_EQ(Text("Award.FameBoostPanel.AwardHeaderText"), "TRUBUTE BAND");
    EXPECT_EQ(Frame("Award.FameBoostPanel.AwardIcon"), "famebooster_tributeband.png");
    EXPECT_EQ(Text("Award.FameBoostPanel.FameLabel"), "5");
    EXPECT_EQ(Text("Award.FameBoostPanel.InspiradoLabel"), "2");
    EXPECT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), 1);
    EXPECT_EQ(popup->GetKind(), AwardKind::Booster);

    Press("Award.FameBoostPanel.OKButton");
    EXPECT_EQ(Flights(), 2u) << "fame and inspirado";
    EXPECT_EQ(hub->GetCounters().Get(kCounterFame).pending, 0) << "the 5 fame took their flight";
    // The popup is still open here, waiting for its delayed close, so the button can be pressed
    // again; a repeated launch would make the count 4.
    Press("Award.FameBoostPanel.OKButton");
    EXPECT_EQ(Flights(), 2u) << "a second OK flies nothing";
    // Half the longer flight (4 s) later the popup goes.
    Frames(115);
    EXPECT_TRUE(popup->IsOpen());
    // At 60 frames a second the 2 s wait is 120 frames: the popup is still open at 115 and closed
    // by 125.
    Frames(10);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(Gantry::UIManager::GetInstance().GetModalLayer(), -1);
    // Closing frees the modal layer at once, but the component stays enabled until its slide-out
    // has run.
    Frames(30);
    EXPECT_FALSE(IsEnabled("Award")) << "disabled once slid out";
}

// Three popups in a row on one hub: a booster of 9 and 9, an award of nothing, then an award of 7
// fame. Amounts kept from the booster would appear in the second round as enabled labels or as
// credited fame.
TEST_F(AwardPopupTest, AnAwardFliesWhatItShowsAndNothingLeftFromTheLastPopup) {
    AwardPopup* popup = Popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(ShowFromNotice("boostfanletter", 9, 9));
    Press("Award.FameBoostPanel.OKButton");
    ASSERT_TRUE(StepUntilClosed(popup));
    // The flights outlast the popup, and the counts below expect exactly 2, so the booster's must
    // be gone before the next OK.
    Frames(300);  // the booster's flights are over
    ASSERT_EQ(Flights(), 0u);

    // An award with nothing attached: no amount shows; OK still flies both
    // pickups with nothing to credit, and the popup stays for half the show.
    ASSERT_TRUE(ShowFromNotice("awardhalloffame", 0, 0));
    EXPECT_EQ(Text("Award.AwardPanel.AnnouncementText"), "WINNER!\n HALL OF FAME!");
    EXPECT_EQ(Frame("Award.AwardPanel.AwardIcon"), "ss_awards_gold.png");
    for (const char* hidden :
         {"Award.AwardPanel.FameLabel", "Award.AwardPanel.FameIcon", "Award.AwardPanel.InspiradoLabel",
          "Award.AwardPanel.InspiradoIcon", "Award.AwardPanel.BonusLabel"})
        EXPECT_FALSE(IsEnabled(hidden)) << hidden;
    EXPECT_EQ(popup->GetKind(), AwardKind::Band);
    const int32_t fameBefore = hub->GetCounters().Get(kCounterFame).shown;
    Press("Award.AwardPanel.OKButton");
    EXPECT_EQ(Flights(), 2u) << "fame and inspirado";
    Frames(115);
    EXPECT_TRUE(popup->IsOpen()) << "closed before half the 4 s show";
    Frames(10);
    EXPECT_FALSE(popup->IsOpen());
    // The popup closes halfway through the 4 s flights, so the shown fame is compared only once
    // they have landed: 425 frames after OK, against the 240 they need.
    Frames(300);
    EXPECT_EQ(hub->GetCounters().Get(kCounterFame).shown, fameBefore) << "an award of nothing credited fame";

    // An award with fame: the fame it shows is what flies.
    model->IncrementStat("fame", 7, false, false);
    ASSERT_TRUE(ShowFromNotice("nom_awardbestvideo", 7, 0));
    EXPECT_TRUE(IsEnabled("Award.AwardPanel.FameLabel"));
    EXPECT_TRUE(IsEnabled("Award.AwardPanel.BonusLabel"));
    // Each label follows its own amount, so an inspirado of 0 stays hidden, yet OK still launches
    // both flights.
    EXPECT_FALSE(IsEnabled("Award.AwardPanel.InspiradoLabel"));
    EXPECT_EQ(Text("Award.AwardPanel.FameLabel"), "7");
    Press("Award.AwardPanel.OKButton");
    EXPECT_EQ(Flights(), 2u);
    EXPECT_EQ(hub->GetCounters().Get(kCounterFame).pending, 0);
}

// When the popup has slid in, the inspirado pickup waits at its locator
// with its animated look; fame keeps its still sprite.
TEST_F(AwardPopupTest, ThePickupsWaitAnimatedOnThePopup) {
    ASSERT_NE(Popup(), nullptr);
    // The file has to load first: if the lookup below found no animation, a sprite without one
    // would compare equal and the check would prove nothing.
    ASSERT_NE(AnimationManager::GetInstance().LoadFile("effects/famepickup.xml", ""), 0u);
    ASSERT_TRUE(ShowFromNotice("boostfanletter", 3, 4));
    // The pickups are looked up under the hub's player attributes, not under the popup. Null means
    // that the host or its sprite node is missing.
    auto spriteAt = [&](const char* slot) {
        auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(
            Find(std::string(".PlayerAttributes.Collectibles") + slot));
        return host != nullptr ? dynamic_cast<SpriteNode*>(host->GetNode()) : nullptr;
    };
    for (const char* animation : {"Inspirado", "InspiradoShadow"}) {
        // Builds, for example, ".InspiradoArea.InspiradoShadow". The temporary string lives until
        // the call returns, so its pointer stays valid inside the lambda.
        SpriteNode* sprite = spriteAt(std::string(".InspiradoArea.").append(animation).c_str());
        ASSERT_NE(sprite, nullptr) << animation;
        EXPECT_EQ(sprite->GetAnimation(), AnimationManager::GetInstance().FindAnimation(animation).Get())
            << animation << " is still";
    }
    SpriteNode* fame = spriteAt(".FameArea.Fame");
    ASSERT_NE(fame, nullptr);
    EXPECT_NE(fame->GetSpriteFrame(), nullptr);
}

// OK schedules a close 120 frames ahead, and the popup is closed and reopened before that. The
// second showing gets no OK, so only the stale close could shut it. By the last check at least 170
// frames have passed since OK: 30, then 40 for the slide-in, then 100.
TEST_F(AwardPopupTest, APendingCloseIsDroppedWhenTheHubClosedThePopupFirst) {
    AwardPopup* popup = Popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(ShowFromNotice("boostpaparazzi", 1, 1));
    Press("Award.FameBoostPanel.OKButton");
    popup->Close();
    Frames(30);
    ASSERT_TRUE(ShowFromNotice("boostpaparazzi", 1, 1));
    Frames(100);  // past the first popup's scheduled close
    EXPECT_TRUE(popup->IsOpen()) << "the earlier OK's close must not close the new popup";
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
