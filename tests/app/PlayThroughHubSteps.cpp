// The road's steps at the hub once the first song is out: the store, the
// band manager, training, the quests and information screens, the menu slider.
#include "PlayThrough.h"

#include <cstdio>
#include <limits>
#include <string_view>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/GameCamera.h"
#include "Source/Game/Scene/LabelNode.h"
#include "Source/Game/Scene/RoomGlow.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Scene/SpeechBubbleNode.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Screens/Band/AssignMusicians.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/Screens/Hub/HubHud.h"
#include "Source/Game/Screens/Progress/InfoScreen.h"
#include "Source/Game/Screens/Progress/QuestsScreen.h"
#include "Source/Game/Screens/Song/SongCharts.h"
#include "Source/Game/Screens/Store/Shop.h"
#include "Source/Game/UI/ComponentCappedSprite.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextBlock.h"
#include "engine/services/ServiceInterfaces.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor::PlayThrough {

namespace {

constexpr const char* kStoreButton = ".mainscreen@GameControls.StoreButtonSlot.Slider.StoreButton";
constexpr const char* kBandButton = ".mainscreen@GameControls.InfoButtonSlot.Slider.InfoButton";
constexpr const char* kQuestsButton = ".mainscreen@GameControls.QuestsButtonSlot.Slider.InfoButton";
constexpr const char* kTrainingButton = ".mainscreen@GameControls.TrainingButtonSlot.Slider.TrainingButton";
constexpr const char* kHomeTab = ".mainscreen@HomeButtonTab";
constexpr const char* kSliderContainer = ".mainscreen@SliderContainer";
const std::string kSlider = ".mainscreen@SliderMenu";

const std::string kStoreClipper = ".Shop.CenterAnchor.FloatingContainer.Clipper";
const std::string kStoreRows = kStoreClipper + ".ItemListArea.ItemListRecycling";
constexpr const char* kStoreBack = ".Shop.CenterAnchor.FloatingContainer.HeaderArea.BackButton";
constexpr const char* kStoreExit = ".Shop.CenterAnchor.FloatingContainer.HeaderArea.ExitButton";
constexpr const char* kStoreConfirm = ".Import.CenterAnchor.ShopPopup.ShopPopupScreen.ConfirmButton";
constexpr const char* kStorePopup = ".Import.CenterAnchor.ShopPopup";
constexpr const char* kStorePopupPanel = ".Import.CenterAnchor.ShopPopup.Backdrop";
constexpr const char* kStorePopupTitle = ".Import.CenterAnchor.ShopPopup.ShopPopupScreen.TitleLabel";
constexpr const char* kStorePopupName = ".Import.CenterAnchor.ShopPopup.ShopPopupScreen.ItemName";
// How far a frame's pixel may stray from a plain panel's colour (three channels in all).
constexpr int kPanelColourSlack = 24;
// The cheapest spa: bought on the furniture shelf, shown in the studio as
// the tub the statistic "recspalevel" switches on.
constexpr const char* kSpaItem = "the_leaker";
constexpr const char* kSpaStat = "recspalevel";
constexpr const char* kSpaNode = "spa_1";
// The energy of the tired musician sent to the spa (one point short of full),
// and the mouse's steps across the room.
constexpr float kSpaTiredEnergy = 6.0f;
constexpr int kSpaDragSteps = 12;
// One point of rest at the first spa takes a minute; the cap leaves room.
constexpr int kSpaRestFrames = 75 * kFramesPerSecond;
// The lines the translations hold for a musician full of energy again.
constexpr int kEnergyFullBarks = 8;
constexpr const char* kHintPanel = ".Hints.ScreenAnchor.AssBoxPanel";
constexpr const char* kDrinkOption = ".ContextualMenu.ContextualScreen.Menu.Drink.button";
constexpr const char* kGameControls = ".mainscreen@GameControls";
constexpr const char* kSongSlotPlayer = ".mainscreen@GameControls.Mp3Slot.Mp3";
constexpr const char* kManagerHire = ".BandManager@ButtonGroup@Hire";
constexpr const char* kManagerHirePanel = ".BandManager@HirePanel";
constexpr const char* kManagerCampaigns = ".BandManager@HirePanel.AuditionButtons@AuditionType_";
constexpr const char* kManagerHurry = ".BandManager@HirePanel.AuditionTimer@HurryButton";
constexpr const char* kManagerContacts = ".BandManager@ContactsPanel";
constexpr const char* kManagerBack = ".BandManager.CenterAnchor@HeaderArea@Back";
constexpr const char* kManagerBackdrop = ".BandManager.Backdrop";
// The cheapest campaign runs five minutes when not hurried.
constexpr int kAuditionFrames = 330 * kFramesPerSecond;

constexpr const char* kTrainButton = ".TrainingScreen.ScreenAnchor.TrainingPanel.ButtonGroup.TrainButton";
constexpr const char* kTrainConfirm =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.ButtonGroup.TrainAgainButton";
constexpr const char* kTrainingPicker =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.ClipFrame.PanelContentsBackground.TrainingSelectionArea."
    "TrainingPicker";
constexpr const char* kTrainingBack = ".TrainingScreen.ScreenAnchor.TrainingPanel.HeaderArea.BackButton";
constexpr const char* kTrainingPanel = ".TrainingScreen.ScreenAnchor.TrainingPanel";
constexpr const char* kTrainingBackdrop = ".TrainingScreen.ScreenAnchor.TrainingPanel.Backdrop";
constexpr const char* kTrainingStage = ".TrainingScreen.ScreenAnchor.TrainingPanel.TrainingTypeReplicaArea";
constexpr const char* kTrainingBars =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.TrainingTypeReplicaArea.DuringTrainingArea.BarsArea."
    "AttributeArea_";
constexpr const char* kMusicianPicker =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.ClipFrame.PanelContentsBackground.MusicianSelectionArea."
    "MusicianPicker";
constexpr const char* kMusicianDrink =
    ".TrainingScreen.ScreenAnchor.TrainingPanel.ClipFrame.PanelContentsBackground.MusicianSelectionArea."
    "DrinkButton";
constexpr const char* kQuestsOk = ".QuestsScreen@ChallengesWindow@OKButton";
constexpr const char* kQuestsNext = ".QuestsScreen@NextButton";
constexpr const char* kRewardQuestText = ".QuestsScreen@QuestCompletedPanel@ChallengeContainer@QuestText";
constexpr const char* kRewardPlate = ".QuestsScreen@QuestCompletedPanel@ChallengeContainer@Plate";
constexpr const char* kRewardCover = ".QuestsScreen@QuestCompletedPanel@Cover";
const std::string kQuestRow = ".QuestsScreen@ChallengesWindow@QuestPanel";
constexpr const char* kQuestsHeader[] = {".QuestsScreen@BandRankWindow@BandRankText",
                                         ".QuestsScreen@BandRankWindow@LvlLbl"};
constexpr int kQuestSlots = 3;
// The tutorial's quests before the rest in the spa: the first song, the
// first solo and the first furniture.
constexpr const char* kQuestsBeforeTheRest[] = {"quest_num_songs", "quest_num_solos", "quest_buy_furniture"};
constexpr const char* kRestQuest = "quest_rest_100";
constexpr const char* kHintMarker = ".Hints@GameLayerSprite_";
const std::string kHubCounters = ".PlayerAttributes.BucketsContainer.";
// What the HUD always shows over the room: its counters and its buttons.
const std::string kHudParts[] = {kHubCounters + "FameButton",
                                 kHubCounters + "CashButton",
                                 kHubCounters + "InspiradoButton",
                                 ".PlayerAttributes@EnergyDrinkCounter",
                                 kRecordButton,
                                 kStoreButton,
                                 kQuestsButton};
constexpr const char* kHintImage = ".Hints.ScreenAnchor.AssBoxPanel.HintImages.Image1";
constexpr const char* kInfoBack = ".InfoScreen.InfoPanel@BackButton";
constexpr const char* kInfoPanel = ".InfoScreen.InfoPanel";
constexpr int kInfoScrollSteps = 12;
constexpr const char* kLaterSongName = "Second Wind";

constexpr const char* kTutorialStat = "tutorial";
constexpr int32_t kEarnedCash = 20000;
constexpr int32_t kEarnedDrinks = 30;
// The step the game records once the tutorial's quests hand the studio over.
constexpr int32_t kTutorialOver = 13;
// The tutorial's spa and drink steps: the tub bought, the rest asked for, the
// drink asked for, the drink given.
constexpr int32_t kTutorialStore = 8;
constexpr int32_t kTutorialSpaBought = 9;
constexpr int32_t kTutorialSpaAsked = 10;
constexpr int32_t kTutorialDrinkAsked = 11;
constexpr int32_t kTutorialDrinkGiven = 12;

int32_t Stat(const char* name) {
    return LocalScriptServer::GetInstance()->GetStat(name);
}

bool Apart(const Gantry::UIRect& a, const Gantry::UIRect& b) {
    return a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
}

Gantry::Vector3 PositionOf(Gantry::Component* component) {
    auto* position = component->FindProperty<Gantry::Vector3>("position");
    return position != nullptr ? position->GetValue() : Gantry::Vector3{};
}

bool IsPlaying(const char* path, const char* animation) {
    Gantry::Component* component = Gantry::UIManager::GetInstance().FindComponent(path);
    return component != nullptr && component->IsAnimationPlaying(animation, true);
}

}  // namespace

// The purchase announcement stands on its own panel, not over the list rows:
// next to each of its texts and its button, and in its corners, the frame
// shows the panel's colour.
void GamePlayThrough::ExpectTheAnnouncementOnItsPanel() {
    ASSERT_TRUE(FramesUntil([&] { return !IsPlaying(kStorePopup, "reveal"); }, 2 * kFramesPerSecond,
                            "the announcement's reveal"));
    Frame();
    auto* panel = dynamic_cast<Gantry::ComponentVisual*>(Find(kStorePopupPanel));
    ASSERT_NE(panel, nullptr) << "the announcement has no panel";
    ASSERT_TRUE(panel->IsActive()) << "the announcement's panel is not shown";
    const Gantry::Colour colour = panel->GetWorldColour();
    const Gantry::UIRect box = panel->GetWorldBounds();
    std::vector<Gantry::Vector2> spots = {{box.x0 + 10, box.y0 + 10},
                                          {box.x1 - 10, box.y0 + 10},
                                          {box.x0 + 10, box.y1 - 10},
                                          {box.x1 - 10, box.y1 - 10}};
    for (const char* part : {kStorePopupTitle, kStorePopupName, kStoreConfirm}) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(part));
        ASSERT_NE(visual, nullptr) << part;
        const Gantry::UIRect r = visual->GetWorldBounds();
        EXPECT_TRUE(r.x0 >= box.x0 && r.x1 <= box.x1 && r.y0 >= box.y0 && r.y1 <= box.y1)
            << part << " lies outside the announcement's panel";
        spots.push_back({box.x0 + 10, (r.y0 + r.y1) / 2});
    }
    KeepShot("hub_store_announcement");
    std::printf("[ hub ] the announcement's panel: %.0f,%.0f to %.0f,%.0f\n", box.x0, box.y0, box.x1, box.y1);
    ExpectFrameColourAt(spots, colour, kPanelColourSlack, "the announcement's panel");
}

// The reward page covers the list: where the list's rows lie beside the
// page's own quest, the frame shows the page's cover, not the rows' info
// buttons (their go buttons are off until an empty slot offers one), and
// the rows take no touches. The header stands clear
// of the HUD's counters, which show while the rewards fly to them.
void GamePlayThrough::ExpectTheRewardPageOverTheList() {
    auto* cover = dynamic_cast<Gantry::ComponentVisual*>(Find(kRewardCover));
    ASSERT_NE(cover, nullptr) << "the reward page has no cover";
    ASSERT_TRUE(cover->IsActive());
    const Gantry::UIRect page = Find(kRewardPlate)->GetWorldBounds();
    std::vector<Gantry::Vector2> spots;
    for (int slot = 0; slot < kQuestSlots; ++slot) {
        const std::string row = kQuestRow + std::to_string(slot);
        for (const char* part : {"@HireButton", "@InfoButton", "@Plate"}) {
            Gantry::Component* c = Find(row + part);
            ASSERT_NE(c, nullptr) << row << part;
            if (!c->IsActive()) continue;  // a row's button that is off draws nothing to cover
            const Gantry::UIRect r = c->GetWorldBounds();
            const Gantry::Vector2 centre{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
            if (centre.y > page.y0 - 10 && centre.y < page.y1 + 10) continue;  // under the page's own quest
            spots.push_back(std::string(part) == "@Plate" ? Gantry::Vector2{r.x1 - 10, centre.y} : centre);
        }
        Gantry::Component* panel = Find(row);
        auto* input = panel->FindProperty<bool>("inputEnabled");
        EXPECT_TRUE(input != nullptr && !input->GetValue()) << row << " takes touches under the reward page";
    }
    ASSERT_FALSE(spots.empty());
    ExpectFrameColourAt(spots, cover->GetWorldColour(), kPanelColourSlack, "the reward page's cover");
    for (const char* header : kQuestsHeader) {
        Gantry::Component* text = Find(header);
        ASSERT_NE(text, nullptr) << header;
        for (const std::string& counter :
             {kHubCounters + "FameButton", kHubCounters + "CashButton", kHubCounters + "InspiradoButton",
              std::string(".PlayerAttributes@EnergyDrinkCounter")}) {
            Gantry::Component* c = Find(counter);
            if (c == nullptr || !c->IsActive()) continue;
            EXPECT_TRUE(Apart(text->GetWorldBounds(), c->GetWorldBounds()))
                << header << " runs over " << counter;
        }
    }
}

// The rewards a completed quest shows lie side by side on its card, each as
// its pickup (the coin chest, the bulb, the can, the star, a genre's or a
// theme's icon) over its amount. Measured in the frame, as the player sees
// them: what each reward draws between the card's description and its
// amount (the pickup with its shadow) stands whole on the card, centred over
// the amount and clear of it, in one piece (a shadow under a foot, not
// apart from it), and the pictures are of one size: a huge coin chest beside
// a small record or bulb is not.
void GamePlayThrough::ExpectTheRewardIconsOfOneSize() {
    static constexpr int kInkOff = 90;           // summed over red, green and blue, against the card
    static constexpr float kHalfColumn = 70.0f;  // the rewards stand 150 apart
    static constexpr float kAboveIcon = 25.0f;   // the description ends above it
    static constexpr float kOffCentre = 8.0f;
    static constexpr float kLeastSide = 24.0f;
    static constexpr float kMostApart = 1.5f;
    static const std::string kContainer = ".QuestsScreen@QuestCompletedPanel@ChallengeContainer";
    auto* plate = dynamic_cast<Gantry::ComponentVisual*>(Find(kRewardPlate));
    ASSERT_NE(plate, nullptr);
    const Gantry::Colour card = plate->GetWorldColour();
    const Gantry::UIRect page = plate->GetWorldBounds();
    const GLTest::Image shot = Screenshot();
    ASSERT_FALSE(shot.rgba.empty());
    auto drawnAt = [&](float x, float y) {
        const Gantry::Vector2 at = WindowPointOf({x, y});
        const int wx = static_cast<int>(at.x), wy = static_cast<int>(at.y);
        if (wx < 0 || wy < 0 || wx >= shot.width || wy >= shot.height) return false;
        const uint8_t* p = &shot.rgba[(static_cast<size_t>(wy) * shot.width + wx) * 4];
        return std::abs(p[0] - card.r) + std::abs(p[1] - card.g) + std::abs(p[2] - card.b) > kInkOff;
    };
    std::vector<std::pair<std::string, float>> drawn;
    for (int n = 1; n <= 3; ++n) {
        const std::string icon = kContainer + "@RewardIcon" + std::to_string(n);
        auto* amount = dynamic_cast<Gantry::ComponentText*>(Find(icon + "@RewardText" + std::to_string(n)));
        Gantry::Component* place = Find(icon);
        ASSERT_TRUE(amount != nullptr && place != nullptr) << icon;
        if (!place->IsActive() || amount->GetDisplayText().Length() == 0) continue;
        const Gantry::UIRect under = TextInkOf(*amount);
        const Gantry::UIRect spot = place->GetWorldBounds();
        const float middle = (under.x0 + under.x1) / 2;
        // The column above the amount, as far as the card reaches.
        const float x0 = middle - kHalfColumn, x1 = middle + kHalfColumn;
        const float y0 = std::max(page.y0, spot.y0 - kAboveIcon), y1 = under.y0 - 1;
        Gantry::UIRect box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        std::vector<bool> rows;
        for (float y = y0; y <= y1; y += 1.0f) {
            bool any = false;
            for (float x = x0; x <= x1; x += 1.0f) {
                if (!drawnAt(x, y)) continue;
                any = true;
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
                       std::max(box.y1, y + 1)};
            }
            rows.push_back(any);
        }
        const std::string what = "the reward over \"" + std::string(amount->GetDisplayText().CStr()) + "\"";
        if (box.x1 < box.x0) {
            ADD_FAILURE() << what << " draws no picture over its amount";
            continue;
        }
        EXPECT_TRUE(box.x0 > x0 && box.x1 < x1 + 1 && box.y0 > y0)
            << what << " reaches past its column (" << box.x0 << "," << box.y0 << ")-(" << box.x1 << ","
            << box.y1 << ")";
        EXPECT_TRUE(box.x0 >= page.x0 && box.x1 <= page.x1 && box.y0 >= page.y0 && box.y1 <= page.y1)
            << what << " straddles the card's edge";
        EXPECT_LE(std::abs((box.x0 + box.x1) / 2 - middle), kOffCentre)
            << what << " stands aside of its amount";
        EXPECT_LT(box.y1, under.y0) << what << " runs into its amount";
        const size_t first = static_cast<size_t>(box.y0 - y0), last = static_cast<size_t>(box.y1 - 1 - y0);
        for (size_t r = first; r <= last && r < rows.size(); ++r)
            if (!rows[r]) {
                ADD_FAILURE() << what << " is drawn in two pieces: nothing at y "
                              << y0 + static_cast<float>(r) << " between its top " << box.y0
                              << " and its bottom " << box.y1;
                break;
            }
        const float side = std::max(box.x1 - box.x0, box.y1 - box.y0);
        EXPECT_GE(side, kLeastSide) << what << " is drawn " << side << " across";
        drawn.emplace_back(what, side);
    }
    // Every reward page the roads reach draws at least two rewards; with
    // fewer there would be nothing to compare, and the check would pass
    // without looking.
    ASSERT_GE(drawn.size(), 2u) << "the reward page draws fewer than two reward icons";
    const auto [least, most] = std::minmax_element(
        drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_LE(most->second, kMostApart * least->second)
        << most->first << " is drawn " << most->second << " across beside " << least->first << " at "
        << least->second;
}

// Once the list has come back from a reward page and its rows have slid in,
// every row that holds a quest is drawn: no fade is left at its start.
void GamePlayThrough::ExpectTheQuestRowsDrawn() {
    for (int slot = 0; slot < kQuestSlots; ++slot) {
        if (LocalScriptServer::GetInstance()->GetActiveQuests()[slot] == nullptr) continue;
        const std::string row = kQuestRow + std::to_string(slot);
        auto* plate = dynamic_cast<Gantry::ComponentVisual*>(Find(row + "@Plate"));
        ASSERT_NE(plate, nullptr) << row;
        EXPECT_TRUE(plate->IsActive()) << row << " is hidden";
        // As opaque as the window's border around it.
        EXPECT_EQ(plate->GetWorldColour().a,
                  Find(".QuestsScreen@ChallengesWindow@Border")->GetWorldColour().a)
            << row << " is not drawn whole";
        auto* input = Find(row)->FindProperty<bool>("inputEnabled");
        EXPECT_TRUE(input != nullptr && input->GetValue()) << row << " takes no touches";
        // Its words end short of its info button.
        Gantry::Component* info = Find(row + "@InfoButton");
        Gantry::Component* words = Find(row + "@QuestText");
        ASSERT_TRUE(info != nullptr && words != nullptr);
        if (info->IsActive())
            EXPECT_TRUE(Apart(words->GetWorldBounds(), info->GetWorldBounds()))
                << row << "'s text runs under its info button";
    }
}

// The tutorial's spa step as the game walks it once the tub is bought: the
// quests' close asks for a rest, the giant hand slides from a musician to the
// tub, a tired musician dragged there with the mouse rests in it while the
// next hint (the drink) cuts the spa hint, and the drink hint leads on to the
// quests button, whose press closes the hints and gives the hub back.
// The tutorial's hand over the room, one whole cycle: its fingertip (the
// bottom left of its picture) stays on the window and taps the musician, then
// the tub.
void GamePlayThrough::ExpectTheHandPointsAtTheMusicianAndTheTub(StudioScene* studio, SceneNode* musician,
                                                                SceneNode* tub) {
    static constexpr float kReach = 12.0f;
    SpriteNode* hand = studio->GetGiantHand();
    ASSERT_NE(hand, nullptr);
    const Gantry::UIRect musicianBox = UiRectOfStudioNode(studio, dynamic_cast<SpriteNode*>(musician));
    const Gantry::UIRect tubBox = UiRectOfStudioNode(studio, dynamic_cast<SpriteNode*>(tub));
    auto near = [](const Gantry::Vector2& p, const Gantry::UIRect& r) {
        return p.x >= r.x0 - kReach && p.x <= r.x1 + kReach && p.y >= r.y0 - kReach && p.y <= r.y1 + kReach;
    };
    const Gantry::Vector2 screen = Gantry::UIManager::GetInstance().GetScreenSize();
    bool atMusician = false, atTub = false, offWindow = false;
    // How far the whole picture ran past the window's edges, and where.
    float pastEdge = 0.0f;
    std::string pastAt;
    std::string path;
    for (int frame = 0; frame < 5 * kFramesPerSecond; ++frame) {
        Frame();
        if (!hand->IsVisible()) continue;
        const Gantry::UIRect box = UiRectOfStudioNode(studio, hand);
        const Gantry::Vector2 tip{box.x0, box.y1};
        if (frame % 10 == 0)
            path +=
                " " + std::to_string(static_cast<int>(tip.x)) + "," + std::to_string(static_cast<int>(tip.y));
        offWindow = offWindow || tip.x < 0.0f || tip.y < 0.0f || tip.x > screen.x || tip.y > screen.y;
        const float past = std::max({-box.x0, -box.y0, box.x1 - screen.x, box.y1 - screen.y});
        if (past > pastEdge) {
            char at[80];
            std::snprintf(at, sizeof at, "(%.0f,%.0f)-(%.0f,%.0f)", box.x0, box.y0, box.x1, box.y1);
            pastEdge = past, pastAt = at;
        }
        atMusician = atMusician || near(tip, musicianBox);
        atTub = atTub || near(tip, tubBox);
    }
    const std::string where =
        "; the fingertip went" + path + ", the musician covers " +
        std::to_string(static_cast<int>(musicianBox.x0)) + "," +
        std::to_string(static_cast<int>(musicianBox.y0)) + "-" +
        std::to_string(static_cast<int>(musicianBox.x1)) + "," +
        std::to_string(static_cast<int>(musicianBox.y1)) + ", the tub " +
        std::to_string(static_cast<int>(tubBox.x0)) + "," + std::to_string(static_cast<int>(tubBox.y0)) +
        "-" + std::to_string(static_cast<int>(tubBox.x1)) + "," + std::to_string(static_cast<int>(tubBox.y1));
    EXPECT_FALSE(offWindow) << "the fingertip left the window" << where;
    // The hinted musician may stand at the room's right edge: the hand that
    // taps up and to the right of it stays in the window all the same.
    EXPECT_LE(pastEdge, 0.0f) << "the hand ran " << pastEdge << " past the window at " << pastAt << where;
    EXPECT_TRUE(atMusician) << "the hand never taps the musician" << where;
    EXPECT_TRUE(atTub) << "the hand never taps the tub" << where;
}

void GamePlayThrough::SpaRest() {
    StudioScene* studio = session_->GetParts().GetStudioScene();
    ASSERT_NE(studio, nullptr);
    SceneNode* spa = studio->FindRoomNode(kSpaNode);
    ASSERT_NE(spa, nullptr);
    ASSERT_TRUE(spa->IsVisible()) << "the spa is not bought";
    BandModel* model = BandModel::GetInstance();
    // The step the store's close records when the tub was the tutorial's purchase.
    model->SetStat(kTutorialStat, kTutorialSpaBought);
    // The tutorial's quests as its songs, its solo and the tub leave them
    // (the road skipped the songs): the rest in the spa is the quest at hand.
    LocalScriptServer* server = LocalScriptServer::GetInstance();
    for (const char* done : kQuestsBeforeTheRest) server->SetStat(done, 1);
    server->GetPlayer().ChooseQuest(0);
    ASSERT_NE(server->GetActiveQuests()[0], nullptr);
    ASSERT_EQ(server->GetActiveQuests()[0]->statistic, kRestQuest);
    auto* quests = static_cast<QuestsScreen*>(Hub().GetChild(HubChild::Quests));
    ASSERT_TRUE(TapComponent(kQuestsButton));
    ASSERT_TRUE(FramesUntil([&] { return quests->IsOpen() && IsReady(kQuestsOk); }, 5 * kFramesPerSecond,
                            "the quests' OK"));
    ASSERT_TRUE(TapComponent(kQuestsOk));
    ASSERT_TRUE(FramesUntil([&] { return !quests->IsOpen(); }, 5 * kFramesPerSecond, "the quests' close"));
    EXPECT_EQ(Stat(kTutorialStat), kTutorialSpaAsked);
    // The rest hint and its continuation; the OK of the second lets the room run.
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return studio->GetHintFrom() != nullptr;
        },
        10 * kFramesPerSecond, "the hand over the room"));
    EXPECT_EQ(studio->GetHintTo(), spa) << "the hand does not point at the spa";
    EXPECT_NE(model->GetPauseReasons() & kPauseHint, 0u) << "the spa hint's popup is not open";
    auto* actor = dynamic_cast<MusicianActor*>(studio->GetHintFrom());
    ASSERT_NE(actor, nullptr) << "the hand does not start at a musician";
    MusicianHandle* musician = actor->GetMusician();
    ASSERT_NE(musician, nullptr);
    MusicianRecord* record = LocalScriptServer::GetInstance()->GetPlayer().FindMusician(musician->name);
    ASSERT_NE(record, nullptr);
    record->energy = kSpaTiredEnergy;
    Frames(0.5f);
    KeepShot("hub_spa_hint");
    ExpectTheHandPointsAtTheMusicianAndTheTub(studio, actor, spa);
    // The markers lift the spa, the musicians and the hand above what covers
    // the room.
    int markers = 0;
    for (int i = 0; i < IHintMarkers::kMarkerCount; ++i) {
        auto* marker = dynamic_cast<ComponentGameLayerSprite*>(Find(kHintMarker + std::to_string(i)));
        ASSERT_NE(marker, nullptr) << i;
        if (marker->GetNode() != nullptr) ++markers;
    }
    EXPECT_GT(markers, 0) << "the spa hint marks nothing";

    Drag(UiPointOfStudioNode(studio, actor), UiPointOfStudioNode(studio, spa), kSpaDragSteps);
    EXPECT_EQ(musician->stateCode, static_cast<uint32_t>(kRoleRecSpa))
        << "the drop on the tub was not taken; " << DescribeGame();
    EXPECT_EQ(Stat(kTutorialStat), kTutorialDrinkAsked);
    // The drink hint cuts the spa hint's open popup.
    ASSERT_TRUE(FramesUntil([&] { return IsReady(kHintMain); }, 3 * kFramesPerSecond, "the drink hint"));
    Frames(2.0f);
    const RoomLocation* place = studio->GetRoom()->GetSlots().FindHeldLocation(musician);
    ASSERT_NE(place, nullptr) << "the resting musician has no place";
    EXPECT_EQ(place->sprite.Get(), spa) << "the resting musician is not in the spa";
    KeepShot("hub_spa_rest");
    std::printf("[ hub ] resting: pause %#x, energy %.1f, rest quest %d\n", model->GetPauseReasons(),
                record->energy, Stat("quest_rest_100"));
    // The tub refills him while the hint's popup holds the band model.
    ASSERT_TRUE(FramesUntil([&] { return record->energy >= kFullEnergy; }, kSpaRestFrames, "a full rest"));
    // Full again, he says so in his bubble, in one of the lines written for
    // it (the bubble showed its key, "*barkEnergyFull_3").
    {
        SpeechBubbleNode* bubble = studio->GetSpeechBubble();
        ASSERT_NE(bubble, nullptr);
        const Gantry::TextBlock* said =
            bubble->GetLabel() != nullptr ? bubble->GetLabel()->GetTextBlock() : nullptr;
        ASSERT_TRUE(bubble->IsVisible() && said != nullptr) << "no bark at a full rest";
        std::set<std::string> lines;
        for (int i = 1; i <= kEnergyFullBarks; ++i)
            lines.insert(Game().Translate(("barkEnergyFull_" + std::to_string(i)).c_str()));
        // A missing translation reads as its key after an asterisk.
        const std::string bark = said->GetText();
        EXPECT_TRUE(lines.count(bark) == 1 && !bark.empty() && bark.front() != '*')
            << "the full rest's bark reads \"" << bark << "\"";
        Frames(0.5f);
        KeepShot("hub_spa_energy_full");
    }
    EXPECT_NE(model->GetPauseReasons() & kPauseHint, 0u);
    std::printf("[ hub ] rested: pause %#x, rest quest %d, quests", model->GetPauseReasons(),
                Stat("quest_rest_100"));
    for (int i = 0; i < 3; ++i) {
        QuestRecord* q = LocalScriptServer::GetInstance()->GetActiveQuests()[i];
        std::printf(" %s", q != nullptr ? q->key.c_str() : "-");
    }
    std::printf("\n");

    // The drink hint's OK: the hand points at a tired musician, whose menu gives the drink.
    ASSERT_TRUE(TapComponent(kHintMain));
    ASSERT_TRUE(FramesUntil([&] { return studio->GetHintFrom() != nullptr; }, 3 * kFramesPerSecond,
                            "the hand at a tired musician"));
    // The first press of DRINK, inside the menu's five seconds, spends a
    // drink on him: one fewer, and his energy up.
    {
        auto* pointed = dynamic_cast<MusicianActor*>(studio->GetHintFrom());
        ASSERT_TRUE(pointed != nullptr && pointed->GetMusician() != nullptr);
        MusicianRecord* tired =
            LocalScriptServer::GetInstance()->GetPlayer().FindMusician(pointed->GetMusician()->name);
        ASSERT_NE(tired, nullptr);
        // The hand may point at a rested one (he is given the drink at this
        // step all the same): tired, the drink shows in his energy.
        tired->energy = kSpaTiredEnergy;
        const float energyBefore = tired->energy;
        const int32_t drinksBefore = Stat("energy_drinks");
        ASSERT_GT(drinksBefore, 0) << "the drink tutorial found no drink to give";
        TapStudioNode(studio, pointed);
        ASSERT_TRUE(
            FramesUntil([&] { return IsReady(kDrinkOption); }, 3 * kFramesPerSecond, "the drink option"));
        KeepShot("hub_drink_menu");
        ASSERT_TRUE(TapComponent(kDrinkOption));
        ASSERT_TRUE(
            FramesUntil([&] { return Stat(kTutorialStat) == kTutorialDrinkGiven && IsReady(kHintMain); },
                        5 * kFramesPerSecond, "the drink's thanks"));
        EXPECT_EQ(Stat("energy_drinks"), drinksBefore - 1) << "the first press of DRINK spent no drink";
        EXPECT_GT(tired->energy, energyBefore) << "the first press of DRINK left him as tired";
    }
    ASSERT_TRUE(TapComponent(kHintMain));
    // Its OK slides the panel away and raises the quests button over the popup.
    ASSERT_TRUE(FramesUntil([&] { return !IsShown(kHintPanel) && IsReady(kQuestsButton); },
                            3 * kFramesPerSecond, "the quests button"));
    Frames(0.5f);
    KeepShot("hub_after_drink_thanks");
    // The drink took one off the drinks counter; the cash and inspirado
    // counters beside it stay on the hub.
    for (const char* counter : {"CashButton", "InspiradoButton"})
        EXPECT_TRUE(IsShown(kHubCounters + counter)) << counter << " hidden after the drink";
    // The rest in the spa did the tutorial's rest quest: the quests present it.
    QuestRecord* rest = LocalScriptServer::GetInstance()->GetActiveQuests()[0];
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->statistic, kRestQuest);
    EXPECT_EQ(Stat(kRestQuest), 1) << "the rest did not count for its quest";
    ASSERT_TRUE(TapComponent(kQuestsButton));
    ASSERT_TRUE(FramesUntil([&] { return quests->IsOpen(); }, 3 * kFramesPerSecond, "the quests"));
    // Its reward page names it; its NEXT collects and goes with the page.
    bool rewardShown = false, listChecked = false;
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (!quests->IsOpen()) return true;
            TapHintsAway();
            if (quests->GetShownQuest() >= 0 && IsReady(kQuestsNext)) {
                if (!rewardShown) {
                    auto* text = dynamic_cast<Gantry::ComponentText*>(Find(kRewardQuestText));
                    EXPECT_TRUE(text != nullptr && text->IsActive() && text->GetWorldColour().a > 0 &&
                                text->GetDisplayText().Length() > 0)
                        << "the reward page names no quest";
                    KeepShot("hub_quest_reward");
                    ExpectTheRewardPageOverTheList();
                    ExpectTheRewardIconsOfOneSize();
                }
                rewardShown = true;
                TapComponent(kQuestsNext);
            } else if (quests->GetShownQuest() < 0 && IsReady(kQuestsOk)) {
                if (rewardShown && !listChecked) {
                    // The rows the collection refilled slide in once the list is back.
                    UISequence& rows = quests->GetListSequence();
                    EXPECT_TRUE(FramesUntil([&] { return rows.GetCurrentIndex() >= rows.GetActionCount(); },
                                            3 * kFramesPerSecond, "the rows' slide-in"));
                    KeepShot("hub_quests_after_reward");
                    EXPECT_FALSE(IsShown(kQuestsNext)) << "the NEXT stays over the list";
                    ExpectTheQuestRowsDrawn();
                    listChecked = true;
                }
                TapComponent(kQuestsOk);
            }
            return false;
        },
        40 * kFramesPerSecond, "the quests' close after the drink"))
        << "tutorial " << Stat(kTutorialStat) << "; " << DescribeGame();
    EXPECT_TRUE(rewardShown) << "no reward page for the done quest";
    EXPECT_TRUE(listChecked) << "the list never came back after the reward";
    // The collection opened the band's second quest, so the quests' close
    // hands the studio over: the band button's hints, whose picture shows the button.
    EXPECT_NE(LocalScriptServer::GetInstance()->GetActiveQuests()[1], nullptr)
        << "the collection opened no second quest";
    EXPECT_EQ(Stat(kTutorialStat), kTutorialOver) << "the quests' close did not hand the studio over";
    bool bandButtonShown = false;
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (!bandButtonShown && IsReady(kHintMain) && IsShown(kHintImage + std::string(".Text"))) {
                Frames(1.0f);
                KeepShot("hub_band_button_hint");
                auto* picture = dynamic_cast<Gantry::ComponentTexture*>(Find(kHintImage));
                EXPECT_TRUE(picture != nullptr && picture->IsActive() && picture->GetTexture() != nullptr)
                    << "the band button's hint has no picture";
                Gantry::Component* caption = Find(kHintImage + std::string(".Text"));
                EXPECT_TRUE(picture != nullptr && caption != nullptr &&
                            Apart(caption->GetWorldBounds(), picture->GetWorldBounds()))
                    << "the band button's caption lies over its picture";
                bandButtonShown = true;
            }
            TapHintsAway();
            return bandButtonShown && !IsReady(kHintMain) && model->GetPauseReasons() == 0 &&
                   IsReady(kStoreButton);
        },
        10 * kFramesPerSecond, "the band button's hints"));
    // The hub reset as after a load. (A real reload waits on the service for
    // a number of frames the machine decides, and the scene's draws after it
    // would differ run to run; the reload road is walked on its own.)
    Hub().OnGameReset();
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return !IsReady(kHintMain) && IsReady(kStoreButton) && IsReady(kBandButton);
        },
        3 * kFramesPerSecond, "the hub handed over again"));
    Frames(0.5f);
}

// The store as the tutorial walks it: Billy points at the furniture, at the
// spa the list opens on, at the announcement's OK and back out; each time
// the player presses what the hint pointed at. The store's close hands on to
// the challenges.
void GamePlayThrough::Store() {
    auto* shop = static_cast<Shop*>(Hub().GetChild(HubChild::Shop));
    HintController& hints = HintController::GetInstance();
    const int32_t cashBefore = Stat("cash");
    ASSERT_EQ(Stat(kSpaStat), 0);
    BandModel::GetInstance()->SetStat(kTutorialStat, kTutorialStore);
    // The hint read and its OK pressed; then the button it points at.
    auto followHint = [&](const char* hint, const std::string& target) {
        hintsShown_.clear();
        ASSERT_TRUE(FramesUntil(
            [&] {
                TapHintsAway();
                return hints.IsPointing() && !IsShown(kHintPanel) && IsReady(target);
            },
            5 * kFramesPerSecond, hint))
            << "hints shown: " << ::testing::PrintToString(hintsShown_);
        EXPECT_NE(std::find(hintsShown_.begin(), hintsShown_.end(), hint), hintsShown_.end())
            << hint << " was not shown";
        ASSERT_TRUE(TapComponent(target));
    };
    ASSERT_TRUE(TapComponent(kStoreButton));
    ASSERT_TRUE(FramesUntil([&] { return shop->IsStoreOpen() && shop->GetViewMode() == 0; },
                            3 * kFramesPerSecond, "the store's shelves"));
    followHint("StoreOpen", kStoreClipper + ".ButtonUpgrades");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(
        FramesUntil([&] { return shop->GetViewMode() == 1; }, 3 * kFramesPerSecond, "the furniture list"));
    ASSERT_FALSE(shop->GetShownItems().empty());
    EXPECT_EQ(shop->GetShownItems().front()->name, kSpaItem) << "the tutorial's list opens on another item";
    followHint("StoreUpgradesOpen", kStoreRows + "@0@BuyButtonTutorialTarget");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(
        FramesUntil([&] { return IsShown(kStoreConfirm); }, 3 * kFramesPerSecond, "the purchase popup"))
        << "popup shown " << IsShown(".Import.CenterAnchor.ShopPopup") << ", spa " << Stat(kSpaStat)
        << ", cash " << Stat("cash");
    EXPECT_EQ(ShownText(kStorePopupTitle), "PURCHASE SUCCESSFUL!");
    hintsShown_.clear();
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return hints.IsPointing() && !IsShown(kHintPanel) && IsReady(kStoreConfirm);
        },
        5 * kFramesPerSecond, "StorePurchase"));
    EXPECT_NE(std::find(hintsShown_.begin(), hintsShown_.end(), "StorePurchase"), hintsShown_.end());
    ExpectTheAnnouncementOnItsPanel();
    ASSERT_TRUE(TapComponent(kStoreConfirm));
    ASSERT_TRUE(
        FramesUntil([&] { return !IsShown(kStoreConfirm); }, kNetworkWaitFrames, "the purchase's end", true));
    EXPECT_EQ(Stat(kSpaStat), 1);
    EXPECT_LT(Stat("cash"), cashBefore) << "the spa was paid for";

    // The prop and its glow wait for the room to come out from under the store.
    StudioScene* studio = session_->GetParts().GetStudioScene();
    ASSERT_NE(studio, nullptr);
    SceneNode* spa = studio->FindRoomNode(kSpaNode);
    ASSERT_NE(spa, nullptr);
    EXPECT_EQ(spa->GetChildByTag(kPurchaseGlowTag), nullptr) << "the bought spa glows under the store";
    ExpectScreenLike("hub_store_bought");

    // Back, as Billy says: during the tutorial it closes the store at once.
    followHint("StoreBack", kStoreBack);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(FramesUntil([&] { return !shop->IsOpen(); }, 3 * kFramesPerSecond, "the store's close"));
    EXPECT_EQ(Stat(kTutorialStat), kTutorialSpaBought);
    // The new spa's hint came while Billy pointed at Back: the press only
    // refilled the panel, and the hint waits, out of sight, for the next one.
    // The challenges, which the spa step opens, take touches meanwhile.
    Frames(1.0f);
    EXPECT_FALSE(hints.IsOpen());
    EXPECT_FALSE(IsShown(kHintPanel));
    ASSERT_FALSE(hints.GetQueue().empty());
    EXPECT_EQ(hints.GetQueue().front()->name, "StoreLeakerPurchased");
    EXPECT_TRUE(IsReady(kQuestsButton));
    EXPECT_TRUE(spa->IsVisible());
    EXPECT_NE(spa->GetChildByTag(kPurchaseGlowTag), nullptr)
        << "the bought spa does not glow in the uncovered room";
    ExpectNoPickupRestsOnTheHub();
    ExpectScreenLike("hub_spa_bought");
}

// The shelves of paid products, sold by the platform's store front: each
// lists its products by name with a price, and a coin pack bought through
// the store front is credited.
void GamePlayThrough::PaidShelves() {
    auto* shop = static_cast<Shop*>(Hub().GetChild(HubChild::Shop));
    auto textOf = [&](const std::string& path) {
        auto* text = dynamic_cast<Gantry::ComponentText*>(Find(path));
        return text != nullptr ? std::string(text->GetDisplayText().CStr()) : std::string();
    };
    ASSERT_TRUE(TapComponent(kStoreButton));
    ASSERT_TRUE(
        FramesUntil([&] { return shop->IsStoreOpen() && shop->GetViewMode() == 0 && IsReady(".Shop"); },
                    3 * kFramesPerSecond, "the store's shelves"));
    struct Shelf {
        const char* button;
        const char* category;
    };
    for (const Shelf& shelf : {Shelf{"ButtonSpecial", "inspirado"}, Shelf{"ButtonDrinks", "drink"},
                               Shelf{"ButtonMusos", "characters"}, Shelf{"ButtonCoinsInsp", "coin"}}) {
        SCOPED_TRACE(shelf.category);
        ASSERT_TRUE(TapComponent(kStoreClipper + "." + shelf.button));
        ASSERT_TRUE(FramesUntil([&] { return shop->GetViewMode() == 1 && IsReady(".Shop"); },
                                3 * kFramesPerSecond, "the shelf's list"));
        EXPECT_EQ(shop->GetCategory(), shelf.category);
        ASSERT_FALSE(shop->GetShownItems().empty()) << "an empty shelf";
        const std::string row = kStoreRows + "@0";
        // The store front answers the prices a frame or two after they are asked.
        EXPECT_TRUE(FramesUntil([&] { return textOf(row + "@ItemPrice").rfind('$', 0) == 0; },
                                kFramesPerSecond, "the first product's price"))
            << "price \"" << textOf(row + "@ItemPrice") << "\"";
        const std::string name = textOf(row + "@ItemName");
        EXPECT_TRUE(!name.empty() && name[0] != '*') << "the first product is named \"" << name << "\"";
        if (std::string(shelf.category) == "coin") break;
        ASSERT_TRUE(TapComponent(kStoreBack));
        ASSERT_TRUE(FramesUntil([&] { return shop->GetViewMode() == 0 && IsReady(kStoreExit); },
                                3 * kFramesPerSecond, "the store's shelves again"));
    }
    KeepShot("store_coins");

    // The first coin pack, bought.
    const ShopItem* pack = shop->GetShownItems().front();
    const StoreItemDef* row = StoreCatalogue::GetInstance().FindItem(pack->name.c_str());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->key, "cash");
    const int32_t cashBefore = Stat("cash");
    ASSERT_TRUE(TapComponent(kStoreRows + "@0@BuyButton"));
    ASSERT_TRUE(
        FramesUntil([&] { return IsReady(kStoreConfirm); }, 3 * kFramesPerSecond, "the purchase popup"));
    EXPECT_EQ(textOf(kStorePopupTitle), "PURCHASE SUCCESSFUL!");
    EXPECT_EQ(Stat("cash"), cashBefore + row->level) << "the coin pack was not credited";
    ASSERT_TRUE(TapComponent(kStoreConfirm));
    // The chest flies out with its sprite; the coins' slots, never given a
    // sprite here, stay unseen.
    auto* chest = dynamic_cast<ComponentMusicianDragDropArea*>(Find(".Import@CoinArea.CoinChest"));
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(chest->GetNode(), nullptr) << "the chest has no sprite";
    const Gantry::SmartPtr<SceneNode> chestSprite(chest->GetNode());
    const Gantry::Vector2 chestFrom = chestSprite->GetPosition();
    EXPECT_TRUE(FramesUntil(
        [&] {
            const Gantry::Vector2 p = chestSprite->GetPosition();
            return chestSprite->GetOpacity() > 0 && (p.x != chestFrom.x || p.y != chestFrom.y);
        },
        kFramesPerSecond, "the chest flying"));
    Gantry::Component* coin = Find(".Import@CoinArea.Coins.Coin_0");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->GetWorldColour().a, 0);
    KeepShot("store_coins_flying");
    EXPECT_TRUE(FramesUntil([&] { return chestSprite->GetOpacity() == 0; }, 3 * kFramesPerSecond,
                            "the chest fading as it lands"));
    EXPECT_EQ(coin->GetWorldColour().a, 0);
    ASSERT_TRUE(
        FramesUntil([&] { return !IsShown(kStoreConfirm); }, 5 * kFramesPerSecond, "the purchase's end"));
    LeaveStoreFromAShelf(shop);
}

void GamePlayThrough::LeaveStoreFromAShelf(Shop* shop) {
    ASSERT_TRUE(TapComponent(kStoreBack));
    ASSERT_TRUE(FramesUntil([&] { return shop->GetViewMode() == 0 && IsReady(kStoreExit); },
                            3 * kFramesPerSecond, "the store's shelves again"));
    ASSERT_TRUE(TapComponent(kStoreExit));
    ASSERT_TRUE(FramesUntil([&] { return !shop->IsOpen(); }, 3 * kFramesPerSecond, "the store's close"));
    Frames(0.5f);
}

// An audition campaign hurried with an energy drink (or waited out), then
// the first contact hired into the band.
void GamePlayThrough::BandManager() {
    auto* manager = static_cast<Tunemoor::BandManager*>(Hub().GetChild(HubChild::BandManager));
    const size_t bandBefore = BandModel::GetInstance()->GetBand().size();
    ASSERT_TRUE(TapComponent(kBandButton));
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return manager->IsOpen() && IsReady(kManagerHire);
        },
        3 * kFramesPerSecond, "the band manager's hire button"));
    EXPECT_FALSE(Hub().IsHireTimerRunning()) << "the open band manager holds the hire countdowns";
    KeepShot("look_band_manager");
    ExpectLabelsClearOfTheirButtons(".BandManager");
    // The screen's own backdrop lies over the studio beside and under the band's panel.
    {
        auto* backdrop = dynamic_cast<Gantry::ComponentVisual*>(Find(kManagerBackdrop));
        ASSERT_NE(backdrop, nullptr) << "the band manager has no backdrop";
        ExpectFrameColourAt({{10, 300}, {950, 300}, {100, 600}}, backdrop->GetWorldColour(),
                            kPanelColourSlack, "the band manager's backdrop");
    }
    ASSERT_TRUE(TapComponent(kManagerHire));
    const std::string flier = std::string(kManagerCampaigns) + "0";
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return IsReady(flier) && IsReady(kManagerHirePanel);
        },
        3 * kFramesPerSecond, "the audition campaigns"));
    KeepShot("look_auditions");
    const int32_t cashBefore = Stat("cash");
    ASSERT_TRUE(TapComponent(flier));
    ASSERT_TRUE(FramesUntil([&] { return manager->IsAuditionRunning(); }, kNetworkWaitFrames,
                            "the audition's start", true));
    Frames(0.5f);
    KeepShot("look_audition_running");
    ExpectLabelsClearOfTheirButtons(kManagerHirePanel);
    ExpectContentCentredOn(kManagerHurry);
    // The audition's hours run by the frames: a second of them takes a second off.
    {
        LocalScriptServer* server = LocalScriptServer::GetInstance();
        const float before = server->GetAuditionTimeRemaining();
        ASSERT_GT(before, 10.0f);
        Frames(1.0f);
        const float after = server->GetAuditionTimeRemaining();
        EXPECT_NEAR(after, before - 1.0f, 0.1f) << "the audition's countdown did not keep to the frames";
    }
    EXPECT_LT(Stat("cash"), cashBefore) << "the flier was paid for";
    const int32_t drinks = Stat("energy_drinks");
    if (drinks > 0 && IsReady(kManagerHurry)) {
        ASSERT_TRUE(TapComponent(kManagerHurry));
    }
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return !manager->IsAuditionRunning() && !manager->GetContactEntries().empty() &&
                   IsShown(kManagerContacts);
        },
        kAuditionFrames, "the audition's contacts"));
    Gantry::Component* entry = manager->GetContactEntries().front();
    const std::string name = manager->ContactNameOf(entry);
    Frames(1.0f);
    TapHintsAway();
    KeepShot("look_contacts");
    // The contacts' countdowns move only while the hub is free: with the
    // band manager open the time stands, and the page shows it standing.
    {
        MusicianHandle* contact = BandModel::GetInstance()->FindRosterMusician(name);
        ASSERT_NE(contact, nullptr) << name;
        auto left = [&] {
            return BandModel::GetInstance()->GetHireTimeRemaining(contact->GetRecord()->spriteId);
        };
        auto shown = [&] {
            auto* text =
                dynamic_cast<Gantry::ComponentText*>(Find(std::string(entry->GetPath().CStr()) + "@Time"));
            return text != nullptr ? std::string(text->GetDisplayText().CStr()) : std::string();
        };
        const float before = left();
        ASSERT_GT(before, 2.0f) << "the contact's time is nearly out";
        const std::string shownBefore = shown();
        Frames(1.0f);
        EXPECT_EQ(left(), before) << "the contact's countdown ran while the band manager covered the hub";
        EXPECT_EQ(shown(), shownBefore) << "the page shows a time the countdown does not hold";
    }
    ASSERT_TRUE(TapComponent(std::string(entry->GetPath().CStr()) + "@HireButton"));
    ASSERT_TRUE(FramesUntil([&] { return BandModel::GetInstance()->GetBand().size() == bandBefore + 1; },
                            kNetworkWaitFrames, "the hired contact in the band", true));
    EXPECT_NE(BandModel::GetInstance()->FindBandMember(name), nullptr) << name;
    // The contacts page slides away behind the band once the hire is in.
    ASSERT_TRUE(FramesUntil([&] { return !IsShown(kManagerContacts); }, 3 * kFramesPerSecond,
                            "the contacts page gone"));
    Frames(0.5f);
    ExpectScreenLike("hub_band_hired");

    // Back to the band, then out to the hub.
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            if (IsReady(kManagerBack)) TapComponent(kManagerBack);
            return !manager->IsOpen();
        },
        5 * kFramesPerSecond, "the band manager's close"));
    EXPECT_TRUE(Hub().IsHireTimerRunning());
}

namespace {

// A part lies wholly inside another, as the last frame laid them out.
bool TrainingPartInside(Gantry::Component* part, Gantry::Component* whole) {
    auto* p = dynamic_cast<Gantry::ComponentVisual*>(part);
    auto* w = dynamic_cast<Gantry::ComponentVisual*>(whole);
    if (p == nullptr || w == nullptr) return false;
    const Gantry::UIRect r = p->GetWorldBounds(), b = w->GetWorldBounds();
    return r.x0 >= b.x0 && r.x1 <= b.x1 && r.y0 >= b.y0 && r.y1 <= b.y1;
}

// A course's entry as drawn: its name, its price with the coin before it,
// the coin button and the padlock and info marks, each inside the entry's
// box and apart from the others; the coin stands by the price it belongs
// to, on its line, nearer to it than the price is to the coin button.
void ExpectTheCourseEntryLaidOut(Gantry::Component* entry) {
    static constexpr float kLineSlack = 2.0f;  // a text's lines reach a little past its letters
    ASSERT_NE(entry, nullptr);
    auto* comment = entry->FindProperty<Gantry::AsciiString>("comment");
    const std::string course = comment != nullptr ? comment->GetValue().CStr() : "a course";
    auto* box = dynamic_cast<Gantry::ComponentVisual*>(entry->FindChild("BackgroundBox"));
    ASSERT_NE(box, nullptr) << course;
    const Gantry::UIRect inside = box->GetWorldBounds();
    std::map<std::string, Gantry::UIRect> drawn;
    for (const char* part : {"Name", "Cost", "CoinTexture", "GetCoin", "InfoTex", "LockTex"}) {
        Gantry::Component* c = entry->FindChild(part);
        if (c == nullptr || !c->IsActive() || c->GetWorldColour().a == 0) continue;
        if (auto* text = dynamic_cast<Gantry::ComponentText*>(c)) {
            if (text->GetDisplayText().Length() > 0) drawn[part] = TextInkOf(*text);
        } else if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c)) {
            drawn[part] = visual->GetWorldBounds();
        }
    }
    ASSERT_TRUE(drawn.count("Name")) << course << " shows no name";
    for (const auto& [part, r] : drawn)
        EXPECT_TRUE(r.x0 >= inside.x0 - kLineSlack && r.x1 <= inside.x1 + kLineSlack &&
                    r.y0 >= inside.y0 - kLineSlack && r.y1 <= inside.y1 + kLineSlack)
            << course << "'s " << part << " (" << r.x0 << "," << r.y0 << ")-(" << r.x1 << "," << r.y1
            << ") leaves its box";
    for (auto a = drawn.begin(); a != drawn.end(); ++a)
        for (auto b = std::next(a); b != drawn.end(); ++b)
            EXPECT_TRUE(BoxesApart(a->second, b->second))
                << course << "'s " << a->first << " meets its " << b->first;
    if (!drawn.count("Cost") || !drawn.count("CoinTexture")) return;
    const Gantry::UIRect price = drawn["Cost"], coin = drawn["CoinTexture"];
    const float middle = (coin.y0 + coin.y1) / 2;
    EXPECT_TRUE(coin.x1 <= price.x0 && middle >= price.y0 && middle <= price.y1)
        << course << "'s coin does not lead its price on its line";
    if (drawn.count("GetCoin"))
        EXPECT_LT(price.x0 - coin.x1, drawn["GetCoin"].x0 - price.x1)
            << course << "'s coin stands further from its price than the price from the coin button";
}

}  // namespace

// The first musician the screen offers trains on the training it picks: the
// cash goes and an ability rises. What the player must see is checked on the
// way: the screen's own backdrop over the studio, the bars filling inside the
// stage, the stage gone once the player chooses again, each attribute's one
// level, and TRAIN! greyed with the price short in its entry without the cash.
void GamePlayThrough::Training() {
    auto* training = static_cast<TrainingScreen*>(Hub().GetChild(HubChild::Training));
    // The musician the player tapped in the room is the one training opens on.
    StudioScene* studio = session_->GetParts().GetStudioScene();
    const std::vector<MusicianHandle*>& band = BandModel::GetInstance()->GetBand();
    ASSERT_GE(band.size(), 2u);
    // Not the first member, whom training offers first anyway; one standing
    // in front of the others takes the tap.
    MusicianHandle* tapped = nullptr;
    for (size_t i = band.size() - 1; i >= 1 && tapped == nullptr; --i) {
        TapStudioNode(studio, studio->FindMusicianActor(band[i]));
        Hub().CloseContextualMenuIfOpen();
        Frames(0.5f);
        if (studio->GetSelectedMusician() == band[i]) tapped = band[i];
    }
    ASSERT_NE(tapped, nullptr) << "no tap reached a musician";
    ASSERT_TRUE(TapComponent(kTrainingButton));
    std::set<std::string> flamesOverTraining;
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (training->IsOpen())
                for (const std::string& flame : FlamesInSight()) flamesOverTraining.insert(flame);
            TapHintsAway();
            return training->IsOpen() && IsReady(kTrainButton) && training->GetMusician() != nullptr &&
                   training->GetSelectedTraining() != nullptr;
        },
        3 * kFramesPerSecond, "the training's train button"));
    for (int frame = 0; frame < kFramesPerSecond / 2; ++frame) {
        Frame();
        for (const std::string& flame : FlamesInSight()) flamesOverTraining.insert(flame);
    }
    // The hub's button flames go out of sight while the training covers the
    // hub: the challenges button's stayed over the training and its hint.
    EXPECT_TRUE(flamesOverTraining.empty()) << "flames over the training:" << Join(flamesOverTraining);
    ExpectTrainingBackdrop();
    KeepShot("look_training");
    // The musicians on show around the chosen one are whole rows of the
    // picker, none cut at its edge nor under the drink button.
    {
        auto* musicians = dynamic_cast<ComponentVEKList*>(Find(kMusicianPicker));
        ASSERT_NE(musicians, nullptr);
        Gantry::Component* drink = Find(kMusicianDrink);
        ASSERT_NE(drink, nullptr);
        int whole = 0;
        for (int32_t i = 0; i < musicians->GetItemCount(); ++i) {
            Gantry::Component* row = musicians->GetItem(i);
            if (!row->IsActive()) continue;
            const std::string name = row->FindChild("MusicianName") != nullptr
                                         ? ShownText(row->FindChild("MusicianName")->GetPath().CStr())
                                         : "?";
            EXPECT_TRUE(TrainingPartInside(row, musicians)) << name << "'s row is cut at the list's edge";
            EXPECT_TRUE(Apart(row->GetWorldBounds(), drink->GetWorldBounds()))
                << name << "'s row meets DRINK";
            ++whole;
        }
        EXPECT_GE(whole, std::min(musicians->GetItemCount(), 4)) << "the band shows in fewer rows";
    }
    MusicianHandle* musician = training->GetMusician();
    EXPECT_EQ(musician, tapped) << "training opened on another musician than the one tapped";
    auto abilities = [&] {
        const MusicianRecord* r = musician->GetRecord();
        return r->creativity + r->rhythm + r->melody + r->lyrics + r->polish;
    };
    const int32_t before = abilities();
    const int32_t cashBefore = Stat("cash");
    ASSERT_LE(training->GetSelectedTraining()->cost, cashBefore) << "the band cannot pay its training";
    ASSERT_TRUE(TapComponent(kTrainButton));
    ASSERT_TRUE(FramesUntil([&] { return training->GetState() == TrainingState::Bars; }, kNetworkWaitFrames,
                            "the training's bars", true));
    KeepShot("look_training_bars");
    {
        // The stage's title holds every course's name whole, the longest too.
        static constexpr float kInkSlack = 3.0f;
        auto* title = dynamic_cast<Gantry::ComponentText*>(
            Find(std::string(kTrainingStage) + ".TrainingOptionPrototype.Name"));
        ASSERT_NE(title, nullptr);
        const std::string shown = title->GetDisplayText().CStr();
        for (int k = 0; k < GetTrainingCount(); ++k) {
            const char* name = GetTrainingTable()[k].name;
            title->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(name));
            Frame();
            EXPECT_EQ(TextOverflow(*title), "") << name;
            EXPECT_LE(SidewaysCut(*title), kInkSlack) << name << " is cut by the box that holds it";
            if (std::string_view(name) == "Reading and Research") KeepShot("look_training_long_title");
        }
        title->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(shown.c_str()));
    }
    ASSERT_TRUE(FramesUntil([&] { return training->GetState() == TrainingState::Done; }, kNetworkWaitFrames,
                            "the training's end", true));
    KeepShot("look_training_done");
    EXPECT_EQ(Stat("cash"), cashBefore - training->GetSelectedTraining()->cost);
    EXPECT_GT(abilities(), before) << "the training raised nothing";
    for (int k = 0; k < training->GetBarCount(); ++k) {
        const std::string bar = kTrainingBars + std::to_string(k);
        EXPECT_TRUE(IsShown(bar)) << "bar " << k << " of " << training->GetBarCount() << " is not drawn";
        EXPECT_TRUE(TrainingPartInside(Find(bar + ".ProgressBarHolder.ProgressBar.Bar"),
                                       Find(std::string(kTrainingStage) + ".DuringTrainingArea")))
            << "bar " << k << " fills outside the stage that clips it";
    }
    ExpectScreenLike("hub_training_done");
    // The result stands until the player confirms it; then the controls come back.
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            if (IsReady(kTrainConfirm)) TapComponent(kTrainConfirm);
            return training->GetState() == TrainingState::Idle;
        },
        5 * kFramesPerSecond, "the training's result confirmed"));
    Frames(1.0f);
    KeepShot("look_training_again");
    EXPECT_FALSE(IsShown(kTrainingStage)) << "the training's stage stays over the pickers";
    EXPECT_TRUE(IsShown(kTrainingPicker) && IsShown(kMusicianPicker));
    // Each attribute shows its one level: the coming ones wait unseen.
    for (int a = 0; a < TrainingScreen::kAttributeCount; ++a) {
        const std::string label =
            std::string(kTrainingPanel) + ".PanelOverlay.AttributeLabels.Att_" + std::to_string(a);
        for (const char* coming : {".Level_1", ".Level_2"}) {
            Gantry::Component* level = Find(label + coming);
            ASSERT_NE(level, nullptr) << label << coming;
            EXPECT_EQ(level->GetWorldColour().a, 0) << label << coming << " shows before its level-up";
        }
    }

    // A dearer training than the cash left pays for: the player taps its
    // entry; its price shows short beside the coin button. TRAIN! is refused
    // and the coin button, the way to the store's coins, shakes to say so.
    auto* picker = dynamic_cast<ComponentVEKList*>(Find(kTrainingPicker));
    ASSERT_NE(picker, nullptr);
    const int32_t cashLeft = Stat("cash");
    std::vector<BandModel::TrainingType> catalogue;
    BandModel::GetInstance()->CopyTrainingTypes(catalogue);
    const std::vector<std::string> names = training->GetPickerNames();
    std::string dearer;
    int32_t dearerIndex = -1;
    for (int32_t i = training->GetSelectedIndex() + 1; i < picker->GetItemCount() && dearerIndex < 0; ++i) {
        for (const BandModel::TrainingType& type : catalogue)
            if (type.name == names[static_cast<size_t>(i)] && training->IsUnlocked(type.name) &&
                type.cost > cashLeft) {
                dearer = type.name;
                dearerIndex = i;
            }
    }
    ASSERT_GE(dearerIndex, 0) << "no unlocked training costs more than " << cashLeft;
    ASSERT_TRUE(TapComponent(picker->GetItem(dearerIndex)->GetPath().CStr()));
    ASSERT_TRUE(FramesUntil(
        [&] {
            return training->GetSelectedTraining() != nullptr &&
                   training->GetSelectedTraining()->name == dearer && !picker->IsMoving();
        },
        2 * kFramesPerSecond, "the dearer training chosen"));
    Gantry::Component* getCoin = picker->GetCurrentItem()->FindChild("GetCoin");
    ASSERT_NE(getCoin, nullptr);
    EXPECT_TRUE(IsReady(getCoin->GetPath().CStr())) << "the short price shows no way to the coins";
    Gantry::Component* entry = picker->GetCurrentItem();
    for (const char* part : {"Cost", "CoinTexture", "GetCoin"})
        EXPECT_TRUE(TrainingPartInside(entry->FindChild(part), entry))
            << part << " leaves the training's entry";
    // The short entry and those whole in the list beside it, as drawn.
    const Gantry::UIRect list = Find(kTrainingPicker)->GetWorldBounds();
    int laidOut = 0;
    for (int32_t i = 0; i < picker->GetItemCount(); ++i) {
        Gantry::Component* item = picker->GetItem(i);
        if (item == nullptr || !item->IsActive()) continue;
        const Gantry::UIRect r = item->FindChild("BackgroundBox")->GetWorldBounds();
        if (r.y0 < list.y0 || r.y1 > list.y1) continue;
        ExpectTheCourseEntryLaidOut(item);
        ++laidOut;
    }
    EXPECT_GE(laidOut, 3) << "the course list shows fewer than three whole entries";
    auto* trainFrame =
        dynamic_cast<Gantry::ComponentTexture*>(Find(std::string(kTrainButton) + ".ComponentCappedSprite"));
    ASSERT_NE(trainFrame, nullptr);
    const Gantry::SmartPtr<Gantry::SpriteFrame> grey =
        Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame("btn_grey.png");
    ASSERT_TRUE(grey.Get() != nullptr);
    EXPECT_TRUE(trainFrame->GetTexCoordPos().x == grey->texCoords[0] &&
                trainFrame->GetTexCoordPos().y == grey->texCoords[1])
        << "TRAIN! looks ready without the cash";
    ASSERT_TRUE(TapComponent(kTrainButton));
    EXPECT_FALSE(training->IsTrainingInProgress());
    EXPECT_EQ(Stat("cash"), cashLeft);
    EXPECT_NE(
        ComponentNodeAdapter::GetForComponent(getCoin)->GetActionByTag(ComponentNodeAdapter::kJiggleTag),
        nullptr)
        << "TRAIN! without the cash tells the player nothing";
    ExpectScreenLike("hub_training_no_cash");

    // BACK: the hub's controls slide in as the training leaves. The song
    // slot, hidden outside song work, stays unseen all the way in (its hide
    // began at full and faded its icons over the buttons rising under it).
    Gantry::Component* songSlot = Find(kSongSlotPlayer);
    ASSERT_NE(songSlot, nullptr);
    ASSERT_EQ(songSlot->GetWorldColour().a, 0) << "the song slot shows in the idle hub";
    int slotSeen = 0;
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            if (training->IsOpen() && IsReady(kTrainingBack)) TapComponent(kTrainingBack);
            if (songSlot->IsActive() && songSlot->GetWorldColour().a > 0) ++slotSeen;
            return !training->IsOpen() && !Find(kGameControls)->IsAnimationPlaying("slideIn", false);
        },
        5 * kFramesPerSecond, "the training's close and the controls back"))
        << "state " << static_cast<int>(training->GetState()) << " back shown " << IsShown(kTrainingBack)
        << " ready " << IsReady(kTrainingBack) << " train " << IsReady(kTrainButton) << " modal "
        << Gantry::UIManager::GetInstance().GetModalLayer();
    EXPECT_EQ(slotSeen, 0) << "the hidden song slot showed on " << slotSeen
                           << " frames of the way back to the hub";
}

// The training screen's backdrop is drawn where nothing lies over it: the
// studio does not show through.
void GamePlayThrough::ExpectTrainingBackdrop() {
    auto* backdrop = dynamic_cast<Gantry::ComponentVisual*>(Find(kTrainingBackdrop));
    ASSERT_NE(backdrop, nullptr) << "the training screen has no backdrop";
    ASSERT_TRUE(backdrop->IsActive());
    const Gantry::Colour colour = backdrop->GetWorldColour();
    // Left of the musicians, under them beside the buttons, under the attributes.
    ExpectFrameColourAt({{10, 300}, {200, 600}, {700, 480}}, colour, kPanelColourSlack,
                        "the training's backdrop");
}

// The quests from their hub button, then the information screen from the
// menu slider's first shortcut; each closed with its own button.
void GamePlayThrough::QuestsAndInfo() {
    auto* quests = static_cast<QuestsScreen*>(Hub().GetChild(HubChild::Quests));
    const int32_t openedBefore = Stat("ac_open_challenge");
    // The quests button's flame burns from a quest done (or on from one the
    // quests screen collected since); the button's press puts it out.
    const bool* questsFlame = Hub().GetWidgets().GetFlameFlag(Find(kQuestsButton));
    ASSERT_NE(questsFlame, nullptr);
    EXPECT_TRUE(*questsFlame) << "the done hire lit no flame on the quests button";
    ASSERT_TRUE(TapComponent(kQuestsButton));
    EXPECT_FALSE(*questsFlame) << "the quests button's press left its flame burning";
    // A quest the hub's steps completed (the hire) is collected first.
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            if (quests->IsOpen() && quests->GetShownQuest() >= 0 && IsReady(kQuestsNext))
                TapComponent(kQuestsNext);
            return quests->IsOpen() && quests->GetShownQuest() < 0 && IsReady(kQuestsOk);
        },
        20 * kFramesPerSecond, "the quests' OK"));
    EXPECT_EQ(Stat("ac_open_challenge"), openedBefore + 1);
    // The collection's hint ("Challenge complete!") comes over the list; it is read and closed.
    int settled = 0;
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            settled = IsReady(kHintMain) ? 0 : settled + 1;
            return settled > 2 * kFramesPerSecond && IsReady(kQuestsOk);
        },
        10 * kFramesPerSecond, "the list without hints"));
    EXPECT_NE(LocalScriptServer::GetInstance()->GetActiveQuests()[0], nullptr)
        << "the band has no quest to show";
    ExpectScreenLike("hub_quests");
    ExpectTextsReadUnder(".QuestsScreen");
    ASSERT_TRUE(TapComponent(kQuestsOk));
    ASSERT_TRUE(FramesUntil([&] { return !quests->IsOpen(); }, 5 * kFramesPerSecond, "the quests' close"));
    Frames(0.5f);

    auto* info = static_cast<InfoScreen*>(Hub().GetChild(HubChild::Info));
    ASSERT_TRUE(TapComponent(kHomeTab));
    ASSERT_TRUE(
        FramesUntil([&] { return Hub().GetHud().IsMenuSliderOpen() && IsReady(kSlider + ".HomeButton_0"); },
                    2 * kFramesPerSecond, "the menu slider"));
    Frames(0.3f);
    ASSERT_TRUE(TapComponent(kSlider + ".HomeButton_0"));
    ASSERT_TRUE(FramesUntil([&] { return info->IsOpen() && IsReady(kInfoBack); }, 3 * kFramesPerSecond,
                            "the information screen"));
    EXPECT_EQ(info->GetPage(), 1);
    ExpectScreenLike("hub_info");
    ExpectTextsReadUnder(".InfoScreen");
    ExpectEachAchievementRowWithItsIcon();
    EXPECT_FALSE(Hub().GetHud().IsMenuSliderOpen());
    ASSERT_TRUE(TapComponent(kInfoBack));
    ASSERT_TRUE(
        FramesUntil([&] { return !info->IsOpen(); }, 3 * kFramesPerSecond, "the information's close"));
    Frames(0.5f);
}

// Every achievement row shows a picture left of its name, earned or not:
// the earned badge, or the place it will take (rows without one read as
// rows whose icon failed to load).
void GamePlayThrough::ExpectEachAchievementRowWithItsIcon() {
    Gantry::Component* list = Find(".InfoScreen.InfoPanel.Achievements@ComponentRecyclingList");
    ASSERT_NE(list, nullptr);
    int rows = 0;
    std::function<void(Gantry::Component*)> visit = [&](Gantry::Component* c) {
        if (c == nullptr || !c->IsActive()) return;
        Gantry::Component* name = c->FindChild("Name");
        if (name != nullptr && c->FindChild("AchieventBadge") != nullptr) {
            ++rows;
            const Gantry::UIRect words = name->GetWorldBounds();
            bool pictured = false;
            for (Gantry::Component* part = c->GetFirstChild(); part != nullptr;
                 part = part->GetNextSibling()) {
                auto* picture = dynamic_cast<Gantry::ComponentTexture*>(part);
                const std::string id = part->GetId().CStr();
                if (picture == nullptr || id == "Background" || id == "Arrow" || !part->IsActive() ||
                    part->GetWorldColour().a == 0)
                    continue;
                const Gantry::UIRect box = part->GetWorldBounds();
                pictured = pictured || (box.x1 <= words.x0 && box.x1 - box.x0 >= 1.0f);
            }
            EXPECT_TRUE(pictured) << "the achievement row " << c->GetPath().CStr() << " shows no icon";
            return;
        }
        for (Gantry::Component* child = c->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            visit(child);
    };
    visit(list);
    EXPECT_GT(rows, 0) << "no achievement row shown";
}

// The slider from its tab, the room following it; each shortcut, the two
// switches, the dismiss area and last the home button to the start screen.
void GamePlayThrough::MenuSlider() {
    HubHud& hud = Hub().GetHud();
    const GameCamera& camera = Game().GetCamera();
    Gantry::Component* container = Find(kSliderContainer);
    ASSERT_NE(container, nullptr);
    auto openSlider = [&] {
        if (!hud.IsMenuSliderOpen()) TapComponent(kHomeTab);
        return FramesUntil(
            [&] { return hud.IsMenuSliderOpen() && !IsPlaying(".mainscreen", "menuSliderIn"); },
            2 * kFramesPerSecond, "the open slider");
    };
    auto sliderShut = [&] {
        return FramesUntil(
            [&] { return !hud.IsMenuSliderOpen() && !IsPlaying(".mainscreen", "menuSliderOut"); },
            2 * kFramesPerSecond, "the shut slider");
    };
    EXPECT_FLOAT_EQ(camera.GetFollowOffset().x, 0.0f) << "the room rests with the slider shut";
    ASSERT_TRUE(openSlider());
    Frame();
    const Gantry::Vector3 slid = PositionOf(container);
    EXPECT_NE(slid.x, 0.0f) << "the slider container did not move";
    EXPECT_FLOAT_EQ(camera.GetFollowOffset().x, -slid.x) << "the room does not follow the slider";
    EXPECT_FLOAT_EQ(camera.GetFollowOffset().y, slid.y);
    ExpectScreenLike("hub_slider_open");
    ExpectLabelsClearOfTheirButtons(kSlider);

    // The two switches flip their settings and back.
    BoolSettingsStore* settings = BoolSettingsStore::GetInstance();
    for (const char* name : {"SoundButton", "MusicButton"}) {
        SCOPED_TRACE(name);
        const char* key = std::string(name) == "SoundButton" ? "sound_mute" : "music_mute";
        const bool before = settings->Get(key);
        ASSERT_TRUE(TapComponent(kSlider + "." + name));
        EXPECT_NE(settings->Get(key), before);
        ASSERT_TRUE(TapComponent(kSlider + "." + name));
        EXPECT_EQ(settings->Get(key), before);
    }

    // The shortcuts open the information screen on their pages.
    auto* info = static_cast<InfoScreen*>(Hub().GetChild(HubChild::Info));
    const struct {
        int button;
        int page;
    } shortcuts[] = {{1, 3}, {2, 4}, {3, 2}};
    for (const auto& shortcut : shortcuts) {
        SCOPED_TRACE("shortcut " + std::to_string(shortcut.button));
        ASSERT_TRUE(openSlider());
        ASSERT_TRUE(TapComponent(kSlider + ".HomeButton_" + std::to_string(shortcut.button)));
        ASSERT_TRUE(FramesUntil([&] { return info->IsOpen() && IsReady(kInfoBack); }, 3 * kFramesPerSecond,
                                "the information screen"));
        EXPECT_EQ(info->GetPage(), shortcut.page);
        ASSERT_TRUE(sliderShut());
        // The panel slides in a moment after the opening; each page is read once it stands.
        Frames(InfoScreen::kSlideInDelay + 0.1f);
        ASSERT_TRUE(FramesUntil([&] { return !IsPlaying(".InfoScreen", "slideIn"); }, 3 * kFramesPerSecond,
                                "the information panel's slide"));
        KeepShot("look_info_page_" + std::to_string(shortcut.page));
        ExpectTextsReadUnder(".InfoScreen");
        if (shortcut.page == static_cast<int>(InfoPage::BandInfo)) {
            // The band's best chart position is written over its chart badge.
            ASSERT_TRUE(FramesUntil(
                [&] {
                    const Gantry::UIRect panel = Find(kInfoPanel)->GetWorldBounds();
                    return panel.y0 >= 0.0f && !IsPlaying(".InfoScreen", "slideIn");
                },
                3 * kFramesPerSecond, "the band page's slide"));
            // The best chart position is the list's second to last row: the
            // player scrolls down to it.
            const Gantry::UIRect list =
                Find(kInfoPanel + std::string(".BandHistory@ComponentList"))->GetWorldBounds();
            const float middle = (list.x0 + list.x1) * 0.5f;
            Drag({middle, list.y1 - 20.0f}, {middle, list.y0 + 20.0f}, kInfoScrollSteps);
            Frames(1.0f);
            KeepShot("look_info_band");
            int figures = 0;
            std::function<void(Gantry::Component*)> visit = [&](Gantry::Component* c) {
                if (c == nullptr || !c->IsActive()) return;
                auto* text = dynamic_cast<Gantry::ComponentText*>(c);
                if (text != nullptr && std::string_view(c->GetId().CStr()) == "ChartPosition" &&
                    text->GetDisplayText().Length() > 0) {
                    ++figures;
                    ExpectTheFigureReadsOverItsBadge(text, c->GetPath().CStr());
                }
                for (Gantry::Component* child = c->GetFirstChild(); child != nullptr;
                     child = child->GetNextSibling())
                    visit(child);
            };
            visit(Find(".InfoScreen"));
            EXPECT_GT(figures, 0) << "no chart position on the band page";
        }
        ASSERT_TRUE(TapComponent(kInfoBack));
        ASSERT_TRUE(
            FramesUntil([&] { return !info->IsOpen(); }, 3 * kFramesPerSecond, "the information's close"));
    }

    // The leaderboard shortcut opens the game network's dashboard, which this
    // desktop has not: nothing shows and the slider stays.
    ASSERT_TRUE(openSlider());
    ASSERT_TRUE(TapComponent(kSlider + ".HomeButton_4"));
    Frames(1.0f);
    EXPECT_FALSE(IsShown(DialogPanel()));
    EXPECT_TRUE(hud.IsMenuSliderOpen());
    EXPECT_FALSE(info->IsOpen());

    // A tap beside the slider shuts it, and the room comes back.
    ASSERT_TRUE(TapComponent(kSlider + ".DismissHack"));
    ASSERT_TRUE(sliderShut());
    Frame();
    EXPECT_FLOAT_EQ(camera.GetFollowOffset().x, 0.0f);
    // The tab opens it again and shuts it.
    ASSERT_TRUE(openSlider());
    ASSERT_TRUE(TapComponent(kHomeTab));
    ASSERT_TRUE(sliderShut());

    // Home: the slider shuts and the start screen opens.
    ASSERT_TRUE(openSlider());
    ASSERT_TRUE(TapComponent(kSlider + ".HomeButton"));
    ASSERT_TRUE(
        FramesUntil([&] { return Game().IsStartScreenOpen(); }, 3 * kFramesPerSecond, "the start screen"));
    EXPECT_FALSE(hud.IsMenuSliderOpen());
}

// A band past its first song at the hub: the new band is formed on the
// road, then the tutorial is recorded over as the game records it when its
// quests hand the studio over (the step, the save), and the hub is reset as
// after a load.
// A suite of its own, so it runs in a process of its own: a road walked
// before in the same process leaves its player behind.
namespace {

// The achievement service the game reports to, beside the stand-in's own.
class RecordingAchievementService : public Gantry::IAchievementService {
public:
    const Gantry::AsciiString& GetProviderName() const override { return provider_; }
    void SetAchievementProgress(Gantry::User* user, const char* id, int32_t value) override {
        if (user != nullptr && id != nullptr) progress.push_back({id, value});
    }
    std::vector<std::pair<std::string, int32_t>> progress;

private:
    Gantry::AsciiString provider_{"Recording"};
};

// Registered for the walk only: the service manager outlives neither.
struct AchievementServiceTap {
    AchievementServiceTap() {
        service.SetEnabled(true);
        Gantry::ServiceManager::GetInstance().RegisterService<Gantry::IAchievementService>(&service);
    }
    ~AchievementServiceTap() {
        Gantry::ServiceManager::GetInstance().UnregisterService<Gantry::IAchievementService>(&service);
    }
    RecordingAchievementService service;
};

// The analytics events the reporter sends to the providers, by name.
struct AnalyticsTap {
    explicit AnalyticsTap(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_)
            Gantry::EventDispatcher::GetInstance().Subscribe(name.c_str(), this, &AnalyticsTap::On);
    }
    ~AnalyticsTap() {
        for (const std::string& name : names_)
            Gantry::EventDispatcher::GetInstance().Unsubscribe(name.c_str(), this, &AnalyticsTap::On);
    }
    void On(const Gantry::NamedEvent& event) { events.push_back(event); }
    // An event of the name whose arguments hold every given value.
    bool Saw(const char* name, const std::map<std::string, std::string>& values) const {
        for (const Gantry::NamedEvent& event : events) {
            if (std::string(event.GetName()) != name) continue;
            bool all = true;
            for (const auto& [argument, value] : values)
                all = all && std::string(event.GetString(argument.c_str()).CStr()) == value;
            if (all) return true;
        }
        return false;
    }
    std::vector<Gantry::NamedEvent> events;

private:
    std::vector<std::string> names_;
};

}  // namespace

// A royalty falls due while the store covers the hub: it is paid only once
// the store has closed.
void GamePlayThrough::RoyaltiesWaitUnderTheStore() {
    auto* shop = static_cast<Shop*>(Hub().GetChild(HubChild::Shop));
    LocalScriptServer* server = LocalScriptServer::GetInstance();
    ASSERT_TRUE(TapComponent(kStoreButton));
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return shop->IsStoreOpen() && shop->GetViewMode() == 0 && IsReady(".Shop");
        },
        3 * kFramesPerSecond, "the store's shelves"));
    RoyaltyEntry royalty("Moor Royalty", 777);
    royalty.paymentsLeft = 1;
    royalty.countdown = 0.5f;
    server->GetPlayer().royalties.push_back(royalty);
    const int32_t cash = Stat("cash");
    Frames(2.0f);
    EXPECT_EQ(Stat("cash"), cash) << "a royalty was paid under the store";
    ASSERT_NO_FATAL_FAILURE(LeaveStoreFromAShelf(shop));
    EXPECT_TRUE(FramesUntil([&] { return Stat("cash") == cash + 777; }, 3 * kFramesPerSecond,
                            "the royalty once the store has closed"))
        << "cash " << Stat("cash") << " from " << cash;
}

// The royalties popup's caption stands between its button frame's caps, not
// across them, and its message is at a size a player reads.
void GamePlayThrough::ExpectTheRoyaltiesPopupReads(const std::string& caption) {
    // A line this short is the one-line sentence shrunk to fit its box.
    static constexpr float kReadableLine = 18.0f;
    // The blue button frame's caps, from the screen file.
    static constexpr float kButtonCap = 12.0f;
    const std::string panel = "Royalties.RoyaltiesPopup.RoyaltiesPopupPanel";
    auto* shown = dynamic_cast<Gantry::ComponentText*>(Find(panel + ".OkButton.ComponentText"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::string(shown->GetDisplayText().CStr()), caption);
    ASSERT_NE(shown->GetTextBlock(), nullptr);
    const Gantry::UIRect ink = shown->GetTextBlock()->GetBounds();
    EXPECT_LE(ink.x1 - ink.x0, shown->GetWidth() - 2.0f * kButtonCap)
        << caption << " runs over its button's caps";
    auto* label = dynamic_cast<Gantry::ComponentText*>(Find(panel + "@RoyaltiesLabel"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->GetTextBlock(), nullptr);
    EXPECT_GE(label->GetTextBlock()->GetFirstLineHeight(), kReadableLine)
        << "the message \"" << label->GetDisplayText().CStr() << "\" is too small to read";
    EXPECT_EQ(TextOverflow(*label), "");
}

// Royalties earned while away: the popup shows the amount beside its coin and
// a message a player can read, and COLLECT pays the amount.
void GamePlayThrough::RoyaltiesCollected() {
    static constexpr int32_t kPending = 4321;
    const std::string popup = "Royalties.RoyaltiesPopup";
    const std::string panel = popup + ".RoyaltiesPopupPanel";
    const int32_t cash = Stat("cash");
    LocalScriptServer::GetInstance()->SetPendingRoyalties(kPending);
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            Gantry::Component* shown = Find(popup);
            return shown != nullptr && !shown->IsAnimationPlaying("slideIn", true) &&
                   IsReady(panel + ".OkButton");
        },
        5 * kFramesPerSecond, "the royalties popup"));
    // COLLECT pops in once the panel has slid in.
    Frames(1.0f);
    KeepShot("hub_royalties_collect");
    EXPECT_EQ(ShownText(panel + "@CashRoyalties"), "4321");
    ExpectTheRoyaltiesPopupReads("COLLECT");
    ASSERT_TRUE(TapComponent(panel + ".OkButton"));
    EXPECT_TRUE(FramesUntil([&] { return Stat("cash") == cash + kPending && !IsShown(popup); },
                            3 * kFramesPerSecond, "the royalties paid and the popup gone"))
        << "cash " << Stat("cash") << " from " << cash;
}

// The royalties' introduction, as the third song's sales results open it
// through the hub: two pages, each read at the collection's size, with OK
// between the caps; the second OK closes it.
void GamePlayThrough::RoyaltiesIntroduced() {
    const std::string popup = "Royalties.RoyaltiesPopup";
    const std::string panel = popup + ".RoyaltiesPopupPanel";
    Hub().OpenRoyaltiesPopup();
    auto ready = [&] {
        Gantry::Component* shown = Find(popup);
        return shown != nullptr && IsShown(popup) && !shown->IsAnimationPlaying("slideIn", true) &&
               IsReady(panel + ".OkButton");
    };
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return ready();
        },
        5 * kFramesPerSecond, "the royalties' introduction"));
    Frames(1.0f);
    KeepShot("hub_royalties_intro");
    EXPECT_FALSE(IsShown(panel + "@CashRoyalties")) << "the introduction shows an amount";
    EXPECT_EQ(ShownText(panel + "@RoyaltiesLabel"), Game().Translate("KarmaHi"));
    ExpectTheRoyaltiesPopupReads("OK");
    ASSERT_TRUE(TapComponent(panel + ".OkButton"));
    Frames(1.0f);
    KeepShot("hub_royalties_intro_2");
    EXPECT_EQ(ShownText(panel + "@RoyaltiesLabel"), Game().Translate("KarmaHi2"));
    ExpectTheRoyaltiesPopupReads("OK");
    ASSERT_TRUE(TapComponent(panel + ".OkButton"));
    EXPECT_TRUE(
        FramesUntil([&] { return !IsShown(popup); }, 3 * kFramesPerSecond, "the introduction's close"));
}

// An achievement reached in the idle hub: its banner slides in with its title.
void GamePlayThrough::AchievementBanner() {
    LocalScriptServer::GetInstance()->SetAchievementStat("ac_monkey", 1);
    const std::string banner = ".mainscreen@Achievement";
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            Gantry::Component* shown = Find(banner);
            return shown != nullptr && shown->IsAnimationPlaying("Pulse", true);
        },
        3 * kFramesPerSecond, "the achievement banner"));
    Frames(0.5f);
    KeepShot("hub_achievement_banner");
    auto* title = dynamic_cast<Gantry::ComponentText*>(Find(banner + ".AchSlider.AchievementTitle"));
    ASSERT_NE(title, nullptr);
    std::printf("[ hub ] achievement banner: %s\n", title->GetDisplayText().CStr());
    EXPECT_NE(std::string(title->GetDisplayText().CStr()).find("monkey"), std::string::npos);
    // Resting, its title stands whole in the window, on the banner, and
    // clear of the counters, which are drawn over the hub (it read "...ed"
    // between the cash and the ideas).
    {
        const Gantry::UIRect ink = TextInkOf(*title);
        const Gantry::UIRect plate = Find(banner)->GetWorldBounds();
        const Gantry::Vector2 screen = Gantry::UIManager::GetInstance().GetScreenSize();
        EXPECT_TRUE(ink.x0 >= 0.0f && ink.y0 >= 0.0f && ink.x1 <= screen.x && ink.y1 <= screen.y &&
                    ink.x0 >= plate.x0 && ink.y0 >= plate.y0 && ink.x1 <= plate.x1 && ink.y1 <= plate.y1)
            << "the title's ink (" << ink.x0 << "," << ink.y0 << ")-(" << ink.x1 << "," << ink.y1
            << ") is not whole on the banner (" << plate.x0 << "," << plate.y0 << ")-(" << plate.x1 << ","
            << plate.y1 << ")";
        int counters = 0;
        for (const char* counter : {"FameButton", "CashButton", "InspiradoButton", "EnergyDrinkCounter"}) {
            if (!IsShown(kHubCounters + counter)) continue;
            ++counters;
            const Gantry::UIRect box = Find(kHubCounters + counter)->GetWorldBounds();
            EXPECT_TRUE(BoxesApart(ink, box)) << "the banner's title lies under the counter " << counter;
        }
        EXPECT_GT(counters, 0) << "no counter shows over the hub";
    }
    // The description is the achievement's text, never its table key.
    auto* description = dynamic_cast<Gantry::ComponentText*>(Find(banner + ".AchSlider.AchievementDesc"));
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description->GetDisplayText().CStr(), "You found the monkey.");
    // The banner has its time; the next step starts from the bare hub.
    EXPECT_TRUE(FramesUntil(
        [&] {
            Gantry::Component* shown = Find(banner);
            return shown == nullptr || !shown->IsAnimationPlaying("Pulse", true);
        },
        10 * kFramesPerSecond, "the achievement banner's end"));
    Frames(0.5f);
}

// What a button carries (its words and pictures, not its face) stands in
// its middle: HURRY with its price stood off to one side.
void GamePlayThrough::ExpectContentCentredOn(const std::string& path) {
    static constexpr float kMostOff = 4.0f;
    Gantry::Component* button = Find(path);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsActive());
    float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
    for (Gantry::Component* c = button->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
        if (!c->IsActive() || c->GetWorldColour().a == 0 ||
            dynamic_cast<ComponentCappedSprite*>(c) != nullptr)
            continue;
        auto* text = dynamic_cast<Gantry::ComponentText*>(c);
        if (text == nullptr && dynamic_cast<Gantry::ComponentTexture*>(c) == nullptr) continue;
        const Gantry::UIRect r = text != nullptr ? TextInkOf(*text) : c->GetWorldBounds();
        left = std::min(left, r.x0);
        right = std::max(right, r.x1);
    }
    ASSERT_LT(left, right) << path << " carries nothing";
    const Gantry::UIRect face = button->GetWorldBounds();
    EXPECT_NEAR(left - face.x0, face.x1 - right, 2.0f * kMostOff)
        << path << ": its words and pictures (" << left << " to " << right << ") stand off the middle of ("
        << face.x0 << " to " << face.x1 << ")";
}

// Each button that shows only a number shows beside it what it counts: a
// bare "13" on a blue face said nothing.
void GamePlayThrough::ExpectEachCountSaysWhatItCounts(const std::string& path) {
    int counts = 0;
    std::function<void(Gantry::Component*)> visit = [&](Gantry::Component* c) {
        if (c == nullptr || !c->IsActive() || c->GetWorldColour().a == 0) return;
        if (dynamic_cast<ComponentButtonPush*>(c) != nullptr) {
            std::string words;
            bool pictured = false;
            std::function<void(Gantry::Component*)> look = [&](Gantry::Component* d) {
                if (d == nullptr || !d->IsActive() || d->GetWorldColour().a == 0) return;
                if (auto* text = dynamic_cast<Gantry::ComponentText*>(d))
                    words += text->GetDisplayText().CStr();
                // A picture of its own: neither a face nor another button.
                if (d != c && dynamic_cast<Gantry::ComponentTexture*>(d) != nullptr &&
                    dynamic_cast<ComponentButtonPush*>(d) == nullptr &&
                    dynamic_cast<ComponentCappedSprite*>(d) == nullptr)
                    pictured = true;
                if (d != c && dynamic_cast<ComponentButtonPush*>(d) != nullptr) return;
                for (Gantry::Component* e = d->GetFirstChild(); e != nullptr; e = e->GetNextSibling())
                    look(e);
            };
            look(c);
            const bool onlyDigits = !words.empty() && std::all_of(words.begin(), words.end(), [](char ch) {
                return std::isdigit(static_cast<unsigned char>(ch)) != 0;
            });
            if (onlyDigits) {
                ++counts;
                EXPECT_TRUE(pictured)
                    << c->GetPath().CStr() << " shows \"" << words << "\" and nothing that says what";
            }
        }
        for (Gantry::Component* child = c->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            visit(child);
    };
    visit(Find(path));
    EXPECT_GT(counts, 0) << "no count shown under " << path;
}

namespace {
constexpr const char* kLaterResultsName = ".SongComplete.CenterAnchor@FloatingContainer@NameSongTextInput";
constexpr const char* kLaterResultsNext = ".SongComplete.CenterAnchor@FloatingContainer@NextButton";
constexpr const char* kLaterChartsBlackout = ".SongCharts.ScreenAnchor.blackout";
}  // namespace

// A song recorded by a band past the tutorial: each assignment shows what its
// buttons stand for, and the recording is seen as the player sees it.
void GamePlayThrough::LaterSong() {
    BandModel* model = BandModel::GetInstance();
    UIController* settings = Hub().GetChild(HubChild::SongSettings);
    auto* assign = static_cast<AssignMusicians*>(Hub().GetChild(HubChild::AssignMusicians));
    UIController* complete = Hub().GetChild(HubChild::SongComplete);
    auto until = [&](const std::function<bool()>& done, int cap, const char* what) {
        return FramesUntilPastHints(done, cap, what);
    };
    auto noHint = [&] { return !IsShown(kHintMain); };
    ASSERT_TRUE(until([&] { return IsLive(kRecordButton) && !IsReady(kHintMain); }, kNetworkWaitFrames,
                      "a live record button"));
    ASSERT_TRUE(TapComponent(kRecordButton));
    ASSERT_TRUE(until([&] { return settings->IsOpen() && IsReady(kSettingsNext) && noHint(); },
                      kNetworkWaitFrames, "the settings' Next"));
    ASSERT_TRUE(TapComponent(kSettingsNext));
    std::set<uint32_t> assigned;
    int recordingFrames = 0;
    ASSERT_TRUE(until(
        [&] {
            const uint32_t phase = model->GetPhase();
            if (assign->IsOpen() && !assign->IsCommitted() && IsReady(kAssignNext) && noHint()) {
                if (assigned.insert(phase).second) {
                    Frames(1.0f);
                    KeepShot("hub_assign_" + std::to_string(phase));
                    ExpectEachCountSaysWhatItCounts(".AssignMusicians");
                }
                TapComponent(kAssignNext);
            }
            // The recording's barks and points, a picture a second.
            if (phase == kPhaseRecording && noHint() && recordingFrames++ % kFramesPerSecond == 0)
                KeepShot("hub_recording_" + std::to_string(recordingFrames / kFramesPerSecond));
            return complete->IsOpen();
        },
        4 * kNetworkWaitFrames, "the later song's results"));
    EXPECT_EQ(assigned.size(), 3u) << "assignments seen: " << assigned.size();
    // Named, charted and released; the hub is free again.
    ASSERT_TRUE(until([&] { return IsReady(kLaterResultsName) && IsReady(kLaterResultsNext) && noHint(); },
                      kNetworkWaitFrames, "the results' name field"));
    KeepShot("hub_later_results");
    ASSERT_TRUE(TapComponent(kLaterResultsName));
    TypeText(kLaterSongName);
    ASSERT_TRUE(TapComponent(kLaterResultsNext));
    auto* charts = static_cast<SongCharts*>(Hub().GetChild(HubChild::SongCharts));
    ASSERT_TRUE(until(
        [&] {
            if (charts->IsOpen() && charts->GetClimbState() == SongCharts::kRevealed && noHint())
                TapComponent(kLaterChartsBlackout);
            return !complete->IsOpen() && !charts->IsOpen() && model->GetPhase() == kPhaseIdle &&
                   IsLive(kRecordButton);
        },
        kNetworkWaitFrames, "the hub after the later song"));
    Frames(1.0f);

    // The song's ticker comes in and folds to its sales figure; a tap opens
    // it on its chart badge, the chart position written over it, and
    // another folds it again.
    SongRecord* later = nullptr;
    for (SongRecord* song : model->GetChartedSongs())
        if (song != nullptr && song->name == kLaterSongName) later = song;
    ASSERT_NE(later, nullptr) << "the later song is not in the charts";
    const TickerRecord* ticker = Hub().GetSalesTickers().FindTicker(later);
    ASSERT_NE(ticker, nullptr);
    Gantry::Component* tickerRoot = ticker->component.Get();
    ASSERT_NE(tickerRoot, nullptr);
    ASSERT_TRUE(until([&] { return !ticker->waiting && ticker->slideState == kTickerCollapsed && noHint(); },
                      10 * kFramesPerSecond, "the later song's folded ticker"));
    Gantry::Component* sold = tickerRoot->FindComponent("SliderArea.Contents.UnitsSold");
    ASSERT_NE(sold, nullptr);
    const Gantry::UIRect figures = sold->GetWorldBounds();
    const Gantry::Vector2 tap{(figures.x0 + figures.x1) * 0.5f, (figures.y0 + figures.y1) * 0.5f};
    TapAt(tap);
    ASSERT_TRUE(FramesUntil(
        [&] {
            return ticker->slideState == kTickerExpanded && !tickerRoot->IsAnimationPlaying("slideIn3", true);
        },
        kFramesPerSecond, "the ticker open"));
    KeepShot("hub_ticker_open");
    ExpectTheFigureReadsOverItsBadge(dynamic_cast<Gantry::ComponentText*>(
                                         tickerRoot->FindComponent("SliderArea.Contents.Icon.ChartPosLabel")),
                                     "the ticker's chart position");
    TapAt(tap);
    ASSERT_TRUE(FramesUntil([&] { return ticker->slideState == kTickerCollapsed; }, kFramesPerSecond,
                            "the ticker folded again"));
}

using GamePlayThroughHub = GamePlayThrough;

TEST_F(GamePlayThroughHub, AReturningBandWalksTheHub) {
    ToTheNewBand();
    if (HasFatalFailure()) return;
    HandTheStudioOver();
    if (HasFatalFailure()) return;
    std::printf("[ hub ] idle: %d; %s\n", Hub().IsHubIdle() ? 1 : 0, DescribeGame().c_str());
    // What the steps report outside the screens: achievement progress to the
    // achievement services and the hub's banner, currency changes to analytics.
    AchievementServiceTap achievements;
    AnalyticsTap analytics({"virtualTransaction", "achievement"});

    struct Stage {
        const char* name;
        void (GamePlayThrough::*walk)();
    };
    const Stage steps[] = {
        {"store", &GamePlayThrough::Store},
        {"spa rest", &GamePlayThrough::SpaRest},
        {"band manager", &GamePlayThrough::BandManager},
        {"training", &GamePlayThrough::Training},
        {"quests and information", &GamePlayThrough::QuestsAndInfo},
        {"paid shelves", &GamePlayThrough::PaidShelves},
        {"royalties under the store", &GamePlayThrough::RoyaltiesWaitUnderTheStore},
        {"royalties collected", &GamePlayThrough::RoyaltiesCollected},
        {"royalties introduced", &GamePlayThrough::RoyaltiesIntroduced},
        {"achievement banner", &GamePlayThrough::AchievementBanner},
        {"a later song", &GamePlayThrough::LaterSong},
        {"menu slider", &GamePlayThrough::MenuSlider},
    };
    for (const Stage& stage : steps) {
        SCOPED_TRACE(stage.name);
        (this->*stage.walk)();
        if (HasFatalFailure()) return;
        std::printf("[ hub ] walked: %s\n", stage.name);
        std::fflush(stdout);
    }
    // The store's purchase reached analytics as coins spent; the training
    // reached "Trainiac" (one training), whose progress went to the
    // achievement services and whose banner showed once the hub was free.
    EXPECT_TRUE(
        analytics.Saw("virtualTransaction", {{"currency_type", "coin"}, {"transaction_type", "spent"}}));
    const std::pair<std::string, int32_t> trainiac("1010", 1);
    EXPECT_NE(std::find(achievements.service.progress.begin(), achievements.service.progress.end(), trainiac),
              achievements.service.progress.end());
    EXPECT_TRUE(analytics.Saw("achievement", {{"achievement_name", "Trainiac"}}));
    std::printf("[ hub ] sprite frames no sheet holds: %zu%s\n", faults_.missingFrames.size(),
                Join(faults_.missingFrames).c_str());
    std::printf("[ hub ] untranslated texts: %zu%s\n", faults_.keyTexts.size(),
                Join(faults_.keyTexts).c_str());
    std::printf("[ hub ] files no mount holds: %zu%s\n", faults_.missedFiles.size(),
                Join(faults_.missedFiles).c_str());
    EXPECT_TRUE(faults_.missingFrames.empty());
    EXPECT_TRUE(faults_.keyTexts.empty());
    EXPECT_TRUE(faults_.missedFiles.empty());
    std::printf("[ hub ] texts that overflow their box: %zu%s\n", faults_.overflowingTexts.size(),
                Join(faults_.overflowingTexts).c_str());
    EXPECT_TRUE(faults_.overflowingTexts.empty());
}

// After the new band's welcome, the tutorial recorded over as the game records
// it when its quests hand the studio over, and the hub reset as after a load.
void GamePlayThrough::HandTheStudioOver() {
    // What the tutorial's songs would have earned, so the hub's steps can
    // pay; the first song's own walk is the road test's.
    std::printf("[ hub ] the new band has %d cash and %d energy drinks\n", Stat("cash"),
                Stat("energy_drinks"));
    // The studio's welcome comes first, up to Billy's pointer at the record button.
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return IsLive(kRecordButton) && !IsReady(kHintMain);
        },
        kNetworkWaitFrames, "the welcome's end", true));
    LocalScriptServer::GetInstance()->SetStat("cash", kEarnedCash);
    LocalScriptServer::GetInstance()->SetStat("energy_drinks", kEarnedDrinks);
    BandModel::GetInstance()->SetStat(kTutorialStat, kTutorialOver);
    LocalScriptServer::GetInstance()->SaveNow();
    // The counters read the statistics afresh, as at a load.
    BandModel::GetInstance()->OnCurrencyChanged.Raise(kCounterMaskAll, BandModel::GetInstance(), 0);
    // The hub as the band model resets it after a load: the tutorial's
    // pointer at the record button goes with the hints.
    Hub().OnGameReset();
    ASSERT_TRUE(FramesUntil(
        [&] {
            TapHintsAway();
            return !IsReady(kHintMain) && IsReady(kStoreButton);
        },
        kNetworkWaitFrames, "the idle hub", true))
        << "phase " << BandModel::GetInstance()->GetPhase() << " store shown " << IsShown(kStoreButton)
        << " ready " << IsReady(kStoreButton) << " hint " << IsReady(kHintMain) << " tutorial "
        << Stat(kTutorialStat);
    ASSERT_EQ(GetPlayerBandName(), kBandName);
    Frames(2.0f);
}

}  // namespace Tunemoor::PlayThrough
