// The hub's sales tickers over the real screens: stacking and waiting,
// restacking, the chart trend, the pool's limits, and delayed calls that
// must not reach the next song of a record.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Source/Game/EventBus.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Screens/Hub/SalesTickers.h"
#include "Source/Game/State/SaveHost.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/TextFormat.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/ModelSaveHost.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kSalesTickersArea = ".mainscreen@SongSalesTickersArea";

class SalesTickersTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ActionManager::GetInstance().Reset();
        ASSERT_TRUE(StartHubWithBand());
    }
    void TearDown() override {
        ActionManager::GetInstance().Reset();
        ScreenHarness::TearDown();
    }
    // The game's frame with the scene's actions, which restack the tickers.
    void Frame(float dt = kFrame) {
        Step(dt);
        ActionManager::GetInstance().Update(dt);
    }
    void Seconds(float s) {
        for (float t = 0.0f; t < s; t += kFrame) Frame();
    }
    SongRecord* Song(int32_t debut = 40) {
        songs_.push_back(std::make_unique<SongRecord>());
        SongRecord* song = songs_.back().get();
        song->name = "Song " + std::to_string(songs_.size());
        song->chartDebutPosition = debut;
        song->currentPosition = debut;
        song->chartType = 'L';
        return song;
    }
    SalesTickers& Tickers() { return hub->GetSalesTickers(); }
    // The last start or stop asked of an effect instance ("" when none).
    std::string LastStartOrStop(const std::string& instance) const {
        std::string last;
        for (const EffectCall& call : effects.calls)
            if (call.instance == instance && call.what.rfind("option", 0) != 0)
                last = call.what == "stop" ? "stop" : "start";
        return last;
    }
    Gantry::ComponentVisual* Panel(const SongRecord* song) {
        const TickerRecord* ticker = Tickers().FindTicker(song);
        return ticker ? dynamic_cast<Gantry::ComponentVisual*>(ticker->component.Get()) : nullptr;
    }
    float Y(const SongRecord* song) {
        Gantry::ComponentVisual* panel = Panel(song);
        return panel ? panel->GetPosition().y : -1.0f;
    }
    std::string Label(const SongRecord* song) {
        Gantry::Component* label = Panel(song)->FindComponent("@ChartPosLabel");
        return label ? label->FindProperty<Gantry::AsciiString>("text")->GetValue().CStr() : "";
    }

    std::vector<std::unique_ptr<SongRecord>> songs_;
};

TEST_F(SalesTickersTest, ThreeShowTheRestWaitAndTheListRestacksWhenOneLeaves) {
    std::vector<SongRecord*> five;
    for (int i = 0; i < 5; ++i) {
        five.push_back(Song());
        Tickers().AddSalesTicker(five.back());
    }
    Frame();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Tickers().FindTicker(five[i])->waiting, i >= 3) << i;
    EXPECT_EQ(Y(five[0]), 132.0f);
    EXPECT_EQ(Y(five[1]), 232.0f);
    EXPECT_EQ(Y(five[2]), 332.0f);
    EXPECT_TRUE(IsPlaying(std::string(kSalesTickersArea) + ".SalesTicker_1", "slideIn"));

    Tickers().RemoveSalesTicker(five[1]);
    Seconds(1.05f);  // slid out and recycled
    EXPECT_EQ(Tickers().FindTicker(five[1]), nullptr);
    EXPECT_FALSE(Tickers().FindTicker(five[3])->waiting) << "the first waiting one takes the free place";
    EXPECT_EQ(Y(five[3]), 332.0f);
    Frame();
    const float midway = Y(five[2]);
    EXPECT_GT(midway, 232.0f);
    EXPECT_LT(midway, 332.0f) << "the move eases over 0.3 s";
    Seconds(0.35f);
    EXPECT_NEAR(Y(five[2]), 232.0f, 0.01f);
    EXPECT_TRUE(Tickers().FindTicker(five[4])->waiting);
}

// What the player sees: the shown tickers lie apart inside their area, and a
// song whose sales end takes its ticker out of sight, not left under the next.
TEST_F(SalesTickersTest, ShownTickersLieApartInTheirAreaAndALeavingOneSlidesOutOfSight) {
    auto* area = dynamic_cast<Gantry::ComponentVisual*>(Find(kSalesTickersArea));
    ASSERT_NE(area, nullptr);
    std::vector<SongRecord*> three;
    for (int i = 0; i < 3; ++i) {
        three.push_back(Song());
        Tickers().AddSalesTicker(three.back());
    }
    Seconds(0.5f);
    const Gantry::UIRect room = area->GetWorldBounds();
    auto sliderOf = [&](const SongRecord* song) {
        auto* slider = dynamic_cast<Gantry::ComponentVisual*>(Panel(song)->FindComponent("SliderArea"));
        return slider != nullptr ? slider->GetWorldBounds() : Gantry::UIRect{};
    };
    for (size_t i = 0; i < three.size(); ++i) {
        const Gantry::UIRect r = sliderOf(three[i]);
        EXPECT_GT(r.x1, room.x0 + (r.x1 - r.x0) / 2) << i << " is not slid in";
        EXPECT_GE(r.y0, room.y0) << i;
        EXPECT_LE(r.y1, room.y1) << i << " is cut by the foot of its area";
        for (size_t j = 0; j < i; ++j) {
            const Gantry::UIRect o = sliderOf(three[j]);
            EXPECT_TRUE(r.y0 >= o.y1 || o.y0 >= r.y1) << i << " lies over " << j;
        }
    }
    Tickers().RemoveSalesTicker(three[0]);
    Seconds(0.5f);  // slid out, not yet recycled
    ASSERT_NE(Panel(three[0]), nullptr);
    EXPECT_LE(sliderOf(three[0]).x1, room.x0) << "the leaving ticker stays in sight";
}

// Expanded, a ticker shows its title whole; collapsed to its strip at the
// screen's left edge, it shows its figures and none of its title: a title
// cut by the edge ("rbour Lig") read as a different song.
TEST_F(SalesTickersTest, TheEdgeNeverCutsATickersTitleOrFigures) {
    auto* area = dynamic_cast<Gantry::ComponentVisual*>(Find(kSalesTickersArea));
    ASSERT_NE(area, nullptr);
    const float edge = area->GetWorldBounds().x0;
    SongRecord* song = Song();
    song->name = "Harbour Lights";
    song->displayedUnits = 7023;
    Tickers().AddSalesTicker(song);
    auto bounds = [&](const char* path) {
        auto* c = dynamic_cast<Gantry::ComponentVisual*>(Panel(song)->FindComponent(path));
        EXPECT_NE(c, nullptr) << path;
        return c != nullptr ? c->GetWorldBounds() : Gantry::UIRect{};
    };
    Seconds(0.5f);
    ASSERT_EQ(Tickers().FindTicker(song)->slideState, kTickerExpanded);
    EXPECT_GE(bounds("@TitleClip").x0, edge);
    EXPECT_GE(bounds("@UnitsSold").x0, edge);
    Seconds(2.5f);
    ASSERT_EQ(Tickers().FindTicker(song)->slideState, kTickerCollapsed);
    EXPECT_LE(bounds("@TitleClip").x1, edge) << "a collapsed ticker shows part of its title";
    EXPECT_GE(bounds("@UnitsSold").x0, edge) << "a collapsed ticker cuts its sales figure";
}

// The ticker's sales figure says what it counts, expanded and collapsed: a
// bare number beside a chart position read as anything.
TEST_F(SalesTickersTest, TheSalesFigureSaysWhatItCounts) {
    UseTranslations();
    auto* area = dynamic_cast<Gantry::ComponentVisual*>(Find(kSalesTickersArea));
    ASSERT_NE(area, nullptr);
    const float edge = area->GetWorldBounds().x0;
    SongRecord* song = Song();
    song->displayedUnits = 7023;
    Tickers().AddSalesTicker(song);
    for (int state : {kTickerExpanded, kTickerCollapsed}) {
        SCOPED_TRACE(state);
        for (int i = 0; i < 600 && Tickers().FindTicker(song)->slideState != state; ++i) Frame();
        ASSERT_EQ(Tickers().FindTicker(song)->slideState, state);
        Frame();
        auto* label = dynamic_cast<Gantry::ComponentText*>(Panel(song)->FindComponent("@UnitsSoldLabel"));
        auto* figure = dynamic_cast<Gantry::ComponentText*>(Panel(song)->FindComponent("@UnitsSold"));
        ASSERT_TRUE(label != nullptr && figure != nullptr);
        EXPECT_EQ(std::string(label->GetDisplayText().CStr()), "UNITS SOLD");
        EXPECT_EQ(std::string(figure->GetDisplayText().CStr()),
                  std::string(FormatNumberLocalized(7023).CStr()));
        EXPECT_TRUE(label->IsActive());
        EXPECT_GT(label->GetWorldColour().a, 0);
        const Gantry::UIRect l = label->GetWorldBounds(), f = figure->GetWorldBounds();
        EXPECT_GE(l.x0, edge) << "the edge cuts the figure's name";
        EXPECT_LE(l.y1, f.y0) << "the name lies over its figure";
        EXPECT_TRUE(l.x0 < f.x1 && f.x0 < l.x1) << "the name is not over its figure";
        EXPECT_GE(l.y0, Panel(song)->GetWorldBounds().y0);
    }
}

TEST_F(SalesTickersTest, ASixthSongWaitsForAFreeRecordAndSongsWithoutATickerAreIgnored) {
    std::vector<SongRecord*> seven;
    for (int i = 0; i < 7; ++i) {
        seven.push_back(Song());
        Tickers().AddSalesTicker(seven.back());
    }
    Tickers().AddSalesTicker(seven[6]);  // twice: queued once
    EXPECT_EQ(Tickers().GetActive().size(), 5u);
    EXPECT_EQ(Tickers().CountQueued(), 2u);
    EXPECT_EQ(Tickers().FindTicker(seven[5]), nullptr);

    // Calls for a queued song find no ticker and change nothing.
    Gantry::Vector3 slot;
    EXPECT_FALSE(Tickers().PrepareTickerEventSlot(seven[5], true, slot));
    Tickers().AddTickerEventIcon(seven[5], false, nullptr);
    Tickers().SetTickerGlow(seven[5], true);
    Tickers().AddTickerDrinkBursts(seven[5], 2);
    Tickers().SetTickerViralLevel(seven[5], kTickerViralHit);

    Tickers().RemoveSalesTicker(seven[6]);  // leaves the queue without a ticker
    Tickers().RemoveSalesTicker(seven[0]);
    Seconds(1.05f);
    ASSERT_NE(Tickers().FindTicker(seven[5]), nullptr) << "the sixth takes the freed record";
    EXPECT_EQ(Tickers().FindTicker(seven[5])->pendingBursts, 0);
    EXPECT_EQ(Tickers().CountQueued(), 0u);
    EXPECT_EQ(Tickers().GetActive().size(), 5u);
}

// A local slot is read on the step of delayed calls after the model's load:
// the hub's reset for the starting load comes first, and the tickers the
// loaded songs get stay. The hub announces each song record once; the model
// keeps every record it made for the whole run, so a record loaded again
// never takes the address of one the hub already announced, and every load
// brings its tickers.
TEST_F(SalesTickersTest, ALocalSlotLoadKeepsTheTickersOfItsChartedSongs) {
    GameTesting::ModelSaveHost host;
    GameServices::SetSaveHost(&host);
    model->RequestContentLists(BandModel::ListsCompletion());
    ASSERT_NE(ReleaseSongThroughScripts("Slot Song"), nullptr);
    ASSERT_FALSE(model->GetChartedSongs().empty());
    std::set<const SongRecord*> announced(model->GetChartedSongs().begin(), model->GetChartedSongs().end());
    server->SaveAs(LocalScriptServer::SaveSlotFileName(2).c_str());

    for (int load = 1; load <= 3; ++load) {
        SCOPED_TRACE(load);
        server->GetPlayer().saveFileName.clear();
        model->LoadGame(2, 0);
        EventBus::GetInstance()->UpdateDelayed(0.0f);
        ASSERT_FALSE(model->GetChartedSongs().empty()) << "the slot's charted song did not load";
        for (const SongRecord* song : model->GetChartedSongs()) {
            EXPECT_TRUE(announced.insert(song).second) << "a loaded record reuses an announced address";
            EXPECT_NE(Tickers().FindTicker(song), nullptr) << "\"" << song->name << "\" has no ticker";
        }
    }
    GameServices::SetSaveHost(nullptr);
}

TEST_F(SalesTickersTest, EventIconsStopAtSixOfAKind) {
    SongRecord* song = Song();
    Tickers().AddSalesTicker(song);
    Frame();
    Gantry::Vector3 slot;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(Tickers().PrepareTickerEventSlot(song, true, slot)) << i;
        Tickers().AddTickerEventIcon(song, true, nullptr);
    }
    EXPECT_FALSE(Tickers().PrepareTickerEventSlot(song, true, slot));
    Tickers().AddTickerEventIcon(song, true, nullptr);
    EXPECT_EQ(Tickers().FindTicker(song)->goodIcons, 6);
    EXPECT_TRUE(Tickers().PrepareTickerEventSlot(song, false, slot)) << "the other kind has its own six";
    EXPECT_TRUE(IsEnabled(std::string(kSalesTickersArea) + ".SalesTicker_1@Good.tex_event_good_5"));
}

TEST_F(SalesTickersTest, TheChartLabelFollowsThePositionWithItsTrendAndSound) {
    struct Case {
        const char* what;
        bool promoted;
        int32_t to;
        const char* animation;
        int32_t sound;
    };
    const Case cases[] = {
        {"climbs", false, 5, "up", 157},
        {"a promoted song climbs", true, 5, "up", 158},
        {"drops", false, 9, "down", 159},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongRecord* song = Song(7);
        song->promoted = c.promoted ? 1 : 0;
        Tickers().AddSalesTicker(song);
        Frame();
        ASSERT_EQ(Label(song), "7");
        audio.sounds.clear();
        song->currentPosition = c.to;
        Frame();
        EXPECT_EQ(audio.CountSound(c.sound), 1);
        EXPECT_EQ(Label(song), std::to_string(c.to));
        EXPECT_TRUE(Panel(song)->IsAnimationPlaying(c.animation, true));
        Frame();
        EXPECT_EQ(audio.CountSound(c.sound), 1) << "once per move";
        Tickers().RemoveSalesTicker(song);
        Seconds(1.05f);
    }
}

TEST_F(SalesTickersTest, ATickerCollapsesByItselfUnlessTappedFirst) {
    struct Case {
        const char* what;
        bool tapped;
        int32_t state;  // 2.5 s after it slid in
    };
    for (const Case& c :
         {Case{"left alone", false, kTickerCollapsed}, Case{"tapped at once", true, kTickerExpanded}}) {
        SCOPED_TRACE(c.what);
        SongRecord* song = Song();
        Tickers().AddSalesTicker(song);
        Frame();
        // Tapped while it slides in (its middle on screen already): it stays
        // expanded instead of collapsing by itself.
        if (c.tapped) {
            Seconds(0.15f);
            Press(std::string(kSalesTickersArea) + ".SalesTicker_1.SliderArea.Contents.ClickableArea");
        }
        Seconds(2.5f);
        EXPECT_EQ(Tickers().FindTicker(song)->slideState, c.state);
        EXPECT_EQ(IsEnabled(".mainscreen@HideTickersHack"), c.state == kTickerExpanded);
        Tickers().RemoveSalesTicker(song);
        Seconds(1.05f);
    }
    // A tap beside the tickers collapses the expanded ones.
    SongRecord* song = Song();
    Tickers().AddSalesTicker(song);
    Seconds(0.3f);
    Tickers().CollapseExpandedTickers();
    Seconds(0.3f);
    EXPECT_EQ(Tickers().FindTicker(song)->slideState, kTickerCollapsed);
    EXPECT_FALSE(IsEnabled(".mainscreen@HideTickersHack"));
}

TEST_F(SalesTickersTest, ViralHitsLookTheirPartWithBubblesOfTheirOwn) {
    SongRecord* a = Song();
    SongRecord* b = Song();
    Tickers().AddSalesTicker(a);
    Tickers().AddSalesTicker(b);
    Frame();
    Tickers().SetTickerViralLevel(a, kTickerHit);
    EXPECT_EQ(Text(std::string(kSalesTickersArea) + ".SalesTicker_1@HitText"), "HIT!");
    EXPECT_EQ(effects.Count("start blue_bubbles_0"), 0) << "a plain hit has no bubbles";
    Tickers().SetTickerViralLevel(a, kTickerViralHit);
    Tickers().SetTickerViralLevel(b, kTickerViralHit);
    EXPECT_EQ(Text(std::string(kSalesTickersArea) + ".SalesTicker_1@HitText"), "VIRAL HIT!");
    std::vector<std::string> blue;
    for (const EffectCall& call : effects.calls)
        if (call.what == "start blue_bubbles_0") blue.push_back(call.instance);
    ASSERT_EQ(blue.size(), 2u);
    EXPECT_NE(blue[0], blue[1]);
    EXPECT_EQ(blue[0], "blue_bubbles_" + std::to_string(Tickers().FindTicker(a)->serial));
}

TEST_F(SalesTickersTest, AChartBoostStillPendingHoldsTheLabel) {
    SongRecord* song = Song(7);
    song->events.emplace_back(8, 100.0f);
    Tickers().AddSalesTicker(song);
    Frame();
    song->currentPosition = 3;
    Frame();
    EXPECT_EQ(Label(song), "7");
}

TEST_F(SalesTickersTest, APromotedSongsBurstsLandOneAtATime) {
    SongRecord* song = Song(7);
    song->promoted = 1;
    Tickers().AddSalesTicker(song);
    Frame();
    Tickers().AddTickerDrinkBursts(song, 2);
    audio.sounds.clear();
    Frame();
    EXPECT_TRUE(Tickers().FindTicker(song)->burstInFlight);
    EXPECT_EQ(Tickers().FindTicker(song)->pendingBursts, 1);
    Seconds(0.45f);
    EXPECT_EQ(Label(song), "7") << "the label waits for the can";
    Seconds(0.1f);
    EXPECT_EQ(Label(song), "6");
    EXPECT_GE(audio.CountSound(158), 1);
    EXPECT_EQ(effects.Count("start drinkExplossion"), 1);
    Frame();
    EXPECT_TRUE(Tickers().FindTicker(song)->burstInFlight) << "the next burst starts on the following frame";
}

// A recycle scheduled before a reset must not erase the ticker of the song
// that takes the record next, and reuse starts every per-song field afresh.
// A reset puts every record back as it was made; a reuse takes over only the
// song, the waiting and auto-collapse flags and the icon counts. Delayed calls
// hold the record, so one made before a reset acts on the song it serves then.
TEST_F(SalesTickersTest, AResetRestoresTheRecordsAReuseOnlyItsSongAndLateCallsActOnTheRecord) {
    SongRecord* first = Song();
    first->promoted = 1;
    Tickers().AddSalesTicker(first);
    Frame();
    Tickers().SetTickerViralLevel(first, kTickerViralHit);
    Tickers().SetTickerGlow(first, true);
    Tickers().AddTickerDrinkBursts(first, 3);
    Gantry::Vector3 slot;
    Tickers().PrepareTickerEventSlot(first, true, slot);
    Tickers().AddTickerEventIcon(first, true, nullptr);
    const int32_t serial = Tickers().FindTicker(first)->serial;
    Tickers().RemoveSalesTicker(first);  // recycle due in 1 s
    Tickers().ResetTickers();
    EXPECT_TRUE(Tickers().GetActive().empty());
    EXPECT_EQ(Tickers().CountFree(), 5u);
    for (const char* bubbles : {"blue_bubbles_", "orange_bubbles_"})
        EXPECT_EQ(LastStartOrStop(bubbles + std::to_string(serial)), "stop") << "the old song's bubbles stop";

    SongRecord* next = Song();
    Tickers().AddSalesTicker(next);
    const TickerRecord* ticker = Tickers().FindTicker(next);
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->serial, serial) << "the same record serves the next song";
    EXPECT_EQ(ticker->viralLevel, kTickerNotViral);
    EXPECT_EQ(ticker->pendingBursts, 0);
    EXPECT_FALSE(ticker->burstInFlight);
    EXPECT_TRUE(ticker->trendUp);
    EXPECT_EQ(ticker->goodIcons, 0);
    ASSERT_NE(Find(std::string(kSalesTickersArea) + ".SalesTicker_1@Good.tex_event_good_0"), nullptr);
    EXPECT_FALSE(IsEnabled(std::string(kSalesTickersArea) + ".SalesTicker_1@Good.tex_event_good_0"));
    // The recycle asked for the first song reaches the record now serving the next.
    Seconds(1.5f);
    EXPECT_EQ(Tickers().FindTicker(next), nullptr);
    EXPECT_TRUE(Tickers().GetActive().empty());
    EXPECT_EQ(Tickers().CountFree(), 5u);

    // Reuse without a reset: the bursts and the trend stay with the record.
    SongRecord* third = Song();
    Tickers().AddSalesTicker(third);
    Frame();
    Tickers().AddTickerDrinkBursts(third, 2);
    const_cast<TickerRecord*>(Tickers().FindTicker(third))->trendUp = false;
    Tickers().AddTickerEventIcon(third, false, nullptr);
    Tickers().OnSongSalesFinished(third);
    Seconds(1.5f);
    SongRecord* fourth = Song();
    Tickers().AddSalesTicker(fourth);
    ticker = Tickers().FindTicker(fourth);
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->pendingBursts, 2);
    EXPECT_FALSE(ticker->trendUp);
    EXPECT_EQ(ticker->badIcons, 0);
    EXPECT_TRUE(ticker->waiting);
    EXPECT_TRUE(ticker->autoCollapsePending);
}

}  // namespace

// A reset forgets a viral ticker's song: its bubbles do not stay on.
TEST_F(SalesTickersTest, AResetLeavesNoBubblesRunning) {
    SongRecord* song = Song();
    song->promoted = 1;
    Tickers().AddSalesTicker(song);
    Frame();
    Tickers().SetTickerViralLevel(song, kTickerViralHit);
    const std::string serial = std::to_string(Tickers().FindTicker(song)->serial);
    Tickers().ResetTickers();
    for (const std::string& instance : {"blue_bubbles_" + serial, "orange_bubbles_" + serial}) {
        SCOPED_TRACE(instance);
        EXPECT_EQ(LastStartOrStop(instance), "stop") << "the bubbles of a forgotten song stay on";
    }
}

}  // namespace Tunemoor::ScreenTesting
