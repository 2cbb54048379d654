// The contextual menu's three options: SOLO starts a solo challenge for the
// musician, TRAIN opens the training screen on it, DRINK gives it an energy
// drink. Each decides from the tutorial step, the band's phase and the
// musician's activity whether it is offered. They act through the menu's hub
// and studio; without a hub they offer nothing that needs one.
#pragma once

#include "Source/Game/Screens/Hub/ContextualMenu.h"

namespace Tunemoor {

class SoloContextOption : public ContextOption {
public:
    explicit SoloContextOption(ContextualMenu& menu) : menu_(menu) {}
    int32_t IsAvailable(MusicianHandle* musician) override;
    int32_t IsEnabled(MusicianHandle*) override { return 1; }
    std::string GetLabel(MusicianHandle*) override { return "SOLO"; }
    std::string GetIcon(MusicianHandle*) override { return "btn_solo.png"; }
    void OnSelected(MusicianHandle* musician) override;
    std::string GetPlusIcon() override { return "capsule_inspirado_add_btn.png"; }
    int32_t ShowsPlus() override;
    ContextPlusStore GetPlusStoreKind() override { return ContextPlusStore::Inspirado; }
    int32_t IsInputEnabled(MusicianHandle*) override { return 1; }

    // The band records, the musician has a part in the song and has not
    // soloed in it yet.
    static bool CanMusicianSolo(const MusicianHandle* musician);

private:
    ContextualMenu& menu_;
};

class TrainContextOption : public ContextOption {
public:
    explicit TrainContextOption(ContextualMenu& menu) : menu_(menu) {}
    int32_t IsAvailable(MusicianHandle* musician) override;
    int32_t IsEnabled(MusicianHandle*) override { return 1; }
    std::string GetLabel(MusicianHandle*) override { return "TRAIN"; }
    std::string GetIcon(MusicianHandle*) override { return "btn_train.png"; }
    void OnSelected(MusicianHandle* musician) override;
    std::string GetPlusIcon() override { return std::string(); }
    int32_t ShowsPlus() override { return 0; }
    ContextPlusStore GetPlusStoreKind() override { return ContextPlusStore::None; }
    int32_t IsInputEnabled(MusicianHandle*) override { return 1; }

private:
    ContextualMenu& menu_;
};

class DrinkContextOption : public ContextOption {
public:
    static constexpr const char* kFullEnergyBark = "barkFullEnergy";

    explicit DrinkContextOption(ContextualMenu& menu) : menu_(menu) {}
    int32_t IsAvailable(MusicianHandle* musician) override;
    int32_t IsEnabled(MusicianHandle*) override { return 1; }
    std::string GetLabel(MusicianHandle*) override { return "DRINK"; }
    std::string GetIcon(MusicianHandle*) override { return "btn_drink.png"; }
    void OnSelected(MusicianHandle* musician) override;
    std::string GetPlusIcon() override { return "capsule_inspirado_add_btn.png"; }
    int32_t ShowsPlus() override;
    ContextPlusStore GetPlusStoreKind() override { return ContextPlusStore::Drinks; }
    int32_t IsInputEnabled(MusicianHandle*) override { return 1; }

private:
    ContextualMenu& menu_;
};

// The three options, registered with the menu in the order the menu lays
// them out ("Drink", "Solo", "Train"); owned here for the program's life.
class ContextMenuOptions {
public:
    explicit ContextMenuOptions(ContextualMenu& menu) : drink_(menu), solo_(menu), train_(menu) {}
    void RegisterWith(ContextualMenu& menu);

private:
    DrinkContextOption drink_;
    SoloContextOption solo_;
    TrainContextOption train_;
};

// The menu with its options registered once, for the game and the tests.
ContextualMenu& PlugContextualMenu(MainGameScreen* hub, IContextualMenuStudio* studio);

}  // namespace Tunemoor
