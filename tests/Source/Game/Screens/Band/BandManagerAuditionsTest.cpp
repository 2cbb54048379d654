// Auditions and contacts on the band manager over the real back end: the
// campaign price, the countdown and its hurry, the end of an audition, and
// hiring a contact into the band or the lounge.
#include "BandManagerFixture.h"

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr int32_t kSoundTick = 88;
constexpr int32_t kSoundHurry = 89;

class BandManagerAuditionsTest : public BandManagerFixture {
protected:
    // An audition of the campaign with that many seconds left.
    void RunAudition(int32_t campaign, int32_t milliseconds) {
        server->SetStat("audition_type", campaign);
        server->SetStat("audition_timer", milliseconds);
    }
    std::string Campaign(int i) {
        return Path("@HirePanel.AuditionButtons@AuditionType_") + std::to_string(i);
    }
    std::string HireButtonOf(Gantry::Component* entry) {
        return std::string(entry->GetPath().CStr()) + "@HireButton";
    }
    Gantry::Component* EntryOf(const std::string& name) {
        for (Gantry::Component* e : Screen()->GetContactEntries())
            if (Screen()->ContactNameOf(e) == name) return e;
        return nullptr;
    }
};

TEST_F(BandManagerAuditionsTest, TheFlierCostsThreeThousandAndStartsItsAudition) {
    SetCounters(2999, 0);
    Open();
    Screen()->ShowHirePanel();
    StepFrames(30);
    EXPECT_EQ(Text(Campaign(0) + "@CostLabel"), FormatNumberLocalized(3000).CStr());
    EXPECT_EQ(Text(Campaign(1) + "@CostLabel"), FormatNumberLocalized(40000).CStr());
    EXPECT_TRUE(IsEnabled(Campaign(0) + "@GetCoin"));
    ASSERT_TRUE(Push(Campaign(0)));
    EXPECT_TRUE(hub->GetChild(HubChild::Shop)->IsOpen());
    EXPECT_EQ(CountScript("start_audition"), 0);
    hub->GetChild(HubChild::Shop)->Close();

    SetCounters(3000, 0);
    Screen()->RefreshAuditionButtons();
    EXPECT_FALSE(IsEnabled(Campaign(0) + "@GetCoin"));
    Screen()->OnAuditionTypePressed(0);
    ASSERT_EQ(CountScript("start_audition"), 1);
    EXPECT_EQ(scripts.back().json, "{\"index\":0}\n");
    EXPECT_EQ(server->GetStat("cash"), 0);
    EXPECT_TRUE(Screen()->IsAuditionRunning());
    EXPECT_EQ(Text(Path("@HirePanel.AuditionTimer@Type")),
              "Waiting for the results of your Flier With Phone Number...");

    // At the end of the audition the pressed campaign keeps its pressed look.
    RunAudition(0, 0);
    StepFrames(3);
    ASSERT_FALSE(Screen()->IsAuditionRunning());
    const Gantry::Vector2 look = Find(Campaign(0))->FindProperty<Gantry::Vector2>("texCoordPos")->GetValue();
    EXPECT_FLOAT_EQ(look.x, 0.77f);
    EXPECT_FLOAT_EQ(look.y, 0.21f);
}

// The hub shows more coins than the player has: the screen goes by the hub's
// counters and the back end spends the cost whatever the balance.
TEST_F(BandManagerAuditionsTest, AStartTheHubAllowsRunsWhateverTheCash) {
    SetCounters(3000, 0);
    Open();
    server->SetStat("cash", 2999);
    Screen()->ShowHirePanel();
    Screen()->OnAuditionTypePressed(0);
    EXPECT_EQ(CountScript("start_audition"), 1);
    EXPECT_TRUE(Screen()->IsAuditionRunning());
    EXPECT_EQ(Screen()->GetAuditionType(), 0);
    EXPECT_EQ(server->GetStat("cash"), -1);
}

TEST_F(BandManagerAuditionsTest, TheCountdownShowsHoursAndTicksOncePerSecond) {
    RunAudition(1, 3661700);
    Open();
    Screen()->ShowHirePanel();
    RunAudition(1, 3661700 + 500);
    StepFrames(30);  // half a second
    EXPECT_EQ(Text(Path("@HirePanel.AuditionTimer@Time")), "01:01:01");
    audio.sounds.clear();
    StepFrames(120);  // two seconds more
    EXPECT_EQ(Text(Path("@HirePanel.AuditionTimer@Time")), "01:00:59");
    EXPECT_EQ(audio.CountSound(kSoundTick), 2);

    // The tick goes with the Time text being on, not with its panel: behind
    // another panel it still ticks.
    Screen()->ReturnToMyBand();
    StepFrames(60);
    ASSERT_TRUE(Find(Path("@HirePanel.AuditionTimer@Time"))->IsEnabled());
    audio.sounds.clear();
    StepFrames(120);
    EXPECT_EQ(audio.CountSound(kSoundTick), 2);
}

TEST_F(BandManagerAuditionsTest, TheHurryCostsADrinkPerHalfHourBegun) {
    const struct {
        int32_t milliseconds;
        const char* drinks;
    } cases[] = {{1800000, "1"}, {1801000, "2"}, {3600000, "2"}, {3601000, "3"}};
    SetCounters(0, 1);
    RunAudition(0, 1800000);
    Open();
    Screen()->ShowHirePanel();
    for (const auto& c : cases) {
        RunAudition(0, c.milliseconds);
        Step(0.001f);
        EXPECT_EQ(Text(Path("@HirePanel.AuditionTimer@HurryButton@Count")), c.drinks) << c.milliseconds;
        EXPECT_EQ(IsEnabled(Path("@HirePanel.AuditionTimer@GetDrinksButton")), std::string(c.drinks) != "1");
    }
}

// The hurry button says what it does, in the game's words, and its price
// stands beside the drink it is counted in; the header's counters show what
// they count. The button's label was its frame's name and "30" stood bare.
TEST_F(BandManagerAuditionsTest, TheHurrySaysWhatItDoesAndCountsItsPriceInDrinks) {
    SetCounters(5000, 40);
    RunAudition(0, 15 * 3600 * 1000);
    Open();
    Screen()->ShowHirePanel();
    StepFrames(40);
    const std::string hurry = Path("@HirePanel.AuditionTimer@HurryButton");
    auto* label = dynamic_cast<Gantry::ComponentText*>(Find(hurry + ".Label"));
    auto* icon = dynamic_cast<Gantry::ComponentTexture*>(Find(hurry + ".DrinkIcon"));
    Gantry::Component* count = Find(hurry + "@Count");
    ASSERT_TRUE(label != nullptr && icon != nullptr && count != nullptr);
    EXPECT_EQ(std::string(label->GetDisplayText().CStr()), "HURRY");
    EXPECT_EQ(Text(hurry + "@Count"), "30");
    EXPECT_TRUE(icon->IsActive());
    EXPECT_GT(icon->GetWorldColour().a, 0);
    EXPECT_EQ(std::string(icon->GetSpriteFrameName().CStr()), "icon_energydrink.png");
    EXPECT_NE(icon->GetTexture(), nullptr) << "the drink's frame is on no loaded sheet";
    const Gantry::UIRect button = Find(hurry)->GetWorldBounds(), l = label->GetWorldBounds(),
                         i = icon->GetWorldBounds(), c = count->GetWorldBounds();
    for (const Gantry::UIRect& part : {l, i, c})
        EXPECT_TRUE(part.x0 >= button.x0 && part.x1 <= button.x1 && part.y0 >= button.y0 &&
                    part.y1 <= button.y1)
            << "a part of the hurry button lies outside it";
    EXPECT_LE(l.x1, i.x0) << "the label runs into the price";
    EXPECT_LE(i.x1, c.x0 + 1) << "the drink does not stand before its count";
    EXPECT_TRUE(i.y0 < c.y1 && c.y0 < i.y1) << "the drink is not on its count's row";
    EXPECT_GE(ExpectShownButtonsLabelled(Path("@HirePanel")), 1);

    const struct {
        const char* area;
        const char* frame;
    } counters[] = {{"@AvailableCashArea", "icon_coin.png"},
                    {"@AvailableDrinksArea", "icon_energydrink.png"}};
    for (const auto& counter : counters) {
        SCOPED_TRACE(counter.area);
        const std::string area = Path(".CenterAnchor@HeaderArea") + counter.area;
        auto* mark = dynamic_cast<Gantry::ComponentTexture*>(Find(area + ".Icon"));
        auto* value = dynamic_cast<Gantry::ComponentVisual*>(Find(area + ".Value"));
        ASSERT_TRUE(mark != nullptr && value != nullptr);
        EXPECT_EQ(std::string(mark->GetSpriteFrameName().CStr()), counter.frame);
        // In the group's own space: the cash's group is hidden while an audition runs.
        EXPECT_LE(mark->GetPosition().x + mark->GetWidth(), value->GetPosition().x);
    }
}

// The drink lands after 0.35 s with its burst, the back end hurries at 1.5 s,
// and the results open in the contacts.
TEST_F(BandManagerAuditionsTest, AHurryEndsTheAuditionIntoTheContacts) {
    SetCounters(2000, 5);
    RunAudition(0, 1800000);
    Open();
    Screen()->ShowHirePanel();
    StepFrames(30);
    ActionManager::GetInstance().Reset();
    Screen()->OnHurryPressed();
    // The can lands on the end locator (200, -20) after 0.4 s.
    auto* holder = dynamic_cast<ComponentMusicianDragDropArea*>(
        Find(Path("@HirePanel.AuditionTimer@HurryButton@JumpingDrink@DrinkTex")));
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->GetNode(), nullptr);
    for (int i = 0; i < 25; ++i) ActionManager::GetInstance().Update(kFrame);
    EXPECT_NEAR(holder->GetNode()->GetPosition().x, 200.0f, 1.0f);
    EXPECT_NEAR(holder->GetNode()->GetPosition().y, -20.0f, 1.0f);
    Step(0.3f);
    EXPECT_EQ(effects.Count("start drinkExplossion"), 0);
    Step(0.1f);
    EXPECT_EQ(effects.Count("start drinkExplossion"), 1);
    EXPECT_EQ(audio.CountSound(kSoundHurry), 1);
    Step(1.0f);
    EXPECT_EQ(CountScript("hurry_audition"), 0);
    Step(0.15f);
    EXPECT_EQ(CountScript("hurry_audition"), 1);
    EXPECT_EQ(server->GetStat("energy_drinks"), 4);
    Step();
    EXPECT_FALSE(Screen()->IsAuditionRunning());
    EXPECT_FALSE(Screen()->GetContactEntries().empty());
    EXPECT_TRUE(IsEnabled(Path("@ContactsPanel")));
    EXPECT_FALSE(IsEnabled(Path("@HirePanel")));

    // A hire from there goes back to the band, and the contacts page goes.
    StepFrames(30);
    Gantry::Component* entry = Screen()->GetContactEntries().front();
    const std::string name = Screen()->ContactNameOf(entry);
    ASSERT_TRUE(Press(HireButtonOf(entry))) << ExplainTouch(HireButtonOf(entry));
    EXPECT_NE(model->FindBandMember(name), nullptr);
    StepFrames(60);
    EXPECT_FALSE(IsEnabled(Path("@ContactsPanel"))) << "the contacts stay over the band";
    EXPECT_TRUE(IsEnabled(Path(".CenterAnchor@MyBandPanel")));
}

TEST_F(BandManagerAuditionsTest, AHurryWithoutDrinksOpensTheStoreAndAClosedScreenDropsIt) {
    SetCounters(0, 0);
    RunAudition(0, 200000);
    Open();
    Screen()->ShowHirePanel();
    Screen()->OnHurryPressed();
    EXPECT_TRUE(hub->GetChild(HubChild::Shop)->IsOpen());
    hub->GetChild(HubChild::Shop)->Close();

    SetCounters(0, 1);
    Screen()->OnHurryPressed();
    Close();
    Step(2.0f);
    EXPECT_EQ(CountScript("hurry_audition"), 0);
}

// The hub showed a drink the player no longer has: the back end takes it
// whatever the balance and the audition ends.
TEST_F(BandManagerAuditionsTest, AHurryTheHubAllowsEndsTheAuditionWhateverTheDrinks) {
    SetCounters(0, 1);
    RunAudition(0, 200000);
    Open();
    server->SetStat("energy_drinks", 0);
    Screen()->ShowHirePanel();
    Screen()->OnHurryPressed();
    Step(1.6f);
    EXPECT_EQ(CountScript("hurry_audition"), 1);
    EXPECT_FALSE(Screen()->IsAuditionRunning());
    EXPECT_EQ(server->GetStat("energy_drinks"), -1);
}

TEST_F(BandManagerAuditionsTest, AnAuditionEndingBehindTheBandPanelOnlyLightsTheHub) {
    RunAudition(0, 100);
    Open();
    StepFrames(10);
    EXPECT_FALSE(Screen()->IsAuditionRunning());
    EXPECT_FALSE(IsEnabled(Path("@ContactsPanel")));
    EXPECT_FALSE(Screen()->GetContactEntries().empty());
}

TEST_F(BandManagerAuditionsTest, ExhaustedCampaignsPointToTheStore) {
    TakeEveryCandidate();
    Open();
    Screen()->ShowHirePanel();
    const std::string reminder = Path("@HirePanel.NoMoreAuditionsReminder");
    EXPECT_TRUE(IsEnabled(reminder));
    EXPECT_FALSE(IsEnabled(Path("@HirePanel.AuditionButtons")));
    EXPECT_EQ(Text(reminder + "@Text"), "buy_character_packs_reminder_desc");
    EXPECT_TRUE(IsEnabled(reminder + "@GoToStore"));
}

// ---- contacts ----

TEST_F(BandManagerAuditionsTest, ContactsShowTheirBarkStripesAndTimer) {
    // Each new contact goes to the top of the list: add them bottom first.
    // The times run while the page opens: the ones at a bark's edge keep
    // seconds to spare.
    const float seconds[] = {599.0f, 610.0f, 1799.0f, 1810.0f, 3725.0f};
    std::vector<std::string> names(5);
    std::vector<int32_t> ids(5);
    for (int i = 4; i >= 0; --i) {
        MusicianRecord* contact = AddContact(1000, seconds[i]);
        names[static_cast<size_t>(i)] = contact->name;
        ids[static_cast<size_t>(i)] = contact->spriteId;
    }
    Open();
    Screen()->ShowContactsPanel();
    Step();
    const struct {
        const char* bark;
        bool jiggles;
    } expected[] = {{"muso_bark_contacts_3", true},
                    {"muso_bark_contacts_2", false},
                    {"muso_bark_contacts_2", false},
                    {"muso_bark_contacts_1", false},
                    {"muso_bark_contacts_1", false}};
    const std::vector<Gantry::Component*> entries = Screen()->GetContactEntries();
    ASSERT_EQ(entries.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Gantry::Component* entry = EntryOf(names[i]);
        ASSERT_NE(entry, nullptr);
        const std::string path = entry->GetPath().CStr();
        EXPECT_EQ(Text(path + "@TimerQuote"), expected[i].bark);
        EXPECT_EQ(IsPlaying(path + "@TimerQuoteHolder", "jiggle"), expected[i].jiggles);
        const std::string stripe = i % 2 == 0 ? "cnt_seg_01.png" : "cnt_seg_02.png";
        EXPECT_EQ(std::string(Find(std::string(entries[i]->GetPath().CStr()) + "@Background")
                                  ->FindProperty<Gantry::AsciiString>("texture")
                                  ->GetValue()
                                  .CStr()),
                  stripe);
    }
    // The page shows the time left, hours, minutes and seconds; the
    // countdowns wait while the page covers the hub.
    const int32_t left = static_cast<int32_t>(model->GetHireTimeRemaining(ids[4]));
    EXPECT_EQ(left, 3725);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02d:%02d:%02d", left / 3600, left / 60 % 60, left % 60);
    EXPECT_EQ(Text(std::string(EntryOf(names[4])->GetPath().CStr()) + "@Time"), shown);
}

// Opened as a player does, from the band panel's CONTACTS button: every row
// is drawn with its stripe, name, price and HIRE, and so are the cash and
// BACK; a touch on a row's HIRE hires. The rows were laid out but posed at
// the end of a fade that left them clear, and the cash kept the fade-out of
// its opening while the page thought it shown.
TEST_F(BandManagerAuditionsTest, TheContactsPageDrawsItsRowsAndHiresOnATouch) {
    SetCounters(10000, 0);
    const std::string first = AddContact(1000, 3600.0f)->name;
    const std::string second = AddContact(1000, 3600.0f)->name;
    Open();
    ASSERT_TRUE(Press(Path("@ButtonGroup@Contacts"))) << ExplainTouch(Path("@ButtonGroup@Contacts"));
    StepFrames(60);
    auto expectDrawn = [this](const std::string& path) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(path));
        ASSERT_NE(visual, nullptr) << path;
        EXPECT_TRUE(visual->IsActive()) << path;
        EXPECT_GT(visual->GetWorldColour().a, 0) << path << " is clear";
        EXPECT_TRUE(visual->IsOnScreen()) << path;
    };
    for (const std::string& name : {first, second}) {
        SCOPED_TRACE(name);
        Gantry::Component* entry = EntryOf(name);
        ASSERT_NE(entry, nullptr);
        const std::string row = entry->GetPath().CStr();
        for (const char* part :
             {"", "@Background", "@Name", "@Cost", "@HireButton", "@MusicianImage", "@Time"})
            expectDrawn(row + part);
        EXPECT_EQ(Text(row + "@Name"), name);
        auto* stripe = dynamic_cast<Gantry::ComponentTexture*>(Find(row + "@Background"));
        ASSERT_NE(stripe, nullptr);
        EXPECT_NE(stripe->GetTexture(), nullptr) << "the stripe found no picture";
        EXPECT_EQ(Find(row + "@HiddenItems")->GetWorldColour().a, 0) << "the details wait for a tap";
    }
    for (const char* part : {"@HeaderArea@Title", "@AvailableCashArea.Value", "@HeaderArea@BackButton"})
        expectDrawn(Path(part));
    EXPECT_FALSE(IsEnabled(Path("@HeaderArea@Back")));

    ASSERT_TRUE(Press(HireButtonOf(EntryOf(second)))) << ExplainTouch(HireButtonOf(EntryOf(second)));
    EXPECT_NE(model->FindBandMember(second), nullptr);
    EXPECT_EQ(model->FindBandMember(first), nullptr);
    StepFrames(60);
    expectDrawn(Path("@HeaderArea@Back"));
    EXPECT_FALSE(IsEnabled(Path("@AvailableCashArea")));
    EXPECT_FALSE(IsEnabled(Path("@ContactsPanel"))) << "the contacts stay over the band";
}

TEST_F(BandManagerAuditionsTest, HiringFillsTheBandThenTheLounge) {
    SetCounters(10000, 0);
    const std::string first = AddContact(1000, 3600.0f)->name;
    Open();
    Screen()->ShowContactsPanel();
    StepFrames(30);
    Gantry::Component* entry = EntryOf(first);
    ASSERT_NE(entry, nullptr);
    // Tapped: the button inside the list keeps the touch from the list.
    ASSERT_TRUE(Press(HireButtonOf(entry))) << ExplainTouch(HireButtonOf(entry));
    EXPECT_EQ(model->GetBand().size(), 5u);
    EXPECT_NE(model->FindBandMember(first), nullptr);
    EXPECT_EQ(Screen()->GetEntryPoolSize(), 1u);
    EXPECT_TRUE(Screen()->GetContactEntries().empty());
    StepFrames(60);
    EXPECT_FALSE(IsEnabled(Path("@ContactsPanel")));
    EXPECT_TRUE(IsEnabled(Path(".CenterAnchor@MyBandPanel")));
    EXPECT_EQ(CountPosted("canUnlockVipLounge"), 0);

    // The sixth member posts the lounge prompt; the seventh goes to the lounge.
    const std::string second = AddContact(1000, 3600.0f)->name;
    const std::string third = AddContact(1000, 3600.0f)->name;
    Screen()->OnHireTimerExpired(model, 0);
    EXPECT_EQ(Screen()->GetEntryPoolSize(), 0u) << "the pooled entry is reused";
    SyncCounters();
    Screen()->OnContactHirePressed(Find(HireButtonOf(EntryOf(second))));
    EXPECT_EQ(model->GetBand().size(), 6u);
    EXPECT_EQ(CountPosted("canUnlockVipLounge"), 1);
    server->SetStat("basement", 1);
    SyncCounters();
    Screen()->OnContactHirePressed(Find(HireButtonOf(EntryOf(third))));
    EXPECT_EQ(model->GetBand().size(), 6u);
    ASSERT_EQ(BandManager::LoungeMusicians().size(), 1u);
    EXPECT_EQ(BandManager::LoungeMusicians()[0]->name, third);
    StepFrames(60);
    EXPECT_TRUE(IsEnabled(Path("@VipPanel")));
    EXPECT_EQ(server->GetStat("cash"), 7000);
}

TEST_F(BandManagerAuditionsTest, AHireThatCannotGoAnywhereSaysWhy) {
    AddBandMember();
    AddBandMember();
    const struct {
        int32_t floors;
        int32_t drinks;
        const char* hint;
    } cases[] = {{0, 15, "hireNoBasementError"},
                 {1, 45, "hireBasementFullError"},
                 {1, 44, "hireBasementFullNoDrinksError"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        server->SetStat("basement", c.floors);
        // A full floor when there is one.
        while (static_cast<int32_t>(BandManager::LoungeMusicians().size()) < 6 * c.floors) {
            AddBandMember();
            SendToLounge(6);
        }
        SetCounters(10000, c.drinks);
        const std::string name = AddContact(1000, 3600.0f)->name;
        Open();
        posted.clear();
        Screen()->OnContactHirePressed(Find(HireButtonOf(EntryOf(name))));
        EXPECT_EQ(CountPosted(c.hint), 1);
        EXPECT_EQ(server->GetStat("cash"), 10000);
        Close();
        RemoveContacts();
    }
}

TEST_F(BandManagerAuditionsTest, TheHubsCashDecidesBeforeTheBackEnd) {
    const std::string name = AddContact(5000, 3600.0f)->name;
    SetCounters(4999, 0);
    Open();
    Screen()->OnContactHirePressed(Find(HireButtonOf(EntryOf(name))));
    EXPECT_EQ(CountPosted("notenoughcash"), 1);

    // The hub shows enough, the back end has less: nothing is hired and the
    // entry stays.
    SetCounters(5000, 0);
    server->SetStat("cash", 4999);
    Screen()->OnContactHirePressed(Find(HireButtonOf(EntryOf(name))));
    EXPECT_EQ(model->GetBand().size(), 4u);
    EXPECT_NE(EntryOf(name), nullptr);
}

// A contact whose timer ran out this frame is gone from the back end: its
// entry's buttons do nothing.
TEST_F(BandManagerAuditionsTest, AnExpiredContactIgnoresItsButtons) {
    SetCounters(10000, 0);
    const std::string name = AddContact(1000, 3600.0f)->name;
    Open();
    Screen()->ShowContactsPanel();
    Gantry::Component* entry = EntryOf(name);
    ASSERT_NE(entry, nullptr);
    RemoveContacts();
    audio.sounds.clear();
    Screen()->OnContactHirePressed(Find(HireButtonOf(entry)));
    Screen()->OnContactEntryTapped(entry);
    EXPECT_EQ(model->GetBand().size(), 4u);
    EXPECT_TRUE(audio.sounds.empty());
    EXPECT_EQ(CountScript("set_basement_viewed"), 0);
}

TEST_F(BandManagerAuditionsTest, TappingAContactMarksItViewed) {
    MusicianRecord* contact = AddContact(1000, 3600.0f);
    Open();
    Screen()->ShowContactsPanel();
    Gantry::Component* entry = EntryOf(contact->name);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(IsEnabled(std::string(entry->GetPath().CStr()) + "@NewStickerArea"));
    Screen()->OnContactEntryTapped(entry);
    EXPECT_EQ(CountScript("set_basement_viewed"), 1);
    EXPECT_EQ(contact->viewed, 1);
    EXPECT_TRUE(IsEnabled(std::string(entry->GetPath().CStr()) + "@HiddenItems"));
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
