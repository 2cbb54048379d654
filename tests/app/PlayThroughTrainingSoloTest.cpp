// The band's first training from each of its doors, and the musician menu's
// options, each pressed once: by a player past the tutorial, and at the
// tutorial's first solo.
#include "PlayThrough.h"

#include "Source/Game/Scene/EnergyBarNode.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/Band/ContextualMenuOptions.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor::PlayThrough {

namespace {

constexpr const char* kBandButton = ".mainscreen@GameControls.InfoButtonSlot.Slider.InfoButton";
constexpr const char* kHubTrainingButton =
    ".mainscreen@GameControls.TrainingButtonSlot.Slider.TrainingButton";
constexpr const char* kFirstBandSlot = ".BandManager@BandMemberGroup.0";
constexpr const char* kDetailsWindow = ".BandManager@DetailsWindow";
constexpr const char* kDetailsTrain = ".BandManager@DetailsWindow@TrainButton";
constexpr const char* kDetailsBackdrop = ".BandManager@DetailsWindow.Backdrop";
constexpr const char* kBandManagerName = ".BandManager@HeaderArea.BandName";
constexpr const char* kBandSlots = ".BandManager@BandMemberGroup.";
// Summed over red, green and blue: the panel's colour as drawn.
constexpr int kPanelSlack = 24;
// A level reads as its icon's when it starts this close to it.
constexpr float kBesideGap = 24.0f;
constexpr const char* kTrainButton = ".TrainingScreen.ScreenAnchor.TrainingPanel.ButtonGroup.TrainButton";
constexpr const char* kTrainAgain = ".TrainingScreen.ScreenAnchor.TrainingPanel.ButtonGroup.TrainAgainButton";
constexpr const char* kTrainingPicker =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.ClipFrame.PanelContentsBackground.TrainingSelectionArea."
    "TrainingPicker";
constexpr const char* kTrainingBack = ".TrainingScreen.ScreenAnchor.TrainingPanel.HeaderArea.BackButton";
constexpr const char* kTrainingCash =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.HeaderArea.AvailableCashArea.Value";
constexpr const char* kTrainingDrink =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.ClipFrame.PanelContentsBackground.MusicianSelectionArea."
    "DrinkButton";
constexpr const char* kTrainingPanel = ".TrainingScreen.ScreenAnchor.TrainingPanel";
constexpr const char* kMusicianList =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.ClipFrame.PanelContentsBackground.MusicianSelectionArea."
    "MusicianPicker";
const std::string kMenuOption = ".ContextualMenu.ContextualScreen.Menu.";
constexpr const char* kSoloPanelOk = ".ChallengeScreen.ScreenAnchor.SoloPanel@OkButton";
constexpr const char* kSoloPanelBack = ".ChallengeScreen.ScreenAnchor.SoloPanel@BackButton";
constexpr const char* kSoloPanelInspirado = ".ChallengeScreen.ScreenAnchor.SoloPanel@InspiradoValue";
// Enough inspirado for a solo; a tired musician's energy.
constexpr int32_t kSoloInspirado = 90;
constexpr float kTiredEnergy = 3.0f;
// A window's click: the button held a tenth of a second.
constexpr int kClickHoldFrames = 6;
// The room's middle across, the solo's close-up scale, and how much more red
// than green or blue a pixel of the window's red clear colour shows (the
// room's wood and walls stay far below it).
constexpr float kRoomMiddleX = 480.0f;
constexpr float kCloseUpZoom = 1.3f;
constexpr int kClearRedMargin = 120;
// The bits of "tutorial2" the first training's two hints set.
constexpr int32_t kFirstTrainingHints = 0x3;
// A musician whose lyrics stand far above his other abilities.
constexpr int32_t kLyricsAhead = 150;
constexpr const char* kAttributeWords[] = {"LYRICS", "CREATIVITY", "MELODY", "RHYTHM", "POLISH"};
// An energy bar's segment that shows a cost, by the bar's size.
constexpr const char* kCostFills[] = {"energy_sml_yellow.png", "energy_med_yellow.png",
                                      "energy_lge_yellow.png"};

int32_t TrainingSoloStat(const char* name) {
    return BandModel::GetInstance()->GetStat(name);
}

}  // namespace

class PlayThroughTrainingSolo : public GamePlayThrough {
protected:
    TrainingScreen& Training() { return *static_cast<TrainingScreen*>(Hub().GetChild(HubChild::Training)); }

    // A player past the tutorial at the idle hub, no training done yet.
    void ReachTheIdleHub() {
        ToTheNewBand();
        if (HasFatalFailure()) return;
        HandTheStudioOver();
        if (HasFatalFailure()) return;
        ASSERT_EQ(TrainingSoloStat("tutorial2") & kFirstTrainingHints, 0)
            << "a training came before the test's";
    }

    // A click as the window script gives it: a press, the button held a
    // tenth of a second, the release.
    void ClickAt(const Gantry::Vector2& ui) {
        const Gantry::Vector2 window = WindowPointOf(ui);
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchBegan, window.x, window.y);
        for (int i = 0; i < kClickHoldFrames; ++i) Frame();
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchEnded, window.x, window.y);
        Frame();
    }
    void ClickOn(const std::string& path) {
        const Gantry::UIRect box = Find(path)->GetWorldBounds();
        ClickAt({(box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f});
    }

    // The musician tapped in the room; the menu up with the option ready.
    void OpenMenuWith(MusicianHandle* musician, const std::string& option) {
        StudioScene* studio = session_->GetParts().GetStudioScene();
        ClickAt(UiPointOfStudioNode(studio, studio->FindMusicianActor(musician)));
        ContextualMenu& menu = ContextualMenu::Instance();
        ASSERT_TRUE(FramesUntil(
            [&] {
                return menu.IsOpen() && IsReady(option) &&
                       !Find(".ContextualMenu.ContextualScreen")->IsAnimationPlaying("FadeIn", true);
            },
            2 * kFramesPerSecond, option.c_str()));
        // Read for a moment, well inside the menu's five seconds.
        Frames(1.0f);
        ASSERT_TRUE(menu.IsOpen());
    }

    // Whether any of the component lies on screen, drawn.
    bool DrawnOnScreen(const std::string& path) {
        Gantry::Component* component = Find(path);
        if (component == nullptr || !component->IsActive() || component->GetWorldColour().a == 0)
            return false;
        const Gantry::UIRect box = component->GetWorldBounds();
        const Gantry::Vector2 screen = Gantry::UIManager::GetInstance().GetScreenSize();
        return box.x1 > 0.0f && box.y1 > 0.0f && box.x0 < screen.x && box.y0 < screen.y;
    }

    // The hub's band button, then the first member's details window, up to
    // its TRAIN.
    void OpenTheFirstMembersDetails() {
        auto* manager = static_cast<Tunemoor::BandManager*>(Hub().GetChild(HubChild::BandManager));
        ASSERT_TRUE(TapComponent(kBandButton));
        ASSERT_TRUE(FramesUntilPastHints([&] { return manager->IsOpen() && IsReady(kFirstBandSlot); },
                                         5 * kFramesPerSecond, "the band manager's first member"));
        ASSERT_TRUE(TapComponent(kFirstBandSlot));
        ASSERT_TRUE(FramesUntilPastHints([&] { return IsReady(kDetailsWindow) && IsReady(kDetailsTrain); },
                                         5 * kFramesPerSecond, "the details window's TRAIN"));
    }

    // From the press that opens it until TRAIN! is ready, the training's
    // cash figure shows the band's cash on every frame: it rolls only when
    // a training spends.
    void ExpectTheTrainingReady() {
        TrainingScreen& training = Training();
        const std::string cash = FormatNumberLocalized(TrainingSoloStat("cash")).CStr();
        std::set<std::string> shown;
        ASSERT_TRUE(FramesUntil(
            [&] {
                TapHintsAway();
                if (training.IsOpen() && IsShown(kTrainingCash)) shown.insert(ShownText(kTrainingCash));
                return training.IsOpen() && IsReady(kTrainButton) &&
                       training.GetSelectedTraining() != nullptr;
            },
            5 * kFramesPerSecond, "the training's TRAIN!"));
        EXPECT_EQ(shown, std::set<std::string>{cash})
            << "the cash figure counted to " << cash << " through:" << Join(shown);
    }

    // The musician's details stand on the window's own panel, faded in: the
    // band's name and cards under it are hidden, each level stands beside
    // its ability's icon, and the quote stays on the panel clear of the
    // window's other texts and buttons.
    void ExpectTheDetailsWindowOnItsPanel() {
        auto* backdrop = dynamic_cast<Gantry::ComponentVisual*>(Find(kDetailsBackdrop));
        ASSERT_NE(backdrop, nullptr) << "the details window has no panel";
        // The window fades in over 0.3 s once its sequence starts.
        Frames(1.0f);
        EXPECT_EQ(backdrop->GetWorldColour().a, 255) << "the details panel lets the band show through";
        KeepShot("look_band_member_details");
        const GLTest::Image shot = Screenshot();
        ASSERT_FALSE(shot.rgba.empty());
        Gantry::Component* window = Find(kDetailsWindow);
        const Gantry::Colour panel = backdrop->GetWorldColour();
        const Gantry::UIRect onPanel = backdrop->GetWorldBounds();
        // What the window draws itself, beside its panel.
        std::vector<Gantry::UIRect> own;
        std::function<void(Gantry::Component*)> gather = [&](Gantry::Component* c) {
            for (Gantry::Component* d = c->GetFirstChild(); d != nullptr; d = d->GetNextSibling()) {
                if (!d->IsActive() || d == backdrop || std::string(d->GetId().CStr()) == "Border") continue;
                auto* text = dynamic_cast<Gantry::ComponentText*>(d);
                own.push_back(d->GetWorldBounds());
                if (text != nullptr) own.push_back(TextInkOf(*text));
                gather(d);
            }
        };
        gather(window);
        auto inside = [](const Gantry::UIRect& box, float x, float y) {
            return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
        };
        // The band's name and cards under the panel, where the window draws
        // nothing of its own, show the panel.
        std::vector<Gantry::UIRect> under;
        if (auto* name = dynamic_cast<Gantry::ComponentText*>(Find(kBandManagerName)))
            under.push_back(TextInkOf(*name));
        for (int slot = 0; slot < 6; ++slot)
            if (Gantry::Component* card = Find(std::string(kBandSlots) + std::to_string(slot));
                card && card->IsActive())
                under.push_back(card->GetWorldBounds());
        int seen = 0, through = 0;
        for (const Gantry::UIRect& box : under)
            for (float y = box.y0 + 2.0f; y < box.y1; y += 6.0f)
                for (float x = box.x0 + 2.0f; x < box.x1; x += 6.0f) {
                    if (!inside(onPanel, x, y) ||
                        std::any_of(own.begin(), own.end(),
                                    [&](const Gantry::UIRect& r) { return inside(r, x, y); }))
                        continue;
                    const Gantry::Vector2 at = WindowPointOf({x, y});
                    const uint8_t* p = shot.At(static_cast<int>(at.x), static_cast<int>(at.y));
                    ++seen;
                    if (std::abs(p[0] - panel.r) + std::abs(p[1] - panel.g) + std::abs(p[2] - panel.b) >
                        kPanelSlack)
                        ++through;
                }
        EXPECT_GT(seen, 0) << "no part of the band lies under the details panel";
        EXPECT_EQ(through, 0) << through << " of " << seen
                              << " points of the band show through the details panel";
        // Each level beside its ability's icon.
        for (const char* ability : {"Writing", "Creativity", "Melody", "Rhythm", "Polish"}) {
            SCOPED_TRACE(ability);
            const std::string iconPath = std::string(kDetailsWindow) + "@" + ability;
            auto* icon = dynamic_cast<Gantry::ComponentTexture*>(Find(iconPath));
            auto* value = dynamic_cast<Gantry::ComponentText*>(Find(iconPath + "@Value"));
            ASSERT_TRUE(icon != nullptr && value != nullptr);
            EXPECT_FALSE(std::string(value->GetDisplayText().CStr()).empty());
            EXPECT_TRUE(icon->IsActive() && icon->GetWorldColour().a > 0 &&
                        !icon->GetSpriteFrameName().IsEmpty())
                << "the level " << value->GetDisplayText().CStr() << " has no icon";
            const Gantry::UIRect ink = TextInkOf(*value), mark = icon->GetWorldBounds();
            EXPECT_TRUE(ink.x0 >= mark.x1 && ink.x0 - mark.x1 < kBesideGap && ink.y0 < mark.y1 &&
                        ink.y1 > mark.y0)
                << "the level stands apart from its icon";
        }
        // The quote on the panel, clear of the window's other texts and buttons.
        auto* quote = dynamic_cast<Gantry::ComponentText*>(Find(std::string(kDetailsWindow) + "@Quote"));
        ASSERT_NE(quote, nullptr);
        const Gantry::UIRect bio = TextInkOf(*quote);
        EXPECT_TRUE(bio.x0 >= onPanel.x0 && bio.x1 <= onPanel.x1 && bio.y0 >= onPanel.y0 &&
                    bio.y1 <= onPanel.y1)
            << "the quote runs off the panel";
        for (Gantry::Component* c = window->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
            if (!c->IsActive() || c == quote || c == backdrop || std::string(c->GetId().CStr()) == "Border")
                continue;
            auto* text = dynamic_cast<Gantry::ComponentText*>(c);
            const Gantry::UIRect other = text != nullptr ? TextInkOf(*text) : c->GetWorldBounds();
            EXPECT_TRUE(BoxesApart(bio, other)) << "the quote runs over " << c->GetId().CStr();
        }
    }

    // TRAIN! pressed once: the stars fly, the bars fill and the result
    // stands with AGAIN! as its one way on (BACK waits); after AGAIN! BACK
    // leaves.
    void TrainOnceAndLeave() {
        TrainingScreen& training = Training();
        const int32_t cashBefore = TrainingSoloStat("cash");
        ASSERT_LE(training.GetSelectedTraining()->cost, cashBefore);
        ASSERT_TRUE(TapComponent(kTrainButton));
        ASSERT_TRUE(training.IsTrainingInProgress()) << "TRAIN! did not start the training";
        ASSERT_TRUE(FramesUntilPastHints([&] { return training.GetState() == TrainingState::Bars; },
                                         kNetworkWaitFrames, "the training's bars"));
        ASSERT_TRUE(FramesUntilPastHints([&] { return training.GetState() == TrainingState::Done; },
                                         kNetworkWaitFrames, "the training's result"));
        EXPECT_EQ(TrainingSoloStat("cash"), cashBefore - training.GetSelectedTraining()->cost);
        ASSERT_TRUE(FramesUntilPastHints([&] { return IsReady(kTrainAgain); }, 5 * kFramesPerSecond,
                                         "AGAIN! under the result"));
        EXPECT_FALSE(IsReady(kTrainingBack)) << "BACK leaves from the result";
        ASSERT_TRUE(TapComponent(kTrainAgain));
        ASSERT_TRUE(FramesUntilPastHints(
            [&] { return training.GetState() == TrainingState::Idle && IsReady(kTrainingBack); },
            5 * kFramesPerSecond, "BACK after AGAIN!"));
        ASSERT_TRUE(TapComponent(kTrainingBack));
        ASSERT_TRUE(FramesUntilPastHints([&] { return !training.IsOpen(); }, 5 * kFramesPerSecond,
                                         "the training's close"));
    }
};

// The band manager's details window opens the training over itself: the
// manager steps aside (it was drawn over the training, which ran unseen
// under it), the first training runs to its end and BACK brings the
// manager back.
TEST_F(PlayThroughTrainingSolo, TheFirstTrainingFromTheBandManagerRunsInSightAndBack) {
    ReachTheIdleHub();
    if (HasFatalFailure()) return;
    auto* manager = static_cast<Tunemoor::BandManager*>(Hub().GetChild(HubChild::BandManager));
    OpenTheFirstMembersDetails();
    if (HasFatalFailure()) return;
    ExpectTheDetailsWindowOnItsPanel();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TapComponent(kDetailsTrain));
    ExpectTheTrainingReady();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Training().GetMusician(), BandModel::GetInstance()->GetBand()[0]);
    KeepShot("look_training_over_band_manager");
    for (const char* part : {kDetailsWindow, kDetailsTrain, ".BandManager.Backdrop"})
        EXPECT_FALSE(DrawnOnScreen(part)) << part << " is drawn over the training";
    TrainOnceAndLeave();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(FramesUntilPastHints(
        [&] { return manager->IsOpen() && IsReady(kDetailsWindow) && DrawnOnScreen(kDetailsWindow); },
        5 * kFramesPerSecond, "the band manager in sight again"));
}

// The band manager's TRAIN for a tired musician best at lyrics, a drink
// given on the training screen, then the training the list opens on: the
// first training's hint credits the training with no ability it did not
// raise (it said he "got better at LYRICS" after a course for another
// ability), and back to choosing after AGAIN! the musician's row in the
// list shows his energy as it is now, the cost marked on its last segments
// (they rise from the energy shown before the drink).
TEST_F(PlayThroughTrainingSolo, AfterADrinkAndATrainingTheHintAndTheMusicianListShowWhatIsSo) {
    ReachTheIdleHub();
    if (HasFatalFailure()) return;
    ASSERT_GT(TrainingSoloStat("energy_drinks"), 0) << "the road left the band no drink";
    MusicianHandle* musician = BandModel::GetInstance()->GetBand()[0];
    MusicianRecord* record = musician->GetRecord();
    record->energy = 1.0f;
    record->lyrics = kLyricsAhead;
    OpenTheFirstMembersDetails();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TapComponent(kDetailsTrain));
    ExpectTheTrainingReady();
    if (HasFatalFailure()) return;
    TrainingScreen& training = Training();
    ASSERT_EQ(training.GetMusician(), musician);
    // His row: the list's entry for the first member of the roster.
    auto* row =
        dynamic_cast<ComponentEnergyBar*>(Find(std::string(kMusicianList) + ".muso_entry_1.EnergyBar"));
    ASSERT_NE(row, nullptr);
    auto expectTheRowShowsHisEnergy = [&](const char* when) {
        SCOPED_TRACE(when);
        const int32_t now = static_cast<int32_t>(record->energy);
        EXPECT_EQ(row->FindProperty<int32_t>("energyBarValue")->GetValue(), now);
        EnergyBarNode* segments = row->GetBar();
        ASSERT_TRUE(FramesUntil([&] { return segments->GetLevel() == now; }, 3 * kFramesPerSecond,
                                "the row's segments at the musician's energy"));
        // The chosen course's cost is marked on the last of them.
        const int32_t cost = training.GetSelectedTraining()->energyCost;
        ASSERT_LT(segments->GetType(), 3);
        Gantry::SmartPtr<Gantry::SpriteFrame> costFill =
            Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(kCostFills[segments->GetType()]);
        ASSERT_TRUE(costFill);
        for (int32_t i = 0; i < now; ++i)
            EXPECT_EQ(segments->GetSegment(i)->GetSpriteFrame() == costFill.Get(), i >= now - cost)
                << "segment " << i << " of " << now << ", a cost of " << cost;
    };
    expectTheRowShowsHisEnergy("at the opening");

    ASSERT_TRUE(FramesUntil([&] { return IsReady(kTrainingDrink); }, 5 * kFramesPerSecond, "DRINK"));
    const int32_t drinks = TrainingSoloStat("energy_drinks");
    ClickOn(kTrainingDrink);
    ASSERT_TRUE(FramesUntil([&] { return TrainingSoloStat("energy_drinks") == drinks - 1; },
                            kNetworkWaitFrames, "the drink given", true));
    ASSERT_TRUE(
        FramesUntil([&] { return Find(kTrainingPanel)->FindProperty<bool>("inputEnabled")->GetValue(); },
                    5 * kFramesPerSecond, "the panel back after the drink"));
    ASSERT_GE(record->energy, 7.0f) << "the drink left him tired";
    KeepShot("look_training_after_drink");

    const BandModel::TrainingType* course = training.GetSelectedTraining();
    ASSERT_NE(course, nullptr);
    ASSERT_EQ(course->attributeMask & 1u, 0u)
        << course->name << " raises lyrics: the hint's check needs another";
    ASSERT_TRUE(TapComponent(kTrainButton));
    ASSERT_TRUE(training.IsTrainingInProgress()) << "TRAIN! did not start the training";
    // The first training's hint as it stands, read before it is tapped away.
    std::string hint;
    auto readTheHint = [&] {
        const auto& queue = HintController::GetInstance().GetQueue();
        if (IsReady(kHintMain) && !queue.empty() && queue.front()->name == "firstTrainingGood")
            hint = ShownText(kHintText);
        TapHintsAway();
    };
    ASSERT_TRUE(FramesUntil(
        [&] {
            readTheHint();
            return training.GetState() == TrainingState::Done;
        },
        kNetworkWaitFrames, "the training's result", true));
    KeepShot("look_training_result_after_drink");
    ASSERT_TRUE(FramesUntil(
        [&] {
            readTheHint();
            return !hint.empty();
        },
        5 * kFramesPerSecond, "the first training's hint"));
    SCOPED_TRACE("the hint: " + hint);
    EXPECT_EQ(hint.find('['), std::string::npos) << "a token stays in the hint";
    std::string said = hint;
    for (char& c : said) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int a = 0; a < 5; ++a)
        if ((course->attributeMask & (1u << a)) == 0)
            EXPECT_EQ(said.find(std::string("BETTER AT ") + kAttributeWords[a]), std::string::npos)
                << course->name << " raised no " << kAttributeWords[a];

    ASSERT_TRUE(FramesUntilPastHints([&] { return IsReady(kTrainAgain); }, 5 * kFramesPerSecond,
                                     "AGAIN! under the result"));
    ASSERT_TRUE(TapComponent(kTrainAgain));
    ASSERT_TRUE(FramesUntilPastHints([&] { return training.GetState() == TrainingState::Idle; },
                                     5 * kFramesPerSecond, "choosing again after AGAIN!"));
    ASSERT_LT(record->energy, 7.0f) << "the training spent no energy";
    expectTheRowShowsHisEnergy("back to choosing");
    KeepShot("look_training_again_after_drink");
}

// The hub's training button opens it over the hub: the first training
// there runs to its end and BACK returns to the hub.
TEST_F(PlayThroughTrainingSolo, TheFirstTrainingFromTheHubRunsToItsEndAndBack) {
    ReachTheIdleHub();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TapComponent(kHubTrainingButton));
    ExpectTheTrainingReady();
    if (HasFatalFailure()) return;
    TrainOnceAndLeave();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(FramesUntilPastHints([&] { return IsReady(kHubTrainingButton); }, 5 * kFramesPerSecond,
                                     "the hub's training button again"));
}

// Opened a second time, the course list holds each course once and rests
// with the chosen course in its frame, its name clear of its price; a click
// on the course under the frame brings that one into the frame.
TEST_F(PlayThroughTrainingSolo, TheCourseListRestsWithItsChoiceInTheFrameAtEveryOpening) {
    ReachTheIdleHub();
    if (HasFatalFailure()) return;
    auto picker = [&] { return dynamic_cast<ComponentVEKList*>(Find(kTrainingPicker)); };
    std::vector<BandModel::TrainingType> catalogue;
    BandModel::GetInstance()->CopyTrainingTypes(catalogue);
    auto expectTheChoiceInTheFrame = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_NE(picker(), nullptr);
        ASSERT_TRUE(FramesUntil([&] { return !picker()->IsMoving() && !picker()->IsScrollToActive(); },
                                5 * kFramesPerSecond, "the course list at rest"));
        EXPECT_EQ(picker()->GetItemCount(), static_cast<int32_t>(catalogue.size()));
        Gantry::ComponentVisual* current = picker()->GetCurrentItem();
        ASSERT_NE(current, nullptr);
        const Gantry::UIRect entry = current->GetWorldBounds();
        const Gantry::UIRect frame = Find(std::string(kTrainingPicker) + ".SelectionFrame")->GetWorldBounds();
        EXPECT_NEAR(entry.y0, frame.y0, 0.5f);
        EXPECT_NEAR(entry.y1, frame.y1, 0.5f);
        auto* name = dynamic_cast<Gantry::ComponentText*>(
            Find(std::string(kTrainingPicker) + "." + current->GetId().CStr() + ".Name"));
        auto* cost = dynamic_cast<Gantry::ComponentText*>(
            Find(std::string(kTrainingPicker) + "." + current->GetId().CStr() + ".Cost"));
        ASSERT_TRUE(name != nullptr && cost != nullptr);
        EXPECT_TRUE(BoxesApart(TextInkOf(*name), TextInkOf(*cost))) << "the course's name over its price";
    };
    for (const char* opening : {"first opening", "second opening"}) {
        ASSERT_TRUE(TapComponent(kHubTrainingButton));
        ExpectTheTrainingReady();
        if (HasFatalFailure()) return;
        expectTheChoiceInTheFrame(opening);
        if (HasFatalFailure()) return;
        if (opening[0] == 's') {
            // The course half out of the list above the frame shows nothing
            // over the header: above the list the panel is as bare as beside it.
            ASSERT_TRUE(FramesUntil([&] { return picker()->IsTouchable(); }, 5 * kFramesPerSecond,
                                    "the panel slid in"));
            const GLTest::Image shot = Screenshot();
            const float listTop = picker()->GetWorldBounds().y0;
            auto pixel = [&](float x, float y) {
                const Gantry::Vector2 w = WindowPointOf({x, y});
                return shot.At(static_cast<int>(w.x), static_cast<int>(w.y));
            };
            const uint8_t* overList = pixel(480.0f, listTop - 30.0f);
            const uint8_t* beside = pixel(200.0f, listTop - 30.0f);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(overList[c], beside[c], 8) << "channel " << c << " above the course list";
            // Once the panel has slid in, a click on the course under the
            // frame brings that course into it.
            ASSERT_TRUE(FramesUntil([&] { return picker()->IsTouchable(); }, 5 * kFramesPerSecond,
                                    "the course list taking touches"));
            const int32_t next = picker()->GetCurrentIndex() + 1;
            ASSERT_LT(next, picker()->GetItemCount());
            ClickOn(std::string(kTrainingPicker) + "." + picker()->GetItem(next)->GetId().CStr());
            expectTheChoiceInTheFrame("after a click on the next course");
            EXPECT_EQ(picker()->GetCurrentIndex(), next);
        }
        ASSERT_TRUE(TapComponent(kTrainingBack));
        ASSERT_TRUE(FramesUntilPastHints([&] { return !Training().IsOpen() && IsReady(kHubTrainingButton); },
                                         5 * kFramesPerSecond, "the hub after BACK"));
    }
}

// A song in its recording: a tired musician's menu gives a drink at the
// first press of DRINK, and a playing musician's menu starts the solo at
// the first press of SOLO, whose panel shows the player's inspirado from
// its first frame; the solo's close-up keeps the room to the window's edges.
TEST_F(PlayThroughTrainingSolo, TheMenusDrinkAndSoloActAtTheirFirstPress) {
    ReachTheIdleHub();
    if (HasFatalFailure()) return;
    BandModel* model = BandModel::GetInstance();
    LocalScriptServer::GetInstance()->SetStat("inspirado", kSoloInspirado);
    model->OnCurrencyChanged.Raise(kCounterMaskAll, model, 0);
    UIController* settings = Hub().GetChild(HubChild::SongSettings);
    UIController* assign = Hub().GetChild(HubChild::AssignMusicians);
    ASSERT_TRUE(FramesUntilPastHints([&] { return IsLive(kRecordButton); }, kNetworkWaitFrames, "RECORD"));
    ASSERT_TRUE(TapComponent(kRecordButton));
    ASSERT_TRUE(FramesUntilPastHints([&] { return settings->IsOpen() && IsReady(kSettingsNext); },
                                     kNetworkWaitFrames, "the song settings' Next"));
    ASSERT_TRUE(TapComponent(kSettingsNext));
    ASSERT_TRUE(FramesUntilPastHints(
        [&] {
            if (assign->IsOpen() && IsReady(kAssignNext)) TapComponent(kAssignNext);
            return model->GetPhase() == kPhaseRecording && !assign->IsOpen();
        },
        4 * kNetworkWaitFrames, "the recording"));
    Frames(1.0f);
    // The player farthest from the room's middle: the close-up on him shows
    // the room nearest its sides.
    StudioScene* studio = session_->GetParts().GetStudioScene();
    MusicianHandle* soloist = nullptr;
    float farthest = -1.0f;
    for (MusicianHandle* m : model->GetBand()) {
        SceneNode* actor = studio->FindMusicianActor(m);
        if (actor == nullptr || !SoloContextOption::CanMusicianSolo(m)) continue;
        const float off = std::abs(actor->GetPosition().x - kRoomMiddleX);
        if (off > farthest) farthest = off, soloist = m;
    }
    ASSERT_NE(soloist, nullptr) << "nobody plays a part in the recording";

    MusicianHandle* tired = model->GetBand().back();
    tired->GetRecord()->energy = kTiredEnergy;
    const int32_t drinks = TrainingSoloStat("energy_drinks");
    OpenMenuWith(tired, kMenuOption + "Drink.button");
    if (HasFatalFailure()) return;
    ClickOn(kMenuOption + "Drink.button");
    EXPECT_TRUE(FramesUntil([&] { return TrainingSoloStat("energy_drinks") == drinks - 1; },
                            kNetworkWaitFrames, "the drink given at the first press", true));
    EXPECT_GT(tired->GetRecord()->energy, kTiredEnergy);
    Frames(1.0f);

    auto* challenge = static_cast<ChallengeScreen*>(Hub().GetChild(HubChild::Challenge));
    OpenMenuWith(soloist, kMenuOption + "Solo.button");
    if (HasFatalFailure()) return;
    ClickOn(kMenuOption + "Solo.button");
    ASSERT_TRUE(challenge->IsOpen()) << "the first press of SOLO did not open the solo";
    EXPECT_EQ(challenge->GetMusician(), soloist);
    const std::string inspirado = FormatNumberLocalized(kSoloInspirado).CStr();
    std::set<std::string> shown;
    ASSERT_TRUE(FramesUntilPastHints(
        [&] {
            if (IsShown(kSoloPanelInspirado)) shown.insert(ShownText(kSoloPanelInspirado));
            return IsReady(kSoloPanelOk);
        },
        5 * kFramesPerSecond, "the solo panel's OK"));
    EXPECT_EQ(shown, std::set<std::string>{inspirado})
        << "the inspirado figure counted to " << inspirado << " through:" << Join(shown);
    ASSERT_TRUE(TapComponent(kSoloPanelBack));
    EXPECT_TRUE(FramesUntilPastHints([&] { return !challenge->IsOpen(); }, 5 * kFramesPerSecond,
                                     "the solo panel's close"));

    // The solo itself: the room closes up on the soloist, and the window's
    // red clear colour shows down neither side.
    Frames(1.0f);
    OpenMenuWith(soloist, kMenuOption + "Solo.button");
    if (HasFatalFailure()) return;
    ClickOn(kMenuOption + "Solo.button");
    ASSERT_TRUE(FramesUntilPastHints([&] { return IsReady(kSoloPanelOk); }, 5 * kFramesPerSecond,
                                     "the solo panel's OK"));
    ASSERT_TRUE(TapComponent(kSoloPanelOk));
    ASSERT_TRUE(FramesUntilPastHints(
        [&] {
            return model->GetPhase() == kPhaseSolo && std::abs(studio->GetScale() - kCloseUpZoom) < 1e-3f;
        },
        5 * kFramesPerSecond, "the solo's close-up"));
    Frames(0.5f);
    const GLTest::Image shot = Screenshot();
    ASSERT_FALSE(shot.rgba.empty());
    for (const int x : {0, shot.width - 1}) {
        int red = 0;
        for (int y = 0; y < shot.height; ++y) {
            const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
            if (p[0] - std::max(p[1], p[2]) > kClearRedMargin) ++red;
        }
        EXPECT_EQ(red, 0) << red << " pixels of the clear colour down the window's "
                          << (x == 0 ? "left" : "right") << " edge in the close-up on " << soloist->name
                          << " at x " << studio->FindMusicianActor(soloist)->GetPosition().x;
    }
}

// The solo game's SOLO! button keeps the generic sheet's blue face once the
// game has loaded: the musician menu's sheet, loaded later, brings a face of
// its own for the menu's SOLO and must not take the game button's place.
TEST_F(PlayThroughTrainingSolo, TheSoloGamesButtonDrawsTheGenericSheetsFace) {
    FirstStart();
    if (HasFatalFailure()) return;
    ASSERT_NE(Find(".ContextualMenu"), nullptr) << "the musician menu is not prebuilt";
    // Built as the solo game builds it when a solo starts.
    Gantry::UIManager::GetInstance().DisplayScreen("ChallengeGameScreen");
    auto* face = dynamic_cast<Gantry::ComponentTexture*>(
        Find("ChallengeGameScreen.SoloGameScreen@NewMp3Solo@SoloButton.ComponentCappedSprite"));
    ASSERT_NE(face, nullptr) << "the solo game's SOLO! button is not built";
    Gantry::SpriteFrameCache& frames = Gantry::SpriteFrameCache::GetInstance();
    const Gantry::SmartPtr<Gantry::SpriteFrame> generic = frames.GetSpriteFrame("audition_card.png");
    const Gantry::SmartPtr<Gantry::SpriteFrame> menu = frames.GetSpriteFrame("btn_train.png");
    ASSERT_TRUE(generic && menu) << "a sheet the game loads at start is missing";
    ASSERT_NE(generic->texture.Get(), menu->texture.Get());
    const Gantry::SmartPtr<Gantry::SpriteFrame> drawn =
        frames.GetSpriteFrame(face->GetSpriteFrameName().CStr());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->texture.Get(), generic->texture.Get())
        << face->GetSpriteFrameName().CStr() << " is drawn from the musician menu's sheet";
    EXPECT_EQ(face->GetTexture(), generic->texture.Get()) << "the button shows another sheet's page";
}

// The tutorial's first solo, as a player at a window takes it: the prompt's
// OK, a click on a musician the hand does not point at and, well inside the
// menu's five seconds, a click on SOLO, which opens his solo there and then.
TEST_F(PlayThroughTrainingSolo, TheTutorialsFirstSoloOpensAtTheFirstPressOfSolo) {
    int pressed = 0;
    whileTheSoloHandPoints_ = [&](StudioScene& studio) {
        ++pressed;
        auto* challenge = static_cast<ChallengeScreen*>(Hub().GetChild(HubChild::Challenge));
        MusicianHandle* other = nullptr;
        for (MusicianHandle* m : BandModel::GetInstance()->GetBand())
            if (studio.FindMusicianActor(m) != nullptr &&
                studio.FindMusicianActor(m) != studio.GetHintFrom() &&
                SoloContextOption::CanMusicianSolo(m) && m->GetRecord() != nullptr &&
                m->GetRecord()->energy > 0.0f)
                other = m;
        ASSERT_NE(other, nullptr) << "nobody beside the hinted musician plays a part";
        OpenMenuWith(other, kMenuOption + "Solo.button");
        if (HasFatalFailure()) return;
        ClickOn(kMenuOption + "Solo.button");
        ASSERT_TRUE(challenge->IsOpen()) << "the first press of SOLO did not open the tutorial's solo";
        EXPECT_EQ(challenge->GetMusician(), other);
    };
    ThroughTheFirstSong();
    if (HasFatalFailure()) return;
    EXPECT_EQ(pressed, 1) << "the road met no hand pointing at the first solo's musician";
}

// The tutorial's first solo at a reader's pace: the hinted musician's menu,
// read for a second and a half, keeps the prompt away and takes the first
// press of SOLO (a player once saw the menu gone and the prompt back after a
// slow press: the menu had closed itself five seconds after it opened).
TEST_F(PlayThroughTrainingSolo, TheTutorialsSoloMenuReadAWhileTakesTheFirstPressOfSolo) {
    constexpr int kReadFrames = kFramesPerSecond * 3 / 2;
    int pressed = 0;
    whileTheSoloHandPoints_ = [&](StudioScene& studio) {
        ++pressed;
        auto* challenge = static_cast<ChallengeScreen*>(Hub().GetChild(HubChild::Challenge));
        auto* actor = dynamic_cast<MusicianActor*>(studio.GetHintFrom());
        ASSERT_NE(actor, nullptr) << "the hand points at no musician";
        MusicianHandle* soloist = actor->GetMusician();
        ContextualMenu& menu = ContextualMenu::Instance();
        const std::string solo = kMenuOption + "Solo.button";
        // Where the hand rests in its tap (lowest and furthest left), its
        // fingertip, the picture's lower left corner, is on the middle of his
        // figure, which stands in the middle of its frame: within an eighth
        // of the frame's width of its middle across, and no lower than that
        // below its middle (the tip rested on the figure's edge by his
        // knees, and read as pointing between two musicians).
        SpriteNode* hand = studio.GetGiantHand();
        ASSERT_TRUE(hand != nullptr && hand->IsVisible());
        float rest[4] = {1e9f, 0.0f, 0.0f, 0.0f}, body[4];
        for (int frame = 0; frame < kFramesPerSecond + kFramesPerSecond / 10; ++frame) {
            float box[4];
            studio.GetActorBounds(hand, box);
            if (box[0] < rest[0]) std::copy_n(box, 4, rest);
            Frame();
        }
        studio.GetActorBounds(actor, body);
        const float eighth = (body[2] - body[0]) / 8.0f, middleX = (body[0] + body[2]) * 0.5f;
        EXPECT_TRUE(std::abs(rest[0] - middleX) <= eighth && rest[3] >= body[1] &&
                    rest[3] <= (body[1] + body[3]) * 0.5f + eighth)
            << "the fingertip rests at (" << rest[0] << "," << rest[3] << "), the musician's frame is ("
            << body[0] << "," << body[1] << ")-(" << body[2] << "," << body[3] << ")";
        ClickAt(UiPointOfStudioNode(&studio, actor));
        ASSERT_TRUE(FramesUntil([&] { return menu.IsOpen() && IsReady(solo); }, 2 * kFramesPerSecond,
                                "SOLO on the hinted musician's menu"));
        int promptFrames = 0;
        for (int frame = 0; frame < kReadFrames; ++frame) {
            Frame();
            if (IsShown(kHintMain)) ++promptFrames;
        }
        EXPECT_EQ(promptFrames, 0) << "the prompt came back over the menu";
        ASSERT_TRUE(menu.IsOpen()) << "the menu closed before its time";
        ClickOn(solo);
        ASSERT_TRUE(challenge->IsOpen()) << "the first press of SOLO did not open the tutorial's solo";
        EXPECT_EQ(challenge->GetMusician(), soloist);
    };
    FirstStart();
    if (HasFatalFailure()) return;
    NewBand();
    if (HasFatalFailure()) return;
    FirstSong();
    if (HasFatalFailure()) return;
    EXPECT_EQ(pressed, 1) << "the road met no hand pointing at the first solo's musician";
}

}  // namespace Tunemoor::PlayThrough
