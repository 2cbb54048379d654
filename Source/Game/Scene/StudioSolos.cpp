/*
 * Stages a solo on the studio floor with lights, zoom, flying points and fire, and runs the
 * emitters that celebrate a song. Start lights the soloist and leads, through delayed calls on the
 * event bus, to the zoom and then to the HUD's solo; Finish runs the way back. The spotlights hang
 * on the scene and not on the room root, so a figure's position has the room's added before a
 * light is placed. Fire is kept as a tagged child of the figure, with no flag beside it. The bus
 * calls back on this object, so CancelScheduled has to run before it is destroyed.
 */
#include "Source/Game/Scene/StudioSolos.h"

#include <algorithm>
#include <iterator>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/ParticleEffectPool.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Scene/StudioSceneKit.h"
#include "engine/core/text/HashName.h"

namespace Tunemoor {

using StudioKit::Add;
using StudioKit::ColourWithAttribute;
using StudioKit::kScreenCentre;
using StudioKit::Model;
using StudioKit::NewSprite;

namespace {

// Indexed by attribute, so the order must match kSmallIcons and kAttributeColours.
constexpr const char* kBonusIcons[] = {"icon_lyrics_bonus.png", "icon_creativity_bonus.png",
                                       "icon_melody_bonus.png", "icon_rhythm_bonus.png",
                                       "icon_polish_bonus.png"};
constexpr int32_t kSpotlightFrontZ = 1000;
constexpr int32_t kSoloSpotlightZ = 1054;
constexpr int32_t kSideLeftZ = 1055;
constexpr int32_t kSideRightZ = 1056;
// The hold of a fire set with attribute -1; with its two 0.1 second fades it lasts 15.2 seconds.
constexpr float kAutoFireSeconds = 15.0f;
constexpr int32_t kCelebrationEmitters = 4;
constexpr int32_t kSoundSoloCatchFire = 61;
constexpr int32_t kSoundSoloPoint = 63;

}  // namespace

void StudioSolos::Load() {
    // Each light starts at opacity 0, so nothing shows until a FadeIn runs on it. The same four
    // sprites are moved and faded again for each solo.
    auto spotlight = [this](const char* frame, const Gantry::Vector2& anchor, float scale, int32_t z) {
        Gantry::SmartPtr<SpriteNode> light(NewSprite(frame));
        light->SetPosition(kScreenCentre);
        light->SetOpacity(0);
        light->SetAnchor(anchor);
        light->SetScale(scale);
        scene_.AddChild(light.Get(), z);
        return light;
    };
    spotlightFront_ = spotlight("spotlight_infront.png", {0.5f, 0.53f}, 19.0f, kSpotlightFrontZ);
    soloSpotlight_ = spotlight("solo_spotlight.png", {0.5f, 1.0f}, 1.8f, kSoloSpotlightZ);
    sideLeft_ = spotlight("solo_spotlight.png", {0.5f, 0.0f}, 2.2f, kSideLeftZ);
    sideRight_ = spotlight("solo_spotlight.png", {0.5f, 0.0f}, 2.2f, kSideRightZ);
}

// Has to name each method handed to Schedule in this class; a new delayed call needs its own line
// here.
void StudioSolos::CancelScheduled() {
    EventBus* bus = EventBus::GetInstance();
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &StudioSolos::ZoomToPendingSoloist));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &StudioSolos::StartSoloLater));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &StudioSolos::FadeOutSpotlightsLater));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &StudioSolos::StopCelebrationLater));
}

// The musician is parked in soloist_ because the zoom comes 0.3 seconds later. The call is
// scheduled even when the musician has no figure, so the solo itself still goes on.
void StudioSolos::Start(MusicianHandle* musician) {
    soloist_ = musician;
    MusicianActor* actor = scene_.FindMusicianActor(musician);
    if (actor != nullptr) {
        const Gantry::Vector2 at = Add(actor->GetPosition(), scene_.GetRoomRoot()->GetPosition());
        spotlightFront_->SetPosition(at);
        spotlightFront_->RunAction(FadeIn::Create(0.5f));
        soloSpotlight_->SetPosition(Add(at, {0.0f, -50.0f}));
        soloSpotlight_->RunAction(FadeIn::Create(0.5f));
    }
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &StudioSolos::ZoomToPendingSoloist),
                                      0.3f, 0);
    scene_.HideBark();
    // The energy bar stays hidden during the solo; Finish shows it again.
    if (actor != nullptr)
        if (SceneNode* bar = actor->GetChildByTag(kActorTagEnergyBar)) bar->SetVisible(false);
}

void StudioSolos::ZoomToPendingSoloist(intptr_t) {
    ZoomToSoloist(soloist_);
    soloist_ = nullptr;
}

// Without a figure the camera stays put, but panning is still switched off and the solo still
// scheduled.
void StudioSolos::ZoomToSoloist(MusicianHandle* musician) {
    MusicianActor* actor = scene_.FindMusicianActor(musician);
    if (actor != nullptr) {
        constexpr float kZoom = 1.3f;
        const Gantry::Vector2 at = Add(actor->GetPosition(), scene_.GetRoomRoot()->GetPosition());
        // Moves the scene so that the scaled figure lands at the screen's centre, 38 lower. For a
        // figure at (600, 400) the target is (480 - 780, 320 - 520 + 38) = (-300, -162), and 600 *
        // 1.3 - 300 gives 480 again.
        const Gantry::Vector2 target{kScreenCentre.x - at.x * kZoom, kScreenCentre.y - at.y * kZoom + 38.0f};
        scene_.RunAction(EaseExponentialInOut::Create(ScaleTo::Create(0.75f, kZoom)));
        scene_.RunAction(EaseExponentialInOut::Create(MoveTo::Create(0.75f, target)));
    }
    scene_.SetPanEnabled(false);
    // The delay equals the zoom's 0.75 seconds, so the HUD starts the solo as the zoom ends. In
    // another phase this is only a zoom.
    if (Model().GetPhase() == kPhaseSolo)
        EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &StudioSolos::StartSoloLater),
                                          0.75f, 0);
}

void StudioSolos::StartSoloLater(intptr_t) {
    if (IStudioHud* hud = scene_.GetHud()) hud->StartSolo();
}

// Looks the figure up by the name in the model's last solo, since soloist_ was cleared when the
// zoom began.
void StudioSolos::Finish() {
    const std::string& name = Model().GetLastSolo().musician;
    MusicianActor* actor = nullptr;
    for (const auto& candidate : scene_.GetActors())
        if (candidate->GetMusician()->name == name) actor = candidate.Get();
    if (actor == nullptr) return;
    if (SceneNode* bar = actor->GetChildByTag(kActorTagEnergyBar)) bar->SetVisible(true);
    ZoomOut();
    // The lights begin to fade 0.3 seconds into the half-second zoom out, so the two overlap.
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &StudioSolos::FadeOutSpotlightsLater),
                                      0.3f, 0);
}

// Undoes both halves of ZoomToSoloist: scale 1 and position (0, 0) are the scene at rest. Panning
// is allowed at once, not when the move ends.
void StudioSolos::ZoomOut() {
    scene_.RunAction(EaseExponentialInOut::Create(ScaleTo::Create(0.5f, 1.0f)));
    scene_.RunAction(EaseExponentialInOut::Create(MoveTo::Create(0.5f, {0.0f, 0.0f})));
    scene_.SetPanEnabled(true);
}

void StudioSolos::FadeOutSpotlightsLater(intptr_t) {
    FadeOutSpotlights();
}

void StudioSolos::FadeOutSpotlights() {
    // Only a fully lit front light starts the fade, so a call while the lights are dark or
    // part-way through a fade does nothing.
    if (spotlightFront_->GetOpacity() != 255) return;
    spotlightFront_->RunAction(FadeOut::Create(0.5f));
    soloSpotlight_->RunAction(FadeOut::Create(0.5f));
}

void StudioSolos::ShowAttributePoints(MusicianHandle* musician, int32_t attribute, bool bonus) {
    MusicianActor* actor = scene_.FindMusicianActor(musician);
    if (actor == nullptr || attribute < 0 || attribute >= kAttributeCount) return;
    const int32_t tag = bonus ? kActorTagSoloBonusIcons : kActorTagSoloIcons;
    // Plain and bonus icons have a container each, made on first use and kept on the figure for
    // later points.
    SceneNode* container = actor->GetChildByTag(tag);
    if (container == nullptr) {
        container = new SceneNode();
        actor->AddChild(container, -1, tag);
    }
    SpriteNode* icon = NewSprite(bonus ? kBonusIcons[attribute] : StudioKit::kSmallIcons[attribute]);
    icon->SetPosition({0.0f, -100.0f});
    icon->SetScale(0.0f);
    container->AddChild(icon, 0);
    // Flips the curve's x values, so bonus points and plain points fly to opposite sides.
    const float mirror = bonus ? 1.0f : -1.0f;
    const float curve[6] = {240.0f * mirror, 20.0f, 70.0f * mirror, -60.0f, 140.0f * mirror, -90.0f};
    icon->RunAction(
        Sequence::Create(Spawn::Create(EaseExponentialIn::Create(ScaleTo::Create(0.55f, 3.5f)),
                                       EaseExponentialIn::Create(BezierMove::Create(0.55f, curve)), nullptr),
                         RemoveSelf::Create(), nullptr));
    AudioManager::GetInstance().PlaySound(kSoundSoloPoint, StudioKit::kNoLimit);
}

// A figure already burning is left as it is, so glows never stack and the sound does not repeat.
void StudioSolos::SetOnFire(MusicianHandle* musician, int32_t attribute) {
    MusicianActor* actor = scene_.FindMusicianActor(musician);
    if (actor == nullptr || actor->GetChildByTag(kActorTagFire) != nullptr) return;
    const bool automatic = attribute == -1;
    if (automatic) {
        int32_t values[kAttributeCount];
        musician->GetAttributes(values);
        // The first of equal values wins: {3, 8, 8, 1, 0} gives attribute 1.
        attribute =
            static_cast<int32_t>(std::max_element(std::begin(values), std::end(values)) - std::begin(values));
    }
    SpriteNode* glow = new SpriteNode();
    glow->PlayAnimation("onfire_colour");
    glow->SetPosition({0.0f, -145.0f});
    actor->AddChild(glow, -10, kActorTagFire);
    ColourWithAttribute(glow, attribute);
    // Comes after the colouring, which passes 255 as its fourth value.
    glow->SetOpacity(200);
    for (const char* layer : {"onfire_highlight", "onfire_flecks"}) {
        SpriteNode* child = new SpriteNode();
        child->PlayAnimation(layer);
        glow->AddChild(child, 1);
    }
    glow->SetScale(1.43f);
    if (automatic)
        glow->RunAction(Sequence::Create(FadeIn::Create(0.1f), DelayTime::Create(kAutoFireSeconds),
                                         FadeOut::Create(0.1f), RemoveSelf::Create(), nullptr));
    else
        glow->RunAction(FadeIn::Create(0.2f));
    SetSideSpotlights(musician, 1);
    AudioManager::GetInstance().PlaySound(kSoundSoloCatchFire, StudioKit::kNoLimit);
}

// Still true during EndFire's 0.6 second fade, as the glow stays a child until it removes itself;
// SetOnFire is ignored for that time too.
bool StudioSolos::IsOnFire(MusicianHandle* musician) const {
    MusicianActor* actor = scene_.FindMusicianActor(musician);
    return actor != nullptr && actor->GetChildByTag(kActorTagFire) != nullptr;
}

// Stops the glow's own actions first, so that the timed sequence of an automatic fire cannot work
// against this fade. The side lights go out even if no glow was found.
void StudioSolos::EndFire(MusicianHandle* musician) {
    MusicianActor* actor = scene_.FindMusicianActor(musician);
    if (actor == nullptr) return;
    if (SceneNode* glow = actor->GetChildByTag(kActorTagFire)) {
        glow->StopAllActions();
        glow->RunAction(Sequence::Create(FadeOut::Create(0.6f), RemoveSelf::Create(), nullptr));
    }
    SetSideSpotlights(musician, 0);
}

void StudioSolos::SetSideSpotlights(MusicianHandle* musician, int32_t mode) {
    MusicianActor* actor = scene_.FindMusicianActor(musician);
    if (actor == nullptr) {
        // No musician with mode 0 fades the lights where they stand; any other call without a
        // figure changes nothing.
        if (musician == nullptr && mode == 0) {
            sideLeft_->RunAction(FadeOut::Create(0.15f));
            sideRight_->RunAction(FadeOut::Create(0.15f));
        }
        return;
    }
    const Gantry::Vector2 at = Add(actor->GetPosition(), scene_.GetRoomRoot()->GetPosition());
    // A figure at (400, 450) on the scene puts the lights at (270, 50) and (530, 50).
    sideLeft_->SetPosition({at.x - 130.0f, at.y - 400.0f});
    sideRight_->SetPosition({at.x + 130.0f, at.y - 400.0f});
    if (mode == 1) {
        for (auto* light : {sideLeft_.Get(), sideRight_.Get()}) {
            light->SetRotation(0.0f);
            const float turn = light == sideLeft_.Get() ? -45.0f : 45.0f;
            light->RunAction(Sequence::Create(
                DelayTime::Create(0.15f),
                Spawn::Create(FadeIn::Create(0.15f), RotateTo::Create(0.2f, turn), nullptr), nullptr));
        }
        return;
    }
    // Sets the angles the swing ends at, so the lights fade in their open pose even if the swing
    // was cut short.
    sideLeft_->SetRotation(-45.0f);
    sideRight_->SetRotation(45.0f);
    sideLeft_->RunAction(FadeOut::Create(0.15f));
    sideRight_->RunAction(FadeOut::Create(0.15f));
}

// The stop is scheduled before the check for running emitters, so a repeated call adds a stop but
// no second set.
void StudioSolos::ShowCelebration(float seconds) {
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &StudioSolos::StopCelebrationLater),
                                      seconds, 0);
    if (!celebrationEmitters_.empty()) return;
    ParticleEffectPool& pool = ParticleEffectPool::GetInstance();
    // The 13 is the length of the name and has to change with it.
    const uint32_t effect = Gantry::HashNameN("rainbow_blade", 13);
    if (pool.HasEffect(effect)) {
        for (int32_t k = 0; k < kCelebrationEmitters; ++k) {
            EmitterInstance* emitter = pool.SpawnEmitter(effect, nullptr, 1);
            if (emitter == nullptr) continue;
            // Four emitters split the width into five equal parts: at 960 they stand at 192, 384,
            // 576 and 768.
            emitter->x = static_cast<float>(k + 1) * StudioKit::ScreenWidth() / 5.0f;
            emitter->y = -20.0f;
            emitter->scale = 1.0f;
            celebrationEmitters_.push_back(emitter);
        }
    }
    MusicianAppearance::Instance().excitedFrames = MusicianAppearance::kExcitedFramesAfterFireworks;
}

// Shares its delayed call with ShowCelebration, so CancelScheduled covers both. A zero or negative
// delay acts at once.
void StudioSolos::RemoveTemporaryEffects(float delaySeconds) {
    if (delaySeconds <= 0.0f) {
        StopCelebration();
        return;
    }
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &StudioSolos::StopCelebrationLater),
                                      delaySeconds, 0);
}

void StudioSolos::StopCelebrationLater(intptr_t) {
    StopCelebration();
}

// The emitters belong to the pool. Clearing the list keeps a second stop from releasing them twice
// and lets ShowCelebration spawn again.
void StudioSolos::StopCelebration() {
    for (EmitterInstance* emitter : celebrationEmitters_)
        ParticleEffectPool::GetInstance().ReleaseEmitter(emitter);
    celebrationEmitters_.clear();
}

}  // namespace Tunemoor
