// The contacts list: candidates from auditions, each with its hire timer,
// hired into the band or, with a full band, into the VIP lounge.
#include <algorithm>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/Band/BandManagerPaths.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

using namespace BandManagerPaths;
using namespace BandManagerSteps;

namespace {

// Sound ids for PlaySound: the first for a tap on an entry, the second for a hire that has passed
// its checks.
constexpr int32_t kSoundReveal = 82;
constexpr int32_t kSoundHire = 84;
constexpr int32_t kBitCanUnlockVipLounge = 0x2000000;
// Both limits are in seconds: 600 is ten minutes and 1800 is thirty. Below the first, an entry
// jiggles as well as changing its bark.
constexpr float kUrgentSeconds = 600.0f;
constexpr float kSoonSeconds = 1800.0f;
// There is no open or closed flag on an entry. A tap compares its current height with this value
// to tell which of the two it is.
constexpr float kExpandedHeight = 200.0f;

ComponentVEKList* List() {
    return ContactsList.ResolveAs<ComponentVEKList>();
}

// Returns 0 for a null musician or a missing record. RebuildContacts lists only musicians that
// cost more than 0, so a musician without a record never becomes a contact.
int32_t CostOf(const MusicianHandle* m) {
    const MusicianRecord* r = m != nullptr ? m->GetRecord() : nullptr;
    return r != nullptr ? r->cost : 0;
}

}  // namespace

// The comparisons are strict, so a value on a limit takes the calmer bark: 599 seconds gives
// contacts_3, 600 gives contacts_2 and 1800 gives contacts_1.
const char* BandManager::ContactBarkKey(float secondsLeft) {
    if (secondsLeft < kUrgentSeconds) return "muso_bark_contacts_3";
    if (secondsLeft < kSoonSeconds) return "muso_bark_contacts_2";
    return "muso_bark_contacts_1";
}

// Returns a copy of the list's items in list order, so a caller may remove an item from the list
// while it loops, and an index into the result is also an index into the list.
std::vector<Gantry::Component*> BandManager::GetContactEntries() {
    std::vector<Gantry::Component*> entries;
    ComponentVEKList* list = List();
    if (list == nullptr) return entries;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) entries.push_back(list->GetItem(i));
    return entries;
}

// The component pointer serves only as a key and is not dereferenced, so null or an entry already
// dropped from the map gives an empty name.
std::string BandManager::ContactNameOf(Gantry::Component* entry) const {
    auto found = ContactEntryMap().find(entry);
    return found != ContactEntryMap().end() ? found->second : std::string();
}

void BandManager::RebuildContacts() {
    ClearContacts();
    // The loop runs over a copy of the roster, so a change to the model's vector while entries are
    // being filled cannot invalidate it.
    for (MusicianHandle* m : std::vector<MusicianHandle*>(BandModel::GetInstance()->GetRoster()))
        if (CostOf(m) > 0) AddContactEntry(m);
    if (ComponentVEKList* list = List()) {
        list->Refresh();
        list->LayoutItems();
    }
}

// Entries are hidden and kept in entryPool_ for AddContactEntry to use again. The name map is
// emptied even when the list cannot be found, so no pooled entry still answers to its former
// musician.
void BandManager::ClearContacts() {
    ComponentVEKList* list = List();
    if (list != nullptr) {
        for (int32_t i = 0; i < list->GetItemCount(); ++i) {
            Gantry::Component* item = list->GetItem(i);
            SetShown(item, false);
            // A component must be in the pool only once. Twice would let two contacts be given the
            // same entry, the second overwriting the first.
            if (std::find(entryPool_.begin(), entryPool_.end(), item) == entryPool_.end())
                entryPool_.push_back(item);
        }
        list->Clear(false);
    }
    ContactEntryMap().clear();
}

// Takes an entry from the pool, or clones the template when the pool is empty, and fills it from
// the musician's record. A pooled entry still carries its last musician's texts, pictures, poses
// and handlers, so a part added to the template must be reset here too. Returns null when the
// list, the record or the template is missing.
Gantry::Component* BandManager::AddContactEntry(MusicianHandle* musician) {
    ComponentVEKList* list = List();
    const MusicianRecord* r = musician != nullptr ? musician->GetRecord() : nullptr;
    if (list == nullptr || r == nullptr) return nullptr;
    Gantry::Component* entry = nullptr;
    bool fresh = false;
    if (entryPool_.empty()) {
        Gantry::Component* prototype = Find(ContactTemplate);
        entry = prototype != nullptr ? prototype->Clone() : nullptr;
        if (entry == nullptr) return nullptr;
        // The counter goes up with each clone, so clones get ids of their own; a pooled entry
        // keeps the id it was given first.
        entry->SetId(("musician_entry_" + std::to_string(entryCounter_)).c_str());
        list->AddChild(entry, -1);
        ++entryCounter_;
        fresh = true;
    } else {
        entry = entryPool_.back();
        entryPool_.pop_back();
    }
    SetShown(entry, true);

    // Alternating stripes: regions of the root folder's atlas.
    if (Gantry::Component* background = Below(entry, "@Background")) {
        // The count is read before AddItem below, so it is the number of entries ahead of this
        // one: with 2 listed the new entry gets cnt_seg_01, with 3 it gets cnt_seg_02.
        const char* stripe = list->GetItemCount() % 2 == 0 ? "cnt_seg_01.png" : "cnt_seg_02.png";
        background->SetProperty<Gantry::AsciiString>("texture", stripe);
    }
    SetShown(Below(entry, "@Cost"), true);
    SetText(Below(entry, "@Cost"), FormatNumberLocalized(r->cost).CStr(), false);
    // One of the two buttons shows, not both. Cash equal to the cost is enough: 500 for a cost of
    // 500 shows the hire button, 499 the coin button.
    const bool affordable = HubCash() >= r->cost;
    SetShown(Below(entry, "@HireButton"), affordable);
    SetShown(Below(entry, "@GetCoinButton"), !affordable);
    Gantry::Component* sticker = Below(entry, "@NewStickerArea");
    // A tap may have played hideSticker on this entry for an earlier musician, so the sticker goes
    // back to its starting pose before it can show again.
    PoseAtStart(sticker, "hideSticker", false);
    SetShown(sticker, r->viewed == 0);

    Gantry::Component* quote = Below(entry, "@TimerQuote");
    Gantry::Component* holder = quote != nullptr ? quote->GetParent() : nullptr;
    // Ends a jiggle left over from the entry's last musician and puts the pose back, so that an
    // entry with plenty of time left stands still.
    StopAll(holder);
    PoseAtStart(holder, "jiggle", true);
    const float left = BandModel::GetInstance()->GetHireTimeRemaining(r->spriteId);
    if (left < kUrgentSeconds) Play(holder, "jiggle");
    SetText(quote, ContactBarkKey(left));

    SetText(Below(entry, "@Name"), r->name, false);
    // The portrait is requested before ShowPicture asks for its frame; if there is still no frame,
    // ShowPicture uses the silhouette.
    if (const char* sprite = musician->LoadTexture())
        MusicianTextures::Instance().LoadPortraitTextures(sprite);
    ShowPicture(Below(entry, "@MusicianImage"), musician);
    // The entry is tied to a name and not to a handle. Taps, hires and timer updates look the name
    // up in the roster each time, so they notice when the musician has gone.
    ContactEntryMap()[entry] = r->name;

    FillAttributeRatings(Below(entry, "@StatsGroup"), musician);
    SetText(Below(entry, "@HiddenItems.Quote"), "\"" + BarkTexts::Translate(r->name + "_desc") + "\"", false);
    SetText(Below(entry, "@HiddenItems.GenreFavourite"), r->genre, false);

    // A tap raises both of the item's events; one handler per tap is enough.
    if (auto* item = dynamic_cast<ComponentVEKListItem*>(entry)) {
        using TapListener = decltype(item->Tapped)::Listener;
        // A pooled entry may already have this listener. Without the removal it would gather one
        // more with each use and handle a single tap several times.
        item->Tapped.RemoveListener(TapListener(this, &BandManager::OnContactTapAt));
        item->Tapped.AddListener(TapListener(this, &BandManager::OnContactTapAt));
        item->SetExpandable(false);
    }
    if (ComponentButtonPush* hire = AsButton(Below(entry, "@HireButton"))) {
        hire->pushEvent.ClearListeners();
        hire->pushEvent.AddListener(
            ComponentButtonPush::PushListener(this, &BandManager::OnContactHireButton));
        // A hire switches this button's input off and its entry then goes to the pool, so input
        // has to be switched on again for the next musician.
        Input(hire, true);
    }
    if (ComponentButtonPush* coin = AsButton(Below(entry, "@GetCoinButton"))) {
        coin->pushEvent.ClearListeners();
        coin->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &BandManager::OnGetCoinButton));
        Input(coin, true);
    }
    ShowStars(entry, "@StarGroup", musician);

    if (fresh) entry->FinishLoading();
    // Jumps to the end of both closing animations, so the entry starts closed even if it was
    // pooled while open. This comes before the layout, which then sees the closed entry.
    PoseAtEnd(entry, "collapse", true);
    PoseAtEnd(entry, "fadeOut", true);
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(entry)) list->AddItem(visual);
    list->LayoutItems();
    return entry;
}

void BandManager::OnContactTapAt(ComponentVEKListItem* entry, const Gantry::Vector2&, bool& handled) {
    OnContactEntryTapped(entry);
    handled = true;
}

// Toggles an entry between open and closed. A height of 200 or less, or no height property at all,
// counts as closed and expands; anything above 200 collapses.
void BandManager::OnContactEntryTapped(Gantry::Component* entry) {
    // An entry whose timer ran out this frame has gone from the map.
    MusicianHandle* musician = BandModel::GetInstance()->FindRosterMusician(ContactNameOf(entry));
    if (entry == nullptr || musician == nullptr) return;
    auto* height = entry->FindProperty<float>("height");
    StopAll(entry);
    if (height != nullptr && height->GetValue() > kExpandedHeight) {
        Play(entry, "collapse");
        Play(entry, "fadeOut");
    } else {
        SetShown(Below(entry, "@HiddenItems"), true);
        Play(entry, "expand");
        Play(entry, "fadeIn");
    }
    if (Gantry::Component* sticker = Below(entry, "@NewStickerArea")) {
        Play(sticker, "hideSticker");
        // A tap marks the contact as viewed whether it opens or closes the entry. The mark is set
        // on the handle and also passed to the model by name.
        musician->viewed = 1;
        BandModel::GetInstance()->SetBasementViewed(musician->name);
    }
    PlaySound(kSoundReveal);
}

void BandManager::OnContactHireButton(ComponentButtonPush* button) {
    OnContactHirePressed(button);
}

// Checks that the contact still exists, that there is cash and that the lounge has room, and only
// then hires. Success is read back from the model afterwards, and the band, lounge and contact
// views are redrawn to match.
void BandManager::OnContactHirePressed(Gantry::Component* hireButton) {
    BandModel* model = BandModel::GetInstance();
    // Leads from the button up to its list entry. The result must be the very component used as
    // key in the entry map, so the path has to change if the button moves to another depth in the
    // template.
    Gantry::Component* entry = Below(hireButton, "^^^");
    // A contact whose hire timer expired this frame is gone: nothing to hire.
    MusicianHandle* musician = model->FindRosterMusician(ContactNameOf(entry));
    const MusicianRecord* r = musician != nullptr ? musician->GetRecord() : nullptr;
    if (r == nullptr || r->cost <= 0) return;
    // Name and cost are copied because the record may change during the hire, while the name is
    // still needed to look up the outcome.
    const std::string name = r->name;
    const int32_t cost = r->cost;
    if (HubCash() < cost) {
        EventBus::GetInstance()->Post("notenoughcash", reinterpret_cast<intptr_t>(this));
        return;
    }
    if (model->IsBasementFull()) {
        const int32_t floors = model->GetStat("basement");
        const int32_t upgrade = BandModel::GetInstance()->Economy().GetVipLoungeUpgradeCost();
        // With an upgrade cost of 10, 10 drinks and no floors post hireNoBasementError, 10 drinks
        // and one floor post hireBasementFullError, and 9 drinks post the no-drinks error whatever
        // the floors.
        if (model->GetStat("energy_drinks") >= upgrade)
            Post(floors == 0 ? "hireNoBasementError" : "hireBasementFullError");
        else
            Post("hireBasementFullNoDrinksError");
        return;
    }
    if (model->GetStat("cash") < cost) return;
    // Read before the hire, because the panel shown afterwards depends on whether a slot was free
    // at this point. A size of 5 means this hire is for the sixth slot.
    const size_t size = model->GetBand().size();
    if (size == 5) PostOnce("canUnlockVipLounge", kBitCanUnlockVipLounge);

    PlaySound(kSoundHire);
    Input(hireButton, false);
    AnalyticsReporter::GetInstance().TrackHire(name.c_str(), 0);
    model->HireMusician(name);
    const MusicianHandle* after = model->FindRosterMusician(name);
    // The hire worked if the musician is now in the band, or is still in the roster with a cost of
    // 0. Missing from both, or in the roster with a price and not in the band, means refused.
    if (model->FindBandMember(name) == nullptr && (after == nullptr || CostOf(after) > 0)) {
        // The back end refused the hire: the contact stays as it was.
        Input(hireButton, true);
        RefreshContactButtons();
        RollCashCounter();
        return;
    }
    RebuildVipLounge();
    if (size >= static_cast<size_t>(kBandSlots)) {
        ShowVipPanel();
    } else {
        FillBandMembers();
        ReturnToMyBand();
    }
    for (Gantry::Component* item : GetContactEntries()) {
        // Matched by name, since a rebuild of the list may have given the same musician another
        // component.
        if (ContactNameOf(item) != name) continue;
        DropContactEntry(item);
        break;
    }
    // DropContactEntry leaves the name map alone, so the link is removed here; otherwise the
    // pooled entry would still answer to the hired musician's name.
    ContactEntryMap().erase(entry);
    RefreshContactButtons();
    RollCashCounter();
}

void BandManager::DropContactEntry(Gantry::Component* entry) {
    ComponentVEKList* list = List();
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(entry);
    if (list == nullptr || visual == nullptr) return;
    list->RemoveItem(visual);
    SetShown(entry, false);
    if (std::find(entryPool_.begin(), entryPool_.end(), entry) == entryPool_.end())
        entryPool_.push_back(entry);
    list->LayoutItems();
}

// Brings the buttons in line with the cash after it has changed. With no contacts left it also
// picks the message: one if there are still candidates to audition, the other if there are none.
void BandManager::RefreshContactButtons() {
    if (!Root.Exists()) return;
    const std::vector<Gantry::Component*> entries = GetContactEntries();
    if (entries.empty()) {
        const bool any = BandModel::GetInstance()->Economy().HasAnyAuditionCandidates();
        SetShown(NoContactsReminder, any);
        SetShown(ContactsNoMoreAuditions, !any);
        FillNoMoreAuditionsReminder(ContactsNoMoreAuditions.GetPath());
    }
    BandModel* model = BandModel::GetInstance();
    const int32_t cash = HubCash();
    for (Gantry::Component* entry : entries) {
        MusicianHandle* m = model->FindRosterMusician(ContactNameOf(entry));
        // A musician no longer in the roster does not count as too expensive, so the hire button
        // shows; pressing it finds no record and does nothing.
        const bool short_ = m != nullptr && cash < CostOf(m);
        SetShown(Below(entry, "@HireButton"), !short_);
        SetShown(Below(entry, "@GetCoinButton"), short_);
    }
}

// Acts once for each batch of audition results: the member and the stored flag are both cleared
// first, so a later call returns at once. It scrolls to the first contact not yet viewed, and the
// list pulses even if there is none.
void BandManager::FocusNewContacts() {
    if (!resultsPending_) return;
    resultsPending_ = false;
    BandModel::GetInstance()->Progress().SetFlagStat("audition_results_pending", 0);
    BandModel* model = BandModel::GetInstance();
    const std::vector<Gantry::Component*> entries = GetContactEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        MusicianHandle* m = model->FindRosterMusician(ContactNameOf(entries[i]));
        const MusicianRecord* r = m != nullptr ? m->GetRecord() : nullptr;
        if (r == nullptr || r->viewed != 0) continue;
        if (ComponentVEKList* list = List()) list->ScrollToItem(static_cast<int32_t>(i), false, false);
        break;
    }
    QueuePlay(ContactsList.GetPath(), "pulse", false);
    sequence_->Start();
}

void BandManager::OnHireTimerExpired(BandModel*, intptr_t) {
    if (suspended_ || !IsOpen() || !Root.Exists()) return;
    // The roster must be refreshed first, because RebuildContacts draws its entries from it and
    // would otherwise list the expired contact again.
    BandModel::GetInstance()->RefreshRoster();
    RebuildContacts();
    RefreshAuditionButtons();
    if (IsShown(ContactsPanel)) {
        const bool any = !GetContactEntries().empty();
        SetShown(ContactsList, any);
        SetShown(NoContactsReminder, !any);
    }
}

void BandManager::UpdateContactTimers() {
    BandModel* model = BandModel::GetInstance();
    for (Gantry::Component* entry : GetContactEntries()) {
        MusicianHandle* m = model->FindRosterMusician(ContactNameOf(entry));
        const MusicianRecord* r = m != nullptr ? m->GetRecord() : nullptr;
        if (r == nullptr) continue;
        const float left = model->GetHireTimeRemaining(r->spriteId);
        SetText(Below(entry, "@Time"), FormatCountdown(left < 0.0f ? 0.0f : left), false);
        Gantry::Component* holder = Below(entry, "@TimerQuoteHolder");
        // Starts the jiggle when the time drops below the limit. The check for a running animation
        // keeps each update from starting it anew.
        if (left < kUrgentSeconds && !IsPlaying(holder, "jiggle")) Play(holder, "jiggle");
    }
}

}  // namespace Tunemoor
