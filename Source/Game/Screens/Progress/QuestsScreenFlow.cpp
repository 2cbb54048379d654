// The quests screen's presentation of a completed quest (its reward reveal
// and collection), the band rank window with its stars and rank-up, and the
// popup for musicians who finished their three challenges.
#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Rules/QuestRewards.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Screens/Common/HintTokens.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Progress/QuestsScreen.h"
#include "Source/Game/Screens/Progress/QuestsScreenInternal.h"
#include "Source/Game/Screens/Progress/QuestsScreenPaths.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

using namespace QuestsPaths;
using namespace QuestsDetail;

namespace {

// Sizes the icon array and the callback table in PrepareRewardReveal, so raising it needs another
// OnRewardRevealedN method, another RewardIconN component and one more reward sound id.
constexpr int32_t kRewardIcons = 3;
constexpr float kStarCollectDelay = 2.1f;
constexpr float kRefreshDelay = 0.75f;
// The collected quest's row waits for the rows queued before it, or for the
// list to settle when it is the first; the rows a collection opened follow.
constexpr float kRefilledRowDelay = 1.0f;
constexpr float kFirstRefilledRowDelay = 0.5f;
constexpr float kLateRowDelay = 0.2f;
constexpr float kNewRankHold = 2.5f;
constexpr int32_t kStarLayers = 3;
constexpr int32_t kRaisedWindowLayer = 1;
const Gantry::Vector2 kEffectDirection{-1.0f, 0.0f};

// The effect name is passed twice to StartEffect, and the offset is turned into a world point by
// LocatorPoint when the effect starts. The rank-up firework goes off as PlayRankUp begins, the
// new-rank pair once the star highlight has ended.
struct Firework {
    const char* effect;
    int32_t layer;
    Gantry::Vector2 offset;  // from the fireworks locator
};
constexpr Firework kRankUpFirework{"Fireworks4_2", 2, {0.0f, 10.0f}};
constexpr Firework kNewRankFireworks[] = {
    {"Fireworks1_2", 1, {-405.0f, -474.0f}},
    {"Fireworks2_2", 1, {401.0f, -450.0f}},
};

// A lit star at rest: the first layer shows, the two behind it wait.
void PutStarAtRest(const std::string& slot) {
    // Each layer behind the first is drawn smaller. BurstStars enlarges the layers by 1.7 in the
    // same proportions: 1.7 * 0.92 = 1.564 and 1.7 * 0.84 = 1.428.
    const float scales[kStarLayers] = {1.0f, 0.92f, 0.84f};
    for (int32_t layer = 0; layer < kStarLayers; ++layer) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(
            Part(slot, ("@Star.Star_" + std::to_string(layer)).c_str()));
        if (visual == nullptr) continue;
        visual->SetEnabled(layer == 0);
        // Colour, position and scale are all set again because BurstStars leaves the layers faded
        // out and enlarged; without this a star lit after a rank-up would keep that state.
        visual->SetColour(kOpaqueWhite);
        visual->SetPosition(Gantry::Vector3{0.0f, 0.0f, 0.0f});
        visual->SetProperty<Gantry::Vector3>("scale", Gantry::Vector3{scales[layer], scales[layer], 0.0f});
    }
}

// The same area has to be used when a pickup is spawned and when it is sent flying, so the reveal
// and the collection both look it up here. None gives null.
ComponentPath* AreaOf(QuestRewardKind kind) {
    switch (kind) {
        case QuestRewardKind::Inspirado:
            return &InspiradoArea;
        case QuestRewardKind::Coins:
            return &CoinArea;
        case QuestRewardKind::Drinks:
            return &DrinksArea;
        case QuestRewardKind::Fame:
            return &FameArea;
        case QuestRewardKind::Genre:
            return &GenreArea;
        case QuestRewardKind::Lyrics:
            return &LyricsArea;
        case QuestRewardKind::SecondGenre:
            return &GenreArea2;
        case QuestRewardKind::None:
            break;
    }
    return nullptr;
}

// Fame, drinks and inspirado fly as one sprite each.
bool SinglePickup(QuestRewardKind kind, PickupKind& pickup) {
    switch (kind) {
        case QuestRewardKind::Inspirado:
            pickup = PickupKind::Inspirado;
            return true;
        case QuestRewardKind::Drinks:
            pickup = PickupKind::Drinks;
            return true;
        case QuestRewardKind::Fame:
            pickup = PickupKind::Fame;
            return true;
        // Coins, unlocks and None leave the pickup argument untouched, so callers must test the
        // result before using it and then handle coins and unlocks themselves.
        default:
            return false;
    }
}

// The unlock's icon shown on its pickup node.
std::string UnlockIcon(QuestRewardKind kind, const std::string& name) {
    if (kind == QuestRewardKind::Lyrics) return "lyrics_icon.png";
    return GenreIconFileName(name.c_str());
}

// Without a locator the offset itself serves as the world point, so the effect still starts, only
// not relative to the window.
Gantry::Vector3 LocatorPoint(const Gantry::Vector2& offset) {
    Gantry::Component* locator = FireworksLocator.Resolve();
    if (locator == nullptr) return Gantry::Vector3{offset.x, offset.y, 0.0f};
    const Gantry::Vector2 p = locator->LocalToWorld(offset);
    return Gantry::Vector3{p.x, p.y, 0.0f};
}

}  // namespace

// ---- presentation and collection ----

void QuestsScreen::FindCompletedQuest() {
    // Cleared first, so that -1 remains when no slot holds a completed quest;
    // ContinueAfterCompletion and ContinueAfterRankUp read that as the sign to return to the list.
    // The lowest completed slot wins, and since the search runs again after each collection,
    // several completed quests are presented one after another.
    shownQuest_ = -1;
    IPlayerProgress& progress = BandModel::GetInstance()->Progress();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        QuestRecord* quest = SlotQuest(slot);
        if (quest == nullptr) continue;
        // Scaling takes place on the record itself and comes before the rewards are laid out, so
        // the icons and amounts are built from the scaled values. The search stops at the first
        // completed quest, so later slots are not scaled in this pass.
        progress.ScaleQuestRewards(*quest);
        if (progress.GetQuestProgress(*quest) >= 1.0f) {
            shownQuest_ = slot;
            return;
        }
    }
}

void QuestsScreen::ShowCompletedQuest() {
    PopupSteps::SetEnabled(Window, true);
    PoseAtEnd(Window, "trans_Full_Challenge");
    PopupSteps::SetEnabled(CompletedPanel, true);
    PopupSteps::StopAll(CompletedPanel);
    PoseAtEnd(CompletedPanel, "slideInCompleted");
    PopupSteps::Play(Window, "slideInChallengeCompleted");
    PopupSteps::Play(Window, "shine");
    PoseAt(Window, "shine", kShinePose);
    if (auto* next = NextButton.ResolveAs<ComponentButtonPush>()) {
        // Cleared before adding, as this runs again on later presentations and a second listener
        // would call OnNextPressed twice for one press.
        next->pushEvent.ClearListeners();
        next->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &QuestsScreen::OnNextPressed));
    }
    // Input stays off until the enableInput step at the end of the reveal sequence, so Next can't
    // be pressed while rewards are still appearing.
    PopupSteps::Play(NextButton, "disableInput");
    FillQuestPanel(kContainerPath, SlotQuest(shownQuest_));
    PrepareRewardReveal();
}

// Puts the page back to its starting pose and queues the reveal: the tick, the description giving
// way, the icons one by one, then Next. It serves the first presentation as well as each following
// one, so it must reset whatever the previous quest left behind. shownQuest_ must already name the
// quest to present.
void QuestsScreen::PrepareRewardReveal() {
    // Arms OnNextPressed again for this page, which otherwise ignores presses after the first.
    collecting_ = false;
    // The page's cover hides the list; its rows must not take the page's touches either.
    SetListTouchable(false);
    PopupSteps::SetEnabled(NextButton, false);  // until the rewards are shown
    // Kept in a member because it is needed again when the list returns, by which time shownQuest_
    // is -1. Slot 2, for example, gives "slideQuests2".
    slideAnimation_ = "slideQuests" + std::to_string(shownQuest_);
    PoseAt(Window, slideAnimation_.c_str(), 0.0f);
    ComponentPath panel((kPanelBase + std::to_string(shownQuest_)).c_str());
    // The quest's own row in the list waits at the start of its slide-in; RefreshAfterCompletion
    // refills it and queues the slide.
    PoseAt(panel, "slideInCompleted", 0.0f);

    const QuestRecord* quest = SlotQuest(shownQuest_);
    rewards_ = quest != nullptr ? LayOutQuestRewards(*quest) : std::vector<QuestRewardIcon>{};
    Gantry::Component* icons[kRewardIcons] = {};
    for (int32_t i = 0; i < kRewardIcons; ++i) {
        const std::string n = std::to_string(i + 1);
        icons[i] = Part(kContainerPath, (".RewardIcon" + n).c_str());
        Gantry::Component* text = Part(kContainerPath, (".RewardIcon" + n + ".RewardText" + n).c_str());
        if (auto* label = dynamic_cast<Gantry::ComponentText*>(text)) label->SetUpperCase(true);
        // The first icon stays enabled even when there are no rewards, matching the reveal loop
        // below, which always queues it. The others show only when a reward fills them.
        if (icons[i] != nullptr) icons[i]->SetEnabled(i == 0);
        if (i >= static_cast<int32_t>(rewards_.size())) continue;
        if (icons[i] != nullptr) icons[i]->SetEnabled(true);
        // The comparison relies on the enum's order: the unlocks (Genre, Lyrics, SecondGenre) must
        // stay after the kinds that carry an amount. A new amount kind has to go before Genre.
        SetText(text, rewards_[i].text, rewards_[i].kind >= QuestRewardKind::Genre);
    }
    // Compared by address, so the slot has to point at the chain's own record and not at a copy of
    // it.
    if (quest == GetFinalChainQuest()) chainFinished_ = true;
    PoseAt(Container, "Reveal", 0.0f);
    PoseAt(Container, "hideDescription", 0.0f);

    // Steps left from an earlier page would otherwise run ahead of this reveal.
    rewardSequence_->Clear();
    UISequenceQueue<QuestsScreen> queue(*rewardSequence_, *this);
    queue.Animate(Part(kContainerPath, "@Tick"), "Reveal", 0.9f);
    queue.Animate(Part(kContainerPath, "@QuestText"), "hideDescription", 0.5f);
    // The queue is given member functions without arguments, hence one small method per icon
    // instead of a single one taking an index.
    void (QuestsScreen::*const revealed[kRewardIcons])() = {
        &QuestsScreen::OnRewardRevealed1, &QuestsScreen::OnRewardRevealed2, &QuestsScreen::OnRewardRevealed3};
    const int32_t count = static_cast<int32_t>(rewards_.size());
    // With two rewards this queues icons 0 and 1; with none it still queues icon 0, and
    // RevealRewardIcon then plays the sound and returns.
    for (int32_t i = 0; i < kRewardIcons && (i == 0 || i < count); ++i) {
        queue.Show(icons[i], true, 0.2f);
        queue.Animate(icons[i], "Reveal", 0.0f, UISequenceAction::kUntilEnded);
        queue.Call(revealed[i]);
    }
    queue.Animate(NextButton.Resolve(), "enableInput", 0.2f);
    queue.Call(&QuestsScreen::OnRewardsShown);
    rewardSequence_->Start();
}

void QuestsScreen::OnRewardRevealed(int32_t icon) {
    // Icon numbers in the component names start at 1 while rewards_ starts at 0, so icon 2 shows
    // rewards_[1].
    RevealRewardIcon(icon - 1, Part(kContainerPath, ("@RewardIcon" + std::to_string(icon)).c_str()));
}

void QuestsScreen::RevealRewardIcon(int32_t index, Gantry::Component* icon) {
    // The three reveal sounds must have consecutive ids. The sound comes before the range check,
    // so the first reveal is heard even for a quest without rewards.
    Sound(kQuestSoundReward1 + index);
    if (index < 0 || index >= static_cast<int32_t>(rewards_.size())) return;
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    if (hub == nullptr) return;
    QuestRewardIcon& reward = rewards_[index];
    HubPickups& pickups = hub->GetPickups();
    ComponentPath* area = AreaOf(reward.kind);
    PickupKind single{};
    if (SinglePickup(reward.kind, single)) {
        pickups.SpawnPickup(single, icon, icon, area);
        pickups.SetupPickupAnimation(single, area);
    } else if (reward.kind == QuestRewardKind::Coins) {
        PopupSteps::SetEnabled(CoinArea, true);
        pickups.SpawnCoinPickups(icon, area);
        pickups.SetupCoinChest(area);
    } else if (area != nullptr) {
        pickups.SpawnItemPickup(icon, area, UnlockIcon(reward.kind, reward.text));
    }
}

void QuestsScreen::OnRewardsShown() {
    PopupSteps::SetEnabled(NextButton, true);
    PopupSteps::PopIn(NextButton);
}

void QuestsScreen::OnNextPressed(ComponentButtonPush*) {
    // collecting_ keeps a quick second press from completing the quest twice; it stays set until
    // PrepareRewardReveal prepares the next page.
    if (shownQuest_ < 0 || !IsOpen() || collecting_) return;
    collecting_ = true;
    PopupSteps::Play(NextButton, "disableInput");
    BandModel* model = BandModel::GetInstance();
    IPlayerProgress& progress = model->Progress();
    // Read before CompleteQuest, since afterwards the slot may hold another quest with another
    // musician.
    const std::string musician = progress.GetActiveQuestMusicianName(shownQuest_);
    if (progress.CompleteQuest(shownQuest_) && !musician.empty()) pendingMusicians_.push_back(musician);
    // The model has the rewards before anything flies, so the flights are only for show and a hub
    // that is absent costs the player nothing.
    model->ApplyPendingRewards();
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) {
        HubPickups& pickups = hub->GetPickups();
        for (const QuestRewardIcon& reward : rewards_) {
            PickupKind single{};
            if (SinglePickup(reward.kind, single))
                pickups.FlyPickupToCounter(single, reward.amount, AreaOf(reward.kind));
            else if (reward.kind == QuestRewardKind::Coins)
                pickups.FlyCoinsToChest(reward.amount, false, &CoinArea);
            else if (reward.kind != QuestRewardKind::None)
                pickups.FlyItemToRecordButton(AreaOf(reward.kind));
        }
    }
    Sound(kQuestSoundRewardAdded);
    // The score is read after CompleteQuest so that it counts this quest. A plain remainder
    // wouldn't do for the slot: at a score of 12 it is 0, although the sixth star has just been
    // earned.
    const int32_t slot = StarSlotForScore(progress.GetProgressScore());
    LightCollectedStar(slot);

    UISequenceQueue<QuestsScreen> queue(*rewardSequence_, *this);
    // These steps are added to the reveal's sequence without clearing it. Its steps have run by
    // then, as Next is only enabled by the last of them.
    queue.Animate(Container.Resolve(), "fadeRewardText");
    const std::string collect = "collectStar" + std::to_string(slot);
    queue.Animate(RankWindow.Resolve(), collect.c_str(), kStarCollectDelay);
    queue.Call(&QuestsScreen::RefreshAfterCompletion, kRefreshDelay);
    rewardSequence_->Start();
}

void QuestsScreen::RefreshAfterCompletion() {
    if (!IsOpen()) return;
    // Copied because FindCompletedQuest, called further down, overwrites shownQuest_ while the row
    // to refill is the one just collected.
    const int32_t shown = shownQuest_;
    ComponentPath panel((kPanelBase + std::to_string(shown)).c_str());
    FillQuestPanel(panel.GetPath(), SlotQuest(shown));
    PoseAt(panel, "slideInCompleted", 0.0f);
    UISequenceQueue<QuestsScreen> queue(*listSequence_, *this);
    // The count has to be taken before this row is queued. The first quest collected gets 0.5, a
    // second one in the same run 1.0. Rows are only queued here; they slide once the list is back.
    const float delay = listSequence_->GetActionCount() > 0 ? kRefilledRowDelay : kFirstRefilledRowDelay;
    queue.Animate(panel.Resolve(), "slideInCompleted", delay, UISequenceAction::kUntilEnded);
    // Slot 0 is not a late slot, so the loop starts at 1. If slot 0 was collected and that opened
    // slots 1 and 2, the queue holds row 0 with a delay of 0.5, then rows 1 and 2 with 0.2 each.
    for (int32_t slot = 1; slot < kSlots; ++slot) {
        // The back end may open the late slots when a quest is completed.
        if (slot == shown || !lateSlotsEmpty_ || SlotQuest(slot) == nullptr) continue;
        ComponentPath late((kPanelBase + std::to_string(slot)).c_str());
        FillQuestPanel(late.GetPath(), SlotQuest(slot));
        PoseAt(late, "slideInCompleted", 0.0f);
        queue.Animate(late.Resolve(), "slideInCompleted", kLateRowDelay, UISequenceAction::kUntilEnded);
    }
    // Cleared only after the loop, which still reads it; from then on the late rows are not queued
    // a second time.
    if (lateSlotsEmpty_ && (SlotQuest(1) != nullptr || SlotQuest(2) != nullptr)) lateSlotsEmpty_ = false;
    BandModel::GetInstance()->UpdateBandLevel();
    // Must come before the panel slides out, because what follows depends on whether shownQuest_
    // now names another completed quest or is -1.
    FindCompletedQuest();
    PopupSteps::Play(CompletedPanel, "slideOutCompleted");
    if (Gantry::Component* container = RequireComponent(Container)) {
        // The handler is attached again with each collection, so the old one is dropped first to
        // keep it from being called more than once.
        container->OnAnimationFinishedEvent.ClearListeners();
        container->OnAnimationFinishedEvent.AddListener(this, &QuestsScreen::OnAnimationFinished);
    }
}

void QuestsScreen::ContinueAfterCompletion() {
    if (shownQuest_ < 0) {
        ReturnToList("trans_Challenge_Full", false);
        return;
    }
    // The window already shows the challenge page, so only its panel is refilled and slid back in,
    // with no window transition.
    FillQuestPanel(kContainerPath, SlotQuest(shownQuest_));
    PrepareRewardReveal();
    PopupSteps::Play(CompletedPanel, "slideInCompleted");
}

// ---- rank and stars ----

void QuestsScreen::UpdateRankDisplay() {
    BandModel* model = BandModel::GetInstance();
    const std::vector<BandModel::BandTitle>& titles = model->GetBandTitles();
    if (!titles.empty()) {
        const int32_t last = static_cast<int32_t>(titles.size()) - 1;
        const int32_t score = BandModel::GetInstance()->Progress().GetProgressScore();
        // A negative band level means none is set yet, and the rank is then worked out from the
        // score.
        int32_t rank = model->GetBandLevel() >= 0 ? model->GetBandLevel() : BandModel::LevelForScore(score);
        rank = std::clamp(rank, 0, last);
        PopupSteps::SetText(RankText, titles[rank].title, false);
        // At the top rank there is no next title, so the last one is repeated: with 10 titles and
        // rank 9, both texts show title 9.
        PopupSteps::SetText(RankTextLevelUp, titles[std::min(rank + 1, last)].title, false);
    }
    for (ComponentPath* text : {&RankText, &RankTextLevelUp}) {
        PopupSteps::StopAll(*text);
        PoseAt(*text, "newRank", 0.0f);
    }
    for (int32_t slot = 0; slot < kStarSlots; ++slot) ShowStar(slot);
}

void QuestsScreen::ShowStar(int32_t slot) {
    const int32_t score = BandModel::GetInstance()->Progress().GetProgressScore();
    const std::string path = StarSlotPath(slot);
    Gantry::Component* star = Part(path, "@Star");
    if (star == nullptr) {
        RequireComponent(path + "@Star");
        return;
    }
    // With a score of 8, 8 % 6 = 2 and slots 0 and 1 are lit. At a multiple of six the remainder
    // is 0 and the row is empty, ready for the new rank; the sixth star is lit by
    // LightCollectedStar instead.
    const bool lit = score >= 1 && slot < score % kStarSlots;
    star->SetEnabled(lit);
    if (lit) PutStarAtRest(path);
}

// Lights one star regardless of the remainder rule in ShowStar. The star itself starts at zero
// alpha with its layers at rest, ahead of the collectStar animation that OnNextPressed queues for
// the same slot.
void QuestsScreen::LightCollectedStar(int32_t slot) {
    const std::string path = StarSlotPath(slot);
    auto* star = dynamic_cast<Gantry::ComponentVisual*>(Part(path, "@Star"));
    if (star == nullptr) return;
    star->SetEnabled(true);
    star->SetColour(Gantry::Colour{255, 255, 255, 0});
    star->SetPosition(Gantry::Vector3{0.0f, 0.0f, 0.0f});
    PutStarAtRest(path);
}

void QuestsScreen::PlayRankUp() {
    Gantry::Component* stars = Stars.Resolve();
    // The highlight animation belongs to the parent of the stars, not to the stars themselves.
    Gantry::Component* highlight = stars != nullptr ? stars->GetParent() : nullptr;
    UISequenceQueue<QuestsScreen> queue(*rankSequence_, *this);
    queue.Animate(Window.Resolve(), "trans_Challenge_Banner");
    queue.Animate(highlight, "highlightStar");
    queue.Call(&QuestsScreen::OnLevelUp);
    queue.Animate(RankWindow.Resolve(), "finishRankUpHighlights", 0.5f);
    rankSequence_->Start();
    // Only this screen hears the rank window and the stars from now on.
    for (Gantry::Component* c : {stars, RankWindow.Resolve()}) {
        if (c == nullptr) continue;
        c->OnAnimationFinishedEvent.ClearListeners();
        c->OnAnimationFinishedEvent.AddListener(this, &QuestsScreen::OnAnimationFinished);
    }
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    // Effects are optional: without a hub or an effects seam the rank-up runs on without
    // fireworks.
    if (hub != nullptr && hub->GetSeams().effects != nullptr)
        hub->GetSeams().effects->StartEffect(kRankUpFirework.effect, kRankUpFirework.effect,
                                             kRankUpFirework.layer, LocatorPoint(kRankUpFirework.offset),
                                             kEffectAgainstX);
    // ContinueAfterRankUp sets the layer back to 0 when another quest follows.
    SetLayer(Window, kRaisedWindowLayer);
}

void QuestsScreen::OnLevelUp() {
    Sound(kQuestSoundLevelUp);
    // The number shown is counted up here and not read from the model, so this must run exactly
    // once per rank-up; from 4 the label becomes "LVL 5".
    ++levelNumber_;
    PopupSteps::SetText(LvlLbl, "LVL " + std::to_string(levelNumber_), false);
}

void QuestsScreen::OnHighlightStarEnded() {
    BurstStars();
    // Drops whatever PlayRankUp still has queued, so the new rank's steps start at once.
    rankSequence_->Clear();
    UISequenceQueue<QuestsScreen> queue(*rankSequence_, *this);
    queue.Animate(RankWindow.Resolve(), "newRank");
    queue.Call(&QuestsScreen::ContinueAfterRankUp, kNewRankHold);
    rankSequence_->Start();
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    if (hub == nullptr || hub->GetSeams().effects == nullptr) return;
    for (const Firework& f : kNewRankFireworks)
        hub->GetSeams().effects->StartEffect(f.effect, f.effect, f.layer, LocatorPoint(f.offset),
                                             kEffectAgainstX);
}

void QuestsScreen::BurstStars() {
    struct LayerFlight {
        float startDelay, jumpSeconds, scale, fadeAfter, fadeOver;
    };
    constexpr LayerFlight kFlights[kStarLayers] = {
        {0.375f, 0.6f, 1.7f, 0.25f, 0.25f},
        {0.45f, 0.6f, 1.564f, 0.3f, 0.3f},
        {0.525f, 0.5f, 1.428f, 0.3f, 0.3f},
    };
    for (int32_t b = 0; b < kStarSlots; ++b) {
        // The landing points start 350 apart, from -1050 to 700. Up to 199 is then added away from
        // the middle: star 0 lands between -1249 and -1050, star 5 between 700 and 899.
        float x = 350.0f * static_cast<float>(b) - 1050.0f;
        const int32_t spread = SceneRand() % 200;
        x += b >= 3 ? static_cast<float>(spread) : -static_cast<float>(spread);
        const float height = -300.0f - static_cast<float>(SceneRand() % 80);
        const std::string slot = StarSlotPath(b);
        // The layers of a star share its landing point and height but start 0.075 seconds apart,
        // so the smaller ones trail behind the first. The last layer is done about 1.125 seconds
        // after the burst begins (0.525 + 0.3 + 0.3).
        for (int32_t layer = 0; layer < kStarLayers; ++layer) {
            auto* visual = dynamic_cast<Gantry::ComponentVisual*>(
                Part(slot, ("@Star.Star_" + std::to_string(layer)).c_str()));
            if (visual == nullptr) continue;
            // At rest the two rear layers are disabled, so each layer has to be enabled before it
            // can fly.
            visual->SetEnabled(true);
            visual->SetColour(kOpaqueWhite);
            visual->SetPosition(Gantry::Vector3{0.0f, 0.0f, 0.0f});
            Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(visual);
            if (!node) continue;
            const LayerFlight& f = kFlights[layer];
            TimedAction* group = Spawn::Create(
                Spawn::Create(JumpTo::Create(f.jumpSeconds, Gantry::Vector2{x, 0.0f}, height, 1),
                              ScaleTo::Create(0.3f, f.scale), nullptr),
                Sequence::Create(DelayTime::Create(f.fadeAfter), FadeOut::Create(f.fadeOver), nullptr),
                nullptr);
            // After the flight the layer is faded out and moved back to its origin, but its scale
            // stays enlarged until PutStarAtRest resets it. The closing nullptr ends the variable
            // argument list and must stay last.
            node->RunAction(Sequence::Create(DelayTime::Create(f.startDelay), group, FadeOut::Create(0.01f),
                                             MoveTo::Create(0.01f, Gantry::Vector2{0.0f, 0.0f}), nullptr));
        }
    }
}

void QuestsScreen::OnRankSlidOut() {
    // The titles and stars change while the rank window is out of view, before it slides in again.
    UpdateRankDisplay();
    rankSequence_->Clear();
    Gantry::Component* window = RankWindow.Resolve();
    UISequenceQueue<QuestsScreen> queue(*rankSequence_, *this);
    queue.Animate(window, "slideInRank");
    queue.Animate(window != nullptr ? window->GetParent() : nullptr, "zoomOut", 1.0f);
    rankSequence_->Start();
}

// The counterpart of ContinueAfterCompletion after a rank-up: the window is on the banner here, so
// both ways out need a transition from the banner.
void QuestsScreen::ContinueAfterRankUp() {
    if (shownQuest_ < 0) {
        ReturnToList("trans_Banner_Full", true);
        return;
    }
    PopupSteps::Play(Window, "trans_Banner_Challenge");
    FillQuestPanel(kContainerPath, SlotQuest(shownQuest_));
    PrepareRewardReveal();
    PopupSteps::Play(CompletedPanel, "slideInCompleted");
    SetLayer(Window, 0);
}

void QuestsScreen::PlayStarEarnedSound() {
    Sound(kQuestSoundStarEarned);
}

// ---- three-challenge popup ----

void QuestsScreen::ShowNextMusoPopup() {
    if (popupShowing_ || pendingMusicians_.empty()) return;
    popupShowing_ = true;
    musoGranted_ = false;
    // A copy, not a reference, since the entry is removed from the vector while the name is still
    // in use. Taking from the back shows the latest musician first.
    const std::string name = pendingMusicians_.back();
    FillMusoPopup(name);
    pendingMusicians_.pop_back();
    PopupSteps::SetInput(Root, true);
    PopupSteps::SetInput(MusoOkButton, true);
    PopupSteps::SetEnabled(MusoComplete, true);
    PopupSteps::Play(MusoPopup, "3challengesFinished");
    Sound(kQuestSoundIntroClimax);
}

void QuestsScreen::FillMusoPopup(const std::string& musicianName) {
    MusicianHandle* musician = BandModel::GetInstance()->FindBandMember(musicianName);
    auto* image = dynamic_cast<Gantry::ComponentTexture*>(MusicianImage.Resolve());
    bool pictured = false;
    if (musician != nullptr && image != nullptr) {
        Gantry::SmartPtr<Gantry::SpriteFrame> frame =
            MusicianAppearance::Instance().GetMusicianTextureFrame(musician);
        if (frame) {
            image->SetSpriteFrame(frame.Get());
            pictured = true;
        }
    }
    // A musician who has left the band since: the text names them, with no
    // picture (an earlier one must not stay).
    if (image != nullptr) image->SetEnabled(pictured);
    HintTokenValues values;
    values.musicianName = musicianName;
    std::string text = ExpandHintTokens(TranslateHintText("muso3ChallengesComplete"), values);
    // ExpandHintTokens has its turn first; any [MUSO] still in the text is then replaced by the
    // name in capitals. The cast to unsigned char is needed because toupper is undefined for
    // negative values.
    std::string upper = musicianName;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The search resumes behind the inserted name, so a name that itself contained the token could
    // not make the loop run forever.
    for (size_t at = text.find("[MUSO]"); at != std::string::npos;
         at = text.find("[MUSO]", at + upper.size()))
        text.replace(at, 6, upper);
    PopupSteps::SetText(MusoText, text, false);
}

void QuestsScreen::OnMusoPopupShown() {
    PopupSteps::PopIn(MusoOkButton);
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) {
        Gantry::Component* locator = DrinkLocator.Resolve();
        // The drink has no reward area, so null is passed here and again when OnMusoOkPressed
        // sends it to the counter.
        hub->GetPickups().SpawnPickup(PickupKind::Drinks, locator, locator, nullptr);
        hub->GetPickups().SetupPickupAnimation(PickupKind::Drinks, nullptr);
    }
}

void QuestsScreen::OnMusoOkPressed(ComponentButtonPush*) {
    // One drink per popup, however often its animations replay.
    if (!IsOpen() || !popupShowing_ || musoGranted_) return;
    musoGranted_ = true;
    PopupSteps::SetInput(MusoOkButton, false);
    // Granted before the flight starts, so closing the screen halfway doesn't lose the drink.
    BandModel::GetInstance()->IncrementStat("energy_drinks", 1, false, false);
    // Stays 0 without a hub, and the popup then slides out with no delay.
    float flight = 0.0f;
    if (MainGameScreen* hub = PopupSteps::HubOf(*this))
        flight = hub->GetPickups().FlyPickupToCounter(PickupKind::Drinks, 1, nullptr);
    // The popup leaves halfway through the flight: a flight of 1.2 seconds gives a delay of 0.6.
    // The opening generation goes along so that SlideOutMusoPopup can tell whether the screen has
    // been reopened meanwhile.
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &QuestsScreen::SlideOutMusoPopup),
                                      flight * 0.5f, static_cast<intptr_t>(GetOpeningGeneration()));
}

void QuestsScreen::SlideOutMusoPopup(intptr_t generation) {
    // Dropped when the screen closed (or opened again) since it was asked.
    if (!IsOpen() || generation != static_cast<intptr_t>(GetOpeningGeneration())) return;
    PopupSteps::Play(MusoPopup, "3challengesFinishedSlideOut");
}

void QuestsScreen::OnMusoStarFinished(Gantry::Component*, const Gantry::AsciiString&, bool&) {
    if (IsOpen()) Sound(kQuestSoundSlam);
}

}  // namespace Tunemoor
