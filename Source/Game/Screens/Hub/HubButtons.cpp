/*
 * Turns taps on the hub's buttons into opened child screens, and each frame decides which buttons
 * should draw the eye. Build attaches the tap handlers, and several of them read the tutorial step
 * before they push a child screen or open a store section through the hub. The per-frame methods
 * read the band model's stats, then light, move or put out flames through the hub's widgets. The
 * two halves meet in the flames' lit flags and in the challenge_alert_played stat, which
 * CheckChallengeAlert sets and the quests button clears. The fan hint's two handlers share the
 * hub's UI sequence, so each clears it before adding steps.
 */
#include "Source/Game/Screens/Hub/HubButtons.h"

#include <algorithm>
#include <cctype>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/StudioSceneSeams.h"
#include "Source/Game/Screens/Common/BandManagerSeams.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"

namespace Tunemoor {

namespace {

// Step 12 itself still counts as tutorial: the tests below let only 13 and up through.
constexpr int32_t kHubButtonsTutorialOver = 12;
constexpr int32_t kTutorialRecordBlocked = 7;
constexpr int32_t kTutorialStoreOpens = 9;
constexpr int32_t kTutorialQuestsRestoreRoom = 9;
// Bit of the tutorial2 stat that holds back the VIP lounge prompt once it is set.
constexpr uint32_t kVipLoungePromptBit = 0x2000000;
// Where a flame sits over its button slot, and where it hides.
const Gantry::Vector2 kFlameOffset{0.0f, 24.0f};
// Lies 1000 units from kFlameOffset in y, and is used directly as a world position instead of
// relative to a button.
const Gantry::Vector2 kFlameHidden{0.0f, -976.0f};
// The blackout's alpha must exceed this to count as covering the hub; exactly 100 still shows the
// flames.
constexpr uint8_t kBlackoutHidesFlames = 100;
constexpr int32_t kSoundChallengeCompleted = 53;
constexpr int32_t kActiveQuestSlots = 3;
// A quest's flag once its prompt has been spoken.
constexpr uint8_t kQuestPromptSpoken = 0x4;

int32_t Tutorial() {
    return BandModel::GetInstance()->GetStat("tutorial");
}

// Does nothing when the path does not resolve to a push button, so a layout without one of the
// buttons still builds.
template <typename Handler>
void BindPush(ComponentPath& path, HubButtons* buttons, Handler handler) {
    if (auto* button = path.ResolveAs<ComponentButtonPush>())
        button->pushEvent.AddListener(ComponentButtonPush::PushListener(buttons, handler));
}

// One disabled ancestor hides the whole branch, so the walk goes up to the root. A null component
// runs no loop and counts as shown, so callers test for null first.
bool IsShownWithAncestors(Gantry::Component* c) {
    for (; c != nullptr; c = c->GetParent())
        if (!c->IsEnabled()) return false;
    return true;
}

// UpdateFlames walks this table; a flame whose button is not listed would neither follow the
// button nor hide with it.
const struct {
    HubFlame flame;
    ComponentPath* path;
} kFlameButtons[] = {
    {kFlameRecord, &HubPaths::RecordButton}, {kFlameTraining, &HubPaths::TrainingButton},
    {kFlameBand, &HubPaths::InfoButton},     {kFlameQuests, &HubPaths::QuestsButton},
    {kFlameStore, &HubPaths::StoreButton},   {kFlameSolo, &HubPaths::SoloButton},
};

// Returns the step's index so that the caller can still set fields not covered by the parameters,
// as OnFameTap does with the slide-out's delay.
size_t AddStep(UISequence& sequence, UISequenceActionType type, Gantry::Component* component,
               const char* animation = "", float time = 0.0f) {
    const size_t index = sequence.AddAction(type);
    UISequenceAction& action = sequence.GetAction(index);
    action.SetComponent(component);
    action.name = animation;
    action.time = time;
    return index;
}

}  // namespace

// Paths are resolved once, at this moment, and a missing button is not tried again later, so the
// hub's components must exist before this runs. The fame counter is bound through its touch-up
// event, so it need not be a push button.
void HubButtons::Build() {
    BindPush(HubPaths::RecordButton, this, &HubButtons::OnRecordButton);
    BindPush(HubPaths::StoreButton, this, &HubButtons::OnStoreButton);
    BindPush(HubPaths::InfoButton, this, &HubButtons::OnBandButton);
    BindPush(HubPaths::QuestsButton, this, &HubButtons::OnQuestsButton);
    BindPush(HubPaths::TrainingButton, this, &HubButtons::OnTrainingButton);
    BindPush(HubPaths::SoloButton, this, &HubButtons::OnSoloButton);
    BindPush(HubPaths::DrinkCounter, this, &HubButtons::OnDrinksButton);
    BindPush(HubPaths::DrinkPlus, this, &HubButtons::OnDrinksPlus);
    BindPush(HubPaths::CashButton, this, &HubButtons::OnCashButton);
    BindPush(HubPaths::InspiradoButton, this, &HubButtons::OnInspiradoButton);
    if (Gantry::Component* fame = HubPaths::FameButton.Resolve())
        fame->OnTouchUpEvent.AddListener(this, &HubButtons::OnFameTap);
    BindPush(HubPaths::FanHintFilter, this, &HubButtons::OnFanHintClose);
}

// ---- buttons ----

void HubButtons::OnRecordButton(ComponentButtonPush*) {
    BandModel* model = BandModel::GetInstance();
    const int32_t tutorial = Tutorial();
    // Reported before the checks below, so the tap counts for the tutorial step even when no
    // screen opens.
    if (tutorial == 3) AnalyticsReporter::GetInstance().TrackTutorialStep("T002");
    if (tutorial == 4) AnalyticsReporter::GetInstance().TrackTutorialStep("T007");
    if (tutorial == kTutorialRecordBlocked) return;
    // A song needs a genre, a lyrical style and a record label to choose from; with any of the
    // lists empty the tap does nothing.
    if (model->GetGenres().empty() || model->GetLyricalStyles().empty() || model->GetRecordLabels().empty())
        return;
    hub_.GetCounters().ClearSongAttributes();
    hub_.PushChild(hub_.GetChild(HubChild::SongSettings));
}

// No tutorial step blocks this button, unlike the cash and inspirado counters, which ignore taps
// before step 9.
void HubButtons::OnStoreButton(ComponentButtonPush*) {
    if (Tutorial() == 8) AnalyticsReporter::GetInstance().TrackTutorialStep("T010");
    hub_.PushChild(hub_.GetChild(HubChild::Shop));
}

void HubButtons::OnBandButton(ComponentButtonPush* button) {
    hub_.OpenBandManager();
    // RunBandAlerts lights this flame again after the band manager closes if one of its stats
    // still asks for it.
    hub_.GetWidgets().ExtinguishButtonFlame(button);
}

void HubButtons::OnQuestsButton(ComponentButtonPush* button) {
    UIController* quests = hub_.GetChild(HubChild::Quests);
    const int32_t tutorial = Tutorial();
    // Taps are ignored during steps 0 and 1, and while the screen is open, so it is not pushed
    // twice.
    if (quests->IsOpen() || tutorial <= 1) return;
    if (tutorial == 4) AnalyticsReporter::GetInstance().TrackTutorialStep("T006");
    // Lets CheckChallengeAlert play its sound again for the next completed quest.
    BandModel::GetInstance()->Progress().SetFlagStat("challenge_alert_played", 0);
    hub_.PushChild(quests);
    hub_.GetWidgets().ExtinguishButtonFlame(button);
    // The tutorial's hint pointed at the quests button with the room held still.
    if (tutorial == kTutorialQuestsRestoreRoom && hub_.GetSeams().studio != nullptr)
        hub_.GetSeams().studio->RestoreInteraction();
}

void HubButtons::OnSoloButton(ComponentButtonPush*) {
    if (ISoloScreen* challenge = hub_.GetSoloScreen()) challenge->OpenForFirstAvailable();
}

void HubButtons::OnTrainingButton(ComponentButtonPush*) {
    // Training opens for the musician picked in the room, when the screen
    // takes one; else it stays shut.
    UIController* training = hub_.GetChild(HubChild::Training);
    // The cast gives null for a missing screen as well as for one that takes no musician, so a
    // single test below covers both.
    auto* launch = dynamic_cast<ITrainingLaunch*>(training);
    IHubStudio* studio = hub_.GetSeams().studio;
    if (launch == nullptr ||
        !launch->SetMusician(studio != nullptr ? studio->GetSelectedMusician() : nullptr))
        return;
    hub_.PushChild(training);
}

void HubButtons::OnDrinksButton(ComponentButtonPush*) {
    // After the tutorial an empty stock leads straight to the store's drinks. During the tutorial
    // the drink screen opens even with 0 drinks.
    if (Tutorial() > kHubButtonsTutorialOver && BandModel::GetInstance()->GetStat("energy_drinks") <= 0) {
        hub_.OpenShopDrinks(nullptr);
        return;
    }
    hub_.PushChild(hub_.GetChild(HubChild::DrinkAction));
}

void HubButtons::OnDrinksPlus(ComponentButtonPush*) {
    hub_.OpenShopDrinks(nullptr);
}

void HubButtons::OnCashButton(ComponentButtonPush*) {
    if (Tutorial() >= kTutorialStoreOpens) hub_.OpenShopCoins(nullptr);
}

void HubButtons::OnInspiradoButton(ComponentButtonPush*) {
    if (Tutorial() < kTutorialStoreOpens) return;
    // A running solo keeps its game under the store.
    ISoloScreen* challenge = hub_.GetSoloScreen();
    if (challenge != nullptr && challenge->IsSoloActive()) {
        challenge->OpenShopInspirado();
        return;
    }
    hub_.OpenShopInspirado(nullptr);
}

void HubButtons::OnFameTap(Gantry::Component*, const Gantry::Vector2&, bool&) {
    Gantry::Component* pane = HubPaths::FansHintPane.Resolve();
    Gantry::Component* filter = HubPaths::FanHintFilter.Resolve();
    UISequence* sequence = hub_.GetSequence();
    if (pane == nullptr || filter == nullptr || sequence == nullptr) return;
    std::string band = GetPlayerBandName();
    // The parameter is an unsigned char because toupper is undefined for the negative values a
    // plain char can hold for non-ASCII bytes.
    std::transform(band.begin(), band.end(), band.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::string text = "Fans of " + band;
    if (Gantry::Component* label = HubPaths::FanHintText.Resolve())
        label->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
    // A slide left over from an earlier tap would otherwise run on against the new one.
    pane->StopAllAnimations(true);
    filter->SetEnabled(true);
    filter->SetProperty("inputEnabled", true);

    sequence->Clear();
    // The pane is enabled before its animations start, and the fade runs together with the slide.
    // The slide-in is waited for, so the steps after it begin with the pane in place.
    AddStep(*sequence, UISequenceActionType::Enable, pane);
    AddStep(*sequence, UISequenceActionType::PlayAnimation, pane, "fadeIn");
    AddStep(*sequence, UISequenceActionType::PlayAnimation, pane, "slideInOverlay",
            UISequenceAction::kUntilEnded);
    AddStep(*sequence, UISequenceActionType::EnableInput, filter);
    const size_t slideOut = AddStep(*sequence, UISequenceActionType::PlayAnimation, pane, "slideOutOverlay");
    // This delay is what keeps the hint readable: the pane rests for five seconds before it slides
    // out by itself.
    sequence->GetAction(slideOut).delay = kFanHintSeconds;
    AddStep(*sequence, UISequenceActionType::DisableInput, filter);
    AddStep(*sequence, UISequenceActionType::Disable, filter);
    AddStep(*sequence, UISequenceActionType::EnableInput, HubPaths::FameButton.Resolve());
    sequence->Start();
    AnimateComponentPopIn(pane, 0.0f);
}

// Closes the hint early by replacing the rest of OnFameTap's sequence, including its waiting
// slide-out, with an immediate one.
void HubButtons::OnFanHintClose(ComponentButtonPush* filter) {
    UISequence* sequence = hub_.GetSequence();
    if (sequence == nullptr || filter == nullptr) return;
    // Input goes off before the slide starts, so a second tap cannot restart the closing sequence.
    filter->SetProperty("inputEnabled", false);
    sequence->Clear();
    AddStep(*sequence, UISequenceActionType::PlayAnimation, HubPaths::FansHintPane.Resolve(),
            "slideOutOverlay", UISequenceAction::kUntilEnded);
    AddStep(*sequence, UISequenceActionType::Disable, filter);
    sequence->Start();
}

// ---- per frame ----

void HubButtons::RunBandAlerts(float dt) {
    BandModel* model = BandModel::GetInstance();
    IPlayerProgress& progress = model->Progress();
    // The audition advances first, so results that come in during this frame can light the flame
    // below in the same frame.
    model->Economy().UpdateAudition(dt);
    HubWidgets& widgets = hub_.GetWidgets();
    Gantry::Component* band = HubPaths::InfoButton.Resolve();
    const bool bandOpen = hub_.GetChild(HubChild::BandManager)->IsOpen();
    // Lights the flame only when it is out and the band manager is closed. Both stats below may
    // ask in the same frame, and the lit flag keeps the second request from lighting it twice.
    auto lightBand = [&] {
        bool* lit = band != nullptr ? widgets.GetFlameFlag(band) : nullptr;
        if (lit != nullptr && !*lit && !bandOpen) widgets.IgniteButtonFlame(band);
    };
    if (progress.GetStat("audition_results_pending") != 0) lightBand();
    if (progress.GetStat("basement") > 0 &&
        !(static_cast<uint32_t>(model->GetStat("tutorial2")) & kVipLoungePromptBit)) {
        EventBus::GetInstance()->Post("canUnlockVipLounge", 0);
        model->SetStat("tutorial2", static_cast<int32_t>(kVipLoungePromptBit));
    }
    if (progress.GetStat("new_characters_added") > 0) lightBand();
}

// Holds one hint at a time: a second call replaces the first and starts the wait over.
void HubButtons::QueueSpecialItemHint(const std::string& screen, const std::string& hint) {
    specialItemScreen_ = screen;
    specialItemHint_ = hint;
    specialItemTimer_ = kSpecialItemDelay;
}

void HubButtons::RunSpecialItemHint(float dt) {
    if (specialItemTimer_ <= 0.0f) return;
    specialItemTimer_ -= dt;
    if (specialItemTimer_ > 0.0f || Tutorial() <= kHubButtonsTutorialOver) return;
    specialItemTimer_ = 0.0f;
    // The hints get the item before the event that asks for it is posted.
    hub_.HandSpecialItemToHints(specialItemHint_);
    EventBus::GetInstance()->Post("Item special", 0);
}

void HubButtons::RunSoloNudge(float dt) {
    BandModel* model = BandModel::GetInstance();
    // The timer stands still outside the recording phase and while anything pauses the game.
    if (model->GetPhase() != kPhaseRecording || model->GetPauseReasons() != 0) return;
    ISoloScreen* challenge = hub_.GetSoloScreen();
    if (challenge != nullptr && challenge->HasAnySoloed()) return;
    float timer = hub_.GetSoloNudgeTimer();
    // A timer of exactly 0 is parked: it is neither counted down nor allowed to fire. Only a value
    // that drops below 0 gets past the next test.
    if (timer != 0.0f) timer -= dt;
    if (timer >= 0.0f) {
        hub_.SetSoloNudgeTimer(timer);
        return;
    }
    const uint64_t duration = model->GetPhaseDuration();
    // The wait grows with the length of the phase: a duration of 40 gives 1 + 0.25 * 40 = 11
    // seconds. It is set before the checks below, so a nudge they refuse also waits a full
    // interval before the next try.
    hub_.SetSoloNudgeTimer(duration != 0 ? 1.0f + 0.25f * static_cast<float>(duration) : 1.0f);
    Gantry::Component* solo = HubPaths::SoloButton.Resolve();
    const SongRecord* song = model->GetCurrentSong();
    // The parent test is needed because a detached button that is enabled itself would pass the
    // walk up its ancestors.
    if (solo == nullptr || solo->GetParent() == nullptr || !IsShownWithAncestors(solo)) return;
    if (song == nullptr || song->genreStyleMatch <= 0.0f) return;
    if (model->GetStat("inspirado") < kSoloNudgeInspirado) return;
    AnimateComponentJiggle(solo, 0.0f);
}

void HubButtons::UpdateFlames() {
    HubWidgets& widgets = hub_.GetWidgets();
    IScreenEffects* effects = hub_.GetSeams().effects;
    Gantry::Component* blackout = HubPaths::Blackout.Resolve();
    auto* colour = blackout != nullptr ? blackout->FindProperty<Gantry::Colour>("colour") : nullptr;
    const bool blackedOut = colour != nullptr && colour->GetValue().a > kBlackoutHidesFlames;
    auto* sales = dynamic_cast<ISongScreen*>(hub_.GetChild(HubChild::SongSalesComplete));
    const bool bubblesHidden = blackedOut || (sales != nullptr && sales->GetState() != 0) ||
                               hub_.GetChild(HubChild::Quests)->IsOpen();
    // The start screen hides the flames but not the bubbles, hence two separate flags.
    const bool hidden = bubblesHidden || hub_.GetChild(HubChild::Start)->IsOpen();
    for (const auto& entry : kFlameButtons) {
        Gantry::Component* button = entry.path->Resolve();
        bool* lit = button != nullptr ? widgets.GetFlameFlag(button) : nullptr;
        if (lit == nullptr || !*lit) continue;
        if (button->GetParent() == nullptr || !button->IsEnabled()) {
            // A lit flame whose button is gone or disabled is put out, and the pass ends there;
            // the rest of the table and the bubbles wait for the next call.
            widgets.ExtinguishButtonFlame(button);
            return;
        }
        if (effects == nullptr) continue;
        const char* name = widgets.GetFlameEffectName(button);
        // Hidden flames are moved away, not put out, so their lit flags survive and they return to
        // their buttons when the cover goes.
        const Gantry::Vector2 at = hidden ? kFlameHidden : button->LocalToWorld(kFlameOffset);
        effects->MoveEffect(name, Gantry::Vector3{at.x, at.y, 0.0f});
    }
    if (IHubTickers* tickers = hub_.GetTickers()) tickers->PlaceBubbles(bubblesHidden);
}

void HubButtons::CheckChallengeAlert() {
    IPlayerProgress& progress = BandModel::GetInstance()->Progress();
    bool anyComplete = false;
    QuestRecord* toSpeak = nullptr;
    for (int32_t i = 0; i < kActiveQuestSlots; ++i) {
        QuestRecord* quest = progress.GetActiveQuest(i);
        if (quest == nullptr || progress.GetQuestProgress(*quest) < 1.0f) continue;
        anyComplete = true;
        const std::string prompt = quest->key + "_prompt2";
        // A translation that is just the key behind a star means there is no text. The first
        // completed quest with a real prompt becomes the one to speak.
        if (toSpeak == nullptr && BarkTexts::Translate(prompt) != "*" + prompt) toSpeak = quest;
    }
    Gantry::Component* questsButton = HubPaths::QuestsButton.Resolve();
    HubWidgets& widgets = hub_.GetWidgets();
    bool* lit = questsButton != nullptr ? widgets.GetFlameFlag(questsButton) : nullptr;
    // A flame that is already lit ends the check, so the sound and the prompt can only come in the
    // call that lights it.
    if (!anyComplete || lit == nullptr || *lit) return;
    // The stat outlives the flame: if the flame goes out and is lit again before the quests button
    // clears the stat, it comes back silently.
    if (progress.GetStat("challenge_alert_played") == 0) {
        progress.SetFlagStat("challenge_alert_played", 1);
        if (IScreenAudio* audio = hub_.GetSeams().audio) audio->PlaySound(kSoundChallengeCompleted, -1);
    }
    widgets.IgniteButtonFlame(questsButton);
    if (toSpeak == nullptr || (toSpeak->flags & kQuestPromptSpoken) != 0) return;
    // Only a musician in the band speaks; the prompt counts as given either way.
    MusicianHandle* speaker =
        toSpeak->owner != nullptr ? BandModel::GetInstance()->FindBandMember(toSpeak->owner->name) : nullptr;
    IHubStudio* studio = hub_.GetSeams().studio;
    if (speaker != nullptr && studio != nullptr) studio->ShowQuestPrompt(toSpeak->key, speaker);
    toSpeak->flags |= kQuestPromptSpoken;
}

}  // namespace Tunemoor
