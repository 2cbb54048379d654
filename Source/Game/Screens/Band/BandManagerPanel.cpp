// The band manager's home state: the six band slots, and the details window
// of a band member or a lounge musician.
#include <algorithm>
#include <cstdio>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/Band/BandManager.h"
#include "Source/Game/Screens/Band/BandManagerPaths.h"
#include "Source/Game/Screens/Common/BandManagerSeams.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor {

using namespace BandManagerPaths;
using namespace BandManagerSteps;

namespace {

constexpr const char* kSilhouette = "silhouette.png";
constexpr int kStars = 3;

// Clamped to 0 to 3 to match the three stars; a null musician or a missing record gives 0. A
// record with 5 challenges done still yields 3.
int32_t ChallengeLevel(const MusicianHandle* musician) {
    const MusicianRecord* r = musician != nullptr ? musician->GetRecord() : nullptr;
    return r != nullptr ? std::clamp(r->challengesDone, 0, kStars) : 0;
}

// Replaces whatever the button did by one handler.
void BindOnly(Gantry::Component* c, const ComponentButtonPush::PushListener& listener) {
    // The details window gives its fire button a different job in each mode. Without the clear, a
    // press would also run the handler of the mode shown before. Components that are not buttons
    // are left alone.
    if (ComponentButtonPush* button = AsButton(c)) {
        button->pushEvent.ClearListeners();
        button->pushEvent.AddListener(listener);
    }
}

}  // namespace

// The ratings group's five badges take the raw attribute values.
void FillAttributeRatings(Gantry::Component* group, MusicianHandle* musician) {
    if (group == nullptr) return;
    SetShown(group, true);
    const MusicianRecord* r = musician != nullptr ? musician->GetRecord() : nullptr;
    if (r == nullptr) return;
    const std::pair<const char*, int32_t> ratings[] = {
        {"@Writing", r->lyrics}, {"@Creativity", r->creativity}, {"@Melody", r->melody},
        {"@Rhythm", r->rhythm},  {"@Polish", r->polish},
    };
    // A badge missing from the group is skipped, so layouts with fewer badges work too.
    for (const auto& [path, value] : ratings)
        if (Gantry::Component* rating = Below(group, path)) rating->SetProperty<int32_t>("rating", value);
}

// Falls back to the silhouette when the musician is null or has no frame, so a reused component
// does not keep the previous picture. Components that are not textures are ignored.
void BandManager::ShowPicture(Gantry::Component* texture, MusicianHandle* musician) {
    auto* target = dynamic_cast<Gantry::ComponentTexture*>(texture);
    if (target == nullptr) return;
    Gantry::SmartPtr<Gantry::SpriteFrame> frame =
        musician != nullptr ? MusicianAppearance::Instance().GetMusicianTextureFrame(musician) : nullptr;
    if (frame)
        target->SetSpriteFrame(frame.Get());
    else
        ShowFrame(target, kSilhouette);
}

void BandManager::ShowStars(Gantry::Component* under, const std::string& groupPath,
                            MusicianHandle* musician) {
    const int32_t level = ChallengeLevel(musician);
    // Sets every star, on or off, so none is left from an earlier musician. Level 2 shows the
    // stars under 0 and 1 and hides the one under 2.
    for (int j = 0; j < kStars; ++j)
        SetShown(Below(under, groupPath + "." + std::to_string(j) + ".Star"), level >= j + 1);
}

// Resets all the slots to an empty look before filling the occupied ones, so a slot whose musician
// has left does not keep the old picture, ratings or stars.
void BandManager::FillBandMembers() {
    for (int i = 0; i < kBandSlots; ++i)
        ShowFrame(Below(Root, "@BandMemberGroup." + std::to_string(i) + ".Image"), kSilhouette);
    for (int i = 0; i < kBandSlots; ++i) {
        SetShown(Below(Root, "@BandMemberGroup." + std::to_string(i) + ".AttributeGroup"), false);
        SetShown(Below(Root, "@BandMemberGroup." + std::to_string(i) + ".StarGroup"), false);
    }
    const std::vector<MusicianHandle*>& band = BandModel::GetInstance()->GetBand();
    // Band member k goes into slot k. OnBandMemberPressed uses the slot's number as an index into
    // the same vector, so both must keep this order.
    for (size_t k = 0; k < band.size() && k < static_cast<size_t>(kBandSlots); ++k)
        FillBandSlot(Below(BandMemberGroup, "." + std::to_string(k)), band[k]);
}

void BandManager::FillBandSlot(Gantry::Component* slot, MusicianHandle* musician) {
    if (slot == nullptr) return;
    ShowPicture(Below(slot, ".Image"), musician);
    FillAttributeRatings(Below(slot, ".AttributeGroup"), musician);
    SetShown(Below(slot, ".StarGroup"), true);
    ShowStars(slot, ".StarGroup", musician);
}

void BandManager::OnBandMemberButton(ComponentButtonPush* button) {
    // The slot number is the first character of the button's id, so "3" opens slot 3. Only one
    // digit is read, and OnBandMemberPressed rejects an index outside the band.
    const std::string id = button != nullptr ? std::string(button->GetId().CStr()) : std::string();
    if (id.empty()) return;
    OnBandMemberPressed(id[0] - '0');
}

// A press on an empty slot does nothing, as its index is past the end of the band. Otherwise the
// musician is remembered for the window's buttons, and the window is filled before it slides in.
void BandManager::OnBandMemberPressed(int index) {
    const std::vector<MusicianHandle*>& band = BandModel::GetInstance()->GetBand();
    if (index < 0 || index >= static_cast<int>(band.size())) return;
    detailsMusician_ = band[static_cast<size_t>(index)];
    FillDetailsWindow(detailsMusician_, kDetailsBandMember);
    sequence_->Clear();
    QueueShow(DetailsWindow.GetPath(), true);
    QueuePlay(DetailsWindow.GetPath(), "slideIn", true);
    sequence_->Start();
    PlaySound(kSoundWhooshIn);
    Input(DetailsWindow, true);
    // The panels behind the window stay visible but must not take taps while it is open.
    // CloseDetailsWindow switches their input on again.
    Input(MyBandPanel, false);
    Input(HeaderArea, false);
    Input(ButtonGroup, false);
    StopAll(ButtonGroup);
    Play(ButtonGroup, "slideOut");
}

// Serves band members and lounge musicians with the same window. Only the two buttons differ by
// mode; with no record the window keeps its contents.
void BandManager::FillDetailsWindow(MusicianHandle* musician, int mode) {
    Gantry::Component* window = Find(DetailsWindow);
    const MusicianRecord* r = musician != nullptr ? musician->GetRecord() : nullptr;
    if (window == nullptr || r == nullptr) return;
    SetText(Below(window, "@Name"), r->name, false);
    ShowPicture(Below(window, ".Image"), musician);
    SetShown(Below(window, "@StarGroup"), true);
    ShowStars(window, "@StarGroup", musician);
    const std::pair<const char*, int32_t> levels[] = {
        {"@Writing@Value", r->lyrics}, {"@Creativity@Value", r->creativity}, {"@Melody@Value", r->melody},
        {"@Rhythm@Value", r->rhythm},  {"@Polish@Value", r->polish},
    };
    for (const auto& [path, value] : levels) {
        // Large enough for any 32-bit number: the longest, -2147483648, needs 11 characters and
        // the terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%d", DetailsLevel(value));
        SetText(Below(window, path), text, false);
    }
    SetText(Below(window, "@Quote"), "\"" + BarkTexts::Translate(r->name + "_desc") + "\"", false);
    SetText(Below(window, "@Genre"), r->genre, false);

    Gantry::Component* fire = Below(window, "@FireButton");
    Gantry::Component* train = Below(window, "@TrainButton");
    if (mode == kDetailsBandMember) {
        BindOnly(fire, ComponentButtonPush::PushListener(this, &BandManager::OnFireButton));
        Input(fire, true);
        BandModel* model = BandModel::GetInstance();
        const bool loungeEmpty = LoungeMusicians().empty();
        // Sending to the lounge is offered only if the lounge has a floor and already holds a
        // musician. One floor with nobody in it still hides the button.
        if (model->GetStat("basement") == 0 || loungeEmpty) {
            SetShown(fire, false);
        } else {
            SetShown(fire, true);
            SetText(Below(window, "@FireButton.Label"), "send_to_vip");
        }
        BindOnly(train, ComponentButtonPush::PushListener(this, &BandManager::OnTrainButton));
        Input(train, true);
        SetShown(train, true);
    } else {
        BindOnly(fire, ComponentButtonPush::PushListener(this, &BandManager::OnRetrieveButton));
        Input(fire, true);
        // The retrieve button shows in lounge mode whatever the last band
        // member's window left it at.
        SetShown(fire, true);
        SetText(Below(window, "@FireButton.Label"), "RETRIEVE");
        SetShown(train, false);
    }
}

void BandManager::CloseDetailsWindow() {
    // Input goes off at once, so that the window's buttons cannot be pressed again while it slides
    // out.
    Input(DetailsWindow, false);
    // OnBandMemberPressed slid the button group out, so it is brought back here, but only if the
    // group is enabled at all.
    if (IsShown(ButtonGroup)) {
        QueuePlay(DetailsWindow.GetPath(), "slideOut", false);
        QueuePlay(ButtonGroup.GetPath(), "slideIn", true);
    } else {
        QueuePlay(DetailsWindow.GetPath(), "slideOut", true);
    }
    // Queued behind the slide-out, because hiding the window right away would cut the animation
    // off.
    QueueShow(DetailsWindow.GetPath(), false);
    // The lounge panel is included because the window also opens for lounge musicians. Input
    // returns through the queue, after the steps above.
    for (ComponentPath* path : {&MyBandPanel, &VipPanel, &HeaderArea, &ButtonGroup})
        QueueInput(path->GetPath(), true);
    sequence_->Start();
    PlaySound(kSoundWhooshOut);
    // With no musician remembered, a late press on the train button returns without opening
    // anything.
    detailsMusician_ = nullptr;
}

// Opens the training screen for the musician in the details window. The screen has to accept the
// musician before it is pushed; if the hub, the screen or the musician is missing, nothing
// happens.
void BandManager::OnTrainButtonPressed() {
    MainGameScreen* hub = Hub();
    UIController* training = hub != nullptr ? hub->GetChild(HubChild::Training) : nullptr;
    auto* launch = dynamic_cast<ITrainingLaunch*>(training);
    if (launch == nullptr || detailsMusician_ == nullptr) return;
    if (!launch->SetMusician(detailsMusician_)) return;
    launch->SetOpenedFromHub(false);
    PushChild(training);
}

}  // namespace Tunemoor
