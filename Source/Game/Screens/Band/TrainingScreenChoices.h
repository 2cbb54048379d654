// What the training screen offers and whether a training can go: the
// training picker's entries (unlocked first, each with its cost, locked
// ones greyed with a padlock), the picker of band members free to train
// with their energy, the cash shortfall shown on an entry the player cannot
// afford, and the checks before a training starts (unlocked, energy, cash).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/UI/ComponentVEKListItem.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;
class ComponentVEKList;
class MusicianHandle;
class TrainingScreen;

class TrainingScreenChoices {
public:
    using TapListener = decltype(ComponentVEKListItem::Tapped)::Listener;

    // The screen (its hub, sounds and components) outlives the piece.
    explicit TrainingScreenChoices(TrainingScreen& screen) : screen_(screen) {}

    // The trainings from the band model, an entry each, the pickers empty.
    void Build();
    // The unlocked trainings read again; the next opening picks a default.
    void RefreshUnlocked();
    // Unlocked trainings first; a tap on a locked one reaches `lockedTap`.
    void PopulateTrainingPicker(const TapListener& lockedTap);
    // Idle and practising members, with their energy and portrait.
    void PopulateMusicianPicker();
    // The last unlocked training the player can afford in a row from the
    // top; -1 when the selection stands.
    int32_t TakeDefaultTrainingIndex(int32_t cash);
    // The entries and the members go with the screen file.
    void Forget();

    const BandModel::TrainingType* FindTraining(const std::string& name) const;
    MusicianHandle* FindMusician(const std::string& name) const;
    Gantry::Component* FindMusicianEntry(const std::string& name) const;
    bool IsUnlocked(const std::string& name) const { return unlockedNames_.count(name) != 0; }

    // The entry's cost in red and a button to the coin store, when the
    // training is unlocked and costs more than `cash`.
    void ShowCashShortfall(Gantry::Component* entry, const BandModel::TrainingType* training, int32_t cash);
    void ClearCashShortfall();
    void ForgetCashShortfall() { shortfallEntry_ = nullptr; }
    // Unlocked, energy, cash, in that order; the first that fails shakes
    // its button and sounds.
    bool CanTrain(Gantry::Component* entry, const BandModel::TrainingType* training, float energy,
                  int32_t cash);
    // Every member's energy, the chosen one's with the training's cost.
    void UpdateEnergyBars(MusicianHandle* chosen, int32_t cost);

    ComponentVEKList* TrainingPicker() const;
    ComponentVEKList* MusicianPicker() const;
    // The picker's current entry, or the one at `index`.
    Gantry::Component* CurrentEntry(int32_t index) const;
    std::vector<std::string> PickerNames() const;

private:
    void OnGetCoinButton(ComponentButtonPush*);

    TrainingScreen& screen_;
    std::vector<BandModel::TrainingType> trainings_;
    std::map<std::string, Gantry::Component*> entryByName_;
    std::map<std::string, const BandModel::TrainingType*> trainingByName_;
    std::set<std::string> unlockedNames_;
    std::map<std::string, MusicianHandle*> musicianByName_;
    std::map<std::string, Gantry::Component*> musicianEntryByName_;
    Gantry::Component* shortfallEntry_ = nullptr;
    bool needsDefaultSelection_ = false;
};

}  // namespace Tunemoor
