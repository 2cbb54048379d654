/*
 * Fills the training and musician pickers, marks what is locked or too dear, and decides whether a
 * chosen training may start. Build clones a hidden entry for each training in the catalogue and
 * indexes it by name; PopulateTrainingPicker then enables the entries and hands them to the
 * picker. Picker order differs from catalogue order, so the name stored as an entry's comment is
 * the link from a picker position back to its training. The maps hold plain pointers, and Forget
 * drops those to entries and musicians, so Build has to run again before the training picker can
 * be refilled.
 */
#include "Source/Game/Screens/Band/TrainingScreenChoices.h"

#include <algorithm>
#include <string>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/Band/TrainingScreenParts.h"
#include "Source/Game/Screens/Band/TrainingScreenPaths.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "engine/core/Debug.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

using namespace TrainingPaths;
using namespace TrainingScreenParts;

namespace {

const Gantry::Colour kEntryName{250, 250, 250, 255};
const Gantry::Colour kEntryCost{220, 220, 0, 255};
const Gantry::Colour kLockedBox{150, 150, 150, 255};
const Gantry::Colour kUnlockedBox{74, 115, 168, 255};
// The cost's colour when the cash is enough, put back by ClearCashShortfall; kCostShort replaces
// it while the cash falls short.
const Gantry::Colour kCostPlain{249, 239, 93, 255};
const Gantry::Colour kCostShort{203, 29, 29, 255};

}  // namespace

void TrainingScreenChoices::Build() {
    // The model appends its catalogue: each build starts from an empty list.
    trainings_.clear();
    // The maps filled below point into trainings_, so a pointer from FindTraining is good only
    // until the next Build clears the list.
    BandModel::GetInstance()->CopyTrainingTypes(trainings_);
    if (ComponentVEKList* picker = TrainingPicker()) picker->Clear(true);
    if (ComponentVEKList* picker = MusicianPicker()) picker->Clear(true);
    entryByName_.clear();
    trainingByName_.clear();
    unlockedNames_.clear();
    musicianByName_.clear();
    musicianEntryByName_.clear();
    // The remembered entry belongs to the old list, and ClearCashShortfall must not reach it after
    // the rebuild.
    shortfallEntry_ = nullptr;

    Gantry::Component* prototype = RequireComponent(TrainingOptionPrototype);
    Gantry::Component* list = RequireComponent(TrainingPaths::TrainingPicker);
    for (size_t n = 0; n < trainings_.size() && prototype != nullptr && list != nullptr; ++n) {
        const BandModel::TrainingType& t = trainings_[n];
        Gantry::Component* entry = prototype->Clone();
        entry->SetId(("training_entry_" + std::to_string(n)).c_str());
        list->AddChild(entry, -1);
        entry->FinishLoading();
        // Stays hidden until PopulateTrainingPicker has set it up as locked or unlocked.
        entry->SetEnabled(false);
        Gantry::Component* name = Child(entry, "Name");
        SetText(name, t.name);
        SetColour(name, kEntryName);
        Gantry::Component* cost = Child(entry, "Cost");
        SetText(cost, FormatNumberLocalized(t.cost).CStr());
        SetColour(cost, kEntryCost);
        entryByName_[t.name] = entry;
        trainingByName_[t.name] = &t;
    }
}

// Also asks for a fresh default selection, which the next TakeDefaultTrainingIndex call hands out
// once. A training counts as unlocked when its stat is anything but zero.
void TrainingScreenChoices::RefreshUnlocked() {
    needsDefaultSelection_ = true;
    unlockedNames_.clear();
    BandModel* model = BandModel::GetInstance();
    for (const BandModel::TrainingType& t : trainings_)
        if (model->GetStat(UnlockStat(t.name)) != 0) unlockedNames_.insert(t.name);
}

// Unlocked trainings come first and locked ones after them, both in catalogue order: with A and C
// unlocked and B locked, the picker shows A, C, B. It can run again on the same entries, since the
// parts that depend on the lock are set in both branches or start from a common state.
void TrainingScreenChoices::PopulateTrainingPicker(const TapListener& tap) {
    ComponentVEKList* picker = TrainingPicker();
    if (picker == nullptr) return;
    BandModel* model = BandModel::GetInstance();
    std::vector<Gantry::ComponentVisual*> locked;
    for (const BandModel::TrainingType& t : trainings_) {
        auto* entry = dynamic_cast<Gantry::ComponentVisual*>(entryByName_[t.name]);
        if (entry == nullptr) continue;
        entry->SetEnabled(true);
        SetComment(entry, t.name);
        auto* item = As<ComponentVEKListItem>(entry);
        // Removed before the lock is checked, so a repeated call does not add the listener twice
        // and a training unlocked since then loses it.
        if (item != nullptr) item->Tapped.RemoveListener(tap);
        const std::string stat = UnlockStat(t.name);
        SetComment(Child(entry, "InfoTex"), stat);
        entry->SetColour(kWhite);
        if (model->GetStat(stat) == 0) {
            SetColour(Child(entry, "BackgroundBox"), kLockedBox);
            if (item != nullptr) item->Tapped.AddListener(tap);
            SetEnabled(Child(entry, "LockTex"), true);
            // The cost and coin are hidden on a locked entry. GetCoin starts hidden in both cases,
            // and ShowCashShortfall is what brings it out.
            for (const char* id : {"CoinTexture", "Cost", "GetCoin"}) SetEnabled(Child(entry, id), false);
            locked.push_back(entry);
        } else {
            SetColour(Child(entry, "BackgroundBox"), kUnlockedBox);
            for (const char* id : {"InfoTex", "LockTex", "GetCoin"}) SetEnabled(Child(entry, id), false);
            for (const char* id : {"CoinTexture", "Cost"}) SetEnabled(Child(entry, id), true);
            picker->AddItem(entry);
            unlockedNames_.insert(t.name);
        }
    }
    // Added after the loop so the unlocked entries form an unbroken run at the front, which
    // TakeDefaultTrainingIndex relies on.
    for (Gantry::ComponentVisual* entry : locked) picker->AddItem(entry);
    picker->Refresh();
}

void TrainingScreenChoices::PopulateMusicianPicker() {
    Gantry::Component* prototype = RequireComponent(MusicianOptionPrototype);
    ComponentVEKList* picker = MusicianPicker();
    if (prototype == nullptr || picker == nullptr) return;
    const std::vector<MusicianHandle*> band = BandModel::GetInstance()->GetBand();
    for (size_t i = 0; i < band.size(); ++i) {
        MusicianHandle* m = band[i];
        if (m == nullptr) continue;
        const uint32_t state = m->stateCode;
        // Keeps a member who is idle, has the practice bit set or has bit 0x80000 set; a member in
        // another state gets no entry.
        if (state != kRoleIdle && (state & kRolePractice) == 0 && (state & 0x80000u) == 0) continue;
        auto* entry = dynamic_cast<Gantry::ComponentVisual*>(prototype->Clone());
        if (entry == nullptr) continue;
        // Numbered by place in the band, not in the picker: if the second of three members is left
        // out, the ids are muso_entry_1 and muso_entry_3.
        entry->SetId(("muso_entry_" + std::to_string(i + 1)).c_str());
        picker->AddChild(entry, -1);
        entry->FinishLoading();
        picker->AddItem(entry);
        entry->SetEnabled(true);
        SetText(Child(entry, "MusicianName"), m->name);
        const MusicianRecord* r = m->GetRecord();
        ShowEnergy(EnergyBarOf(Child(entry, "EnergyBar")), r != nullptr ? r->energy : 0.0f, true);
        if (Gantry::SmartPtr<Gantry::SpriteFrame> frame =
                MusicianAppearance::Instance().GetMusicianTextureFrame(m))
            if (auto* image = dynamic_cast<Gantry::ComponentTexture*>(Child(entry, "MusicianImageArea")))
                image->SetSpriteFrame(frame.Get());
        SetComment(entry, m->name);
        musicianByName_[m->name] = m;
        musicianEntryByName_[m->name] = entry;
    }
}

// Answers once per RefreshUnlocked and gives -1 after that, so a choice made by the player is not
// overridden. The picker must be filled first, or the one answer is spent on index 0.
int32_t TrainingScreenChoices::TakeDefaultTrainingIndex(int32_t cash) {
    if (!needsDefaultSelection_) return -1;
    needsDefaultSelection_ = false;
    ComponentVEKList* picker = TrainingPicker();
    int32_t result = 0;
    for (int32_t i = 0; picker != nullptr && i < picker->GetItemCount(); ++i) {
        const std::string name = Comment(picker->GetItem(i));
        auto t = trainingByName_.find(name);
        // Stops at the first training that is locked or too dear instead of searching on. With 500
        // cash and costs of 100, 300, 800 and 200 the result is index 1; if even the first fails,
        // it stays 0.
        if (!IsUnlocked(name) || t == trainingByName_.end() || t->second->cost > cash) break;
        result = i;
    }
    return result;
}

// The catalogue, its name map and the unlocked names stay, so FindTraining and IsUnlocked still
// answer afterwards.
void TrainingScreenChoices::Forget() {
    shortfallEntry_ = nullptr;
    musicianByName_.clear();
    musicianEntryByName_.clear();
    entryByName_.clear();
}

// Uses find, not the index operator, so asking for an unknown name gives null and leaves no empty
// record in the map.
const BandModel::TrainingType* TrainingScreenChoices::FindTraining(const std::string& name) const {
    auto found = trainingByName_.find(name);
    return found != trainingByName_.end() ? found->second : nullptr;
}

MusicianHandle* TrainingScreenChoices::FindMusician(const std::string& name) const {
    auto found = musicianByName_.find(name);
    return found != musicianByName_.end() ? found->second : nullptr;
}

Gantry::Component* TrainingScreenChoices::FindMusicianEntry(const std::string& name) const {
    auto found = musicianEntryByName_.find(name);
    return found != musicianEntryByName_.end() ? found->second : nullptr;
}

// Redraws the energy of all listed members, so a change of choice also removes the cost mark from
// the member chosen before.
void TrainingScreenChoices::UpdateEnergyBars(MusicianHandle* chosen, int32_t cost) {
    for (const auto& [name, entry] : musicianEntryByName_) {
        ComponentEnergyBar* bar = EnergyBarOf(Child(entry, "EnergyBar"));
        MusicianHandle* m = musicianByName_[name];
        const MusicianRecord* r = m != nullptr ? m->GetRecord() : nullptr;
        ShowEnergy(bar, r != nullptr ? r->energy : 0.0f, true);
        if (bar == nullptr) continue;
        if (m == chosen)
            bar->ShowCost(cost);
        else
            bar->ClearCost();
    }
}

// Undoes ShowCashShortfall step by step: the numbers here are the entry's normal layout, so a
// change to one method's list of properties needs the same change in the other.
void TrainingScreenChoices::ClearCashShortfall() {
    if (shortfallEntry_ == nullptr) return;
    Gantry::Component* entry = shortfallEntry_;
    shortfallEntry_ = nullptr;
    SetEnabled(Child(entry, "GetCoin"), false);
    Gantry::Component* coin = Child(entry, "CoinTexture");
    SetPosition(coin, {55.0f, 96.0f, 0.0f});
    if (coin != nullptr) coin->SetProperty<Gantry::Vector3>("scale", {0.65f, 0.65f, 0.0f});
    Gantry::Component* cost = Child(entry, "Cost");
    SetPosition(cost, {190.0f, 96.0f, 0.0f});
    if (cost != nullptr) {
        cost->SetProperty<Gantry::Vector3>("scale", {1.0f, 1.0f, 1.0f});
        cost->SetProperty<float>("softShadowSize", 2.0f);
    }
    SetColour(cost, kCostPlain);
}

// Makes room for the GetCoin button by shrinking and moving the coin and cost, and turns the cost
// red. Only one entry is remembered, so an earlier one has to be cleared before another is shown,
// or it keeps this look.
void TrainingScreenChoices::ShowCashShortfall(Gantry::Component* entry,
                                              const BandModel::TrainingType* training, int32_t cash) {
    // Cash equal to the cost is enough. Locked entries are left alone because their cost and coin
    // are hidden.
    if (training == nullptr || entry == nullptr || training->cost <= cash || !IsUnlocked(training->name))
        return;
    if (auto* getCoin = As<ComponentButtonPush>(Child(entry, "GetCoin"))) {
        const ComponentButtonPush::PushListener listener(this, &TrainingScreenChoices::OnGetCoinButton);
        // Removing first keeps a single subscription however often the shortfall is shown, so one
        // press opens the shop once.
        getCoin->pushEvent.RemoveListener(listener);
        getCoin->pushEvent.AddListener(listener);
        getCoin->SetEnabled(true);
    }
    Gantry::Component* coin = Child(entry, "CoinTexture");
    SetPosition(coin, {83.0f, 76.0f, 0.0f});
    if (coin != nullptr) coin->SetProperty<Gantry::Vector3>("scale", {0.45f, 0.45f, 0.0f});
    Gantry::Component* cost = Child(entry, "Cost");
    SetPosition(cost, {172.0f, 74.0f, 0.0f});
    if (cost != nullptr) {
        cost->SetProperty<Gantry::Vector3>("scale", {0.75f, 0.75f, 1.0f});
        cost->SetProperty<float>("softShadowSize", 1.0f);
    }
    SetColour(cost, kCostShort);
    shortfallEntry_ = entry;
}

void TrainingScreenChoices::OnGetCoinButton(ComponentButtonPush*) {
    // Without a hub the press does nothing.
    if (MainGameScreen* hub = screen_.Hub()) hub->OpenShopCoins(&screen_);
}

// Checks the lock, then energy, then cash, and stops at the first failure, so the player gets one
// sound and one animation per attempt. The training must not be null, as it is read straight away.
bool TrainingScreenChoices::CanTrain(Gantry::Component* entry, const BandModel::TrainingType* training,
                                     float energy, int32_t cash) {
    if (!IsUnlocked(training->name)) {
        if (entry != nullptr) entry->PlayAnimation("pulse", false);
        screen_.PlaySound("button_not_available_padlock");
        Gantry::DebugPrint("TRAINING LOCKED!\n");
        return false;
    }
    // Compared without rounding: 24.5 energy does not pay for a cost of 25, while exactly 25 does.
    if (energy < static_cast<float>(training->energyCost)) {
        Jiggle(RequireComponent(DrinkButton));
        screen_.PlaySound("button_not_available");
        Gantry::DebugPrint("NOT ENOUGH ENERGY!\n");
        return false;
    }
    if (training->cost > cash) {
        // The button that shakes is the one ShowCashShortfall enables on this entry, so that has
        // to have run for the player to see it.
        Jiggle(Child(entry, "GetCoin"));
        screen_.PlaySound("button_not_available");
        Gantry::DebugPrint("NOT ENOUGH CASH!\n");
        return false;
    }
    return true;
}

ComponentVEKList* TrainingScreenChoices::TrainingPicker() const {
    // The path needs its namespace here because the method of the same name hides it inside the
    // class.
    return As<ComponentVEKList>(RequireComponent(TrainingPaths::TrainingPicker));
}

ComponentVEKList* TrainingScreenChoices::MusicianPicker() const {
    return As<ComponentVEKList>(RequireComponent(TrainingPaths::MusicianPicker));
}

// The picker's own current item wins; the index is used only when the picker reports none.
Gantry::Component* TrainingScreenChoices::CurrentEntry(int32_t index) const {
    ComponentVEKList* picker = TrainingPicker();
    if (picker == nullptr) return nullptr;
    if (Gantry::Component* current = picker->GetCurrentItem()) return current;
    return picker->GetItem(index);
}

// Reads back the names that PopulateTrainingPicker stored as comments, so unlocked trainings come
// first; without a picker the list is empty.
std::vector<std::string> TrainingScreenChoices::PickerNames() const {
    std::vector<std::string> names;
    if (ComponentVEKList* picker = TrainingPicker())
        for (int32_t i = 0; i < picker->GetItemCount(); ++i) names.push_back(Comment(picker->GetItem(i)));
    return names;
}

}  // namespace Tunemoor
