// The swap panel (a band picker and a lounge picker) and the hire/fire panel
// that confirms firing a band member.
#include <cstdio>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/Band/BandManagerPaths.h"
#include "Source/Game/Screens/Band/ChallengeScreenStudio.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ComponentPicker.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

using namespace BandManagerPaths;
using namespace BandManagerSteps;

namespace {

// This and the next two values are handed to PlaySound as they are: this one when a musician goes
// to the lounge, kSoundRetrieve when one comes out or a swap is made, and kSoundPickerScroll when
// a picker's selection changes while pickerSoundsOn_ is set.
constexpr int32_t kSoundBasement = 85;
constexpr int32_t kSoundRetrieve = 86;
constexpr int32_t kSoundPickerScroll = 176;
// Compared with <=, so it is the smallest size the band may be left with: a band of 5 may lose one
// and become 4, while a band of 4 is refused. Firing and moving to the lounge both obey it; a swap
// does not need to, since the band keeps its size.
constexpr size_t kBandManagerSwapMinimumBand = 4;
// Counted in bytes by std::string::size, so accented letters in UTF-8 text weigh more than one.
constexpr size_t kShortBark = 16;

ComponentPicker* Picker(ComponentPath& path) {
    return path.ResolveAs<ComponentPicker>();
}

// The studio puts the musician's instrument props back in the room.
void UpdateInstrumentProps(MusicianHandle* musician) {
    if (IStudioScene* studio = BandModel::GetInstance()->GetSeams().studio)
        studio->UpdateInstrumentProps(musician);
}

// Replaces just the first "%s" and returns a text without one unchanged: "Fire %s?" with "Ann"
// gives "Fire Ann?". The text comes from translation, so it is not passed to a printf function,
// where a stray percent sign would be read as a format.
std::string WithName(const std::string& format, const std::string& name) {
    std::string text = format;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

void ScrollPicker(ComponentPath& path, int32_t index) {
    if (ComponentPicker* picker = Picker(path)) picker->ScrollToItem(index, false, true);
}

}  // namespace

// Does nothing when the panel is already up, so a second press cannot restart the transition. The
// pickers are filled before the steps are queued, so their entries exist by the time the panel
// appears.
void BandManager::ShowSwapPanel() {
    if (IsShown(SwapPanel)) return;
    FillSwapPickers();
    sequence_->Clear();
    CloseDetailsWindow();
    QueueShow(SwapPanel.GetPath(), true);
    QueuePlay(AvailableCashArea.GetPath(), "hideCash", false);
    QueuePlay(Root.GetPath(), "dismissForward", true);
    QueueShow(MyBandPanel.GetPath(), false);
    QueueShow(ButtonGroup.GetPath(), false);
    QueueShow(AvailableCashArea.GetPath(), false);
    QueueCallback(&BandManager::OnSwapPanelShown);
    sequence_->Start();
    // From here on the changes act at once instead of waiting their turn in the sequence.
    // MyBandPanel, ButtonGroup and AvailableCashArea are hidden by queued steps instead, placed
    // after the queued dismissForward animation.
    SetShown(VipPanel, false);
    SetShown(HirePanel, false);
    SetShown(ContactsPanel, false);
    SetShown(BandName, false);
    SetShown(Title, true);
    SetText(Title, "SWAP_TITLE");
    SetShown(BackButton, true);
    SetShown(Back, false);
    Input(BandMemberGroup, false);
}

// Rebuilds one picker from clones of its prototype. Both components are looked up first, and if
// either is missing the old entries stay untouched.
void BandManager::FillPicker(const std::string& pickerPath, const std::string& prototypePath,
                             const std::vector<MusicianHandle*>& musicians) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    auto* picker = dynamic_cast<ComponentPicker*>(ui.FindComponent(pickerPath.c_str()));
    Gantry::Component* prototype = ui.FindComponent(prototypePath.c_str());
    if (picker == nullptr || prototype == nullptr) return;
    // The entries are copied out and the picker's list emptied before any is destroyed, so the
    // list never holds a pointer to a destroyed component.
    std::vector<Gantry::Component*> old = picker->Items();
    picker->Items().clear();
    for (Gantry::Component* item : old) ui.DestroyComponent(item);
    // Becomes the position of detailsMusician_ among the entries. When that musician is not in
    // this picker, -1 is what ScrollToItem receives below.
    int32_t remembered = -1;
    for (MusicianHandle* m : musicians) {
        Gantry::Component* entry = prototype->Clone();
        if (entry == nullptr) continue;
        // The id is the entry's position, taken before it is added: the first is "0", the second
        // "1". After push_back the same position is the size minus one, which is how remembered is
        // worked out.
        entry->SetId(std::to_string(picker->Items().size()).c_str());
        SetShown(entry, true);
        picker->AddChild(entry, -1);
        picker->Items().push_back(entry);
        if (const char* sprite = m->LoadTexture()) MusicianTextures::Instance().LoadPortraitTextures(sprite);
        ShowPicture(Below(entry, "@MusicianImageArea"), m);
        SetShown(Below(entry, "@StarGroup"), true);
        ShowStars(entry, "@StarGroup", m);
        entry->FinishLoading();
        if (m == detailsMusician_) remembered = static_cast<int32_t>(picker->Items().size()) - 1;
    }
    picker->FinishLoading();
    picker->ScrollToItem(remembered, false, true);
}

// Call this after any change to the band or roster, because both vectors hold plain musician
// pointers. Sounds are switched off first, so a picker change during the refill is silent. Each
// vector is set before its picker is filled, since the change handlers use the picker's index to
// look into it.
void BandManager::FillSwapPickers() {
    pickerSoundsOn_ = false;
    swapBandSelection_ = swapVipSelection_ = nullptr;
    bandPickerMusicians_ = BandModel::GetInstance()->GetBand();
    vipPickerMusicians_ = LoungeMusicians();
    FillPicker(BandPicker.GetPath(), BandPrototype.GetPath(), bandPickerMusicians_);
    // The selection is matched by pointer and stays null when the musician being viewed is not on
    // this side.
    for (MusicianHandle* m : bandPickerMusicians_)
        if (m == detailsMusician_) swapBandSelection_ = m;
    FillPicker(VIPPicker.GetPath(), VIPPrototype.GetPath(), vipPickerMusicians_);
    for (MusicianHandle* m : vipPickerMusicians_)
        if (m == detailsMusician_) swapVipSelection_ = m;
}

namespace {

// Shows the picked musician's name and ratings beside the picker, or hides
// them past the last entry; the musician picked, or null.
MusicianHandle* ShowPicked(ComponentPath& picker, const std::vector<MusicianHandle*>& musicians,
                           int32_t index) {
    // Both components are looked up relative to the picker, so the same code serves the band side
    // and the lounge side.
    Gantry::Component* name = Below(picker, "^@MusicianName");
    Gantry::Component* ratings = Below(picker, "^@AttributeGroup");
    // With five musicians, 0 to 4 pick someone, while 5 or a negative index counts as nobody. The
    // sign is tested before the cast to size_t, which would turn a negative index into a huge one.
    if (index < 0 || index >= static_cast<int32_t>(musicians.size())) {
        SetShown(name, false);
        SetShown(ratings, false);
        return nullptr;
    }
    MusicianHandle* m = musicians[static_cast<size_t>(index)];
    SetShown(name, true);
    // A musician's name is shown as it is, without being looked up as a text key.
    SetText(name, m->name, false);
    FillAttributeRatings(ratings, m);
    return m;
}

}  // namespace

// Either handler may complete or break the pair, so both apply the same test: the button shows
// while each side has a musician picked.
void BandManager::OnBandPickerChanged(int32_t index) {
    swapBandSelection_ = ShowPicked(BandPicker, bandPickerMusicians_, index);
    SetShown(SwapButton, swapBandSelection_ != nullptr && swapVipSelection_ != nullptr);
    if (pickerSoundsOn_) PlaySound(kSoundPickerScroll);
}

void BandManager::OnVipPickerChanged(int32_t index) {
    swapVipSelection_ = ShowPicked(VIPPicker, vipPickerMusicians_, index);
    SetShown(SwapButton, swapBandSelection_ != nullptr && swapVipSelection_ != nullptr);
    if (pickerSoundsOn_) PlaySound(kSoundPickerScroll);
}

// Acts on whatever is picked: two musicians trade places, a lone lounge musician joins the band,
// and a lone band member goes to the lounge or, when that is full, to the fire confirmation. The
// names are copied first because FillSwapPickers resets both selections and rebuilds the lists
// before the scrolling at the end.
void BandManager::PerformSwap() {
    BandModel* model = BandModel::GetInstance();
    MusicianHandle* band = swapBandSelection_;
    MusicianHandle* lounge = swapVipSelection_;
    const std::string bandName = band != nullptr ? band->name : std::string();
    const std::string loungeName = lounge != nullptr ? lounge->name : std::string();
    if (band != nullptr && lounge != nullptr) {
        PlaySound(kSoundRetrieve);
        // The band member's state and instrument props are reset while the musician is still in
        // the band. RefreshRoster must come before RebuildVipLounge, which reads the roster to
        // decide who is in the lounge.
        model->SetMusicianState(band, 0);
        UpdateInstrumentProps(band);
        model->SwapBandMember(band->id, lounge->id);
        FillBandMembers();
        model->RefreshRoster();
        RebuildVipLounge();
    } else if (lounge != nullptr) {
        detailsMusician_ = lounge;
        RetrieveFromVipLounge(lounge);
    } else if (band != nullptr) {
        detailsMusician_ = band;
        if (model->GetBand().size() <= kBandManagerSwapMinimumBand) {
            Post("basementFourError");
            return;
        }
        if (!model->IsBasementFull()) {
            SendToVipLounge(band);
        } else {
            // The pickers keep their contents while the player decides; OnHireFireOk refills them
            // if the firing goes through.
            ShowFireConfirmation(band);
            return;
        }
    }
    FillSwapPickers();
    // Each name is sought in both pickers, so it is found on whichever side it ended up. If Ann
    // left the band for Bob, Bob is now in the band picker and Ann in the lounge picker. A side
    // that had nobody gives an empty name, which is skipped.
    ScrollPickersTo(loungeName);
    ScrollPickersTo(bandName);
}

// Checks neither the band's size nor the room in the lounge; PerformSwap does both before calling.
void BandManager::SendToVipLounge(MusicianHandle* musician) {
    BandModel* model = BandModel::GetInstance();
    PlaySound(kSoundBasement);
    model->SetMusicianState(musician, 0);
    UpdateInstrumentProps(musician);
    model->RemoveBandMember(musician->id);
    model->RefreshRoster();
    RebuildVipLounge();
    FillBandMembers();
    CloseDetailsWindow();
}

void BandManager::RetrieveFromVipLounge(MusicianHandle* musician) {
    BandModel* model = BandModel::GetInstance();
    // A full band takes nobody in: the musician stays in the lounge.
    if (model->GetBand().size() >= static_cast<size_t>(kBandSlots)) return;
    PlaySound(kSoundRetrieve);
    model->HireMusician(musician->name);
    FillBandMembers();
    model->RefreshRoster();
    RebuildVipLounge();
    CloseDetailsWindow();
}

// Searches by name because the pointers and positions from before a refill may no longer apply.
void BandManager::ScrollPickersTo(const std::string& name) {
    if (name.empty()) return;
    for (size_t i = 0; i < bandPickerMusicians_.size(); ++i)
        if (bandPickerMusicians_[i]->name == name) ScrollPicker(BandPicker, static_cast<int32_t>(i));
    for (size_t i = 0; i < vipPickerMusicians_.size(); ++i)
        if (vipPickerMusicians_[i]->name == name) ScrollPicker(VIPPicker, static_cast<int32_t>(i));
}

// With at least one lounge floor the fire button leads to the swap panel, and PerformSwap applies
// the minimum band size later. Without one, firing is the sole way out of the band, so the size is
// checked here.
void BandManager::OnFireButtonPressed() {
    BandModel* model = BandModel::GetInstance();
    if (model->GetStat("basement") != 0)
        ShowSwapPanel();
    else if (model->GetBand().size() <= kBandManagerSwapMinimumBand)
        Post("fireFourError");
    else
        ShowFireConfirmation(detailsMusician_);
}

// Records the musician and the Asking step, both of which OnHireFireOk requires before it fires
// anyone. Input to the details window is off while the question is open, and OnHireFireCancel
// turns it on again.
void BandManager::ShowFireConfirmation(MusicianHandle* musician) {
    if (musician == nullptr) return;
    hireFireMusician_ = musician;
    fireStep_ = FireStep::Asking;
    Input(DetailsWindow, false);
    SetShown(HireFirePanel, true);
    Play(HireFirePanel, "fadeIn");
    Input(OKButton, true);
    SetShown(CancelButtonX, true);
    if (auto* area = MusicianImage.ResolveAs<ComponentMusicianDragDropArea>()) {
        Gantry::SmartPtr<SpriteNode> figure(new SpriteNode());
        Gantry::SmartPtr<Gantry::SpriteFrame> frame =
            MusicianAppearance::Instance().GetMusicianTextureFrame(musician);
        if (frame) figure->SetSpriteFrame(frame.Get());
        figure->SetScale(1.0f);
        area->SetNode(figure.Get());
        area->SetProperty<Gantry::Vector3>("origin", Gantry::Vector3{-10.0f, -5.0f, 0.0f});
    }
    SetText(TitleLabel, WithName(BarkTexts::Translate("Fire %s?"), musician->name), false);
    SetText(SubTitleLabel,
            WithName(BarkTexts::Translate("Are you sure you wish to fire %s?"), musician->name), false);
    SetText(OKText, "Fire");
    SetShown(Coin, false);
    SetShown(SpeechBubble, false);
    // The bubble waits hidden at the start of its animation until OnHireFireOk plays it.
    PoseAtStart(SpeechBubble, "fadeInAndOut", true);
}

// One button serves two presses. The first, in step Asking, fires the musician and changes the
// label to "GO!"; the next finds the step Confirmed and just closes the panel.
void BandManager::OnHireFireOk() {
    if (fireStep_ != FireStep::Asking || hireFireMusician_ == nullptr) {
        fireStep_ = FireStep::Closed;
        Play(HireFirePanel, "fadeOut");
        return;
    }
    BandModel* model = BandModel::GetInstance();
    MusicianHandle* musician = hireFireMusician_;
    // A band of four keeps its members: the panel says so and fires nobody.
    if (model->GetBand().size() <= kBandManagerSwapMinimumBand) {
        Post("fireFourError");
        OnHireFireCancel();
        return;
    }
    fireStep_ = FireStep::Confirmed;
    // Whatever needs the musician's data is done before FireMusician: the name, the fade in the
    // studio, the state and the props. After that call the pointer is compared but no longer
    // followed.
    const std::string name = musician->name;
    SetShown(CancelButtonX, false);
    SetText(OKText, "GO!");
    SetText(SubTitleLabel, WithName(BarkTexts::Translate("You have fired %s!"), name), false);
    const std::string bark = PickBarkText("barkFired");
    if (IFiringStudio* studio = FiringStudio()) studio->FadeOutFiredMusician(musician);
    model->SetMusicianState(musician, 0);
    UpdateInstrumentProps(musician);
    model->FireMusician(musician);
    hireFireMusician_ = nullptr;
    if (detailsMusician_ == musician) detailsMusician_ = nullptr;
    FillBandMembers();
    model->RefreshRoster();
    Gantry::Component* bubble = Find(BubbleText);
    SetText(bubble, bark, false);
    // A bark of 16 bytes gets size 18, one of 17 gets size 14, so longer lines take less room in
    // the bubble.
    if (bubble != nullptr) bubble->SetProperty<float>("fontSize", bark.size() <= kShortBark ? 18.0f : 14.0f);
    SetShown(SpeechBubble, true);
    Play(SpeechBubble, "fadeInAndOut");
    CloseDetailsWindow();
    FillSwapPickers();
}

// A studio already set in firingStudio_ takes precedence. Otherwise the link is created on first
// use and given the hub's present scene on each call, so it does not hold on to an earlier one.
// The result is null without a hub or a scene, and the caller then skips the fade.
IFiringStudio* BandManager::FiringStudio() {
    if (firingStudio_ != nullptr) return firingStudio_;
    MainGameScreen* hub = Hub();
    if (hub == nullptr) return nullptr;
    if (!studioLink_) studioLink_ = std::make_unique<StudioSceneLink>();
    studioLink_->SetScene(hub->GetSeams().studio);
    return studioLink_->GetScene() != nullptr ? studioLink_.get() : nullptr;
}

// Clearing the musician and the step means a late press of OK can fire nobody; it merely plays the
// fade again.
void BandManager::OnHireFireCancel() {
    fireStep_ = FireStep::Closed;
    hireFireMusician_ = nullptr;
    Input(DetailsWindow, true);
    Play(HireFirePanel, "fadeOut");
    Input(AuditionButtons, true);
}

}  // namespace Tunemoor
