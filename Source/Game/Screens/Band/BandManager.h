// The band manager: the six band slots and, from its button group, the VIP
// lounge, the audition panel, the contacts list and the swap panel, with the
// musician details window and the hire/fire panel over them. Every action
// goes to the band model or the rules back end; the screen shows the result.
// The controller's parts live in files by job: the screen and its panels
// (BandManager.cpp), the band slots and details window (BandManagerPanel),
// auditions (BandManagerAuditions), contacts and hiring (BandManagerContacts),
// the VIP lounge (BandManagerVip), swaps and firing (BandManagerSwap).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Screens/Common/HubChildSeams.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
class ComponentVisual;
}  // namespace Gantry

namespace Tunemoor {

class BandModel;
class ComponentButtonPush;
class ComponentPicker;
class ComponentVEKListItem;
class IFiringStudio;
class MainGameScreen;
class MusicianHandle;
class StudioSceneLink;
class UISequence;

// Shows a ratings group and sets its five badges to the musician's raw
// attribute values.
void FillAttributeRatings(Gantry::Component* group, MusicianHandle* musician);

class BandManager : public UIController, public IHireTimerHolder {
public:
    static constexpr const char* kScreen = "BandManager";
    static constexpr int kBandSlots = 6;
    static constexpr int kBaseLoungeFloors = 6;
    static constexpr int kCampaignButtons = 6;
    static constexpr int kDetailsBandMember = 0;
    static constexpr int kDetailsLounge = 1;

    BandManager();
    ~BandManager() override;
    static std::unique_ptr<UIController> Create();

    // ---- controller ----
    void Unload() override;
    int OnOpened() override;
    void Update(float dt) override;
    bool Close() override;
    void OnChildOpening(UIController* child) override;
    void OnChildClosing(UIController* child) override;
    void Build() override;
    std::string GetScreenFileName() const override { return kScreen; }

    // ---- what other screens call ----
    // The quests screen: the next opening goes straight into a panel.
    void RequestPanelOnOpen() { openIntoPanel_ = true; }
    // The training screen: true unloads this screen while it shows.
    void SetSuspended(bool suspended);
    bool IsSuspended() const { return suspended_; }
    // While the screen is open the contacts' hire countdowns stand still, so
    // the time a contact shows is the time the player has.
    bool HoldsHireTimers() const override { return holdHireTimers_; }

    // ---- navigation (9.101) ----
    void ShowVipPanel();
    void ShowHirePanel();
    void ShowContactsPanel();
    void OnBackPressed();
    void ReturnToMyBand();
    void SlideOut();
    bool IsSubPanelShown();

    // ---- band slots and details window (9.102) ----
    void FillBandMembers();
    void FillDetailsWindow(MusicianHandle* musician, int mode);
    void OnBandMemberPressed(int index);
    void CloseDetailsWindow();
    void OnTrainButtonPressed();
    MusicianHandle* GetDetailsMusician() const { return detailsMusician_; }

    // ---- auditions (9.103) ----
    void RefreshAuditionButtons();
    void OnAuditionTypePressed(int index);
    void ShowAuditionTimerTitle();
    void OnHurryPressed();
    void OnGetDrinksPressed();
    void OnGetCoinPressed();
    void OnGoToStorePressed();
    bool IsAuditionRunning() const { return auditionRunning_; }
    int32_t GetAuditionType() const { return auditionType_; }
    // The shown price of a campaign: (1 - discount) x cost, rounded.
    static int32_t CampaignPrice(int32_t cost, float discount);
    // "hh:mm:ss" of whole seconds, each part at least two digits.
    static std::string FormatCountdown(float seconds);

    // ---- contacts and hiring (9.104) ----
    void RebuildContacts();
    void ClearContacts();
    void RefreshContactButtons();
    void FocusNewContacts();
    void OnContactEntryTapped(Gantry::Component* entry);
    void OnContactHirePressed(Gantry::Component* hireButton);
    // The list's entries in order, and the musician each shows.
    std::vector<Gantry::Component*> GetContactEntries();
    std::string ContactNameOf(Gantry::Component* entry) const;
    size_t GetEntryPoolSize() const { return entryPool_.size(); }
    // The band model's expiry of a contact's hire timer.
    void OnHireTimerExpired(BandModel*, intptr_t);
    // Bark key of a contact with that many seconds left.
    static const char* ContactBarkKey(float secondsLeft);

    // ---- VIP lounge (9.105) ----
    void RebuildVipLounge();
    void ClearVipLounge();
    void OnVipMusicianPressed(Gantry::Component* place);
    void OnVipFloorTouched(Gantry::Component* row, const Gantry::Vector2& point);
    void OnPurchaseFloorPressed();
    // The floor row of that index under the lounge list, or null.
    Gantry::Component* FindFloorRow(int index);

    // ---- swaps and firing (9.106) ----
    void ShowSwapPanel();
    void FillSwapPickers();
    void OnBandPickerChanged(int32_t index);
    void OnVipPickerChanged(int32_t index);
    void PerformSwap();
    void OnFireButtonPressed();
    void ShowFireConfirmation(MusicianHandle* musician);
    void OnHireFireOk();
    void OnHireFireCancel();
    MusicianHandle* GetSwapBandSelection() const { return swapBandSelection_; }
    MusicianHandle* GetSwapVipSelection() const { return swapVipSelection_; }

    // The lounge musicians (roster musicians who cost nothing), in roster order.
    static std::vector<MusicianHandle*> LoungeMusicians();
    // Attribute level as the details window prints it: (v - 1) / 10 + 1.
    static int32_t DetailsLevel(int32_t value) { return (value - 1) / 10 + 1; }

    // Component to musician name of the contact entries and the lounge places.
    static std::map<Gantry::Component*, std::string>& ContactEntryMap();
    static std::map<Gantry::Component*, std::string>& LoungeSlotMap();

    // The studio the fired musician fades out of; null: the live room
    // behind the hub's studio seam.
    void SetFiringStudio(IFiringStudio* studio) { firingStudio_ = studio; }

private:
    enum class FireStep { Closed, Asking, Confirmed };

    // Component event bindings.
    void OnBackButton(ComponentButtonPush*);
    void OnCloseDetailsButton(ComponentButtonPush*);
    void OnVipButton(ComponentButtonPush*);
    void OnHireButton(ComponentButtonPush*);
    void OnContactsButton(ComponentButtonPush*);
    void OnHurryButton(ComponentButtonPush*);
    void OnGetDrinksButton(ComponentButtonPush*);
    void OnGoToStoreButton(ComponentButtonPush*);
    void OnAuditionButton(ComponentButtonPush* button);
    void OnGetCoinButton(ComponentButtonPush*);
    void OnBandMemberButton(ComponentButtonPush* button);
    void OnOkButton(ComponentButtonPush*);
    void OnCancelButton(ComponentButtonPush*);
    void OnSwapButton(ComponentButtonPush*);
    void OnFireButton(ComponentButtonPush*);
    void OnRetrieveButton(ComponentButtonPush*);
    void OnTrainButton(ComponentButtonPush*);
    void OnContactHireButton(ComponentButtonPush* button);
    void OnContactTapAt(ComponentVEKListItem* entry, const Gantry::Vector2&, bool& handled);
    void OnPlacePressed(ComponentButtonPush* place);
    void OnFloorTouched(Gantry::Component* row, const Gantry::Vector2& point, bool& handled);
    void OnPurchaseFloorButton(ComponentButtonPush*);
    void OnBandPicker(ComponentPicker*, int32_t index);
    void OnVipPicker(ComponentPicker*, int32_t index);
    void OnRootAnimationFinished(Gantry::Component*, const Gantry::AsciiString& name, bool&);
    void OnMenuButtonAnimationFinished(Gantry::Component* button, const Gantry::AsciiString& name, bool&);
    void OnShinesFinished(Gantry::Component*, const Gantry::AsciiString&, bool&);
    void OnResultsIntroDone();
    void OnSwapPanelShown() { pickerSoundsOn_ = true; }
    void OnDrinkLanded(intptr_t);
    void CompleteHurry(intptr_t);

    // ---- helpers shared by the parts ----
    MainGameScreen* Hub() const;
    int32_t HubCash() const;
    int32_t HubDrinks() const;
    void PlaySound(int32_t id) const;
    void Post(const char* hint);
    // Posts the hint once per player: only while the "tutorial2" bit is clear.
    void PostOnce(const char* hint, int32_t bit);
    void HideForChild();
    void UnhideAfterChild();
    // Forgets the entries, rows and portraits that live with the screen file.
    void ReleaseScreenContent();
    void FillBandSlot(Gantry::Component* slot, MusicianHandle* musician);
    void ShowStars(Gantry::Component* under, const std::string& groupPath, MusicianHandle* musician);
    void ShowPicture(Gantry::Component* texture, MusicianHandle* musician);
    void StartAuditionCountdown();
    void UpdateAuditionCountdown();
    void EndAudition();
    void OnAuditionReply(const std::vector<MusicianHandle*>&, BandModel*, int status);
    void OnAuditionStarted(bool ok);
    void ShowAuditionButtons();
    void FillNoMoreAuditionsReminder(const std::string& reminderPath);
    void UpdateContactTimers();
    Gantry::Component* AddContactEntry(MusicianHandle* musician);
    void DropContactEntry(Gantry::Component* entry);
    Gantry::Component* CreateVipFloor(int index);
    Gantry::Component* GetFloorRow(int index);
    void ResetFloorRow(Gantry::Component* row);
    void PlaceVipMusician(MusicianHandle* musician, int n);
    void InitVipLoungeList();
    void FillPicker(const std::string& pickerPath, const std::string& prototypePath,
                    const std::vector<MusicianHandle*>& musicians);
    void ScrollPickersTo(const std::string& name);
    void SendToVipLounge(MusicianHandle* musician);
    void RetrieveFromVipLounge(MusicianHandle* musician);
    void SetCounter(const std::string& path, int32_t value, bool roll);
    void RollCashCounter();
    void RollDrinksCounter();
    void UpdateLastFloorPlus();
    // Queues on the screen's sequence.
    void QueueShow(const std::string& path, bool shown);
    void QueueInput(const std::string& path, bool on);
    void QueuePlay(const std::string& path, const char* animation, bool wait);
    void QueueCallback(void (BandManager::*method)());

    MusicianHandle* hireFireMusician_ = nullptr;
    std::vector<Gantry::Component*> entryPool_;
    int32_t entryCounter_ = 0;
    int32_t pressedAuditionButton_ = -1;
    std::string auditionCampaignName_;
    int32_t auditionType_ = -1;
    bool auditionRunning_ = false;
    int32_t lastShownSeconds_ = 0;
    MusicianHandle* detailsMusician_ = nullptr;
    MusicianHandle* swapBandSelection_ = nullptr;
    MusicianHandle* swapVipSelection_ = nullptr;
    UISequence* sequence_ = nullptr;
    bool openIntoPanel_ = false;
    bool pickPanelOnUpdate_ = false;
    bool resultsPending_ = false;
    bool newCharactersAdded_ = false;
    bool rebuildLoungeOnUpdate_ = false;
    bool suspended_ = false;
    bool holdHireTimers_ = false;
    bool pickerSoundsOn_ = false;
    bool hurryPending_ = false;
    FireStep fireStep_ = FireStep::Closed;
    std::vector<MusicianHandle*> bandPickerMusicians_;
    std::vector<MusicianHandle*> vipPickerMusicians_;
    IFiringStudio* firingStudio_ = nullptr;
    std::unique_ptr<StudioSceneLink> studioLink_;
    IFiringStudio* FiringStudio();
};

}  // namespace Tunemoor
