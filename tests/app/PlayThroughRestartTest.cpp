// A quit in the middle of the first song: the process ends while the band
// writes, and the next start over the same save folder brings back the band
// and the tutorial where it stood. The unfinished song does not come back (a
// save keeps no song in the making, and a member at work comes back idle):
// the band records a song again and the road goes on to its sales.
#include "PlayThrough.h"

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Rules/LocalScriptServer.h"

namespace Tunemoor::PlayThrough {

// Its own suite, so that the road's long walk runs in a process of its own.
class PlayThroughRestart : public GamePlayThrough {};

TEST_F(PlayThroughRestart, AQuitMidSongKeepsTheBandAndTheTutorialsPlace) {
    FirstStart();
    ASSERT_FALSE(HasFatalFailure());
    NewBand();
    ASSERT_FALSE(HasFatalFailure());

    // The first song up to its writing: record, the settings' Next, the writer's Next.
    UIController* settings = Hub().GetChild(HubChild::SongSettings);
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return IsLive(kRecordButton) && !IsReady(kHintMain);
        },
        kNetworkWaitFrames, "a live record button", true));
    ASSERT_TRUE(TapComponent(kRecordButton));
    ASSERT_TRUE(FramesUntil([&] { return settings->IsOpen(); }, kFramesPerSecond, "the song settings"));
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return IsReady(kSettingsNext) && !IsReady(kHintMain);
        },
        kNetworkWaitFrames, "the settings' Next"));
    ASSERT_TRUE(TapComponent(kSettingsNext));
    UIController* assign = Hub().GetChild(HubChild::AssignMusicians);
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return assign->IsOpen();
        },
        kNetworkWaitFrames, "the writer's assignment", true));
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return IsReady(kAssignNext);
        },
        kNetworkWaitFrames, "the assignment's Next", true));
    ASSERT_TRUE(TapComponent(kAssignNext));
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            if (assign->IsOpen() && IsReady(kAssignNext)) TapComponent(kAssignNext);
            return BandModel::GetInstance()->GetPhase() == kPhaseWriting;
        },
        kNetworkWaitFrames, "the writing", true));
    Frames(1.0f);
    LocalScriptServer* rules = LocalScriptServer::GetInstance();
    const int32_t tutorial = rules->GetStat("tutorial");
    std::vector<std::string> band;
    for (const MusicianHandle* musician : BandModel::GetInstance()->GetBand()) band.push_back(musician->name);
    ASSERT_EQ(band.size(), static_cast<size_t>(kBandSize));
    ASSERT_GT(tutorial, 0);

    // The process ends as a window closed mid-song would end it.
    ReturnToTheBand();
    ASSERT_FALSE(HasFatalFailure());
    std::printf("[ road ] back after a quit while writing: %s\n", DescribeGame().c_str());
    BandModel* model = BandModel::GetInstance();
    rules = LocalScriptServer::GetInstance();
    std::vector<std::string> after;
    for (const MusicianHandle* musician : model->GetBand()) {
        after.push_back(musician->name);
        const MusicianRecord* record = musician->GetRecord();
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record->state, 1) << musician->name << " is still at work on a song that is gone";
    }
    EXPECT_EQ(after, band);
    EXPECT_EQ(rules->GetStat("tutorial"), tutorial) << "the tutorial started over";
    EXPECT_EQ(model->GetPhase(), kPhaseIdle);

    // A song is made again, to its release and the first sales.
    FirstSong();
    ASSERT_FALSE(HasFatalFailure());

    // The games in this process find every frame they ask for.
    std::printf("[ road ] sprite frames no sheet holds: %zu%s\n", faults_.missingFrames.size(),
                Join(faults_.missingFrames).c_str());
    EXPECT_TRUE(faults_.missingFrames.empty());
}

// A quit while the first solo's prompt holds the second song's recording:
// after the restart the band records again, the solo is played, and the
// first song's sales come and pay.
TEST_F(PlayThroughRestart, AQuitAtTheFirstSoloPromptStillReachesTheSoloAndTheSales) {
    FirstStart();
    ASSERT_FALSE(HasFatalFailure());
    NewBand();
    ASSERT_FALSE(HasFatalFailure());
    LocalScriptServer* rules = LocalScriptServer::GetInstance();
    const int32_t fame = rules->GetStat("fame");
    quitAtFirstSoloPrompt_ = true;
    FirstSong();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(quitAtFirstSoloPrompt_) << "the road never met the first solo's prompt";
    rules = LocalScriptServer::GetInstance();
    EXPECT_GT(rules->GetStat("fame"), fame) << "the sales brought no fame";
    EXPECT_EQ(BandModel::GetInstance()->chartHoldReasons, 0u) << "the charts are still held";
}

// A returning player whose network is down: the band formed online on this
// device is played from its local copy, not offered as three empty slots.
class PlayThroughOfflineReturn : public GamePlayThrough {
protected:
    void TearDown() override {
        GamePlayThrough::TearDown();
        unsetenv("TUNEMOOR_ONLINE_ID_TIMEOUT_SECONDS");
    }
};

TEST_F(PlayThroughOfflineReturn, TheAccountsBandIsPlayedFromItsLocalCopy) {
    FirstStart();
    ASSERT_FALSE(HasFatalFailure());
    NewBand();
    ASSERT_FALSE(HasFatalFailure());
    LocalScriptServer* rules = LocalScriptServer::GetInstance();
    const std::string band = GetPlayerBandName();
    const int32_t cash = rules->GetStat("cash");
    const int32_t tutorial = rules->GetStat("tutorial");
    ASSERT_FALSE(band.empty());

    // The service is gone when the game starts again.
    CloseGame();
    standin_.Stop();
    setenv("TUNEMOOR_ONLINE_ID_TIMEOUT_SECONDS", "0.5", 1);
    OpenGame();
    ASSERT_TRUE(FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenOpen(); },
                            kNetworkWaitFrames, "the start screen offline", true));
    EXPECT_TRUE(Game().IsPlayingOffline());
    auto* start = static_cast<StartScreen*>(Hub().GetChild(HubChild::Start));
    ASSERT_TRUE(
        FramesUntil([&] { return IsLive(kPlayButton); }, kNetworkWaitFrames, "a live play button", true));
    UIController* login = Hub().GetChild(HubChild::Login);
    UIController* accounts = Hub().GetChild(HubChild::Accounts);

    // The player is told why in the game's own popup (no platform box here),
    // and nothing below it reacts until its button is pressed.
    const std::string popup = DialogPanel();
    ASSERT_TRUE(
        FramesUntil([&] { return IsShown(popup); }, kNetworkWaitFrames, "the connection popup", true));
    Frame();
    ExpectTextsReadUnder(popup);
    EXPECT_EQ(ShownText(popup + ".Title"), "Connection error");
    EXPECT_EQ(ShownText(popup + ".Message"),
              "Unable to connect with the server. Check your internet connection and try again.");
    EXPECT_EQ(ShownText(popup + ".Button0.Caption"), "Try again");
    KeepShot("offline-connection-popup");
    {
        // Drawn over everything, each part in its own colour at its screen
        // point: the panel's colour inside its border, light text on it, and
        // a blue button with its dark frame (the panel's colour tinted them all).
        const GLTest::Image shot = Screenshot();
        ASSERT_FALSE(shot.rgba.empty());
        auto pixelAt = [&](const Gantry::Vector2& ui) {
            const Gantry::Vector2 at = WindowPointOf(ui);
            return shot.At(static_cast<int>(at.x), static_cast<int>(at.y));
        };
        const Gantry::UIRect panel = Find(popup)->GetWorldBounds();
        const uint8_t* inside = pixelAt({panel.x0 + 8.0f, panel.y0 + 8.0f});
        const Gantry::Colour panelColour = Find(popup + ".Back")->GetWorldColour();
        EXPECT_NEAR(inside[0], panelColour.r, 12) << "the panel's red";
        EXPECT_NEAR(inside[1], panelColour.g, 12) << "the panel's green";
        EXPECT_NEAR(inside[2], panelColour.b, 12) << "the panel's blue";
        // The brightest pixel of the title's box is its text's.
        const Gantry::UIRect title = Find(popup + ".Title")->GetWorldBounds();
        int brightest = 0;
        for (float y = title.y0; y < title.y1; y += 1.0f)
            for (float x = title.x0; x < title.x1; x += 1.0f) {
                const uint8_t* p = pixelAt({x, y});
                brightest = std::max(brightest, (p[0] + p[1] + p[2]) / 3);
            }
        EXPECT_GT(brightest, 200) << "the title reads light on the panel";
        const Gantry::UIRect button = Find(popup + ".Button0")->GetWorldBounds();
        const uint8_t* body = pixelAt({button.x0 + 8.0f, button.y0 + 8.0f});
        EXPECT_GT(body[2], body[0] + 64) << "a blue button";
        const uint8_t* frame = pixelAt({button.x0 + 1.0f, button.y0 + 1.0f});
        EXPECT_LT(frame[2] + 32, body[2]) << "framed";
    }
    // The popup takes the keys: another key or a held Enter answers nothing.
    EXPECT_TRUE(session_->DialogKey(SDLK_a, false));
    EXPECT_TRUE(session_->DialogKey(SDLK_RETURN, true));
    EXPECT_TRUE(IsShown(popup));
    TapComponentAsItMoves(kPlayButton);
    Frames(0.5f);
    EXPECT_TRUE(start->IsOpen() && !accounts->IsOpen() && !login->IsOpen() && !start->GetProfiles().IsShown())
        << "the play button took a tap through the popup: " << DescribeGame();
    ASSERT_TRUE(TapComponent(popup + ".Button0"));
    EXPECT_FALSE(IsShown(popup));
    EXPECT_EQ(Gantry::DialogManager::GetInstance().GetQueuedCount(), 0u);
    EXPECT_FALSE(session_->DialogKey(SDLK_ESCAPE, false)) << "with no popup the key is the game's";

    ASSERT_TRUE(TapComponent(kPlayButton));
    // As online, a guest may be offered the sign-in first and skips it; the
    // local slots and the new band screen must not come.
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (accounts->IsOpen() && IsLive(kAccountsSkip)) TapComponent(kAccountsSkip);
            return start->GetProfiles().IsShown() || login->IsOpen() ||
                   (!start->IsOpen() && !accounts->IsOpen() && !BandModel::GetInstance()->GetBand().empty());
        },
        kNetworkWaitFrames, "the band or a choice", true));
    ASSERT_FALSE(start->GetProfiles().IsShown()) << "the local slots were offered: " << DescribeGame();
    ASSERT_FALSE(login->IsOpen()) << "a new band was asked for";
    rules = LocalScriptServer::GetInstance();
    EXPECT_EQ(GetPlayerBandName(), band);
    EXPECT_EQ(BandModel::GetInstance()->GetBand().size(), static_cast<size_t>(kBandSize));
    EXPECT_EQ(rules->GetStat("cash"), cash);
    EXPECT_EQ(rules->GetStat("tutorial"), tutorial);
    // Played on, it is saved with the account, not into a local slot.
    Frames(2.0f);
    Game().SaveProgress();
    EXPECT_FALSE(fs::exists(root_ / "save" / "tunemoor1.xml"));
    EXPECT_FALSE(fs::exists(root_ / "save" / "Tunemoor" / "tunemoor1.xml"));
}

}  // namespace Tunemoor::PlayThrough
