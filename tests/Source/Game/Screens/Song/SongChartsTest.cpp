// The charts screen over the real back end: a song recorded through the
// model's scripts (seeded, manual clock) climbs to its debut, lands, leaves
// and closes, marking the song loop's progress on the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Screens/Song/SongCharts.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentBorderedBox.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"
#include "tests/testing/ScopedScreenTexts.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kMyRowLabel = ".SongCharts.ScreenAnchor.my_song.Icon.ChartPosLabel";
constexpr const char* kSongChartsBlackout = ".SongCharts.ScreenAnchor.blackout";

int NoBonus() {
    return 50;
}
int Bonus() {
    return 0;
}

class Charts : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        SongCharts::ResetBonusPlaceForTests();
        SongCharts::SetRollForTests(&NoBonus);
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", 13);
        model->RequestContentLists(BandModel::ListsCompletion());
        charts = dynamic_cast<SongCharts*>(hub->GetChild(HubChild::SongCharts));
        ASSERT_NE(charts, nullptr);
        song = RecordSong("Rock", "Self publish");
        ASSERT_NE(song, nullptr);
        scripts.clear();
        posted.clear();
        audio.sounds.clear();
    }
    void TearDown() override {
        SongCharts::SetRollForTests(nullptr);
        ScreenHarness::TearDown();
    }

    // A song written, recorded and scored through the model's scripts, as
    // the hub leaves it when its results close: current, charting, idle.
    SongRecord* RecordSong(const char* genre, const char* label) {
        model->AddSong(BandModel::SongCompletion());
        const std::string style =
            model->GetLyricalStyles().empty() ? "" : model->GetLyricalStyles().front().name;
        model->SetSongSettings("Song", label, genre, style, BandModel::SongCompletion());
        PhaseSlot& writer = server->GetSongWork().slots[0];
        writer.musician = server->GetPlayer().band.empty() ? nullptr : server->GetPlayer().band[0];
        writer.total = writer.lyrics = 60.0f;
        model->CompleteSongPost(BandModel::SongCompletion());
        model->SetPhase(kPhaseIdle);
        return model->GetCurrentSong();
    }

    void Open() {
        charts->SetSong(song);
        hub->PushChild(charts);
    }
    void CloseCharts() {
        charts->Close();
        ASSERT_TRUE(StepUntilClosed(charts));
    }

    // Frames until the climb's state comes; false at the cap.
    bool StepUntilState(int32_t state) {
        for (int i = 0; i < kStepCap * 4; ++i) {
            if (charts->GetClimbState() == state) return true;
            Step();
        }
        ADD_FAILURE() << "state " << state << " never came; at " << charts->GetClimbState();
        return false;
    }

    SongCharts* charts = nullptr;
    SongRecord* song = nullptr;
};

TEST(ChartsRows, TitlesAndStepTimes) {
    EXPECT_EQ(SongCharts::RowTitle(std::string(23, 'a')), std::string(23, 'a'));
    EXPECT_EQ(SongCharts::RowTitle(std::string(24, 'b')), std::string(22, 'b') + "...");
    const struct {
        int32_t d;
        float stepTime;
        int32_t easing;
    } cases[] = {{0, 2.0f, 1},   {12, 2.0f, 1},  {13, 0.75f, 0}, {40, 0.75f, 0},
                 {41, 0.55f, 0}, {60, 0.55f, 0}, {61, 0.35f, 0}, {99, 0.35f, 0}};
    for (const auto& c : cases) {
        float stepTime = 0.0f;
        int32_t easing = -1;
        SongCharts::StepTimeForDistance(c.d, stepTime, easing);
        EXPECT_EQ(stepTime, c.stepTime) << c.d;
        EXPECT_EQ(easing, c.easing) << c.d;
    }
}

// Every pooled row has its texts built from the screen's building, the
// rows still hidden below the chart's end too; the song's own row is told
// apart by its box's tint alone, its texts keep their colours.
TEST_F(Charts, RowsCarryTheirTextsFromTheStartAndOnlyTheSongsBoxIsTinted) {
    const Gantry::Testing::ScopedScreenTexts texts;  // text objects and a font for this test only
    Open();
    ASSERT_TRUE(charts->IsOpen());
    ASSERT_EQ(charts->GetRows().size(), static_cast<size_t>(SongCharts::kPooledRows));
    int hidden = 0;
    for (const SongCharts::RowView& view : charts->GetRows()) {
        Gantry::Component* row = view.row.Get();
        ASSERT_NE(row, nullptr);
        hidden += row->IsEnabled() ? 0 : 1;
        for (const char* path : {"@Title", "@BandName", "Icon.ChartPosLabel"}) {
            auto* text = dynamic_cast<Gantry::ComponentText*>(row->FindComponent(path));
            ASSERT_NE(text, nullptr) << path;
            EXPECT_NE(text->GetTextBlock(), nullptr) << row->GetId().CStr() << " " << path;
        }
    }
    EXPECT_EQ(hidden, SongCharts::kPooledRows - SongCharts::kPooledRows / 2);
    auto* mine = dynamic_cast<ComponentBorderedBox*>(charts->GetMyRow());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetBoxColour(), (Gantry::Colour{179, 255, 187, 255}));
    EXPECT_EQ(mine->GetColour(), (Gantry::Colour{255, 255, 255, 255}));
    Step();
    auto* title = dynamic_cast<Gantry::ComponentVisual*>(mine->FindComponent("@Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetWorldColour().g, title->GetColour().g);
    EXPECT_EQ(title->GetWorldColour().r, title->GetColour().r);
}

// The climb lands on the debut position wherever it is: the top (rows past
// the top empty and hidden), the middle, the bottom (a run of 1.51 rows).
TEST_F(Charts, TheClimbLandsOnTheDebutThenATapMovesOnAndTheScreenCloses) {
    const int32_t size = ChartSizeForType(song->chartType);
    for (int32_t debut : {1, size / 2, size}) {
        SCOPED_TRACE(debut);
        song->chartDebutPosition = debut;
        scripts.clear();
        audio.sounds.clear();
        Open();
        ASSERT_TRUE(charts->IsOpen());
        EXPECT_EQ(Text(kMyRowLabel), "-");
        Step(1.9f);
        EXPECT_EQ(charts->GetClimbState(), SongCharts::kClimbing);
        ASSERT_TRUE(StepUntilState(SongCharts::kRevealed));
        EXPECT_EQ(Text(kMyRowLabel), std::to_string(debut));
        EXPECT_EQ(audio.CountSound(36), 1);
        EXPECT_GT(audio.CountSound(3), 0) << "a shuffle per entry passed";
        // Entries below the song dropped one place, in order under it.
        int32_t last = -1;
        for (const SongCharts::RowView& row : charts->GetRows()) {
            EXPECT_GE(row.position, last);
            last = row.position;
        }
        if (debut == 1) {
            for (const SongCharts::RowView& row : charts->GetRows()) {
                if (row.position == -1) {
                    EXPECT_FALSE(row.row.Get()->IsEnabled());
                }
            }
        }

        // A tap outside state 4 does nothing; in it, the rows leave at once.
        Press(kSongChartsBlackout);
        EXPECT_EQ(charts->GetClimbState(), SongCharts::kLeaving);
        EXPECT_EQ(audio.CountSound(4), 1);
        Press(kSongChartsBlackout);
        EXPECT_EQ(charts->GetClimbState(), SongCharts::kLeaving);
        EXPECT_EQ(CountScript("song_released"), 0);
        ASSERT_TRUE(StepUntilClosed(charts));
        EXPECT_EQ(CountScript("song_released"), 1);
        Step();
        EXPECT_EQ(Gantry::UIManager::GetInstance().FindLoadedScreen("SongCharts"), nullptr);
        EXPECT_FALSE(hub->HasOpenChild());
    }
}

// A passed entry keeps the place it showed until the song lands: no row
// ever reads a place past the chart's end while the song climbs. At the
// landing the entries under the song read their new places, the one pushed
// past the end dropping out of the chart.
TEST_F(Charts, PassedRowsKeepTheirPlaceUntilTheLanding) {
    const int32_t size = ChartSizeForType(song->chartType);
    for (int32_t debut : {size - 1, size - 8}) {
        SCOPED_TRACE(debut);
        song->chartDebutPosition = debut;
        Open();
        ASSERT_TRUE(charts->IsOpen());
        auto label = [](Gantry::Component* row) {
            Gantry::Component* c = row != nullptr ? row->FindComponent("Icon.ChartPosLabel") : nullptr;
            auto* text = c != nullptr ? c->FindProperty<Gantry::AsciiString>("text") : nullptr;
            return text != nullptr ? std::string(text->GetValue().CStr()) : std::string();
        };
        int frames = 0;
        while (charts->GetClimbState() != SongCharts::kRevealed && frames++ < kStepCap * 4) {
            Step();
            if (charts->GetClimbState() != SongCharts::kClimbing) continue;
            for (const SongCharts::RowView& row : charts->GetRows()) {
                if (row.row.Get() == nullptr || !row.row.Get()->IsActive()) continue;
                ASSERT_LE(std::atoi(label(row.row.Get()).c_str()), size)
                    << "a row reads " << label(row.row.Get()) << " at frame " << frames;
            }
        }
        ASSERT_EQ(charts->GetClimbState(), SongCharts::kRevealed);
        for (const SongCharts::RowView& row : charts->GetRows()) {
            if (row.position < debut || row.position > size + 1) continue;
            EXPECT_EQ(label(row.row.Get()), std::to_string(row.position));
        }
        charts->Close();
        ASSERT_TRUE(StepUntilClosed(charts));
        Step();
    }
}

// The rows pass under the song's row as it climbs, and it is drawn over
// every one of them. A run eased by the sine (a debut fewer than 13 places
// above the bottom, and the bonus place's last place) comes to rest with
// the song's row, at its full size, between the rows around it and neither
// under its edge. (A run eased by the square stops up to a third of a row
// short of that, a row partly under the song's row, until the landing
// moves the rows apart.)
TEST_F(Charts, TheSongsRowComesToRestClearOfTheRowsAroundIt) {
    const int32_t size = ChartSizeForType(song->chartType);
    const struct {
        int32_t debut;
        bool bonus;
    } cases[] = {{size, false}, {size - 3, false}, {size - 12, false}, {size - 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.debut << (c.bonus ? " with the bonus place" : ""));
        SongCharts::ResetBonusPlaceForTests();
        SongCharts::SetRollForTests(c.bonus ? &Bonus : &NoBonus);
        song->chartDebutPosition = c.debut;
        Open();
        ASSERT_TRUE(charts->IsOpen());
        Gantry::Component* mine = charts->GetMyRow();
        ASSERT_NE(mine, nullptr);

        // How far the song's row and the most covered shown row overlap.
        auto overlap = [&]() {
            const Gantry::UIRect m = mine->GetWorldBounds();
            float most = -1e9f;
            for (const SongCharts::RowView& view : charts->GetRows()) {
                Gantry::Component* row = view.row.Get();
                if (row == nullptr || !row->IsActive()) continue;
                const Gantry::UIRect r = row->GetWorldBounds();
                if (r.x1 <= m.x0 || r.x0 >= m.x1) continue;
                most = std::max(most, std::min(m.y1, r.y1) - std::max(m.y0, r.y0));
            }
            return most;
        };
        int rests = 0;
        float atRest = 0.0f, scaleAtRest = 0.0f;
        for (int i = 0; i < kStepCap * 4 && charts->GetClimbState() != SongCharts::kRevealed; ++i) {
            const int32_t before = charts->GetClimbState();
            Step();
            if (before == SongCharts::kClimbing && charts->GetClimbState() != SongCharts::kClimbing) {
                ++rests;
                EXPECT_LE(atRest, 0.0f) << "a row lies " << atRest << " px under the song's row at rest";
                EXPECT_FLOAT_EQ(scaleAtRest, 1.0f) << "the song's row rests at its full size";
            }
            if (charts->GetClimbState() == SongCharts::kClimbing) {
                atRest = overlap();
                scaleAtRest = mine->FindProperty<Gantry::Vector3>("scale")->GetValue().x;
            }
        }
        EXPECT_EQ(rests, c.bonus ? 2 : 1);
        ASSERT_EQ(charts->GetClimbState(), SongCharts::kRevealed);

        const std::vector<Gantry::Component*>* drawn =
            Gantry::UIManager::GetInstance().GetDrawList(mine->GetEffectiveLayer());
        ASSERT_NE(drawn, nullptr);
        const auto at = [&](Gantry::Component* part) {
            return std::find(drawn->begin(), drawn->end(), part);
        };
        ASSERT_NE(at(mine), drawn->end());
        for (const SongCharts::RowView& view : charts->GetRows()) {
            if (view.row.Get() != nullptr && view.row.Get()->IsActive())
                EXPECT_LT(at(view.row.Get()), at(mine)) << view.row.Get()->GetId().CStr();
        }
        CloseCharts();
        Step();
    }
}

// Left alone, the result stays up long enough to read: the climb starts 2 s
// after the opening, the landing holds 2.5 s, the rows leave for 2.5 s, then
// the screen fades and goes.
TEST_F(Charts, UntouchedTheResultHoldsForItsTimes) {
    const int32_t size = ChartSizeForType(song->chartType);
    song->chartDebutPosition = size - 2;  // a 3.51-row run of 2 s a row
    const float climb = 3.51f / 7.0f * 2.0f;
    Open();
    ASSERT_TRUE(charts->IsOpen());
    float t = 0.0f, landed = -1.0f, leaving = -1.0f, closed = -1.0f;
    for (int i = 0; i < kStepCap * 4 && closed < 0.0f; ++i) {
        Step();
        t += kFrame;
        if (landed < 0.0f && charts->GetClimbState() == SongCharts::kRevealed) landed = t;
        if (leaving < 0.0f && charts->GetClimbState() == SongCharts::kLeaving) leaving = t;
        if (!charts->IsOpen()) closed = t;
    }
    EXPECT_NEAR(landed, 2.0f + climb, 3 * kFrame);
    EXPECT_NEAR(leaving - landed, 2.5f, 3 * kFrame);
    EXPECT_GE(closed - leaving, 2.5f);
}

// The bonus place: the first run stops one place short without a reveal,
// 0.75 s later a short run climbs the last place. Once per program run.
TEST_F(Charts, TheBonusPlaceLandsShortThenClimbsOncePerRun) {
    SongCharts::SetRollForTests(&Bonus);
    song->chartDebutPosition = 5;
    Open();
    EXPECT_TRUE(charts->HasBonusPlace());
    EXPECT_EQ(charts->GetTargetPosition(), 6);
    ASSERT_TRUE(StepUntilState(SongCharts::kBonusPending));
    EXPECT_EQ(audio.CountSound(36), 0);
    Step(0.7f);
    EXPECT_EQ(charts->GetClimbState(), SongCharts::kBonusPending);
    ASSERT_TRUE(StepUntilState(SongCharts::kRevealed));
    EXPECT_EQ(Text(kMyRowLabel), "5");
    EXPECT_EQ(audio.CountSound(36), 1);
    CloseCharts();

    song->chartDebutPosition = 5;  // the release read the back end's debut back
    Open();
    EXPECT_FALSE(charts->HasBonusPlace());
    EXPECT_EQ(charts->GetTargetPosition(), 5);
    CloseCharts();
}

// A close from outside (a reset) mid-climb hides the screen as its own
// close does, and the climb and step calls it had scheduled never run into
// the closed screen.
TEST_F(Charts, AForcedCloseHidesTheScreenAndDropsTheScheduledClimbAndSteps) {
    song->chartDebutPosition = ChartSizeForType(song->chartType);
    Open();
    charts->RequestClose();
    EXPECT_TRUE(charts->IsOpen());
    Step();
    EXPECT_TRUE(IsPlaying(".SongCharts.ScreenAnchor", "Hide2"));
    ASSERT_TRUE(StepUntilClosed(charts));
    EXPECT_EQ(CountScript("song_released"), 1);
    const int landings = audio.CountSound(36);
    Step(3.0f);
    StepFrames(200);
    EXPECT_EQ(audio.CountSound(36), landings);
    EXPECT_EQ(CountPendingControllerCalls(), 0u);

    // Landed, then forced: the 2.5 s step finds nothing to do.
    Open();
    ASSERT_TRUE(StepUntilState(SongCharts::kRevealed));
    charts->RequestClose();
    ASSERT_TRUE(StepUntilClosed(charts));
    Step(3.0f);
    EXPECT_EQ(audio.CountSound(4), 0);
    EXPECT_EQ(CountScript("song_released"), 2);
    EXPECT_FALSE(hub->HasOpenChild());
}

// The progress marks of the close, by the band's song count, the song's
// genre and chart, and the tutorial step.
TEST_F(Charts, TheCloseMarksTheSongLoopsMilestones) {
    for (const char* name : {"SpecialUnlocked", "thetinklerUnlock", "technicalspecialsUnlock",
                             "stingerUnlock", "stildgenzhollowsUnlock", "shadowmanUnlock",
                             "rainbowspinnersUnlock", "ReleaseFirst", "localTopTen", "intergalacticOffer"})
        Listen(name);
    // Each read of the back end's list adds the songs it lists: list just
    // the songs the model lacks, then put the list back.
    auto setSongCount = [this](size_t count) {
        std::vector<PlayerSong>& songs = server->GetPlayer().songs;
        const std::vector<PlayerSong> kept = songs;
        songs.clear();
        for (size_t n = model->GetSongs().size(); n < count; ++n) {
            PlayerSong s;
            s.name = "Old " + std::to_string(n);
            s.genre = "Rock";
            s.style = "Love";
            songs.push_back(s);
        }
        if (!songs.empty()) model->RequestSongList();
        songs = kept;
    };
    const struct {
        size_t songs;
        const char* hint;
    } counts[] = {{10, "thetinklerUnlock"},
                  {15, "technicalspecialsUnlock"},
                  {20, "technicalspecialsUnlock"},
                  {30, "stingerUnlock"},
                  {40, "stildgenzhollowsUnlock"}};
    for (const auto& c : counts) {
        setSongCount(c.songs);
        ASSERT_EQ(model->GetSongs().size(), c.songs);
        posted.clear();
        Open();
        CloseCharts();
        EXPECT_EQ(CountPosted(c.hint), 1) << c.songs;
        EXPECT_EQ(CountPosted("SpecialUnlocked"), 0);
    }
}

TEST_F(Charts, TheThirdSongStartsTheDrinksSaleAndSaves) {
    ASSERT_EQ(model->GetSongs().size(), 1u);
    for (int i = 0; i < 2; ++i) {
        std::vector<PlayerSong>& songs = server->GetPlayer().songs;
        PlayerSong s;
        s.id = 100 + i;
        s.name = "Old";
        s.genre = "Rock";
        s.style = "Love";
        songs.push_back(s);
    }
    model->RequestSongList();
    ASSERT_EQ(model->GetSongs().size(), 3u);
    Listen("SpecialUnlocked");
    HintController& hints = PlugHintController();
    for (int run = 0; run < 2; ++run) {
        server->SetStat("inap_drinks_01_sale", 0);
        Open();
        // The marks come with the close's first step; the hide takes its time.
        charts->Close();
        EXPECT_EQ(server->GetStat("inap_drinks_01_sale"), 3600000);
        EXPECT_EQ(CountPosted("SpecialUnlocked"), run + 1);
        EXPECT_EQ(hints.GetTokens().itemName, "inap_drinks_01");
        EXPECT_EQ(hints.GetTokens().hours, 1);
        // Saved at once: the sale is in the save folder.
        bool saved = false;
        for (const auto& file : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(file.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            saved = saved || text.find("\"inap_drinks_01_sale\" val=\"3600000\"") != std::string::npos;
        }
        EXPECT_TRUE(saved);
        ASSERT_TRUE(StepUntilClosed(charts));
    }
}

// At tutorial 6 the close moves the first charting song to a second before
// the end of its run (its pending events still add their time), so the
// tutorial's first sales come next.
TEST_F(Charts, TheTutorialsSecondReleaseBringsTheFirstSongsSalesNear) {
    model->ReleaseSong(BandModel::SongCompletion());
    SongRecord* first = song;
    ASSERT_EQ(model->GetChartedSongs().size(), 1u);
    first->events.clear();
    first->events.push_back(ChartEvent(2, 40.0f));
    first->events.back().releaseBonus = 6;
    first->events.push_back(ChartEvent(3, 5.0f));
    first->events.back().releaseBonus = 4;
    first->events.back().triggered = 1;
    song = RecordSong("Rock", "Self publish");
    ASSERT_NE(song, first);

    for (int32_t tutorial : {5, 6}) {
        first->week = 0.0f;
        server->SetStat("tutorial", tutorial);
        Open();
        charts->Close();
        EXPECT_EQ(first->week, tutorial == 6 ? first->releaseTime - 1.0f + 6.0f : 0.0f) << tutorial;
        EXPECT_EQ(server->GetStat("tutorial"), tutorial == 6 ? 7 : 5);
        ASSERT_TRUE(StepUntilClosed(charts));
    }
}

TEST_F(Charts, GenreTutorialAndLocalChartMarksComeOnce) {
    Listen("shadowmanUnlock");
    Listen("rainbowspinnersUnlock");
    Listen("ReleaseFirst");
    Listen("localTopTen");
    song->chartType = 'L';
    const struct {
        const char* genre;
        int32_t debut;
        int32_t tutorial;
    } runs[] = {{"Brit Pop", 1, 3}, {"Brit Pop", 4, 4}, {"Techno", 2, 13}, {"Techno", 10, 13}};
    for (const auto& r : runs) {
        song->genre = r.genre;
        song->chartDebutPosition = r.debut;
        server->SetStat("tutorial", r.tutorial);
        Open();
        CloseCharts();
        if (r.tutorial == 3) {
            EXPECT_EQ(server->GetStat("tutorial"), 4);
        }
    }
    EXPECT_EQ(CountPosted("shadowmanUnlock"), 1);
    EXPECT_EQ(CountPosted("rainbowspinnersUnlock"), 1);
    EXPECT_EQ(CountPosted("ReleaseFirst"), 1);
    // Debut 1 is no top-ten entry; 4 is, once.
    EXPECT_EQ(CountPosted("localTopTen"), 1);
    EXPECT_EQ(model->GetStat("tutorial2") & 0xC0040, 0xC0040);
}

// The genre and top-ten marks read the model's current song, whichever
// song the chart was opened on.
TEST_F(Charts, TheMarksReadTheCurrentSong) {
    Listen("shadowmanUnlock");
    Listen("localTopTen");
    ASSERT_EQ(song, model->GetCurrentSong());
    SongRecord shown = *song;
    song->genre = "Rock";
    song->chartType = 'N';
    shown.genre = "Brit Pop";
    shown.chartType = 'L';
    shown.chartDebutPosition = 4;
    charts->SetSong(&shown);
    hub->PushChild(charts);
    CloseCharts();
    EXPECT_EQ(CountPosted("shadowmanUnlock"), 0);
    EXPECT_EQ(CountPosted("localTopTen"), 0);
    song->genre = "Brit Pop";
    song->chartType = 'L';
    song->chartDebutPosition = 4;
    charts->SetSong(&shown);
    hub->PushChild(charts);
    CloseCharts();
    EXPECT_EQ(CountPosted("shadowmanUnlock"), 1);
    EXPECT_EQ(CountPosted("localTopTen"), 1);
}

TEST_F(Charts, TheIntergalacticOfferFollowsFiveSecondsAfterTheScreenHasGone) {
    Listen("intergalacticOffer");
    server->SetStat("chart_type", 3);
    song->chartDebutPosition = ChartSizeForType(song->chartType);
    Open();
    ASSERT_TRUE(StepUntilState(SongCharts::kRevealed));
    Press(kSongChartsBlackout);
    ASSERT_TRUE(StepUntilState(SongCharts::kFinished));  // the close begins
    StepFrames(290);
    EXPECT_FALSE(charts->IsOpen());
    EXPECT_EQ(CountPosted("intergalacticOffer"), 0);
    StepFrames(10);
    EXPECT_EQ(CountPosted("intergalacticOffer"), 1);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
