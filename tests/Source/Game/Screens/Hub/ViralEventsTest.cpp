// The viral events popup over a selling song with its ticker: the viral hit's
// one-time hint and its promotion (free once, then paid in drinks), event
// icons landing in the ticker, and a hub reset while an icon is in flight.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/SalesTickers.h"
#include "Source/Game/Screens/Hub/ViralEvents.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/text/StringTable.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Runs the hub with a band, puts songs on sale, raises chart events on them and presses the
// popup's buttons, then checks the labels, the ticker record, the server's stats and the recorded
// sounds. A test goes through SellingSong, which gives the event a ticker to act on, then
// AddEvent, then Show, which hands both to the hub and waits for the popup. Time moves only when a
// test runs frames, so checks on slides and flights depend on how many seconds were run before
// them. The fixture owns the songs and the text table, and the hub and model work with pointers to
// them.
constexpr const char* kHitPanel = "ViralEvents.ViralEventPopup.ViralHitEventPopupPanel";
constexpr const char* kEventPanel = "ViralEvents.ViralEventPopup.ViralEventPopupPanel";

// The game's translations table from the bundle, as the game reads it.
class ViralTestTexts : public ITextLookup {
public:
    // Loads the table on the first lookup; a failed load leaves loaded_ false, so the next lookup
    // tries again. A key without a row comes back as the key behind an asterisk, for example
    // "*Rock", and the tests below recognise a missing row by that first character.
    std::string Translate(const std::string& key) override {
        if (!loaded_) loaded_ = table_.Load("stringtables", "translations", "english_us", "english_us");
        const Gantry::StringTable::KeyEntry* entry = table_.Find(key.c_str());
        const Gantry::StringTable::TextEntry* text = entry != nullptr ? table_.GetText(entry) : nullptr;
        return text != nullptr && text->text != nullptr ? std::string(text->text) : "*" + key;
    }

private:
    Gantry::StringTable table_;
    bool loaded_ = false;
};

// Fixture for the popup tests: the real translations, a started hub with a band, and a player who
// has no drinks.
class ViralEventsTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        // The action manager is one object for the whole process, so actions left by an earlier
        // test would run on into this one.
        ActionManager::GetInstance().Reset();
        // The seams are read, changed in one field and written back, which keeps the others as the
        // harness set them. The model gets the address of texts_, a fixture member, so it stays
        // valid through the test body and TearDown.
        BandModelSeams seams = model->GetSeams();
        seams.texts = &texts_;
        model->SetSeams(seams);
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", 13);
        // With no drinks at the start, a promotion that goes through can only have been free.
        server->SetStat("energy_drinks", 0);
        Listen("viralHit");
    }
    void TearDown() override {
        // Pending actions are dropped before the harness takes down the screens they may still
        // refer to.
        ActionManager::GetInstance().Reset();
        ScreenHarness::TearDown();
    }
    // Scene actions run on the ActionManager's own clock, so each frame has to advance it after
    // the screens' step.
    void Frame() {
        Step();
        ActionManager::GetInstance().Update(kFrame);
    }
    // Rounds up to whole frames: any positive time runs at least one, and the time run can exceed
    // s by a part of a frame.
    void Seconds(float s) {
        for (float t = 0.0f; t < s; t += kFrame) Frame();
    }
    // A song of the player's, selling, with its ticker on screen.
    SongRecord* SellingSong(const std::string& name, const std::string& genre = "Rock") {
        // Songs are held by unique_ptr so that the raw pointers given to the tests and the hub
        // stay valid when the vector grows.
        songs_.push_back(std::make_unique<SongRecord>());
        SongRecord* song = songs_.back().get();
        // The size is taken after the push, so the first song gets id 101, the second 102, and ids
        // stay distinct within a test.
        song->id = static_cast<int32_t>(100 + songs_.size());
        song->name = name;
        song->genre = genre;
        song->chartDebutPosition = song->currentPosition = 30;
        // The server's player gets an entry of his own with the same name and id, so the record
        // and the owned song can be matched.
        PlayerSong owned;
        owned.name = name;
        owned.id = song->id;
        owned.sales = 1000;
        server->GetPlayer().songs.push_back(owned);
        hub->GetSalesTickers().AddSalesTicker(song);
        Frame();
        return song;
    }
    // The result points into the song's own event list. Each test is done with it before adding
    // another event to the same song, so none relies on it surviving the list's growth.
    ChartEvent* AddEvent(SongRecord* song, int32_t type, const std::string& musician = "") {
        song->events.emplace_back(type, 1.0f);
        song->events.back().triggered = 1;
        song->events.back().musician = musician;
        return &song->events.back();
    }
    ViralEvents* Popup() { return dynamic_cast<ViralEvents*>(hub->GetChild(HubChild::ViralEvents)); }
    // Opening may take some frames, so this steps until the popup is open or kStepCap runs out,
    // then lets it slide in. If it never opens, the result is false and the caller's assertion
    // stops the test. The viral hit tests pass an empty key; the other events pass the key of
    // their text.
    bool Show(const std::string& key, SongRecord* song, MusicianHandle* musician, ChartEvent* event) {
        hub->ShowChartEvent(key, song, musician, event);
        for (int i = 0; i < kStepCap && !Popup()->IsOpen(); ++i) Frame();
        Seconds(0.3f);  // slid in
        return Popup()->IsOpen();
    }
    // Reports only whether the popup closed within kStepCap frames. A press that does not reach
    // the button therefore shows as a popup still open.
    bool PressAndClose(const std::string& button) {
        Press(button);
        for (int i = 0; i < kStepCap && Popup()->IsOpen(); ++i) Frame();
        return !Popup()->IsOpen();
    }
    const TickerRecord* Ticker(const SongRecord* song) { return hub->GetSalesTickers().FindTicker(song); }
    // A missing component or property also reads as false, so a check for false proves something
    // only where the same path reads true elsewhere in the test.
    bool Property(const char* path, const char* name) {
        Gantry::Component* c = Find(path);
        auto* property = c != nullptr ? c->FindProperty<bool>(name) : nullptr;
        return property != nullptr && property->GetValue();
    }

    ViralTestTexts texts_;
    std::vector<std::unique_ptr<SongRecord>> songs_;
};

// Walks one player through both prices. The first hit is promoted with 0 drinks and sets
// freeViralPromotion; the second finds that stat set and asks for drinks, where 2 are too few and
// 3 are enough.
TEST_F(ViralEventsTest, TheFirstPromotionIsFreeAndLaterOnesNeedDrinks) {
    SongRecord* first = SellingSong("first light");
    ChartEvent* hit = AddEvent(first, 0);
    ASSERT_TRUE(Show("", first, nullptr, hit));
    EXPECT_EQ(CountPosted("viralHit"), 1);
    EXPECT_EQ(Text(std::string(kHitPanel) + "@ViralEventLabel").find("FIRST LIGHT") != std::string::npos,
              true);
    EXPECT_EQ(Text(std::string(kHitPanel) + ".SlamItButton.ComponentText1"), "VIRAL HIT");
    EXPECT_EQ(Text(std::string(kHitPanel) + ".SlamItButton.ComponentText2"), "x3");
    for (const char* part : {"@ViralEventLabel", ".SlamItButton"})
        EXPECT_TRUE(StandsOnOpaquePanel(std::string(kHitPanel) + part, kHitPanel)) << part;
    EXPECT_FALSE(IsEnabled(std::string(kHitPanel) + ".SlamItButton.plus")) << "free, even without drinks";
    ASSERT_TRUE(PressAndClose(std::string(kHitPanel) + ".SlamItButton"));
    // The count stays at 0 rather than going below it: the free promotion takes nothing.
    EXPECT_EQ(server->GetStat("energy_drinks"), 0);
    EXPECT_EQ(server->GetStat("freeViralPromotion"), 1);
    EXPECT_EQ(first->promoted, 1);
    EXPECT_EQ(Ticker(first)->viralLevel, kTickerViralHit);
    EXPECT_EQ(hit->applied, 1);
    EXPECT_EQ(audio.CountSound(156), 1);
    EXPECT_TRUE(IsEnabled(".mainscreen")) << "the hub takes touches again";

    // One short of the three that turn the button back to "VIRAL HIT" below, so this tests the
    // edge of the price.
    server->SetStat("energy_drinks", 2);
    SongRecord* second = SellingSong("second wind");
    ASSERT_TRUE(Show("", second, nullptr, AddEvent(second, 0)));
    // The count covers the whole test, so it stays at 1 only if the second hit posts nothing.
    EXPECT_EQ(CountPosted("viralHit"), 1) << "the hint is given once ever";
    EXPECT_EQ(Text(std::string(kHitPanel) + ".SlamItButton.ComponentText1"), "BUY DRINKS");
    EXPECT_TRUE(IsEnabled(std::string(kHitPanel) + ".SlamItButton.plus"));
    // Pressed without PressAndClose because the popup is meant to stay open beneath the store.
    Press(std::string(kHitPanel) + ".SlamItButton");
    Frame();
    EXPECT_TRUE(hub->GetChild(HubChild::Shop)->IsOpen()) << "the store opens on the drinks";
    EXPECT_TRUE(Popup()->IsOpen());
    EXPECT_EQ(second->promoted, 0);
    // Drinks bought in the store turn the button.
    server->SetStat("energy_drinks", 3);
    // The currency event is raised by hand in place of a purchase. No frame runs before the label
    // is read, so the popup has to update within this call.
    model->OnCurrencyChanged.Raise(kCounterMaskDrinks, model, 0);
    EXPECT_EQ(Text(std::string(kHitPanel) + ".SlamItButton.ComponentText1"), "VIRAL HIT");
}

// The hub hides its flames only behind its own blackout, the sales results,
// the quests and the start screen: the popup's dimming and a button hidden
// with its slot leave the quests button's flame at the button.
TEST_F(ViralEventsTest, TheQuestsFlameStaysAtItsButtonUnderThePopup) {
    // The height that stands for a hidden flame; the checks compare the last position the flame
    // was moved to against it.
    constexpr float kOffScreen = -976.0f;
    hub->ShowHud();
    Gantry::Component* quests = HubPaths::QuestsButton.Resolve();
    ASSERT_NE(quests, nullptr);
    hub->GetWidgets().IgniteButtonFlame(quests);
    Seconds(0.5f);
    // Checked before the brackets are used: on a standard map they would create a missing entry,
    // and the comparisons below would then test a position nobody set.
    ASSERT_EQ(effects.movedTo.count("challenge_flame"), 1u);
    EXPECT_NE(effects.movedTo["challenge_flame"].y, kOffScreen);
    SongRecord* song = SellingSong("bright spark");
    ASSERT_TRUE(Show("", song, nullptr, AddEvent(song, 0)));
    EXPECT_NE(effects.movedTo["challenge_flame"].y, kOffScreen);
    ASSERT_TRUE(PressAndClose(std::string(kHitPanel) + ".SlamItButton"));
    Seconds(0.5f);
    EXPECT_NE(effects.movedTo["challenge_flame"].y, kOffScreen);
    // Only the slot around the button is disabled, and the flame still has to stay in place on the
    // next frame.
    HubPaths::QuestsButtonSlot.Resolve()->SetEnabled(false);
    Frame();
    EXPECT_NE(effects.movedTo["challenge_flame"].y, kOffScreen);
}

// OK on a viral hit declines the promotion: the ticker glows while the popup asks, then drops to
// the plain hit level, and the song stays unpromoted.
TEST_F(ViralEventsTest, DecliningKeepsThePlainHitWithoutGlow) {
    SongRecord* song = SellingSong("quiet storm", "eLeCtRoNiCa");
    ASSERT_TRUE(Show("", song, nullptr, AddEvent(song, 0)));
    EXPECT_TRUE(Ticker(song)->glowing);
    ASSERT_TRUE(PressAndClose(std::string(kHitPanel) + ".OkButton"));
    EXPECT_EQ(Ticker(song)->viralLevel, kTickerHit);
    EXPECT_FALSE(Ticker(song)->glowing);
    EXPECT_EQ(audio.CountSound(155), 1);
    EXPECT_EQ(song->promoted, 0);
}

// The same path for a good and a bad event, which differ in sound and in the ticker count that the
// icon raises. Each pass uses a new song, so its counts start from zero.
TEST_F(ViralEventsTest, AnEventsIconLandsInItsTickerAfterOk) {
    struct Case {
        const char* what;
        int32_t type;
        bool good;
        int32_t sound;  // -1: none
    };
    for (const Case& c : {Case{"good", 6, true, 160}, Case{"bad", 7, false, 161}}) {
        SCOPED_TRACE(c.what);
        SongRecord* song = SellingSong(std::string("event ") + c.what);
        // Sounds pile up over the test, so they are cleared to count only those of this pass.
        audio.sounds.clear();
        ASSERT_TRUE(Show(c.good ? "good_event_2" : "bad_event_2", song, nullptr, AddEvent(song, c.type)));
        EXPECT_EQ(audio.CountSound(c.sound), 1);
        EXPECT_FALSE(Popup()->GetText().empty());
        EXPECT_EQ(Popup()->GetText()[0] == '*', false) << "the event's text has a row";
        for (const char* part : {"@ViralEventLabel", ".OkButton"})
            EXPECT_TRUE(StandsOnOpaquePanel(std::string(kEventPanel) + part, kEventPanel)) << part;
        auto* replica = dynamic_cast<Gantry::ComponentVisual*>(Find("ViralEvents@replicaIcon"));
        ASSERT_NE(replica, nullptr);
        EXPECT_EQ(replica->GetWidth(), 116.0f);
        EXPECT_EQ(replica->GetHeight(), 123.0f);
        Press(std::string(kEventPanel) + ".OkButton");
        // The two waits bracket the landing: after about 0.4 seconds the icon has not been
        // counted, after about 0.5 it has, and the popup has closed. A change to the flight time
        // must keep to that window or move both waits.
        Seconds(0.4f);
        EXPECT_EQ(c.good ? Ticker(song)->goodIcons : Ticker(song)->badIcons, 0) << "still flying";
        Seconds(0.1f);
        EXPECT_EQ(c.good ? Ticker(song)->goodIcons : Ticker(song)->badIcons, 1);
        EXPECT_FALSE(Popup()->IsOpen());
        // Compares the whole mask, so a pause left behind for any reason fails here.
        EXPECT_EQ(model->GetPauseReasons(), 0u);
    }
}

// Event texts expand like hint texts: the event's own musician, genre and
// song (quoted, upper-cased), the band name; the hit label keeps the plain
// upper-cased name.
TEST_F(ViralEventsTest, EventTextsExpandTheirTokens) {
    ASSERT_FALSE(model->GetBand().empty());
    MusicianHandle* member = model->GetBand().front();
    // A name reads as itself without a row, upper-cased either way.
    auto upperName = [this](const std::string& name) {
        std::string text = texts_.Translate(name);
        if (text == "*" + name) text = name;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold for bytes outside ASCII.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    SongRecord* song = SellingSong("Neon Tide", "Rock");
    struct Case {
        const char* key;
        bool namesMusician;
        std::string expected;
    };
    for (const Case& c :
         {Case{"good_event_2", false, "A radio DJ played 'NEON TIDE' twice in a row!"},
          Case{"good_event_7", false, "A " + upperName("Rock") + " magazine gave 'NEON TIDE' five stars!"},
          Case{"good_event_1", true,
               upperName(member->GetRecord()->name) + " wrote a catchy riff in the shower! Fans love it."}}) {
        SCOPED_TRACE(c.key);
        MusicianHandle* musician = c.namesMusician ? member : nullptr;
        // Setup is called directly, without Show, since only the expanded text matters here.
        Popup()->Setup(c.key, song, musician,
                       AddEvent(song, 6, c.namesMusician ? member->GetRecord()->name : ""));
        EXPECT_EQ(Popup()->GetText(), c.expected);
    }

    ASSERT_TRUE(Show("", song, nullptr, AddEvent(song, 0)));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the name stands there without quotes.
    EXPECT_EQ(Text(std::string(kHitPanel) + "@ViralEventLabel").rfind("NEON TIDE is going viral!", 0), 0u);
}

// The hub's reset closes the popup like any child: a good event still up, or
// its icon still flying, slides out and gives the hub its input back. Closed
// without OK, nothing lands: the slide-out's end finishes the close, or the
// hub would take no touch again.
TEST_F(ViralEventsTest, AResetClosesAnEventPopupAndTheHubTakesInputAgain) {
    for (const bool okPressed : {false, true}) {
        SCOPED_TRACE(okPressed ? "icon flying" : "event up");
        SongRecord* song = SellingSong(okPressed ? "in flight" : "still up");
        ASSERT_TRUE(Show("good_event_1", song, nullptr, AddEvent(song, 6)));
        // The popup has taken the hub's input; the same property has to read true again after the
        // reset.
        EXPECT_FALSE(Property(".mainscreen", "inputEnabled"));
        if (okPressed) {
            Press(std::string(kEventPanel) + ".OkButton");
            // Makes sure the reset comes in mid-flight, with the landing still outstanding.
            ASSERT_TRUE(Popup()->IsLandingPending());
        }
        hub->ResetHub();
        Seconds(1.0f);
        EXPECT_FALSE(Popup()->IsOpen());
        EXPECT_TRUE(Property(".mainscreen", "inputEnabled")) << "the hub stays untouchable";

        // A second popup has to open and stay open for half a second, which would fail if a close
        // left over from the reset one still took effect.
        SongRecord* next = SellingSong("next up");
        ASSERT_TRUE(Show("", next, nullptr, AddEvent(next, 0)));
        Seconds(0.5f);
        EXPECT_TRUE(Popup()->IsOpen());
        ASSERT_TRUE(PressAndClose(std::string(kHitPanel) + ".OkButton"));
    }
}

// "BUY DRINKS" opens the store with the popup still open under it: the store
// is drawn over the popup, and the popup's buttons take no touch through it.
TEST_F(ViralEventsTest, TheStoreOpenedFromThePopupIsDrawnOverIt) {
    // With the free promotion used and no drinks, the button offers the store instead of
    // promoting.
    server->SetStat("freeViralPromotion", 1);
    SongRecord* song = SellingSong("dry spell");
    ASSERT_TRUE(Show("", song, nullptr, AddEvent(song, 0)));
    Press(std::string(kHitPanel) + ".SlamItButton");
    Seconds(0.5f);
    ASSERT_TRUE(hub->GetChild(HubChild::Shop)->IsOpen());
    ASSERT_TRUE(Popup()->IsOpen());
    // Where each part lands in the drawing: its pass, then its place in it.
    const auto drawnAt = [](Gantry::Component* part) {
        const int32_t layer = part->GetEffectiveLayer();
        const std::vector<Gantry::Component*>* list = Gantry::UIManager::GetInstance().GetDrawList(layer);
        if (list == nullptr) return std::make_pair(layer, -1L);
        const auto at = std::find(list->begin(), list->end(), part);
        return std::make_pair(layer, at != list->end() ? static_cast<long>(at - list->begin()) : -1L);
    };
    Gantry::Component* shop = Find(".Shop");
    ASSERT_NE(shop, nullptr);
    // Starts at layer 1048576, so a drawn part on any lower layer replaces it.
    std::pair<int32_t, long> storeFirst{1 << 20, 0};
    // Visits the component and everything below it. The lambda receives itself as an argument
    // because it cannot name itself, and the void return type must be written out for the
    // recursive call to compile.
    const auto firstOf = [&](auto& self, Gantry::Component* c) -> void {
        // Parts that are not drawn are skipped, since their -1 would otherwise win the minimum
        // within their layer.
        if (const auto at = drawnAt(c); at.second >= 0) storeFirst = std::min(storeFirst, at);
        for (Gantry::Component* child = c->GetFirstChild(); child; child = child->GetNextSibling())
            self(self, child);
    };
    firstOf(firstOf, shop);
    ASSERT_GE(storeFirst.second, 0) << "nothing of the store is drawn";
    for (const char* part : {"ViralEvents.ViralEventPopup.Blackout", kHitPanel}) {
        // Must come before the comparison: a part that is not drawn has index -1 and could pass as
        // lying under the store.
        ASSERT_GE(drawnAt(Find(part)).second, 0) << part;
        EXPECT_LT(drawnAt(Find(part)), storeFirst) << part << " is drawn over the store";
    }
    // Sound 155 is the one the declining test hears after OK, so its absence, together with the
    // popup still being open, shows that the press did not get through.
    Press(std::string(kHitPanel) + ".OkButton");
    Seconds(0.5f);
    EXPECT_EQ(audio.CountSound(155), 0) << "the popup's OK was declined through the store";
    EXPECT_TRUE(Popup()->IsOpen()) << "the popup's OK took a touch through the store";
    EXPECT_TRUE(hub->GetChild(HubChild::Shop)->IsOpen());
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
