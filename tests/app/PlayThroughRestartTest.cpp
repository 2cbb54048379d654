// A quit in the middle of the first song: the process ends while the band
// writes, and the next start over the same save folder brings back the band
// and the tutorial where it stood. The unfinished song does not come back (a
// save keeps no song in the making, and a member at work comes back idle):
// the band records a song again and the road goes on to its sales.
#include "PlayThrough.h"

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Store/Shop.h"

namespace Tunemoor::PlayThrough {

// Its own suite, so that the road's long walk runs in a process of its own.
// A restart reads only what the game's own shut-down wrote, as after a
// process's end.
class PlayThroughRestart : public GamePlayThrough {
protected:
    PlayThroughRestart() { saveAsTheGameLeftIt_ = true; }
};

TEST_F(PlayThroughRestart, AQuitMidSongKeepsTheBandAndTheTutorialsPlace) {
    ToTheNewBand();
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
    ToTheNewBand();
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

// Coins spent below 0, as the store's tutorial purchase can leave them, and
// gains made while they stay below: quest rewards in inspirado and coins,
// sales coins, drinks, fans, and a bought spa. The quit's save and the next start keep
// all of them; the online bank holds no debt, so coins come back at 0.
TEST_F(PlayThroughRestart, GainsMadeWithCoinsBelowZeroSurviveARestart) {
    ToTheNewBand();
    ASSERT_FALSE(HasFatalFailure());
    LocalScriptServer* rules = LocalScriptServer::GetInstance();
    rules->AddEarnedCash(3204 - rules->GetStat("cash"), 1);
    ReturnToTheBand();
    ASSERT_FALSE(HasFatalFailure());
    rules = LocalScriptServer::GetInstance();
    ASSERT_EQ(rules->GetStat("cash"), 3204);

    rules->SpendCash(3204 + 8000);
    ASSERT_EQ(rules->GetStat("cash"), -8000);
    Frames(2.0f);
    rules->AddEarnedCash(5000, 1);
    rules->AddInspirado(90, 1);
    rules->AddEarnedCash(2825, 1);  // -175, as the walk left them
    rules->AddEnergyDrinks(3, 1);
    rules->SetStat("fame", rules->GetStat("fame") + 1578);
    rules->PurchaseItem("the_leaker", LocalScriptServer::ItemReplyDelegate());  // the spa, 500
    ASSERT_EQ(rules->GetStat("cash"), -675);
    ASSERT_EQ(rules->GetStat("recspalevel"), 1);
    const int32_t inspirado = rules->GetStat("inspirado");
    const int32_t drinks = rules->GetStat("energy_drinks");
    const int32_t fame = rules->GetStat("fame");
    Frames(2.0f);

    ReturnToTheBand();
    ASSERT_FALSE(HasFatalFailure());
    rules = LocalScriptServer::GetInstance();
    EXPECT_EQ(rules->GetStat("inspirado"), inspirado) << "the inspirado gained was lost";
    EXPECT_EQ(rules->GetStat("energy_drinks"), drinks) << "the drinks gained were lost";
    EXPECT_EQ(rules->GetStat("fame"), fame);
    EXPECT_EQ(rules->GetStat("recspalevel"), 1) << "the spa bought is gone";
    EXPECT_EQ(rules->GetPlayer().purchases.count("the_leaker"), 1u);
    EXPECT_EQ(rules->GetStat("cash"), 0) << "coins below 0 come back as the bank's floor, not an old balance";

    // Coins earned back above 0 are kept to the coin.
    rules->AddEarnedCash(3621, 1);
    Frames(2.0f);
    ReturnToTheBand();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(LocalScriptServer::GetInstance()->GetStat("cash"), 3621);
    EXPECT_EQ(LocalScriptServer::GetInstance()->GetStat("inspirado"), inspirado);
}

namespace {

constexpr const char* kStoreStepQuests = ".mainscreen@GameControls.QuestsButtonSlot.Slider.InfoButton";
constexpr const char* kStoreStepButton = ".mainscreen@GameControls.StoreButtonSlot.Slider.StoreButton";
constexpr const char* kStoreStepQuestsOk = ".QuestsScreen@ChallengesWindow@OKButton";
constexpr const char* kStoreStepQuestsNext = ".QuestsScreen@NextButton";
const std::string kStoreStepShelves = ".Shop.CenterAnchor.FloatingContainer.Clipper";
const std::string kStoreStepFurniture = kStoreStepShelves + ".ButtonUpgrades";
const std::string kStoreStepBuy =
    kStoreStepShelves + ".ItemListArea.ItemListRecycling@0@BuyButtonTutorialTarget";
constexpr const char* kStoreStepConfirm = ".Import.CenterAnchor.ShopPopup.ShopPopupScreen.ConfirmButton";
constexpr const char* kStoreStepBack = ".Shop.CenterAnchor.FloatingContainer.HeaderArea.BackButton";
// The tutorial's store step: from the first sales to the purchase.
constexpr int32_t kTutorialStoreStep = 8;
constexpr int32_t kTutorialSpaBought = 9;
// How long a player waits for Billy before going on alone.
constexpr int kPlayerWaitFrames = 5 * kFramesPerSecond;

}  // namespace

// The tutorial's store step, and a quit at two moments of it: over the
// challenges that ask for a purchase (past the first solo, before the
// sales), and over Billy's "StoreChallenge" (his pointer at the store holds
// nothing a save keeps more). After each restart the player goes on as the
// game shows, from Billy's pointers and the buttons that take a press, to
// the store's purchase. The bought spa then stands in the studio over two
// more starts of the game.
class PlayThroughStoreStepRestart : public PlayThroughRestart {
protected:
    // Hints read and answered, a pointed button pressed, the challenges
    // paged through and closed, until `done`; false after `cap` frames.
    bool GoOnAsShown(const std::function<bool()>& done, int cap, const char* what) {
        UIController* quests = Hub().GetChild(HubChild::Quests);
        auto* shop = static_cast<Shop*>(Hub().GetChild(HubChild::Shop));
        int unguided = 0;
        return FramesUntil(
            [&] {
                if (done()) return true;
                TapHintsAway();
                if (quests->IsOpen()) {
                    if (IsReady(kStoreStepQuestsNext))
                        TapComponent(kStoreStepQuestsNext);
                    else if (IsReady(kStoreStepQuestsOk))
                        TapComponent(kStoreStepQuestsOk);
                    return false;
                }
                if (IsShown(kHintMain)) return false;
                if (!HintController::GetInstance().IsPointing()) {
                    // In the store, with nothing said for a few seconds, the
                    // player goes where the challenge says: the furniture.
                    // A wandering player also leaves another list by Back and
                    // opens the store again from the studio while the
                    // challenge still asks for a purchase.
                    const bool shelves =
                        shop->IsStoreOpen() && shop->GetViewMode() == 0 && IsReady(kStoreStepFurniture);
                    const bool list = wanders_ && shop->IsStoreOpen() && shop->GetViewMode() == 1 &&
                                      shop->GetCategory() != "furniture" && IsReady(kStoreStepBack);
                    const bool studio =
                        wanders_ && !shop->IsStoreOpen() && !shop->IsOpen() &&
                        LocalScriptServer::GetInstance()->GetStat("tutorial") == kTutorialStoreStep &&
                        StoreTakesAPress();
                    unguided = shelves || list || studio ? unguided + 1 : 0;
                    if (unguided > kPlayerWaitFrames) {
                        unguided = 0;
                        const std::string button = shelves ? kStoreStepFurniture
                                                   : list  ? std::string(kStoreStepBack)
                                                           : std::string(kStoreStepButton);
                        std::printf("[ store step ] nothing said: the player presses %s\n", button.c_str());
                        TapComponent(button);
                    }
                    return false;
                }
                unguided = 0;
                for (const std::string& button :
                     {std::string(kStoreStepQuests), std::string(kStoreStepButton), kStoreStepFurniture,
                      kStoreStepBuy, std::string(kStoreStepConfirm), std::string(kStoreStepBack)}) {
                    Gantry::Component* pointed = Find(button);
                    if (pointed != nullptr && pointed->GetLayer() == HintController::kHintLayer &&
                        IsReady(button) && !done()) {
                        TapComponent(button);
                        break;
                    }
                }
                return false;
            },
            cap, what, true);
    }
    bool StoreChallengeShown() {
        const auto& queue = HintController::GetInstance().GetQueue();
        return IsReady(kHintMain) && !queue.empty() && queue.front()->name == "StoreChallenge";
    }
    // The store button takes the player's press: no hint over it, and
    // Billy, if he points, points at it.
    bool StoreTakesAPress() {
        Gantry::Component* store = Find(kStoreStepButton);
        return !IsShown(kHintMain) && IsReady(kStoreStepButton) &&
               !Hub().GetChild(HubChild::Quests)->IsOpen() &&
               (!HintController::GetInstance().IsPointing() ||
                store->GetLayer() == HintController::kHintLayer);
    }
    // The spa of the level bought shows, and no other level's.
    void ExpectTheSpaInTheStudio(const char* when, int level = 1) {
        StudioScene* studio = session_->GetParts().GetStudioScene();
        ASSERT_NE(studio, nullptr);
        for (int shown = 1; shown <= 3; ++shown) {
            SceneNode* spa = studio->FindRoomNode(("spa_" + std::to_string(shown)).c_str());
            ASSERT_NE(spa, nullptr) << shown;
            EXPECT_EQ(spa->IsVisible(), shown == level)
                << "the level " << shown << " spa, level " << level << " bought (" << when << ")";
        }
    }
    // Set by a road whose player looks around the store on his own.
    bool wanders_ = false;
    // The tutorial's place and the currencies as they stood (coins below 0
    // come back as 0: the online bank holds no debt).
    void QuitAndComeBack(const char* when) {
        LocalScriptServer* rules = LocalScriptServer::GetInstance();
        const int32_t tutorial = rules->GetStat("tutorial");
        const int32_t cash = rules->GetStat("cash"), inspirado = rules->GetStat("inspirado");
        const int32_t drinks = rules->GetStat("energy_drinks");
        std::printf("[ store step ] quit %s with %d coins, %d inspirado, %d drinks (%s)\n", when, cash,
                    inspirado, drinks, DescribeGame().c_str());
        ReturnToTheBand();
        ASSERT_FALSE(HasFatalFailure());
        rules = LocalScriptServer::GetInstance();
        EXPECT_EQ(rules->GetStat("tutorial"), tutorial) << "the tutorial moved with the quit " << when;
        EXPECT_EQ(rules->GetStat("cash"), std::max(cash, 0)) << when;
        EXPECT_EQ(rules->GetStat("inspirado"), inspirado) << when;
        EXPECT_EQ(rules->GetStat("energy_drinks"), std::max(drinks, 0)) << when;
        std::printf("[ store step ] back (%s)\n", DescribeGame().c_str());
    }
};

TEST_F(PlayThroughStoreStepRestart, EachQuitStillLeadsToTheStoresPurchase) {
    ToTheNewBand();
    ASSERT_FALSE(HasFatalFailure());
    // The first quit comes over the challenges after the solo; the road
    // records the second song again and reaches the first sales.
    quitOverTheStoreChallenge_ = true;
    FirstSong();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(quitOverTheStoreChallenge_) << "the road never quit over the challenges after the solo";
    ASSERT_EQ(LocalScriptServer::GetInstance()->GetStat("tutorial"), kTutorialStoreStep) << DescribeGame();

    // Billy's pointer at the challenges; their close asks for the purchase.
    ASSERT_TRUE(GoOnAsShown([&] { return StoreChallengeShown(); }, kNetworkWaitFrames, "\"StoreChallenge\""));
    QuitAndComeBack("over \"StoreChallenge\"");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(
        GoOnAsShown([&] { return StoreTakesAPress(); }, kNetworkWaitFrames, "a store button to press"));
    // The store as the hints lead through it, to the purchase and out.
    ASSERT_TRUE(TapComponent(kStoreStepButton));
    LocalScriptServer* rules = LocalScriptServer::GetInstance();
    ASSERT_TRUE(GoOnAsShown([&] { return rules->GetStat("tutorial") == kTutorialSpaBought; },
                            kNetworkWaitFrames, "the purchase and the store's close"))
        << "spa " << rules->GetStat("recspalevel")
        << "; hints shown: " << ::testing::PrintToString(hintsShown_);
    EXPECT_EQ(rules->GetStat("recspalevel"), 1);
    ExpectTheSpaInTheStudio("bought");

    // The spa stays in the studio over two more starts of the game.
    for (const char* when : {"after the purchase", "a second time"}) {
        QuitAndComeBack(when);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(LocalScriptServer::GetInstance()->GetStat("recspalevel"), 1) << when;
        ExpectTheSpaInTheStudio(when);
    }
    // An upgraded spa shows over a start of the game as well.
    LocalScriptServer::GetInstance()->SetStat("recspalevel", 2);
    QuitAndComeBack("after the upgrade");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(LocalScriptServer::GetInstance()->GetStat("recspalevel"), 2);
    ExpectTheSpaInTheStudio("after the upgrade", 2);
    if (const char* shots = std::getenv("TUNEMOOR_PLAY_SHOTS"))
        GLTest::WritePam(Screenshot(), (fs::path(shots) / "spa_level_2.pam").string());
}

// The store step with GEAR opened before the furniture: the list the
// player picked first gets no pointer (no other item is bought in the spa's
// place), and the tutorial moves on only once the spa is bought, however the
// player leaves the store before that.
class PlayThroughStoreStepGearFirst : public PlayThroughStoreStepRestart {};

TEST_F(PlayThroughStoreStepGearFirst, TheTutorialStillLeadsToTheSpa) {
    ThroughTheFirstSong();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(LocalScriptServer::GetInstance()->GetStat("tutorial"), kTutorialStoreStep) << DescribeGame();
    ASSERT_TRUE(
        GoOnAsShown([&] { return StoreTakesAPress(); }, kNetworkWaitFrames, "a store button to press"));
    ASSERT_TRUE(TapComponent(kStoreStepButton));
    auto* shop = static_cast<Shop*>(Hub().GetChild(HubChild::Shop));
    const std::string gear = kStoreStepShelves + ".ButtonGear";
    ASSERT_TRUE(FramesUntil([&] { return shop->IsStoreOpen() && shop->GetViewMode() == 0 && IsReady(gear); },
                            3 * kFramesPerSecond, "the store's shelves"));
    ASSERT_TRUE(TapComponent(gear));
    ASSERT_TRUE(FramesUntil([&] { return shop->GetViewMode() == 1 && shop->GetCategory() == "upgrade"; },
                            3 * kFramesPerSecond, "the gear list"));

    // From here the player follows Billy, and looks around when he says nothing.
    wanders_ = true;
    LocalScriptServer* rules = LocalScriptServer::GetInstance();
    const int32_t cash = rules->GetStat("cash");
    ASSERT_TRUE(GoOnAsShown([&] { return rules->GetStat("tutorial") != kTutorialStoreStep; },
                            4 * kNetworkWaitFrames, "the store step's end"))
        << "hints shown: " << ::testing::PrintToString(hintsShown_);
    EXPECT_EQ(rules->GetStat("tutorial"), kTutorialSpaBought);
    ASSERT_EQ(rules->GetStat("recspalevel"), 1) << "the tutorial left the store without the spa";
    EXPECT_EQ(rules->GetStat("cash"), cash - 500) << "something besides the spa was bought";
    Frames(1.0f);
    ExpectTheSpaInTheStudio("bought after the gear");
}

// A returning player whose network is down: the game waits for the service
// with its band kept on this device. Loading does not finish, the start
// screen does not come, and the connection error is shown again every 45 s
// of continued absence.
class PlayThroughOfflineReturn : public GamePlayThrough {};

TEST_F(PlayThroughOfflineReturn, LoadingWaitsForTheServiceAndTheConnectionErrorComesBack) {
    ToTheNewBand();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(GetPlayerBandName().empty());

    // The service is gone when the game starts again.
    CloseGame();
    standin_.Stop();
    OpenGame();
    const std::string popup = DialogPanel();
    auto stillLoading = [&] {
        EXPECT_FALSE(Game().IsLoaded());
        EXPECT_EQ(Game().GetLoadingStage(), TunemoorGame::kWaitForServerStage);
        EXPECT_FALSE(Game().IsStartScreenOpen());
    };
    // Not before the watchdog's 45 s.
    Frames(44.0f);
    EXPECT_FALSE(IsShown(popup));
    stillLoading();
    ASSERT_TRUE(
        FramesUntil([&] { return IsShown(popup); }, 2 * kFramesPerSecond, "the connection popup", true));
    stillLoading();

    // The player is told in the game's own popup (no platform box here).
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
    // Touches are not dispatched without the service; Enter answers it.
    EXPECT_TRUE(session_->DialogKey(SDLK_RETURN, false));
    Frame();
    EXPECT_FALSE(IsShown(popup));
    EXPECT_EQ(Gantry::DialogManager::GetInstance().GetQueuedCount(), 0u);
    EXPECT_FALSE(session_->DialogKey(SDLK_ESCAPE, false)) << "with no popup the key is the game's";

    // "Try again" only closes it: 45 s on it is back, and loading still waits.
    Frames(40.0f);
    EXPECT_FALSE(IsShown(popup));
    ASSERT_TRUE(FramesUntil([&] { return IsShown(popup); }, 10 * kFramesPerSecond, "the popup again", true));
    stillLoading();
}

}  // namespace Tunemoor::PlayThrough
