// The VIP lounge, the swap panel and firing on the band manager over the
// real back end.
#include "BandManagerFixture.h"
#include "Source/Game/Screens/Common/BandManagerSeams.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Sets up a roster on the back end and in the band model, opens the band manager, calls the
// screen's handlers, and reads the outcome from stats, sounds, posted hints and the component
// tree. Each test builds its roster with Form before opening the screen, so the screen starts from
// known counts of band members and lounge musicians. The "basement" stat is the number of floors
// owned and decides which lounge row is for sale and where the fire button leads. Most steps call
// a handler directly instead of tapping, which also shows what a handler does when its button is
// disabled.
constexpr int32_t kSoundFloorBought = 89;
constexpr int32_t kSoundBasement = 85;
constexpr int32_t kSoundRetrieve = 86;

class BandManagerLoungeTest : public BandManagerFixture {
protected:
    // Floors count from zero here while the "basement" stat counts floors owned, so buying Row(0)
    // takes the stat to 1.
    std::string Row(int floor) { return Path("@VipPanel.VipLoungeList.") + std::to_string(floor); }
    // A band of `band` members and `lounge` musicians in the lounge.
    void Form(size_t band, size_t lounge) {
        // The argument is the band size to leave, not the number to send, hence the cap at the
        // present size.
        SendToLounge(std::min(band, model->GetBand().size()));
        // A reference to the back end's own list: the erasures below change the player's data, not
        // a copy.
        std::vector<MusicianRecord*>& owned = server->GetPlayer().vipLounge;
        // The iterator moves on only in the else branch, because erase already returns the element
        // after the removed one.
        for (auto it = owned.begin(); it != owned.end();) {
            if ((*it)->cost == 0) {
                // The list holds raw pointers, so the record is freed here before its entry goes.
                delete *it;
                it = owned.erase(it);
            } else {
                ++it;
            }
        }
        // The list was edited without the model, so the model has to reread it before the band is
        // counted and filled up.
        model->RefreshRoster();
        while (model->GetBand().size() < band + lounge) AddBandMember();
        // The ids are gathered first because each removal shortens the band that the loop indexes.
        std::vector<int32_t> leaving;
        // With a band of 4 and 7 for the lounge, the band was filled up to 11, and indices 4 to 10
        // give the seven ids that leave.
        for (size_t i = band; i < model->GetBand().size(); ++i) leaving.push_back(model->GetBand()[i]->id);
        for (int32_t id : leaving) model->RemoveBandMember(id);
        // A failure here returns from Form alone; the calling test is marked failed but carries
        // on.
        ASSERT_EQ(model->GetBand().size(), band);
        ASSERT_EQ(BandManager::LoungeMusicians().size(), lounge);
    }
    bool Live(const std::string& path) { return Find(path)->FindProperty<bool>("inputEnabled")->GetValue(); }
};

TEST_F(BandManagerLoungeTest, FloorsCostMoreDrinksEachTime) {
    Form(6, 0);
    // The six prices add up to 510, so 1000 drinks last through the loop and the balance never
    // limits a purchase.
    SetCounters(0, 1000);
    Open();
    Screen()->ShowVipPanel();
    StepFrames(30);
    // Each floor costs 15 + 30 * floor up to the fifth, which gives 135; the sixth stays at 135
    // instead of rising to 165.
    const int32_t costs[] = {15, 45, 75, 105, 135, 135};
    for (int floor = 0; floor < 6; ++floor) {
        SCOPED_TRACE(floor);
        EXPECT_EQ(Text(Row(floor) + "@PurchaseFloorButton.Text"), "X " + std::to_string(costs[floor]));
        // Read afresh for each floor, so the difference below is one price and not the running
        // total.
        const int32_t before = server->GetStat("energy_drinks");
        // The first row is tapped; the lower ones lie below the list's view.
        const std::string buy = Row(floor) + "@PurchaseFloorButton";
        if (floor == 0) {
            ASSERT_TRUE(Press(buy)) << ExplainTouch(buy);
        } else {
            // The handler takes no floor number; the stat check below proves that it bought the
            // next one in order.
            Screen()->OnPurchaseFloorPressed();
        }
        EXPECT_EQ(before - server->GetStat("energy_drinks"), costs[floor]);
        EXPECT_EQ(server->GetStat("basement"), floor + 1);
        // The purchase changed the back end, so the hub's counters are brought level and a frame
        // is run before the row is looked at again.
        SyncCounters();
        Step();
        EXPECT_TRUE(IsEnabled(Row(floor) + "@LightGlows"));
    }
    EXPECT_EQ(audio.CountSound(kSoundFloorBought), 6);
    EXPECT_EQ(Find(Row(6)), nullptr) << "six floors are all a player without packs can own";
}

TEST_F(BandManagerLoungeTest, TheFirstFloorWaitsForASixthMember) {
    Form(5, 0);
    Open();
    Screen()->ShowVipPanel();
    EXPECT_FALSE(IsEnabled(Row(0) + "@PurchaseFloorButton"));
    EXPECT_EQ(Text(Row(0) + "@PurchaseFloorOverlay@ComponentText"), "vip_unlock_instructions");
    // Called past the disabled button to show that the handler refuses by itself and sends no
    // purchase script.
    Screen()->OnPurchaseFloorPressed();
    EXPECT_EQ(CountScript("upgrade_vip_lounge"), 0);
    Close();

    // Only the band size differs between the two openings, so the sixth member alone must account
    // for the unlocked row.
    AddBandMember();
    Open();
    Screen()->ShowVipPanel();
    EXPECT_TRUE(IsEnabled(Row(0) + "@PurchaseFloorButton"));
    EXPECT_EQ(Text(Row(0) + "@PurchaseFloorOverlay@ComponentText"), "Unlock this level");
}

// The hub showed the drinks, the back end has fewer: the screen goes by the
// hub's counters and the back end takes the drinks whatever the balance.
TEST_F(BandManagerLoungeTest, AFloorTheHubAllowsIsBoughtWhateverTheDrinks) {
    Form(6, 0);
    SetCounters(0, 15);
    Open();
    // Lowered after opening, so the counters still show 15, the price of the first floor, and the
    // purchase ends at 14 - 15 = -1.
    server->SetStat("energy_drinks", 14);
    Screen()->ShowVipPanel();
    Screen()->OnPurchaseFloorPressed();
    EXPECT_EQ(CountScript("upgrade_vip_lounge"), 1);
    EXPECT_EQ(server->GetStat("basement"), 1);
    EXPECT_EQ(server->GetStat("energy_drinks"), -1);
    EXPECT_EQ(audio.CountSound(kSoundFloorBought), 1);
}

TEST_F(BandManagerLoungeTest, SevenLoungeMusiciansFillAFloorAndAPlace) {
    // Two floors of six places give twelve places, and the row after them, index 2, is the one on
    // offer.
    server->SetStat("basement", 2);
    Form(4, 7);
    Open();
    Screen()->ShowVipPanel();
    // The map has an entry for each musician shown, not for each of the twelve places.
    EXPECT_EQ(BandManager::LoungeSlotMap().size(), 7u);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(IsEnabled(Row(0) + "@MusicianGroup." + std::to_string(i) + "@StarGroup"));
    EXPECT_TRUE(IsEnabled(Row(1) + "@MusicianGroup.0@StarGroup"));
    EXPECT_FALSE(IsEnabled(Row(1) + "@MusicianGroup.1@StarGroup"));
    EXPECT_TRUE(IsEnabled(Row(2) + "@PurchaseFloorOverlay")) << "the third floor is for sale";
    // Filled places keep their input off: the row's touch-down finds them.
    for (const std::string& place : {Row(0) + "@MusicianGroup.5", Row(1) + "@MusicianGroup.0"})
        EXPECT_FALSE(Find(place)->FindProperty<bool>("inputEnabled")->GetValue()) << place;

    // An empty place opens nothing; a touch on a filled one opens its musician.
    const Gantry::UIRect first = Find(Row(1) + "@MusicianGroup.0")->GetWorldBounds();
    const float middle = (first.y0 + first.y1) * 0.5f;
    // Place 3 of the second row is index 6 + 3 = 9, past the seven musicians.
    Screen()->OnVipMusicianPressed(Find(Row(1) + "@MusicianGroup.3"));
    EXPECT_EQ(Screen()->GetDetailsMusician(), nullptr);
    // The row gets a world position and must find the place itself; the centre of place 0 leads to
    // musician 6 + 0 = 6.
    Screen()->OnVipFloorTouched(Find(Row(1)), Gantry::Vector2{(first.x0 + first.x1) * 0.5f, middle});
    ASSERT_NE(Screen()->GetDetailsMusician(), nullptr);
    EXPECT_EQ(Screen()->GetDetailsMusician(), BandManager::LoungeMusicians()[6]);
    EXPECT_EQ(Text(Path("@DetailsWindow@FireButton.Label")), "RETRIEVE");
}

// The four outcomes of the swap action, and a retrieve into a full band.
TEST_F(BandManagerLoungeTest, TheSwapActionByWhatIsPicked) {
    const struct Case {
        const char* name;
        size_t band, lounge;
        int32_t floors;
        bool pickBand, pickLounge;
        size_t bandAfter, loungeAfter;
        const char* hint;
        int32_t sound;
        bool asksToFire;
    } cases[] = {
        {"swap", 5, 2, 1, true, true, 5, 2, nullptr, kSoundRetrieve, false},
        {"retrieve", 5, 2, 1, false, true, 6, 1, nullptr, kSoundRetrieve, false},
        {"retrieve into a full band", 6, 2, 1, false, true, 6, 2, nullptr, -1, false},
        {"send to the lounge", 5, 2, 1, true, false, 4, 3, nullptr, kSoundBasement, false},
        {"a band of four keeps its members", 4, 2, 1, true, false, 4, 2, "basementFourError", -1, false},
        {"a full lounge asks to fire", 6, 6, 1, true, false, 6, 6, nullptr, -1, true},
    };
    // Form rebuilds the roster for every case, so no case depends on how the one before it ended.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form(c.band, c.lounge);
        server->SetStat("basement", c.floors);
        Open();
        Screen()->FillSwapPickers();
        // Index 99 lies beyond the entries and stands for nothing picked.
        Screen()->OnBandPickerChanged(c.pickBand ? 0 : 99);
        Screen()->OnVipPickerChanged(c.pickLounge ? 0 : 99);
        // The button needs both picks, yet PerformSwap is called below for the one-sided cases
        // too.
        EXPECT_EQ(IsEnabled(Path("@SwapPanel@SwapButton")), c.pickBand && c.pickLounge);
        // The names are copied before the swap, since the lists and their handles may change under
        // it.
        MusicianHandle* member = Screen()->GetSwapBandSelection();
        const std::string memberName = member != nullptr ? member->name : "";
        const std::string loungeName = c.pickLounge ? BandManager::LoungeMusicians()[0]->name : "";
        // Clears what opening and picking caused, so the counts below belong to PerformSwap alone.
        audio.sounds.clear();
        posted.clear();
        Screen()->PerformSwap();
        EXPECT_EQ(model->GetBand().size(), c.bandAfter);
        EXPECT_EQ(BandManager::LoungeMusicians().size(), c.loungeAfter);
        if (c.hint != nullptr) {
            EXPECT_EQ(CountPosted(c.hint), 1);
        }
        if (c.sound >= 0) {
            EXPECT_EQ(audio.CountSound(c.sound), 1);
        } else {
            EXPECT_EQ(audio.CountSound(kSoundRetrieve) + audio.CountSound(kSoundBasement), 0);
        }
        EXPECT_EQ(IsEnabled(Path(".HireFirePanel")), c.asksToFire);
        // A swap leaves the counts at 5 and 2 as they were, so only the names can show that two
        // musicians changed places.
        if (std::string(c.name) == "swap") {
            EXPECT_NE(model->FindBandMember(loungeName), nullptr);
            EXPECT_EQ(model->FindBandMember(memberName), nullptr);
        }
        Close();
    }
}

// Firing asks first; a band of four keeps its members even from an open
// confirmation; the confirmed panel's OK only fades it.
TEST_F(BandManagerLoungeTest, FiringAsksThenConfirmsOnlyAboveFour) {
    // The studio fades the fired musician out while the band still has them.
    struct FadingStudio : IFiringStudio {
        void FadeOutFiredMusician(MusicianHandle* musician) override {
            faded.push_back(musician->name);
            // True only if the band still returns this very handle, which fixes the order: fade
            // first, remove afterwards.
            inBand.push_back(BandModel::GetInstance()->FindBandMember(musician->name) == musician);
        }
        std::vector<std::string> faded;
        std::vector<bool> inBand;
    } studio;
    Form(4, 0);
    Open();
    Screen()->SetFiringStudio(&studio);
    MusicianHandle* member = model->GetBand()[3];
    const std::string name = member->name;
    Screen()->ShowFireConfirmation(member);
    EXPECT_EQ(Text(Path(".HireFirePanel.TitleLabel")), "Fire " + name + "?");
    EXPECT_EQ(Text(Path(".HireFirePanel.OKButton.ComponentText")), "Fire");
    Screen()->OnHireFireOk();
    EXPECT_EQ(CountPosted("fireFourError"), 1);
    EXPECT_EQ(model->GetBand().size(), 4u);
    EXPECT_EQ(Text(Path(".HireFirePanel.SubTitleLabel")), "Are you sure you wish to fire " + name + "?");
    EXPECT_TRUE(IsPlaying(Path(".HireFirePanel"), "fadeOut"));

    AddBandMember();
    member = model->GetBand()[4];
    const std::string fired = member->name;
    // Slot 4 is the fifth member; pressing it opens the details window, which tells the fire
    // button whom it concerns.
    Screen()->OnBandMemberPressed(4);
    Screen()->OnFireButtonPressed();
    ASSERT_TRUE(IsEnabled(Path(".HireFirePanel")));
    EXPECT_TRUE(studio.faded.empty()) << "a band of four fades nobody";
    Screen()->OnHireFireOk();
    EXPECT_EQ(model->GetBand().size(), 4u);
    EXPECT_EQ(model->FindBandMember(fired), nullptr);
    EXPECT_EQ(studio.faded, std::vector<std::string>{fired});
    EXPECT_EQ(studio.inBand, std::vector<bool>{true});
    EXPECT_EQ(Text(Path(".HireFirePanel.OKButton.ComponentText")), "GO!");
    EXPECT_EQ(Text(Path(".HireFirePanel.SubTitleLabel")), "You have fired " + fired + "!");
    EXPECT_TRUE(IsEnabled(Path(".HireFirePanel.SpeechBubble")));
    const float size =
        Find(Path(".HireFirePanel.SpeechBubble.BubbleText"))->FindProperty<float>("fontSize")->GetValue();
    const size_t length = Text(Path(".HireFirePanel.SpeechBubble.BubbleText")).size();
    // The font shrinks with the text: 16 characters still get 18, 17 get 14.
    EXPECT_EQ(size, length <= 16 ? 18.0f : 14.0f);

    Screen()->OnHireFireOk();
    EXPECT_EQ(model->GetBand().size(), 4u);
    EXPECT_TRUE(IsPlaying(Path(".HireFirePanel"), "fadeOut"));
    EXPECT_EQ(studio.faded.size(), 1u);
    // The studio is a local of this test, so the screen must let go of it before it is destroyed.
    Screen()->SetFiringStudio(nullptr);
}

TEST_F(BandManagerLoungeTest, TheFireButtonByFloorsAndBandSize) {
    Form(4, 0);
    Open();
    Screen()->OnBandMemberPressed(0);
    Screen()->OnFireButtonPressed();
    EXPECT_EQ(CountPosted("fireFourError"), 1);
    EXPECT_FALSE(IsEnabled(Path(".HireFirePanel")));

    // The floor is added while the details window stays open; the same press that was refused now
    // leads to the swap panel, even with a band of four.
    server->SetStat("basement", 1);
    Screen()->OnFireButtonPressed();
    StepFrames(60);
    EXPECT_TRUE(IsEnabled(Path("@SwapPanel")));
    EXPECT_EQ(Text(Path("@HeaderArea.Title")), "SWAP_TITLE");
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
