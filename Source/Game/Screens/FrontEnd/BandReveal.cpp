/*
 * Plays the reveal of a new band as timed steps on the login screen's UISequence. Start queues the
 * doors, the drum roll and ShowBandReveal, which fills in the name and silhouettes and then
 * appends the remaining steps to the same sequence, ending with the screen's close. The walk-off
 * of the picked musicians and the delayed chants run beside that queue, and Update ramps the drum
 * roll according to a direction that the steps set. Reset has to run before each Start, as it
 * alone zeroes the firework count that picks the spots and triggers the clearing of the effects.
 */
#include "Source/Game/Screens/FrontEnd/BandReveal.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Screens/Common/FrontEndSteps.h"
#include "Source/Game/Screens/FrontEnd/Login.h"
#include "Source/Game/Screens/FrontEnd/LoginPaths.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "Source/Game/UI/UISequence.h"
#include "Source/Game/UI/UISequenceQueue.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor {

namespace {

using namespace LoginPaths;

constexpr int32_t kEffectLayer = 2;
constexpr int32_t kFrontFogLayer = 3;
constexpr const char* kSpotLights = "spot_lights";
constexpr const char* kFogBack = "introFogBack";
constexpr const char* kFogFront = "introFogFront";
constexpr float kEffectDepth = 100.0f;
// The lights sweep slightly upward; the bursts fly along the x axis.
constexpr Gantry::Vector2 kSpotLightsDirection{1.0f, 0.17f};
constexpr Gantry::Vector2 kFireworksDirection{1.0f, 0.0f};
// The band walks off to the nearer side of the 960-wide stage.
constexpr float kStageMiddle = 480.0f;
// Wider than the 960 stage, so a musician standing anywhere on it ends up outside: from x = 300
// the walk ends at -1200, from x = 480 at 1980.
constexpr float kWalkOff = 1500.0f;
// The null that ends the argument list of Sequence::Create. It is typed as a pointer because a
// plain 0 in a variable argument list would be passed as an int.
TimedAction* const kEndOfList = nullptr;

struct FireworkSpot {
    float x, y;
    int32_t sound;
};
// By the count of fireworks shown, mod 3.
constexpr FireworkSpot kFireworkSpots[3] = {
    {510.0f, 100.0f, BandReveal::kSoundFireworks1},
    {110.0f, 500.0f, BandReveal::kSoundFireworks2},
    {780.0f, 300.0f, BandReveal::kSoundFireworks3},
};

// Changes only a to z, one byte at a time, so a multi-byte letter is never split: "Zoë" becomes
// "ZOë".
std::string UpperCase(std::string text) {
    // Bytes past ASCII (UTF-8) stay as they are.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Takes the component's local origin to world space with z at 0. A path that does not resolve
// gives a default vector, so the effect still starts.
Gantry::Vector3 WorldOrigin(ComponentPath& path) {
    Gantry::Component* c = path.Resolve();
    if (c == nullptr) return Gantry::Vector3{};
    const Gantry::Vector2 p = c->LocalToWorld(Gantry::Vector2{});
    return Gantry::Vector3{p.x, p.y, 0.0f};
}

}  // namespace

void BandReveal::Reset() {
    // A reveal cut short (the screen closed mid-roll) leaves no voice held.
    if (drumRollHeld_)
        if (IScreenAudio* audio = FrontEnd::SeamsOf(&screen_).audio) audio->StopHeldVoice(drumRoll_);
    // Cleared only after the stop above, which needs the handle.
    drumRoll_ = nullptr;
    burstCount_ = 0;
    chantCount_ = 0;
    drumRollHeld_ = false;
    drumRollDirection_ = 0;
    drumRollVolume_ = 0.0f;
    shownMembers_ = 0;
}

void BandReveal::Start() {
    drumRollDirection_ = 0;
    drumRollVolume_ = 0.0f;
    chantCount_ = 0;
    UISequence* sequence = screen_.GetSequence();
    if (sequence == nullptr) return;
    // Drops steps left from an earlier run, so that they can't mix with the new ones.
    sequence->Clear();
    UISequenceQueue<BandReveal> queue(*sequence, *this);
    queue.Animate(Root, "zoom");
    queue.Call(&BandReveal::OpenDoors, 0.75f);
    queue.Call(&BandReveal::StartDrumRoll, 1.75f);
    queue.Call(&BandReveal::ShowBandReveal, 1.0f);
    sequence->Start();

    const std::vector<Gantry::Component*>& slots = screen_.GetCandidateSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
        // The slot's index is also the index IsPicked expects, so empty slots are skipped here
        // rather than removed from the list.
        if (slots[i] == nullptr || !screen_.IsPicked(static_cast<int>(i))) continue;
        Gantry::SmartPtr<ComponentNodeAdapter> adapter = ComponentNodeAdapter::GetForComponent(slots[i]);
        if (!adapter) continue;
        const float dx = adapter->GetPosition().x < kStageMiddle ? -kWalkOff : kWalkOff;
        // This runs outside the sequence, so only the numbers keep the two in step: 2.25 + 1.25 =
        // 3.5 s, the sum of the 0.75, 1.75 and 1.0 queued above. Change them together.
        adapter->RunAction(Sequence::Create(
            DelayTime::Create(2.25f), EaseIn::Create(MoveBy::Create(1.25f, Gantry::Vector2{dx, 0.0f}), 1.7f),
            kEndOfList));
    }
}

void BandReveal::OpenDoors() {
    Sound(kSoundDoorsOpen);
}

void BandReveal::StartDrumRoll() {
    drumRollDirection_ = 1;
    IScreenAudio* audio = FrontEnd::SeamsOf(&screen_).audio;
    if (audio == nullptr) return;
    drumRoll_ = audio->PlaySoundMarked(kSoundDrumRoll, -1);
    // Without a voice the flag stays false, and Update and Reset then leave the audio alone.
    drumRollHeld_ = drumRoll_ != nullptr;
    // Start left the volume at 0, so the roll begins silent and Update raises it from there.
    if (drumRollHeld_) audio->SetHeldVoiceVolume(drumRoll_, drumRollVolume_);
}

// Each frame sends the current volume first and then moves it by dt, or by a quarter of dt while
// swelling. A fade starts from whatever volume was reached, so from 0.5 it takes about half a
// second.
void BandReveal::Update(float dt) {
    if (!drumRollHeld_) return;
    IScreenAudio* audio = FrontEnd::SeamsOf(&screen_).audio;
    if (audio == nullptr) return;
    if (drumRollDirection_ < 0) {
        audio->SetHeldVoiceVolume(drumRoll_, drumRollVolume_);
        drumRollVolume_ -= dt;
        if (drumRollVolume_ < 0.0f) {
            drumRollDirection_ = 0;
            drumRollVolume_ = 0.0f;
            // The voice is let go along with the flag, so a later Reset does not stop it a second
            // time.
            audio->StopHeldVoice(drumRoll_);
            drumRoll_ = nullptr;
            drumRollHeld_ = false;
        }
    } else if (drumRollDirection_ > 0) {
        audio->SetHeldVoiceVolume(drumRoll_, drumRollVolume_);
        drumRollVolume_ += dt * 0.25f;
        if (drumRollVolume_ > 1.0f) {
            drumRollDirection_ = 0;
            drumRollVolume_ = 1.0f;
        }
    }
}

// Runs as the last step queued by Start and appends to that sequence without clearing it. Texts,
// poses and figures are set up first, before the steps that show them.
void BandReveal::ShowBandReveal() {
    // The name is the player's own text, so localisation is switched off before it is set.
    if (Gantry::Component* name = FrontEnd::Find(BandName)) name->SetProperty<bool>("localiseText", false);
    FrontEnd::SetText(BandName, UpperCase(GetPlayerBandName()));
    FrontEnd::PoseAtStart(CenterAnchor, "present");
    FrontEnd::PoseAtStart(BandName, "revealName", false);

    // Only members the band has: a starter band that came back short shows
    // fewer silhouettes rather than reading past its end.
    const std::vector<MusicianHandle*>& band = BandModel::GetInstance()->GetBand();
    shownMembers_ = static_cast<int32_t>(std::min<size_t>(band.size(), 4));
    for (int i = 0; i < 4; ++i) {
        Gantry::Component* pose = SilhouettePose(i).Resolve();
        if (pose == nullptr) continue;
        pose->SetEnabled(i < shownMembers_);
        if (i >= shownMembers_) continue;
        // The figure comes from the musician's own texture, not the pose's sheet.
        pose->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(""));
        // A pose that is not a texture component fails the cast and gets no figure.
        if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(pose))
            texture->SetSpriteFrame(FrontEnd::MusicianFigure(band[static_cast<size_t>(i)]).Get());
    }

    UISequence* sequence = screen_.GetSequence();
    if (sequence == nullptr) return;
    UISequenceQueue<BandReveal> queue(*sequence, *this);
    queue.Show(CenterAnchor, true);
    ComponentPath* texts[3] = {&Text1, &Text2, &Text3};
    const float hitDelays[3] = {0.0f, 0.1f, 0.2f};
    // Each round plays one chant with the hit and schedules another for 1.8 s later, so the three
    // rounds make six chants.
    for (int i = 0; i < 3; ++i) {
        queue.Call(&BandReveal::Hit, hitDelays[i]);
        queue.Call(&BandReveal::ScheduleChant);
        queue.Show(*texts[i], true);
        queue.Animate(*texts[i], "present", 0.0f, UISequenceAction::kUntilEnded);
        queue.Show(*texts[i], false);
    }
    queue.Show(LogoNamePair, true);
    queue.Animate(LogoNamePair, "present");
    queue.Call(&BandReveal::SpotLights, 0.5f);
    queue.Call(&BandReveal::FadeOutDrumRoll);
    queue.Call(&BandReveal::Climax);
    queue.Call(&BandReveal::IntroFog);
    queue.Show(BandName, true);
    queue.Animate(BandSilhouette, "reveal");
    queue.Animate(BandName, "revealName");
    // Four bursts are queued because Firework schedules the clearing of the effects on the fourth.
    // With fewer it would never be scheduled; with more, later bursts could start after it.
    queue.Call(&BandReveal::Firework, 0.0f, 0.1f);
    queue.Call(&BandReveal::Firework, 0.0f, 0.5f);
    queue.Call(&BandReveal::Firework, 0.0f, 1.9f);
    queue.Call(&BandReveal::Firework, 0.0f, 0.25f);
    queue.Animate(Root, "finalTransition", 0.0f, UISequenceAction::kUntilEnded);
    queue.Call(&BandReveal::CloseScreen);
}

void BandReveal::Hit() {
    Sound(kSoundHit);
    Chant();
}

void BandReveal::Chant() {
    // Rises by 2/15 with each chant: 1/3 for the first, 7/15 for the second, and 1 for the sixth.
    // The cap holds further chants at 1.
    lastChantVolume_ = std::min(1.0f, 1.0f / 3.0f + static_cast<float>(chantCount_) * 2.0f / 15.0f);
    if (IScreenAudio* audio = FrontEnd::SeamsOf(&screen_).audio)
        audio->PlaySoundAtVolume(kSoundChant, -1, lastChantVolume_);
    ++chantCount_;
}

void BandReveal::ScheduleChant() {
    // Tied to the screen, unlike the call in Firework, which has to outlast the close.
    ScheduleControllerCall(&screen_, ControllerCall(this, &BandReveal::OnChantDue), kChantDelay, 0);
}

void BandReveal::OnChantDue(intptr_t) {
    Chant();
}

void BandReveal::SpotLights() {
    if (IScreenEffects* effects = FrontEnd::SeamsOf(&screen_).effects)
        effects->StartEffect(kSpotLights, kSpotLights, kEffectLayer,
                             Gantry::Vector3{480.0f, 220.0f, kEffectDepth}, kSpotLightsDirection);
}

void BandReveal::FadeOutDrumRoll() {
    // Only turns the ramp around; Update lowers the volume and stops the voice once it falls below
    // 0.
    drumRollDirection_ = -1;
}

void BandReveal::Climax() {
    Sound(kSoundClimax);
}

void BandReveal::IntroFog() {
    IScreenEffects* effects = FrontEnd::SeamsOf(&screen_).effects;
    if (effects == nullptr) return;
    effects->StartEffect(kFogBack, kFogBack, kEffectLayer, WorldOrigin(FogBackLocator), kEffectAgainstX);
    effects->StartEffect(kFogFront, kFogFront, kFrontFogLayer, WorldOrigin(FogFrontLocator), kEffectAgainstX);
}

void BandReveal::Firework() {
    // The fourth burst has count 3 and so returns to the first spot and its sound.
    const FireworkSpot& spot = kFireworkSpots[burstCount_ % 3];
    if (IScreenEffects* effects = FrontEnd::SeamsOf(&screen_).effects)
        effects->StartEffect(kFireworks, kFireworks, kEffectLayer,
                             Gantry::Vector3{spot.x, spot.y, kEffectDepth}, kFireworksDirection);
    Sound(spot.sound);
    if (burstCount_ == 3)
        // Not tied to the screen's opening: the effects outlive its close.
        ScheduleControllerCall(nullptr, ControllerCall(this, &BandReveal::OnClearFireworks),
                               kFireworksClearDelay, 0);
    ++burstCount_;
}

// May run after the screen has closed, yet reaches the effects through screen_, so the Login
// object has to outlive its own close. The spot lights and both fogs are stopped here too, and
// nowhere else in this class.
void BandReveal::OnClearFireworks(intptr_t) {
    IScreenEffects* effects = FrontEnd::SeamsOf(&screen_).effects;
    if (effects == nullptr) return;
    for (const char* effect : {kFireworks, kSpotLights, kFogBack, kFogFront}) effects->StopEffect(effect);
}

void BandReveal::CloseScreen() {
    screen_.Close();
}

void BandReveal::Sound(int32_t id) {
    FrontEnd::PlaySound(&screen_, id);
}

}  // namespace Tunemoor
