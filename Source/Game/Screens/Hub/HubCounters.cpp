/*
 * Keeps the numbers on the hub's counters in step with the band model while letting gains appear
 * late, when their reward reaches the counter. OnCountersChanged books each change: last is the
 * model's value as last read, pending the gains not yet shown, and shown the rest, so last stays
 * equal to shown plus pending. The Add methods move an amount from pending to shown and draw it at
 * once or queue it. RunDelayedUpdates and RunFameRoll then need a call per frame to draw what
 * waits. The song attributes are separate, with their own shown values and no queue.
 */
#include "Source/Game/Screens/Hub/HubCounters.h"

#include <algorithm>
#include <cstdio>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Screens/Common/HubChildSeams.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/UIController.h"
#include "engine//ui/components/ComponentText.h"
#include "engine/ui/Component.h"

namespace Tunemoor {

namespace {

// The store's own cash display, refreshed with the hub's when a collect asks.
ComponentPath g_shopCashArea(".Shop.CenterAnchor.FloatingContainer@AvailableCashArea");
// Built from the path above, so it must stay below it: globals in one source file are initialised
// in the order they are written.
ComponentPath g_shopCashValue = ComponentPath::ComponentPathWithSuffix(g_shopCashArea, ".Value");

// The comparisons are strict, so step 12 still belongs to the tutorial.
constexpr int32_t kHubCountersTutorialOver = 12;
// At most this many "collect-inspirado-1" voices at once.
constexpr int32_t kInspiradoSoundVoices = 2;
constexpr float kWobbleRestartSeconds = 0.5f;

const char* const kWobble = "wobble";

void SetVisible(ComponentPath& path, bool visible) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetEnabled(visible);
}

// The base path ends where the number belongs, so index 2 simply appends "2".
std::string IndexedPath(const ComponentPath& base, int32_t index) {
    return base.GetPath() + std::to_string(index);
}

}  // namespace

// Any of the three may be null; each use tests for it.
HubCounters::HubCounters(IScreenAudio* audio, IHubStudio* studio, const UIController* challenge)
    : audio_(audio), studio_(studio), challenge_(challenge) {}

const char* HubCounters::StatName(HubCounter counter) {
    switch (counter) {
        case kCounterCash:
            return "cash";
        case kCounterInspirado:
            return "inspirado";
        case kCounterFame:
            return "fame";
        // Any value other than the three above is treated as drinks, here and in the two lookups
        // below, so a new counter needs its own case in all three.
        default:
            return "energy_drinks";
    }
}

ComponentPath& HubCounters::ButtonOf(HubCounter counter) {
    switch (counter) {
        case kCounterCash:
            return HubPaths::CashButton;
        case kCounterInspirado:
            return HubPaths::InspiradoButton;
        case kCounterFame:
            return HubPaths::FameButton;
        default:
            return HubPaths::DrinkCounter;
    }
}

ComponentPath& HubCounters::TextOf(HubCounter counter) {
    switch (counter) {
        case kCounterCash:
            return HubPaths::CashText;
        case kCounterInspirado:
            return HubPaths::InspiradoText;
        case kCounterFame:
            return HubPaths::FameText;
        default:
            return HubPaths::DrinkText;
    }
}

int32_t HubCounters::TutorialStep() const {
    return BandModel::GetInstance()->GetStat("tutorial");
}

int32_t HubCounters::SoloTapsHeldByStore() const {
    // The solo spends its taps when it ends; while the store pauses it they
    // are spent already as far as the player can see.
    const auto* challenge = dynamic_cast<const ISoloScreen*>(challenge_);
    // The cast also gives null when there is no challenge screen at all, so the first test guards
    // the use of challenge_ after it.
    if (challenge == nullptr || !challenge_->IsOpen() || !challenge->IsSoloPausedByShop()) return 0;
    return challenge->GetInspiradoTapsUsed();
}

bool HubCounters::IsChallengeOpen() const {
    return challenge_ != nullptr && challenge_->IsOpen();
}

void HubCounters::SetRollSounds() {
    if (auto* cash = HubPaths::CashText.ResolveAs<ComponentRollingText>()) {
        cash->SetRollUpSound(kSoundCoinTallyUp);
        cash->SetRollDownSound(kSoundCoinTallyDown);
    }
    if (auto* fame = HubPaths::FameText.ResolveAs<ComponentRollingText>()) {
        fame->SetRollUpSound(kSoundFameTallyUp);
        fame->SetRollDownSound(kSoundFameTallyDown);
    }
}

// Rolling texts roll (or snap) to the value; plain texts show it grouped.
void HubCounters::ShowText(ComponentPath& text, int32_t value, bool roll) {
    Gantry::Component* component = RequireComponent(text);
    if (component == nullptr) return;
    if (auto* rolling = text.ResolveAs<ComponentRollingText>()) {
        rolling->SetTargetValue(value, roll);
        // Setting the target alone leaves the displayed number behind, so a snap writes it as
        // well.
        if (!roll) rolling->shownValue = value;
        return;
    }
    // Turned off first so that the digits are shown as they are and not looked up as a translation
    // key.
    component->SetProperty<bool>("localiseText", false);
    component->SetProperty<Gantry::AsciiString>("text", FormatNumberLocalized(value));
}

void HubCounters::Wobble(ComponentPath& button) {
    if (Gantry::Component* c = RequireComponent(button)) c->PlayAnimation(kWobble, true);
}

// Stops the rays and rewinds their wobble to its first frame, so they do not freeze halfway. A
// button without a "Rays" child is left alone.
void HubCounters::ResetRays(ComponentPath& button) {
    Gantry::Component* c = RequireComponent(button);
    Gantry::Component* rays = c ? c->FindComponent("Rays") : nullptr;
    if (rays == nullptr) return;
    rays->StopAllAnimations(true);
    rays->SetAnimationTime(kWobble, 0.0f, true);
}

void HubCounters::ResetCounterRays() {
    for (int32_t i = 0; i < kHubCounterCount; ++i) ResetRays(ButtonOf(static_cast<HubCounter>(i)));
    if (Gantry::Component* royalties = RequireComponent(HubPaths::RoyaltiesArea))
        royalties->SetAnimationTime("pulseRoyalties", 0.0f, true);
}

void HubCounters::OnCountersChanged(uint32_t mask, bool silent) {
    // A silent change is not lost: last stays as it was, so the next change that is not silent
    // includes the difference.
    if (silent) return;
    BandModel* model = BandModel::GetInstance();
    // The full mask is a reset, not four changes. It takes the model's values as already shown,
    // drops what was pending and snaps the texts without rolling.
    if (mask == kCounterMaskAll) {
        for (int32_t i = 0; i < kHubCounterCount; ++i) {
            const int32_t v = model->GetStat(StatName(static_cast<HubCounter>(i)));
            values_[i] = Value{v, v, 0};
        }
        ShowText(HubPaths::CashText, values_[kCounterCash].shown, false);
        ShowText(HubPaths::FameText, values_[kCounterFame].shown, false);
        RefreshInspiradoCounter(-1.0f);
        RefreshDrinksCounter(values_[kCounterDrinks].shown);
        return;
    }
    if (mask & kCounterMaskCash) {
        Value& cash = values_[kCounterCash];
        const int32_t now = model->GetStat("cash");
        const int32_t delta = now - cash.last;
        cash.last = now;
        // A gain waits in pending until AddCash, while a loss shows at once. With 100 shown,
        // earning 50 makes last 150 and pending 50 and leaves the text at 100; spending 30 then
        // rolls it to 70, and adding the 50 brings it to 120.
        if (delta > 0) {
            cash.pending += delta;
        } else {
            cash.shown += delta;
            if (delta < 0) {
                ShowText(HubPaths::CashText, cash.shown, true);
                Wobble(HubPaths::CashButton);
                ResetRays(HubPaths::CashButton);
            }
        }
    }
    if (mask & kCounterMaskDrinks) {
        Value& drinks = values_[kCounterDrinks];
        const int32_t now = model->GetStat("energy_drinks");
        const int32_t delta = now - drinks.last;
        drinks.last = now;
        if (delta > 0) {
            drinks.pending += delta;
        } else {
            drinks.shown += delta;
            if (delta < 0) {
                RefreshDrinksCounter(drinks.shown);
                ResetRays(HubPaths::DrinkCounter);
            }
        }
        // Uses the model's value instead of the shown one, so the plus goes as soon as drinks are
        // owned, even before the counter shows them.
        SetVisible(HubPaths::DrinkPlus, now <= 0 && TutorialStep() > kHubCountersTutorialOver);
    }
    if (mask & kCounterMaskFame) {
        Value& fame = values_[kCounterFame];
        const int32_t now = model->GetStat("fame");
        // Unlike cash and drinks, a loss goes into pending too, and nothing is drawn here.
        fame.pending += now - fame.last;
        fame.last = now;
    }
    if (mask & kCounterMaskInspirado) {
        Value& inspirado = values_[kCounterInspirado];
        const int32_t now = model->GetStat("inspirado");
        const int32_t delta = now - inspirado.last;
        inspirado.last = now;
        if (delta >= 1) {
            // With nothing owed, a gain counts as shown straight away, but the text is left to
            // RefreshInspiradoCounter. A negative pending is paid back first.
            if (inspirado.pending >= 0)
                inspirado.shown += delta;
            else
                inspirado.pending += delta;
        } else {
            // An unchanged value lands here as well and still redraws the text. The text takes the
            // spendable amount, not shown, so pickups still on their way stay out of it.
            inspirado.shown += delta;
            if (!IsChallengeOpen()) Wobble(HubPaths::InspiradoButton);
            ResetRays(HubPaths::InspiradoButton);
            ShowText(HubPaths::InspiradoText, GetSpendableInspirado(), false);
        }
    }
}

void HubCounters::OnRoyaltyPayment(int32_t amount) {
    BandModel* model = BandModel::GetInstance();
    if (Gantry::Component* text = RequireComponent(HubPaths::RoyaltyText)) {
        text->SetProperty<bool>("localiseText", false);
        const std::string shown = "+ " + std::string(FormatNumberLocalized(amount).CStr());
        text->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(shown.c_str()));
    }
    Value& cash = values_[kCounterCash];
    // Moves the payment out of pending only when all of it is there. The text below rolls to the
    // model's cash either way.
    if (cash.pending >= amount) {
        cash.pending -= amount;
        cash.shown += amount;
    }
    ShowText(HubPaths::CashText, model->GetStat("cash"), true);
    if (Gantry::Component* button = RequireComponent(HubPaths::CashButton)) {
        // Both animations are stopped and rewound so that the royalty pulse starts from a button
        // at rest.
        for (const char* name : {kWobble, "Rays"}) {
            button->StopAnimation(name, false);
            button->SetAnimationTime(name, 0.0f, false);
        }
        button->PlayAnimation("pulseRoyalties", true);
    }
    model->ApplyPendingRewards();
}

// All or nothing: with 20 pending, a request for 30 returns false and changes neither number. The
// Add methods ignore the result and then show the value as it stands.
bool HubCounters::TakePending(HubCounter counter, int32_t amount) {
    Value& v = values_[counter];
    if (v.pending < amount) return false;
    v.pending -= amount;
    v.shown += amount;
    return true;
}

void HubCounters::ShowNow(HubCounter counter) {
    const int32_t shown = values_[counter].shown;
    // Drinks snap to their value and refresh the store shortcuts with it; the other counters roll.
    if (counter == kCounterDrinks)
        RefreshDrinksCounter(shown);
    else
        ShowText(TextOf(counter), shown, true);
    Wobble(ButtonOf(counter));
    ResetRays(ButtonOf(counter));
}

void HubCounters::AddCash(int32_t amount, bool alsoShop, float delay) {
    TakePending(kCounterCash, amount);
    const int32_t shown = values_[kCounterCash].shown;
    // Both records carry the total as of this call, so several collects queued in a row count up
    // through their own totals. The store's display is queued ahead of the hub's.
    if (alsoShop) delayed_.push_back({kCounterCash, &g_shopCashArea, &g_shopCashValue, shown, delay});
    // Cash always goes through the queue: a delay of 0 shows on the next frame.
    delayed_.push_back({kCounterCash, &HubPaths::CashButton, &HubPaths::CashText, shown, delay});
}

void HubCounters::AddFame(int32_t amount, float delay) {
    TakePending(kCounterFame, amount);
    if (delay != 0.0f)
        delayed_.push_back(
            {kCounterFame, &HubPaths::FameButton, &HubPaths::FameText, values_[kCounterFame].shown, delay});
    else
        ShowNow(kCounterFame);
    // Set with or without a delay, so that RunFameRoll also brings the crowd up to date.
    fameRollPending_ = true;
}

void HubCounters::AddDrinks(int32_t amount, float delay) {
    TakePending(kCounterDrinks, amount);
    if (delay != 0.0f)
        delayed_.push_back({kCounterDrinks, &HubPaths::DrinkCounter, &HubPaths::DrinkText,
                            values_[kCounterDrinks].shown, delay});
    else
        ShowNow(kCounterDrinks);
}

// The model already includes pickups that are still on their way to the counter, and each one
// counts as 1: with 40 in the model and 3 under way the result is 37.
int32_t HubCounters::GetSpendableInspirado() const {
    const int32_t flying = studio_ != nullptr ? studio_->CountPendingPickups() : 0;
    return BandModel::GetInstance()->GetStat("inspirado") - flying;
}

void HubCounters::RefreshInspiradoCounter(float delay) {
    if (delay <= 0.0f) {
        ShowText(HubPaths::InspiradoText, GetSpendableInspirado(), false);
        Wobble(HubPaths::InspiradoButton);
        ResetRays(HubPaths::InspiradoButton);
    } else {
        // The value stored here is only a placeholder, as RunDelayedUpdates works it out afresh
        // when the record fires.
        delayed_.push_back({kCounterInspirado, &HubPaths::InspiradoButton, &HubPaths::InspiradoText,
                            GetSpendableInspirado(), delay});
    }
    // Tests the model's full amount, pickups under way included: 29 shows the plus and 30 hides
    // it.
    const bool shortOfInspirado = BandModel::GetInstance()->GetStat("inspirado") <= 29;
    SetVisible(HubPaths::SoloPlus, shortOfInspirado && TutorialStep() > kHubCountersTutorialOver);
}

void HubCounters::ShowInspiradoValue(int32_t value) {
    ShowText(HubPaths::InspiradoText, value, false);
}

void HubCounters::RefreshDrinksCounter(int32_t value) {
    ShowText(HubPaths::DrinkText, value, false);
    ApplyStoreShortcuts();
}

// Runs on every drinks refresh, which is how the plus signs and the two buttons' input open up
// once the tutorial step passes 12.
void HubCounters::ApplyStoreShortcuts() {
    const bool tutorialOver = TutorialStep() > kHubCountersTutorialOver;
    SetVisible(HubPaths::CashPlus, tutorialOver);
    SetVisible(HubPaths::InspiradoPlus, tutorialOver);
    for (ComponentPath* button : {&HubPaths::CashButton, &HubPaths::InspiradoButton})
        if (Gantry::Component* c = RequireComponent(*button))
            c->SetProperty<bool>("inputEnabled", tutorialOver);
}

void HubCounters::RunFameRoll() {
    const int32_t fame = values_[kCounterFame].shown;
    // The request stays pending through a pause or a negative value and is carried out by the
    // first call that finds neither.
    if (!fameRollPending_ || BandModel::GetInstance()->GetPauseReasons() != 0 || fame < 0) return;
    fameRollPending_ = false;
    if (studio_ != nullptr) studio_->UpdateCrowd(fame);
    ShowText(HubPaths::FameText, fame, true);
}

void HubCounters::RunDelayedUpdates(float dt) {
    // A fired record may queue another (through the audio or the texts): walk by index.
    for (size_t i = 0; i < delayed_.size();) {
        delayed_[i].remaining -= dt;
        if (delayed_[i].remaining > 0.0f) {
            ++i;
            continue;
        }
        // Copied and erased before it is used, because a push onto the vector may move its
        // elements. The index stays put, since the next record has slid into this place.
        const DelayedUpdate update = delayed_[i];
        delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
        Wobble(*update.button);
        int32_t value = update.value;
        // Inspirado may have changed during the wait, so it is read now: 37 spendable with 5 taps
        // held by a paused solo shows 32.
        if (update.kind == kCounterInspirado) value = GetSpendableInspirado() - SoloTapsHeldByStore();
        ShowText(*update.text, value, true);
        if (audio_ == nullptr) continue;
        if (update.kind == kCounterDrinks) audio_->PlaySound(kSoundCollectEnergyDrink, -1);
        if (update.kind == kCounterInspirado)
            audio_->PlaySound(kSoundCollectInspirado, kInspiradoSoundVoices);
    }
}

void HubCounters::SetSongAttribute(int32_t index, int32_t value, bool pop) {
    if (index < 0 || index >= kSongAttributeCount) return;
    songAttributeShown_[index] = value;
    if (Gantry::Component* text = RequireComponent(IndexedPath(HubPaths::SongAttribute_, index))) {
        // Room for the longest int32_t, -2147483648: eleven characters and the closing zero.
        char digits[12];
        std::snprintf(digits, sizeof digits, "%d", value);
        text->SetProperty<bool>("localiseText", false);
        text->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(digits));
    }
    if (pop)
        if (Gantry::Component* icon = RequireComponent(IndexedPath(HubPaths::SongAttributeIcon_, index)))
            icon->PlayAnimation("pop", true);
}

void HubCounters::AddHudCounter(int32_t index, int32_t amount) {
    BandModel* model = BandModel::GetInstance();
    const uint32_t phase = model->GetPhase();
    // Amounts that arrive during a solo, or just after it, are dropped and not kept for later.
    if (phase == kPhaseSolo || phase == kPhaseSoloDone) return;
    if (index < 0 || index >= kSongAttributeCount) return;
    int32_t value = songAttributeShown_[index] + amount;
    if (const SongRecord* song = model->GetCurrentSong())
        value = std::min(value, song->attributeTotals[index]);
    SetSongAttribute(index, value, true);
}

// Adds without the cap of AddHudCounter, and in any phase. The index is tested here, before the
// array is read, since the test in SetSongAttribute would come too late.
void HubCounters::AddToSongAttribute(int32_t index, int32_t amount) {
    if (index < 0 || index >= kSongAttributeCount) return;
    SetSongAttribute(index, songAttributeShown_[index] + amount, true);
    Gantry::Component* rays = RequireComponent(IndexedPath(HubPaths::SongRays_, index));
    if (rays == nullptr) return;
    // A wobble well under way is left to finish; one near its end starts over.
    if (rays->IsAnimationPlaying(kWobble, true)) {
        // With 0.8 seconds left the wobble plays on; with 0.3 left it is stopped and played again
        // from the call below.
        if (rays->GetAnimationTimeRemaining(kWobble, true) >= kWobbleRestartSeconds) return;
        rays->StopAnimation(kWobble, true);
    }
    rays->PlayAnimation(kWobble, true);
}

void HubCounters::ClearSongAttributes() {
    // No pop here, so clearing does not animate the icons.
    for (int32_t i = 0; i < kSongAttributeCount; ++i) SetSongAttribute(i, 0, false);
}

}  // namespace Tunemoor
