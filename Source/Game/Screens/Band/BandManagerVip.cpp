// The VIP lounge: floors of six places for the musicians who are not in the
// band, and the row that sells the next floor for energy drinks.
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/Band/BandManagerPaths.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

using namespace BandManagerPaths;
using namespace BandManagerSteps;

namespace {

constexpr int32_t kSoundFloorBought = 89;
constexpr const char* kBandManagerVipSilhouette = "silhouette.png";

// The result can be null, so each caller tests it before use.
ComponentVEKList* Lounge() {
    return VipLoungeList.ResolveAs<ComponentVEKList>();
}

std::string VipPlace(int i) {
    return "@MusicianGroup." + std::to_string(i);
}

}  // namespace

// Who is in the lounge is worked out from the roster on each call: a musician counts when the
// record exists and its cost is 0. The answer is only as fresh as the roster, which is why callers
// refresh it before rebuilding the lounge.
std::vector<MusicianHandle*> BandManager::LoungeMusicians() {
    std::vector<MusicianHandle*> lounge;
    for (MusicianHandle* m : BandModel::GetInstance()->GetRoster()) {
        const MusicianRecord* r = m->GetRecord();
        if (r != nullptr && r->cost == 0) lounge.push_back(m);
    }
    return lounge;
}

// A row's id is its floor number, counted from 0. The search goes through the component's
// children, not the list's items, so a row taken out of the items can be found and used again
// while it remains a child.
Gantry::Component* BandManager::FindFloorRow(int index) {
    Gantry::Component* list = Find(VipLoungeList);
    return list != nullptr ? list->FindChild(std::to_string(index).c_str()) : nullptr;
}

// The new row starts hidden and is a child of the list but not yet one of its items; ResetFloorRow
// shows it and adds it. Null comes back when the list, the prototype or the clone is missing.
Gantry::Component* BandManager::CreateVipFloor(int index) {
    Gantry::Component* list = Find(VipLoungeList);
    Gantry::Component* prototype = Find(VipFloorTemplate);
    Gantry::Component* row = list != nullptr && prototype != nullptr ? prototype->Clone() : nullptr;
    if (row == nullptr) return nullptr;
    row->SetId(std::to_string(index).c_str());
    list->AddChild(row, -1);
    SetShown(row, false);
    row->FinishLoading();
    return row;
}

Gantry::Component* BandManager::GetFloorRow(int index) {
    Gantry::Component* row = FindFloorRow(index);
    return row != nullptr ? row : CreateVipFloor(index);
}

void BandManager::InitVipLoungeList() {
    entryCounter_ = static_cast<int32_t>(entryPool_.size());
    const int32_t floors = BandModel::GetInstance()->GetStat("basement");
    // The loop includes floors itself, making one row more than the player owns: with 2 floors it
    // makes rows 0, 1 and 2, and row 2 can serve as the floor for sale.
    for (int k = 0; k <= floors; ++k) CreateVipFloor(k);
    if (Gantry::Component* list = Find(VipLoungeList)) list->FinishLoading();
}

void BandManager::ClearVipLounge() {
    ComponentVEKList* list = Lounge();
    if (list != nullptr) {
        // Rows are hidden while they are still items, because after Clear they can no longer be
        // reached through the list.
        for (int32_t i = 0; i < list->GetItemCount(); ++i) SetShown(list->GetItem(i), false);
        list->Clear(false);
    }
    // Cleared even without a list, since its entries tie places to musicians who may have moved.
    LoungeSlotMap().clear();
}

// Returns a row to an empty floor, whether it is new or reused: silhouettes in place of portraits,
// stars hidden and the places' own input off. Touches are taken by the row, which finds the place
// from the point.
void BandManager::ResetFloorRow(Gantry::Component* row) {
    if (row == nullptr) return;
    SetShown(row, true);
    for (int i = 0; i < kBandSlots; ++i) {
        Input(Below(row, VipPlace(i)), false);
        ShowFrame(Below(row, VipPlace(i) + "@MusicianImage"), kBandManagerVipSilhouette);
        SetShown(Below(row, VipPlace(i) + "@StarGroup"), false);
    }
    // Removing the listener first keeps a reused row at one; otherwise each rebuild would add
    // another and one touch would be handled several times.
    row->OnTouchDownEvent.RemoveListener(this, &BandManager::OnFloorTouched);
    row->OnTouchDownEvent.AddListener(this, &BandManager::OnFloorTouched);
    ComponentVEKList* list = Lounge();
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(row);
    if (list != nullptr && visual != nullptr && list->GetIndexOf(row) < 0) list->AddItem(visual);
}

// Lays out the floors from the top: those with musicians, then empty ones already owned, then at
// most one for sale. Nothing happens while the screen is closed.
void BandManager::RebuildVipLounge() {
    if (!IsOpen() || !Root.Exists()) return;
    BandModel* model = BandModel::GetInstance();
    ClearVipLounge();
    int n = 0;
    for (MusicianHandle* m : LoungeMusicians()) PlaceVipMusician(m, n++);
    // Rounds up to whole floors. With six places, 0 musicians need 0 floors, 6 need 1 and 7 need
    // (7 + 5) / 6 = 2.
    const int used = (n + kBandSlots - 1) / kBandSlots;
    const int32_t floors = model->GetStat("basement");
    for (int k = used; k < floors; ++k) {
        Gantry::Component* row = GetFloorRow(k);
        ResetFloorRow(row);
        SetShown(Below(row, "@PurchaseFloorOverlay"), false);
        SetShown(Below(row, "@LightGlows"), true);
    }
    IPlayerEconomy& economy = BandModel::GetInstance()->Economy();
    // The floor for sale takes the number after the last owned one, and none is offered once the
    // limit, which grows with the owned character packs, is reached.
    if (floors < kBaseLoungeFloors + economy.CountOwnedCharacterPacks()) {
        Gantry::Component* row = GetFloorRow(floors);
        ResetFloorRow(row);
        SetShown(Below(row, "@PurchaseFloorOverlay"), true);
        SetShown(Below(row, "@LightGlows"), false);
        const int32_t cost = economy.GetVipLoungeUpgradeCost();
        SetText(Below(row, "@PurchaseFloorButton.Text"), "X " + std::to_string(cost), false);
        Gantry::Component* buy = Below(row, "@PurchaseFloorButton");
        if (ComponentButtonPush* button = AsButton(buy)) {
            // The row may have been used before, so old listeners go first and a single press buys
            // once.
            button->pushEvent.ClearListeners();
            button->pushEvent.AddListener(
                ComponentButtonPush::PushListener(this, &BandManager::OnPurchaseFloorButton));
        }
        SetShown(buy, true);
        SetShown(Below(row, "@PurchaseFloorButton@PlusTex"), model->GetStat("energy_drinks") < cost);
        // The first floor can be bought only with a full band. Until then the button is hidden and
        // the overlay shows instructions; OnPurchaseFloorPressed enforces the same rule.
        if (floors == 0) {
            const bool full = model->GetBand().size() >= static_cast<size_t>(kBandSlots);
            SetShown(buy, full);
            SetText(Below(row, "@PurchaseFloorOverlay@ComponentText"),
                    full ? "Unlock this level" : "vip_unlock_instructions");
        }
    }
    if (ComponentVEKList* list = Lounge()) list->LayoutItems();
}

// Relies on being called with n = 0, 1, 2 and so on after ClearVipLounge. Place 0 opens a new
// floor and the others go to the last row in the list. With six places, n = 8 is place 2 on floor
// 1, the row opened at n = 6.
void BandManager::PlaceVipMusician(MusicianHandle* musician, int n) {
    const int place = n % kBandSlots;
    Gantry::Component* row = nullptr;
    if (place == 0) {
        row = GetFloorRow(n / kBandSlots);
        ResetFloorRow(row);
        SetShown(Below(row, "@PurchaseFloorOverlay"), false);
        SetShown(Below(row, "@LightGlows"), true);
    } else if (ComponentVEKList* list = Lounge(); list != nullptr && list->GetItemCount() > 0) {
        row = list->GetItem(list->GetItemCount() - 1);
    }
    if (row == nullptr || musician == nullptr) return;
    SetShown(Below(row, "@PurchaseFloorButton"), false);
    Gantry::Component* p = Below(row, VipPlace(place));
    if (p == nullptr) return;
    if (ComponentButtonPush* button = AsButton(p)) {
        button->pushEvent.ClearListeners();
        button->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &BandManager::OnPlacePressed));
    }
    // The map keeps the name, not the pointer, so a later press looks the musician up in the
    // current roster and does nothing if the name is gone.
    LoungeSlotMap()[p] = musician->name;
    if (const char* sprite = musician->LoadTexture())
        MusicianTextures::Instance().LoadPortraitTextures(sprite);
    ShowPicture(Below(p, "@MusicianImage"), musician);
    SetShown(Below(p, "@StarGroup"), true);
    ShowStars(p, "@StarGroup", musician);
}

void BandManager::OnFloorTouched(Gantry::Component* row, const Gantry::Vector2& point, bool& handled) {
    // The event's point is in the row's space; the places are found in world space.
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(row);
    OnVipFloorTouched(row, visual != nullptr ? visual->LocalToWorld(point) : point);
    (void)handled;
}

// The edges count as inside and the first place that contains the point wins. An empty place is
// passed on too, but it has no entry in the slot map, so nothing opens.
void BandManager::OnVipFloorTouched(Gantry::Component* row, const Gantry::Vector2& point) {
    for (int i = 0; i < kBandSlots; ++i) {
        Gantry::Component* p = Below(row, VipPlace(i));
        if (p == nullptr) continue;
        const Gantry::UIRect r = p->GetWorldBounds();
        if (point.x >= r.x0 && point.x <= r.x1 && point.y >= r.y0 && point.y <= r.y1) {
            OnVipMusicianPressed(p);
            return;
        }
    }
}

void BandManager::OnPlacePressed(ComponentButtonPush* place) {
    OnVipMusicianPressed(place);
}

void BandManager::OnVipMusicianPressed(Gantry::Component* place) {
    auto found = LoungeSlotMap().find(place);
    if (found == LoungeSlotMap().end()) return;
    MusicianHandle* musician = BandModel::GetInstance()->FindRosterMusician(found->second);
    if (musician == nullptr) return;
    detailsMusician_ = musician;
    FillDetailsWindow(musician, kDetailsLounge);
    sequence_->Clear();
    QueueShow(DetailsWindow.GetPath(), true);
    QueuePlay(DetailsWindow.GetPath(), "slideIn", true);
    sequence_->Start();
    PlaySound(kSoundWhooshIn);
    Input(DetailsWindow, true);
    // The panels behind the details window stop taking input, so another musician or button cannot
    // be pressed through it.
    Input(VipPanel, false);
    Input(HeaderArea, false);
    Input(ButtonGroup, false);
}

void BandManager::OnPurchaseFloorPressed() {
    BandModel* model = BandModel::GetInstance();
    const int32_t floors = model->GetStat("basement");
    const int32_t cost = model->Economy().GetVipLoungeUpgradeCost();
    if (floors == 0 && model->GetBand().size() < static_cast<size_t>(kBandSlots)) return;
    // Having exactly the cost is enough to buy. With less, the drinks shop opens and the purchase
    // is not remembered, so the player has to press again afterwards.
    if (HubDrinks() < cost) {
        if (MainGameScreen* hub = Hub()) hub->OpenShopDrinks(this);
        return;
    }
    model->UpgradeVipLounge();
    // Runs before the check for a refusal, so the counter is brought up to date whether or not the
    // floor was bought.
    RollDrinksCounter();
    // Refused by the back end (the shown drinks were more than the real
    // ones): the floor stays for sale and nothing plays.
    if (model->GetStat("basement") == floors) return;
    PlaySound(kSoundFloorBought);
    // Only a flag is set here, because RebuildVipLounge clears the listeners of the purchase
    // button, whose press may still be in progress.
    rebuildLoungeOnUpdate_ = true;
}

// Updates the plus sign alone, with the same test as RebuildVipLounge, so a change in drinks needs
// no full rebuild. The floor for sale is added last, hence the last item.
void BandManager::UpdateLastFloorPlus() {
    ComponentVEKList* list = Lounge();
    if (list == nullptr || list->GetItemCount() == 0) return;
    Gantry::Component* row = list->GetItem(list->GetItemCount() - 1);
    SetShown(Below(row, "@PurchaseFloorButton@PlusTex"),
             BandModel::GetInstance()->GetStat("energy_drinks") <
                 BandModel::GetInstance()->Economy().GetVipLoungeUpgradeCost());
}

}  // namespace Tunemoor
