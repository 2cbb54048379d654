/*
 * Decides when the menu offers SOLO, TRAIN and DRINK and carries out the player's choice. The
 * availability tests read the tutorial step and other figures from the band model at the moment of
 * asking and keep nothing between calls. SOLO and TRAIN reach their screens as children of the
 * menu's hub, while DRINK acts on the model or opens the shop. PlugContextualMenu() gives the menu
 * its hub and studio, and registers the options if the menu has none yet.
 */
#include "Source/Game/Screens/Band/ContextualMenuOptions.h"

#include <memory>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"

namespace Tunemoor {

namespace {

// Tutorial steps from which each option can be offered.
constexpr int32_t kSoloFromStep = 5;
// Compared with a strict greater-than, so DRINK first appears at step 11, the step named below.
constexpr int32_t kDrinkAfterStep = 10;
constexpr int32_t kDrinkGivenStep = 11;
constexpr int32_t kTrainFromStep = 12;
// Below these balances the plus is shown: 29 inspirado shows it, 30 does not.
constexpr int32_t kPlusBelowInspirado = 30;
constexpr int32_t kPlusBelowDrinks = 1;
// Side activities a musician can leave for training.
constexpr uint32_t kTrainableBusy = kRolePractice | 0x80000u;
constexpr uint32_t kTrainingPhases = kPhaseIdle | kPhaseWriting | kPhaseRecording | kPhasePolishing;

int32_t ContextualMenuOptionsStat(const char* name) {
    return BandModel::GetInstance()->GetStat(name);
}

int32_t TutorialStep() {
    return ContextualMenuOptionsStat("tutorial");
}

// A missing musician or record reads as zero energy, so callers treat it as exhausted.
float ContextualMenuOptionsEnergyOf(const MusicianHandle* musician) {
    const MusicianRecord* record = musician != nullptr ? musician->GetRecord() : nullptr;
    return record != nullptr ? record->energy : 0.0f;
}

// Null without a hub; a dynamic_cast on that null is null again, so one test in the caller covers
// a missing hub, a missing child and a wrong type.
UIController* HubChildOf(const ContextualMenu& menu, HubChild child) {
    MainGameScreen* hub = menu.GetHub();
    return hub != nullptr ? hub->GetChild(child) : nullptr;
}

}  // namespace

// ---- SOLO ----

bool SoloContextOption::CanMusicianSolo(const MusicianHandle* musician) {
    // The model also skips a musician who already soloed in this song.
    return musician != nullptr && BandModel::GetInstance()->CanSolo(*musician);
}

int32_t SoloContextOption::IsAvailable(MusicianHandle* musician) {
    const int32_t step = TutorialStep();
    // Exactly at step 5 an exhausted musician is turned away; at later steps this method no longer
    // looks at energy.
    if (step == kSoloFromStep && ContextualMenuOptionsEnergyOf(musician) == 0.0f) return 0;
    // A balance equal to the cost is enough.
    if (ContextualMenuOptionsStat("inspirado") < BalanceSettings::GetInstance()->soloInspiradoCost) return 0;
    if (step < kSoloFromStep) return 0;
    if (!CanMusicianSolo(musician)) return 0;
    UIController* challenge = HubChildOf(menu_, HubChild::Challenge);
    return challenge != nullptr && !challenge->IsOpen() ? 1 : 0;
}

int32_t SoloContextOption::ShowsPlus() {
    return ContextualMenuOptionsStat("inspirado") < kPlusBelowInspirado ? 1 : 0;
}

void SoloContextOption::OnSelected(MusicianHandle* musician) {
    // Tested again on selection, so a balance or phase that changed while the menu was up still
    // stops the solo.
    if (IsAvailable(musician) != 1) return;
    auto* challenge = dynamic_cast<ChallengeScreen*>(HubChildOf(menu_, HubChild::Challenge));
    if (challenge == nullptr) return;
    challenge->SetHub(menu_.GetHub());
    challenge->OpenForMusician(musician);
}

// ---- TRAIN ----

int32_t TrainContextOption::IsAvailable(MusicianHandle* musician) {
    if (TutorialStep() < kTrainFromStep || musician == nullptr) return 0;
    const uint32_t state = musician->stateCode;
    // Idle is matched by its whole value, the side activities by a shared bit; a musician doing
    // something else is not offered training.
    if (state != kRoleIdle && (state & kTrainableBusy) == 0) return 0;
    const uint32_t phase = BandModel::GetInstance()->GetPhase();
    // The phase may have no bit outside the mask. Zero would pass that subset test, hence the
    // separate check.
    return phase != 0 && (phase & kTrainingPhases) == phase ? 1 : 0;
}

void TrainContextOption::OnSelected(MusicianHandle* musician) {
    MainGameScreen* hub = menu_.GetHub();
    auto* training = dynamic_cast<TrainingScreen*>(HubChildOf(menu_, HubChild::Training));
    // The screen refuses while it holds a musician or nobody can train.
    if (hub != nullptr && training != nullptr && training->OpenForMusician(musician) == 1)
        hub->PushChild(training);
}

// ---- DRINK ----

int32_t DrinkContextOption::IsAvailable(MusicianHandle* musician) {
    (void)musician;
    return TutorialStep() > kDrinkAfterStep ? 1 : 0;
}

int32_t DrinkContextOption::ShowsPlus() {
    return ContextualMenuOptionsStat("energy_drinks") < kPlusBelowDrinks ? 1 : 0;
}

void DrinkContextOption::OnSelected(MusicianHandle* musician) {
    if (musician == nullptr) return;
    // The exact comparison lets a musician just under the maximum still drink. At step 11 a full
    // one may drink too.
    if (ContextualMenuOptionsEnergyOf(musician) == GetMaxMusicianEnergy() &&
        TutorialStep() != kDrinkGivenStep) {
        // Without a studio the refusal is silent, but no drink is spent either way.
        if (IContextualMenuStudio* studio = menu_.GetStudio())
            studio->ShowBark(BarkTexts::Translate(kFullEnergyBark), musician);
        return;
    }
    MainGameScreen* hub = menu_.GetHub();
    if (hub == nullptr) return;
    // The count the player sees decides, not the statistic behind it.
    if (hub->GetCounters().Get(kCounterDrinks).shown > 0) {
        BandModel::GetInstance()->GiveEnergyDrink(musician);
    } else {
        hub->OpenShopDrinks(nullptr);
    }
}

// ---- registration ----

void ContextMenuOptions::RegisterWith(ContextualMenu& menu) {
    menu.AddOption("Drink", &drink_);
    menu.AddOption("Solo", &solo_);
    menu.AddOption("Train", &train_);
}

ContextualMenu& PlugContextualMenu(MainGameScreen* hub, IContextualMenuStudio* studio) {
    // The menu is given raw pointers into this object, so it has to live as long as the menu may
    // use them.
    static std::unique_ptr<ContextMenuOptions> options;
    ContextualMenu& menu = ContextualMenu::Instance();
    menu.SetHub(hub);
    menu.SetStudio(studio);
    // A later call replaces the hub and studio only. Building the options again would destroy the
    // ones the menu already points to.
    if (menu.GetOptionCount() == 0) {
        options = std::make_unique<ContextMenuOptions>(menu);
        options->RegisterWith(menu);
    }
    return menu;
}

}  // namespace Tunemoor
