/*
 * Runs the studio as the player sees and touches it, keeping musician actors in step with the band
 * model. Load hangs the room's tree under the scene and subscribes to the model and the event bus;
 * until it has run, Update and the touch handlers do nothing. RebuildActors creates actors outside
 * the room, and ApplyMusicianState finds them places and drops or walks them there. A drag that
 * ends on a new place only tells the model, whose change comes back through ApplyMusicianState.
 * Update then advances actors, work, barks, drag swing and the room's spring each frame.
 */
#include "Source/Game/Scene/StudioScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/EnergyBarNode.h"
#include "Source/Game/Scene/GameCamera.h"
#include "Source/Game/Scene/LabelNode.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/ParticleEffectPool.h"
#include "Source/Game/Scene/PolylinePath.h"
#include "Source/Game/Scene/RoomGlow.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Scene/StudioSceneKit.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/math/Random.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/audio/SoundManager.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/render/Primitives.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {

using StudioKit::Add;
using StudioKit::Energy;
using StudioKit::kNoLimit;
using StudioKit::Model;
using StudioKit::NewSprite;
using StudioKit::Sub;

namespace {

// ---- files and frames ----
// The hub hides the selection marker this fast when a screen opens.
constexpr float kSelectionHideSeconds = 0.1f;
constexpr float kFullMusicVolume = 1.0f;
constexpr const char* kBillyJamQuest = "quest_billy_jam";
// The jam quest's goal in seconds; below it the count restarts each frame.
constexpr int32_t kBillyJamQuestGoal = 120;

constexpr const char* kAnimationFiles[] = {
    "props/drumsticks.xml",   "effects/energydrink.xml", "effects/speakerwall.xml",
    "effects/famepickup.xml", "effects/chestglow.xml",   "effects/chestopen.xml",
    "effects/assortedfx.xml", "effects/onfire.xml",      "effects/energydrink_pickup.xml",
    "effects/coinsack.xml",   "animation.xml",           "_SHADOW_anims.xml"};

// ---- layout ----
const Gantry::Vector2 kStandingAnchor{0.5f, 1.0f};
// The giant hand, a dragged actor and a dropping actor are all children of the room root, so 1001,
// 2000 and 10000 order them against each other. kRoomRootZ counts among the scene's own children
// and kDrinkZ among an actor's.
constexpr int32_t kRoomRootZ = -1;
constexpr int32_t kGiantHandZ = 1001;
constexpr int32_t kDroppingActorZ = 10000;
constexpr int32_t kDraggedActorZ = 2000;
constexpr int32_t kDrinkZ = 100;

// ---- timing ----
constexpr float kDropMoveSeconds = 0.5f;
constexpr float kDropEaseRate = 1.2f;
// Room units per second: MoveActorToLocation divides the distance by it, so a walk of 400 units
// takes 0.5 s.
constexpr float kWalkSpeed = 800.0f;
// The drink sprite outlives the drink flag by 0.7 s, so the energy bars are updated again while
// the animation is still on the actor.
constexpr float kDrinkSeconds = 1.8f;
constexpr float kDrinkFlagSeconds = 1.1f;
constexpr float kDragThreshold = 4.0f;
// Added to the pointer's y both for the actor's position and for the search for a drop place, so
// the two agree: a pointer at y 500 gives 425.
constexpr float kDragHang = -75.0f;
constexpr float kSwingLimit = 70.0f;

// ---- sounds ----
enum SoundId : int32_t {
    kSoundSpa = 10,
    kSoundArcadeLevel2 = 11,
    kSoundArcadeLevel3 = 12,
    kSoundArcade = 13,
    kSoundPickUp = 169,
    kSoundPutDown = 170,
};
struct ActivitySound {
    uint32_t state;
    int32_t sound;
};
constexpr ActivitySound kPracticeSounds[] = {{0x10002, 26}, {0x10004, 31}, {0x10008, 27}, {0x10010, 30},
                                             {0x10020, 32}, {0x10040, 28}, {0x10100, 29}};

constexpr const char* kSoloStarted = "MusicianDidStartSolo";
constexpr const char* kSoloEnding = "MusicianAboutToFinishSolo";
constexpr const char* kSoloFinished = "MusicianDidFinishSolo";
constexpr const char* kBusNames[] = {kSoloStarted, kSoloEnding, kSoloFinished, "FlashMessage",
                                     "RecordMilestone"};

// Gives null for a null actor, for one without a child of that tag, and for a child of another
// type, so callers test just the result.
EnergyBarNode* EnergyBarOf(SceneNode* actor) {
    return actor != nullptr ? dynamic_cast<EnergyBarNode*>(actor->GetChildByTag(kActorTagEnergyBar))
                            : nullptr;
}

using SceneCall = StudioKit::PieceCall<StudioScene>;

}  // namespace

// ===========================================================================
// Construction, loading, teardown

StudioScene::StudioScene() {
    // Fonts a previous game's studio made read that game's bundle.
    LabelNode::RetireFonts();
}

StudioScene::~StudioScene() {
    // Comes first so that no model or bus callback reaches the scene while the members below are
    // being taken apart.
    Unsubscribe();
    solos_.StopCelebration();
    if (MusicianAppearance::Instance().heldMusician != nullptr && pressedActor_)
        MusicianAppearance::Instance().heldMusician = nullptr;
    // Actions of the tree call back into this scene: stop them, and leave the
    // room's tree as the room built it, for whoever shows it next.
    if (roomRoot_) {
        roomRoot_->StopAllActionsRecursive();
        for (auto& actor : actors_) roomRoot_->RemoveChild(actor.Get(), true);
        for (auto& highlight : slotHighlights_) roomRoot_->RemoveChild(highlight.Get(), true);
        roomRoot_->RemoveChild(hints_.GetGiantHand(), true);
        work_.Unload(roomRoot_.Get());
    }
    for (auto& actor : actors_) dresser_.RemoveActor(actor->GetMusician());
    // Iterates over a copy, which also holds references, so a change to children_ while actions
    // stop cannot invalidate the loop.
    const std::vector<Gantry::SmartPtr<SceneNode>> children = children_;
    for (const auto& child : children) child->StopAllActionsRecursive();
    // The room can outlive this scene and may have been given another dresser since; only our own
    // is taken back.
    if (room_ != nullptr && room_->GetDresser() == &dresser_) room_->SetDresser(nullptr);
    // The appearance singleton holds a raw pointer to appearanceRoom_, which dies with this scene,
    // so it has to let go here.
    if (appearanceRoom_) MusicianAppearance::Instance().SetRoom(nullptr);
}

// Needs room_ to be set beforehand; without it the scene stays unloaded and the handlers that test
// loaded_ keep returning early.
void StudioScene::Load() {
    if (room_ == nullptr) {
        Gantry::WarningPrint("StudioScene: no room to load");
        return;
    }
    tablet_ = Gantry::IsTabletDevice();
    for (const char* file : kAnimationFiles) AnimationManager::GetInstance().LoadFile(file, "");
    InstrumentSkinSet& skins = room_->GetSkins();
    skins.SetBassSkin("base");
    skins.SetDjSkin("base");
    skins.SetDrumsSkin("base");
    skins.SetGuitarSkin("base");
    skins.SetHornsSkin("black");
    skins.SetKeyboardSkin("base");
    skins.SetMicSkin("basic");

    solos_.Load();
    hints_.Load();
    // The first bark would otherwise read the bubble's font mid-song.
    SpeechBubbleNode::LoadFont();

    roomRoot_ = room_->GetRoot();
    AddChild(roomRoot_.Get(), kRoomRootZ);
    // Parented to the room root and not to the scene, so the hand moves with the room when it is
    // panned.
    roomRoot_->AddChild(hints_.GetGiantHand(), kGiantHandZ);

    // The highlights are made once, fully transparent, and reused by index. They share the actors'
    // standing anchor, so a highlight put at an actor's position lines up with its feet.
    for (int32_t i = 0; i < kSlotHighlightCount; ++i) {
        Gantry::SmartPtr<SpriteNode> highlight(NewSprite("chr_highlite.png"));
        highlight->SetOpacity(0);
        highlight->SetAnchor(kStandingAnchor);
        roomRoot_->AddChild(highlight.Get(), 1);
        slotHighlights_.push_back(highlight);
    }

    work_.Load(roomRoot_.Get());
    // The studio starts at full music volume, whatever a screen left it at.
    Gantry::SoundManager::GetInstance().SetMusicVolume(kFullMusicVolume);

    // The room asks the appearance code to dress actors for their places.
    appearanceRoom_ = std::make_unique<StudioAppearanceRoom>(*room_);
    MusicianAppearance::Instance().SetRoom(appearanceRoom_.get());
    room_->SetDresser(&dresser_);
    crowd_ = std::make_unique<StudioCrowd>(*room_);

    // Subscribing waits until the room, the dresser and crowd_ are in place, because the handlers
    // use them; OnPhaseChanged, for one, calls crowd_ without a null check.
    Subscribe();
    loaded_ = true;
    UpdateCrowd(0);
}

// The flag makes a second call harmless. Without it the listener vectors would hold this scene
// twice and every band change would be handled twice.
void StudioScene::Subscribe() {
    if (subscribed_) return;
    subscribed_ = true;
    for (const char* name : kBusNames) EventBus::GetInstance()->AddListener(this, name);
    BandModel& model = Model();
    model.BandChangedListeners.emplace_back(this, &StudioScene::RebuildActors);
    model.MusicianChangedListeners.emplace_back(this, &StudioScene::ApplyMusicianState);
    model.OnItemPurchased.AddListener(this, &StudioScene::OnItemPurchased);
    model.OnEnergyDrinkGiven.AddListener(this, &StudioScene::OnEnergyDrinkGiven);
    model.OnPhaseChanged.AddListener(this, &StudioScene::OnPhaseChanged);
    model.OnMusicianRemoved.AddListener(this, &StudioScene::RemoveMusicianActor);
}

// The bus removal and the cancelled timers run even if Subscribe never did. The pending
// ResetDrinkGiven call holds a pointer to this scene and must not fire after it is gone.
void StudioScene::Unsubscribe() {
    EventBus* bus = EventBus::GetInstance();
    bus->RemoveListener(this);
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &StudioScene::ResetDrinkGiven));
    solos_.CancelScheduled();
    if (!subscribed_) return;
    subscribed_ = false;
    BandModel& model = Model();
    // The two vectors have no remove call of their own, so delegates equal to the ones added are
    // built here, from the same object and method, and erased by comparison. A change to the
    // method in Subscribe must be made here too.
    const BandModel::BandListener band(this, &StudioScene::RebuildActors);
    const BandModel::MusicianListener musician(this, &StudioScene::ApplyMusicianState);
    auto& bands = model.BandChangedListeners;
    bands.erase(std::remove(bands.begin(), bands.end(), band), bands.end());
    auto& musicians = model.MusicianChangedListeners;
    musicians.erase(std::remove(musicians.begin(), musicians.end(), musician), musicians.end());
    model.OnItemPurchased.RemoveListener(this, &StudioScene::OnItemPurchased);
    model.OnEnergyDrinkGiven.RemoveListener(this, &StudioScene::OnEnergyDrinkGiven);
    model.OnPhaseChanged.RemoveListener(this, &StudioScene::OnPhaseChanged);
    model.OnMusicianRemoved.RemoveListener(this, &StudioScene::RemoveMusicianActor);
}

void StudioScene::OnItemPurchased(const std::string&, const std::string& key, int32_t) {
    // An item the catalogue lacks has no key: an empty one would match every
    // prop without a requirement.
    if (room_ != nullptr && !key.empty()) room_->AddPurchasedItem(key);
}

// OnItemPurchased merely records the key; this is the step that redraws the instrument props,
// excluding nobody, and re-evaluates the sprites with requirements.
void StudioScene::ShowPurchasedProps() {
    if (room_ == nullptr) return;
    room_->UpdateInstrumentProps(nullptr);
    room_->RefreshRequirementSprites();
}

// ===========================================================================
// Per frame

void StudioScene::Update(float dt) {
    // The base node is updated even before Load; the steps after the check need room_ and crowd_.
    SceneNode::Update(dt);
    if (!loaded_) return;
    const float progress = Model().GetPhaseProgress();
    room_->UpdateVisualisers(dt);
    MusicianAppearance::Instance().CountDown();
    UpdateActors();
    UpdateWork(dt, progress);
    UpdateDragSwing();
    UpdateStoryQuests(dt);
    barks_.Update(dt);
    work_.UpdatePickups(dt);
    UpdateRoomSpring(dt);
    hints_.UpdateHand(dt);
}

void StudioScene::UpdateActors() {
    MusicianAppearance& appearance = MusicianAppearance::Instance();
    const bool paused = Model().GetPauseReasons() != 0;
    // The copy holds references, so the loop stays valid and its actors alive even if a model call
    // below leads to an actor being removed from actors_.
    const std::vector<Gantry::SmartPtr<MusicianActor>> actors = actors_;
    for (const auto& actor : actors) {
        MusicianHandle* musician = actor->GetMusician();
        if (paused) {
            // During a pause the actor is just refreshed: no idle step runs, no pickup spawns and
            // nobody is stopped for lack of energy.
            appearance.RefreshActor(actor.Get(), musician);
            continue;
        }
        appearance.IdleStep(actor.Get(), musician);
        if (musician->pendingPickup == 0) continue;
        // A counted pickup goes before the energy check. A musician who is dry but still has a
        // counter of 1 or more spawns first and is stopped in a later frame, once the counter is
        // below 1.
        if (musician->counter >= 1) {
            work_.SpawnInspiradoPickup(musician);
            continue;
        }
        // The flag stays up: from now on the musician stops whenever it runs dry.
        if (Energy(musician) == 0.0f) {
            Model().SetMusicianState(musician, kRoleIdle);
            room_->UpdateInstrumentProps(musician);
        }
    }
}

void StudioScene::UpdateStoryQuests(float dt) {
    IPlayerProgress& progress = Model().Progress();
    // The jam quest counts one unbroken jam: a shorter one starts again.
    const int32_t jam = progress.GetStat(kBillyJamQuest);
    // A count of 45 goes back to 0, while 0 needs no write and 120 or more is kept as the reached
    // goal.
    if (jam >= 1 && jam < kBillyJamQuestGoal) progress.SetFlagStat(kBillyJamQuest, 0);
    const bool paused = Model().GetPauseReasons() != 0;
    IPlayerEconomy& economy = Model().Economy();
    // The economy is stepped during a pause as well and receives the flag, so how a pause affects
    // activities is decided there.
    for (MusicianHandle* member : Model().GetBand())
        if (member != nullptr) economy.StepMusicianActivities(member->id, dt, paused);
    // While the drink flag is up the bars are left alone, so the segments OnEnergyDrinkGiven has
    // just shown are not overwritten by the next frame.
    if (drinkGiven_) return;
    for (const auto& actor : actors_)
        MusicianAppearance::Instance().UpdateEnergyBar(actor.Get(), actor->GetMusician());
}

// Draws the two diagonals of a 20 by 20 square around each leisure location, giving a cross
// centred on the spot where a musician would stand.
void StudioScene::DrawDebugMarker() {
    if (room_ == nullptr) return;
    constexpr uint32_t kMagenta = 0xFFFF00FFu;
    for (const RoomLocation* location : room_->CollectLeisureLocations()) {
        const float x = static_cast<float>(location->x), y = static_cast<float>(location->y);
        const float a0[3] = {x - 10, y - 10, 0}, b0[3] = {x + 10, y + 10, 0};
        const float a1[3] = {x - 10, y + 10, 0}, b1[3] = {x + 10, y - 10, 0};
        Gantry::DrawDebugLine(a0, b0, nullptr, kMagenta);
        Gantry::DrawDebugLine(a1, b1, nullptr, kMagenta);
    }
}

// ===========================================================================
// The game model's seam

void StudioScene::SetInputEnabled(bool enabled) {
    // Switching input off in the middle of a drag first cancels the gesture, so the held musician
    // is put down and sent home instead of staying lifted.
    if (!enabled && inputEnabled_) OnPointerCancelled();
    inputEnabled_ = enabled;
}

void StudioScene::AddPendingCount(int32_t amount) {
    pendingCount_ += amount;
}

void StudioScene::SetInstrumentLevel(const char* instrument, int32_t level) {
    if (room_ != nullptr) room_->SetInstrumentLevel(instrument, level);
}

void StudioScene::UpdateCrowd(int32_t fame) {
    if (crowd_) crowd_->Update(fame);
}

// A work record remembers a place, not a person, so the musician is whoever stands there now. If
// that place has been left, the result is false although role is still filled in from the record.
bool StudioScene::FindTopContributor(MusicianHandle*& musician, uint32_t& role) {
    const WorkRecord* best = work_.FindBestRecord();
    musician = best != nullptr && best->location != nullptr ? best->location->occupant : nullptr;
    role = best != nullptr ? best->activity : 0;
    return musician != nullptr;
}

void StudioScene::OnPhaseEnded(uint32_t phase) {
    if (room_ != nullptr) room_->OnPhaseFinished(phase);
}

void StudioScene::UpdateInstrumentProps(MusicianHandle* musician) {
    if (room_ != nullptr) room_->UpdateInstrumentProps(musician);
}

void StudioScene::RemoveMusician(MusicianHandle* musician) {
    if (room_ != nullptr) room_->RemoveMusician(musician);
}

void StudioScene::ReleaseMusicianTextures(MusicianHandle* musician) {
    MusicianTextures::Instance().ReleaseMusicianTextures(musician);
}

void StudioScene::ShowBarkForMusician(const std::string& name, const std::string& barkKey) {
    barks_.FromNamedMusician(name, PickBarkText(barkKey));
}

// ===========================================================================
// Actors

void StudioScene::RebuildActors(const std::vector<MusicianHandle*>& band, BandModel*, intptr_t) {
    if (!loaded_) return;
    // An empty band clears everything. A shorter but non-empty band removes nobody here: leaving
    // members go through RemoveMusicianActor.
    if (band.empty()) ClearActors();
    // Textures for the whole band are requested in a pass of their own, before any actor is built,
    // because the second pass sets sprite frames from them.
    for (MusicianHandle* musician : band) {
        const char* spriteId = musician->LoadTexture();
        if (spriteId != nullptr) MusicianTextures::Instance().LoadMusicianTextures(spriteId);
        MusicianTextures::Instance().QueueTrainingTexture(musician);
    }
    for (MusicianHandle* musician : band) {
        // Members who already have an actor keep it along with its position, so repeated band
        // changes only add the newcomers.
        if (actorsById_.count(musician->id) != 0) continue;
        Gantry::SmartPtr<MusicianActor> actor(new MusicianActor(musician));
        // kUnplacedY doubles as a marker: ApplyMusicianState reads it to tell an actor that must
        // drop in from one that can walk.
        actor->SetPosition({0.0f, kUnplacedY});
        const MusicianLook* look = musician->GetTexture();
        const char* spriteId = musician->LoadTexture();
        if (look != nullptr && spriteId != nullptr) {
            // A sprite id "abc" with the idle animation "idle" gives the frame
            // "abc_idle.0001.png".
            const std::string frame = std::string(spriteId) + "_" + look->idleAnim + ".0001.png";
            actor->SetSpriteFrameByName(frame.c_str());
        }
        actor->SetAnchor(kStandingAnchor);
        roomRoot_->AddChild(actor.Get(), static_cast<int32_t>(kUnplacedY));
        // The map by id and the list both hold the actor, and the dresser knows it too; whoever
        // adds or removes an actor has to update all three.
        actorsById_[musician->id] = actor;
        actors_.push_back(actor);
        dresser_.SetActor(musician, actor.Get());
        MusicianAppearance::Instance().AttachEnergyBar(actor.Get());
    }
}

// Emptying the map first is fine because actors_ still holds the references until the loop is
// done. Selection and press are dropped too, or a later release would act on an actor no longer in
// the room, and the places are freed last.
void StudioScene::ClearActors() {
    actorsById_.clear();
    for (const auto& actor : actors_) {
        MusicianTextures::Instance().ReleaseMusicianTextures(actor->GetMusician());
        dresser_.RemoveActor(actor->GetMusician());
        roomRoot_->RemoveChild(actor.Get(), true);
    }
    actors_.clear();
    selectedActor_ = nullptr;
    if (pressedActor_) {
        pressedActor_ = nullptr;
        dragging_ = false;
    }
    room_->ClearOccupants();
}

void StudioScene::RemoveMusicianActor(MusicianHandle* musician, BandModel*) {
    if (musician == nullptr) return;
    auto it = actorsById_.find(musician->id);
    if (it == actorsById_.end()) return;
    // This local reference keeps the actor alive while the map, the tree and the list let go of
    // it, as it is still compared and handed to hints_ afterwards.
    Gantry::SmartPtr<MusicianActor> actor = it->second;
    actorsById_.erase(it);
    roomRoot_->RemoveChild(actor.Get(), true);
    actors_.erase(std::remove(actors_.begin(), actors_.end(), actor), actors_.end());
    dresser_.RemoveActor(musician);
    if (pressedActor_ == actor) {
        pressedActor_ = nullptr;
        dragging_ = false;
    }
    if (selectedActor_ == actor) selectedActor_ = nullptr;
    hints_.ForgetActor(actor.Get());
    // Work records of the musician's place stay: the place has no occupant now.
}

// The selection counts only while its actor is still in actors_, so a leftover reference gives
// null and not a departed musician.
MusicianHandle* StudioScene::GetSelectedMusician() const {
    if (!selectedActor_) return nullptr;
    for (const auto& actor : actors_)
        if (actor == selectedActor_) return actor->GetMusician();
    return nullptr;
}

MusicianActor* StudioScene::FindMusicianActor(MusicianHandle* musician) const {
    for (const auto& actor : actors_)
        if (actor->GetMusician() == musician) return actor.Get();
    return nullptr;
}

// Transforms are refreshed from the scene down to the actor, parent before child, so the box is
// right even between draws. An ancestor lying between the room root and the actor would not be
// refreshed.
void StudioScene::GetActorBounds(SpriteNode* actor, float rect[4]) {
    UpdateTransform();
    roomRoot_->UpdateTransform();
    actor->UpdateTransform();
    actor->GetQuadBounds(rect);
}

bool StudioScene::ActorContains(SpriteNode* actor, const Gantry::Vector2& point) {
    float box[4];
    GetActorBounds(actor, box);
    // The box is ordered left, top, right, bottom, and its edges count as inside.
    return point.x >= box[0] && point.x <= box[2] && point.y >= box[1] && point.y <= box[3];
}

MusicianHandle* StudioScene::FindMusicianAt(int32_t x, int32_t y) {
    const Gantry::Vector2 point{static_cast<float>(x), static_cast<float>(y)};
    for (const auto& actor : actors_)
        if (ActorContains(actor.Get(), point)) return actor->GetMusician();
    return nullptr;
}

// Carries a state change from the model into the room. Sound, bark and tutorial events come first,
// then the place is assigned, the work record is added, and finally the actor drops in or walks.
// The model may be null, in which case the singleton is used.
void StudioScene::ApplyMusicianState(MusicianHandle* musician, BandModel* model, intptr_t) {
    if (!loaded_ || musician == nullptr) return;
    if (model == nullptr) model = &Model();
    MusicianActor* actor = FindMusicianActor(musician);
    // An unset state is treated as idle in this local copy at once; the handle itself is corrected
    // only further down, just before a place is assigned.
    const uint32_t state = musician->stateCode == kRoleUnset ? kRoleIdle : musician->stateCode;
    if (model->GetPreviousPhase() != kPhaseBandFormed) PlayActivitySound(state);
    MusicianAppearance& appearance = MusicianAppearance::Instance();
    if (actor != nullptr) appearance.ShowPracticeEnergy(actor, musician);

    const std::string bark = barks_.PickStateBark(state, *model);
    if (state == kRoleRecSpa) {
        // Moving the step from 10 to 11 keeps a second visit to the spa from posting the event
        // again.
        if (model->GetStat("tutorial") == 10) {
            EventBus::GetInstance()->Post("DrinkChallenge", 0);
            model->SetStat("tutorial", 11);
        }
    } else if ((state & kStatePractice) != 0) {
        constexpr int32_t kFirstJamBit = 8;
        if ((model->GetStat("tutorial2") & kFirstJamBit) == 0) {
            EventBus::GetInstance()->Post("FirstFreeJam", 0);
            model->SetStat("tutorial2", kFirstJamBit);
        }
    }
    if (musician->stateCode == kRoleUnset) musician->stateCode = kRoleIdle;

    RoomLocation* location = room_->AssignLocation(state, musician);
    // Read before anything below moves the actor, since the move would erase the marker position.
    const bool placed = actor != nullptr && actor->GetPosition().y != kUnplacedY;
    // An actor that has not dropped in yet gets no bubble. The bubble is placed at the new
    // location and not at the actor, who is about to walk there.
    if (!bark.empty() && placed && location != nullptr) {
        const Gantry::Vector2 point{static_cast<float>(location->x), static_cast<float>(location->y)};
        barks_.Show(bark, musician, &point);
    }
    if (actor != nullptr && musician->GetTexture() != nullptr)
        appearance.PlayActorAnimation(actor, musician, musician->GetTexture()->idleAnim, true);

    // Work states only: some role bit is set and the practice bit is not. Practice and idle
    // neither touch the place's sprite nor add a work record.
    if ((state & kStateRoleBits) != 0 && (state & kStatePractice) == 0 && location != nullptr) {
        if (location->sprite) {
            // A place that offers kRoleDj keeps its sprite only if the musician came for that
            // role, and the same goes for kRoleKeys. Places offering neither show it for whatever
            // work is done there.
            const bool hide = (location->activities.count(kRoleDj) != 0 && state != kRoleDj) ||
                              (location->activities.count(kRoleKeys) != 0 && state != kRoleKeys);
            location->sprite->SetVisible(!hide);
        }
        int32_t totals[kAttributeCount];
        WorkRecord record;
        // A record is kept only if the current song's totals could be read; the call also fills in
        // record.zeroEnergy, which must be set before AddRecord takes the record.
        if (CurrentSongTotals(state, totals, &record.zeroEnergy)) {
            record.location = location;
            record.activity = state;
            work_.AddRecord(record);
        }
    }

    // No actor, or no place the room can give: the actor stays where it is.
    if (actor == nullptr || location == nullptr) return;
    if (placed) {
        MoveActorToLocation(location, actor, musician);
    } else {
        // First appearance: the actor starts one screen height above its place, drawn over the
        // rest of the room, and falls onto it. Dressing and the final depth wait for the landing.
        const Gantry::Vector2 target{static_cast<float>(location->x), static_cast<float>(location->y)};
        actor->SetPosition({target.x, target.y - StudioKit::ScreenHeight()});
        roomRoot_->ReorderChild(actor, kDroppingActorZ);
        // Staggers the drops so that a new band does not land in one block: a remainder of 0 waits
        // 0.5 s, a remainder of 9 waits 9 / 25 + 0.5 = 0.86 s.
        const float wait = static_cast<float>(SceneRand() % 10) / 25.0f + 0.5f;
        actor->RunAction(Sequence::Create(
            DelayTime::Create(wait), EaseIn::Create(MoveTo::Create(kDropMoveSeconds, target), kDropEaseRate),
            new SceneCall(this, &StudioScene::DressArrivedActor),
            new SceneCall(this, &StudioScene::ReorderToSlot), nullptr));
    }
    actor->SetAnchor(kStandingAnchor);
}

// Runs at the end of a move and reads the state code at that moment, so the actor is dressed for
// its current activity even if the state has changed since the move began.
void StudioScene::DressArrivedActor(SceneNode* node) {
    auto* actor = dynamic_cast<MusicianActor*>(node);
    if (actor == nullptr) return;
    MusicianHandle* musician = actor->GetMusician();
    MusicianAppearance::Instance().GetActivitySprite(actor, musician, musician->stateCode);
}

// Looks up the place held now and gives the actor that place's depth, replacing the high one used
// for dropping or dragging. An actor taken out of the tree, or one without a place, is left as it
// is.
void StudioScene::ReorderToSlot(SceneNode* node) {
    auto* actor = dynamic_cast<MusicianActor*>(node);
    if (actor == nullptr || actor->GetParent() == nullptr) return;
    RoomLocation* location = room_->GetSlots().FindHeldLocation(actor->GetMusician());
    if (location != nullptr) actor->GetParent()->ReorderChild(actor, location->z);
}

// Stops the running actions first, so an earlier walk or drop cannot pull the actor elsewhere or
// fire its callbacks. Speed is constant: a place 300 across and 400 down is 500 away and takes 500
// / 800 = 0.625 s.
void StudioScene::MoveActorToLocation(RoomLocation* location, SpriteNode* actor, MusicianHandle*) {
    if (location == nullptr || actor == nullptr) return;
    const Gantry::Vector2 target{static_cast<float>(location->x), static_cast<float>(location->y)};
    const Gantry::Vector2 delta = Sub(target, actor->GetPosition());
    const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    actor->StopAllActions();
    roomRoot_->ReorderChild(actor, location->z);
    actor->RunAction(Sequence::Create(EaseSineInOut::Create(MoveTo::Create(distance / kWalkSpeed, target)),
                                      new SceneCall(this, &StudioScene::DressArrivedActor),
                                      new SceneCall(this, &StudioScene::ReorderToSlot), nullptr));
}

void StudioScene::PlayActivitySound(uint32_t state) {
    // Stays -1, meaning silence, for states without a sound. The table needs an exact match of the
    // whole state, not of single bits.
    int32_t sound = -1;
    for (const ActivitySound& entry : kPracticeSounds)
        if (entry.state == state) sound = entry.sound;
    if (state == kRoleRecSpa) sound = kSoundSpa;
    if (state == kRoleRecVideoGame) {
        // Levels 2 and 3 have sounds of their own; any other value, 0 included, gets the plain
        // arcade sound.
        const int32_t level = Model().GetStat("recgamelevel");
        sound = level == 3 ? kSoundArcadeLevel3 : level == 2 ? kSoundArcadeLevel2 : kSoundArcade;
    }
    if (sound >= 0) AudioManager::GetInstance().PlaySound(sound, 1);
}

void StudioScene::OnEnergyDrinkGiven(MusicianHandle* musician) {
    // Raised even if the musician has no actor, and lowered by ResetDrinkGiven after
    // kDrinkFlagSeconds.
    drinkGiven_ = true;
    if (MusicianActor* actor = FindMusicianActor(musician)) {
        SpriteNode* drink = new SpriteNode();
        drink->PlayAnimation("DrinkAnimation");
        drink->SetPosition({0.0f, -160.0f});
        actor->AddChild(drink, kDrinkZ, kActorTagDrinkAnimation);
        // The drink sprite removes itself from the actor when its time is up, so no reference to
        // it is kept here.
        drink->RunAction(Sequence::Create(DelayTime::Create(kDrinkSeconds), RemoveSelf::Create(), nullptr));
        if (EnergyBarNode* bar = EnergyBarOf(actor)) bar->ShowSegments();
    }
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &StudioScene::ResetDrinkGiven),
                                      kDrinkFlagSeconds, 0);
    barks_.OnEnergyDrink(musician);
}

void StudioScene::ResetDrinkGiven(intptr_t) {
    drinkGiven_ = false;
}

void StudioScene::ShowSlotHighlight(MusicianHandle* musician, int32_t index) {
    if (index < 0 || index >= kSlotHighlightCount) return;
    MusicianActor* actor = FindMusicianActor(musician);
    if (actor == nullptr) return;
    // Starts at the actor's position and is shifted for activities whose pose or furniture is off
    // centre; the other states use the position unchanged.
    Gantry::Vector2 at = actor->GetPosition();
    int32_t z = 0;
    switch (musician->stateCode) {
        case kRoleDj:
        case kRolePractice | kRoleDj:
            at.x += 17.0f;
            break;
        case kRoleRecVideoGame:
            at = Add(at, {17.0f, -5.0f});
            break;
        case kRoleRecSpa: {
            at.x += 22.0f;
            char name[32];
            std::snprintf(name, sizeof name, "spa_%d", Model().GetStat("recspalevel"));
            // The highlight has to lie just above the spa of the current level: at level 2 it
            // looks up "spa_2" and takes that node's depth plus 1. The other states end up at
            // depth 1.
            if (SceneNode* spa = room_->FindNode(name)) z = spa->GetZ();
            break;
        }
        default:
            break;
    }
    SpriteNode* highlight = slotHighlights_[index].Get();
    // A hide may still be running, and its last step would send the highlight to kUnplacedY after
    // it had been shown here.
    highlight->StopAllActions();
    highlight->SetScale(1.0f);  // the hub's hide shrinks it
    highlight->SetPosition(at);
    if (highlight->GetParent() != nullptr) highlight->GetParent()->ReorderChild(highlight, z + 1);
    highlight->RunAction(FadeIn::Create(0.25f));
}

// Also restores the dimmed prop to full opacity, whichever index is hidden. Load must have filled
// slotHighlights_ before this is called.
void StudioScene::HideSlotHighlight(int32_t index) {
    if (index < 0 || index >= kSlotHighlightCount) return;
    slotHighlights_[index]->RunAction(FadeOut::Create(0.25f));
    if (dimmedProp_) {
        dimmedProp_->SetOpacity(255);
        dimmedProp_ = nullptr;
    }
}

// The selection marker is slot highlight 0, shown under a tapped musician.
void StudioScene::HideSelectionMarker() {
    if (slotHighlights_.empty()) return;
    SpriteNode* marker = slotHighlights_[0].Get();
    marker->StopAllActions();
    // Fading and shrinking run side by side; only then is the marker moved out of the room. It
    // keeps its half scale until ShowSlotHighlight resets it.
    marker->RunAction(Sequence::Create(Spawn::Create(FadeOut::Create(kSelectionHideSeconds),
                                                     ScaleTo::Create(kSelectionHideSeconds, 0.5f), nullptr),
                                       Place::Create({0.0f, kUnplacedY}), nullptr));
    if (dimmedProp_) {
        dimmedProp_->SetOpacity(255);
        dimmedProp_ = nullptr;
    }
}

SpriteNode* StudioScene::GetSlotHighlight(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(slotHighlights_.size())) return nullptr;
    return slotHighlights_[index].Get();
}

SceneNode* StudioScene::FindRoomProp(const std::string& name) const {
    return room_ != nullptr ? room_->FindNode(name) : nullptr;
}

// Requires room_ to be set. Places are emptied before the props and sprites are brought up to
// date, and the purchased keys are forgotten as well.
void StudioScene::ResetRoom() {
    room_->ClearOccupants();
    room_->UpdateInstrumentProps(nullptr);
    room_->RefreshRequirementSprites();
    room_->ClearPurchasedItems();
}

MusicianHandle* StudioScene::RandomBandMember() const {
    const auto& band = Model().GetBand();
    // The empty check also protects the remainder, which would otherwise divide by zero.
    return band.empty() ? nullptr : band[SceneRand() % band.size()];
}

MusicianHandle* StudioScene::PickIdleBandMember() const {
    std::vector<MusicianHandle*> idle;
    for (MusicianHandle* musician : Model().GetBand())
        if (musician->stateCode == kRoleIdle) idle.push_back(musician);
    return idle.empty() ? nullptr : idle[SceneRand() % idle.size()];
}

// The first match in band order wins, and one common bit is enough. An unset state is ruled out
// beforehand so that its bits cannot match the mask by accident.
MusicianHandle* StudioScene::FindBandMemberByRole(uint32_t mask) const {
    for (MusicianHandle* musician : Model().GetBand())
        if (musician->stateCode != kRoleUnset && (musician->stateCode & mask) != 0) return musician;
    return nullptr;
}

// ===========================================================================
// Touch input

Gantry::Vector2 StudioScene::ToRoom(const Gantry::Vector2& screenPoint) const {
    // Without a camera, screen and room coordinates are taken to be the same.
    return camera_ != nullptr ? camera_->ScreenToWorld(screenPoint) : screenPoint;
}

bool StudioScene::OnPointerPressed(const TouchList& touches) {
    // Switched off while a screen holds the band: the touch is the screen's.
    if (!loaded_ || touches.empty() || !inputEnabled_) return false;
    const Gantry::Vector2 p = ToRoom(touches.front().position);
    // Any accepted press ends a celebration and closes the open menu and bubble, whatever it goes
    // on to hit.
    solos_.StopCelebration();
    if (hud_ != nullptr) hud_->CloseContextualMenuIfOpen();
    if (SpeechBubbleNode* bubble = barks_.GetBubble()) {
        bubble->UpdateTransform();
        float box[4];
        // The box is read before the bubble is hidden. A press inside it is used up by closing it;
        // elsewhere the press goes on to the room.
        bubble->GetQuadBounds(box);
        barks_.Hide();
        if (p.x >= box[0] && p.x <= box[2] && p.y >= box[1] && p.y <= box[3]) return true;
    }
    if (SceneNode* wanderer = crowd_->GetWanderer();
        auto* wanderSprite = dynamic_cast<SpriteNode*>(wanderer)) {
        // All touch points are tested here, while the rest of the gesture follows the first alone.
        // A hit makes the wanderer choose a new destination.
        for (const TouchPoint& touch : touches) {
            if (!ActorContains(wanderSprite, ToRoom(touch.position))) continue;
            if (auto* wander = dynamic_cast<CrowdWanderAction*>(wanderer->GetActionByTag(kCrowdWanderTag)))
                wander->PickDestination();
        }
    }
    pressedActor_ = nullptr;
    dragging_ = false;
    // Kept for two uses: the drag threshold is measured from it, and a release that brings no
    // touch point falls back on it.
    pressPoint_ = p;
    swingVelocity_ = 0.0f;
    // The loop does not stop at the first hit, so where actors overlap the one added last is
    // taken.
    for (const auto& actor : actors_)
        if (ActorContains(actor.Get(), p)) pressedActor_ = actor;
    panning_ = false;
    if (pressedActor_) return false;
    if (panEnabled_ && !tablet_) {
        // Remembers where the room was held: with the root at y 0 and a press at 300 the offset is
        // -300, so a move to 340 puts the root at 40. Pressing an actor or using a tablet starts
        // no pan.
        panOffset_ = Sub(roomRoot_->GetPosition(), p);
        panning_ = true;
    }
    return false;
}

void StudioScene::OnPointerOver(const TouchList& touches) {
    // Looked up for hover feedback the studio does not show.
    if (loaded_ && !touches.empty()) {
        const Gantry::Vector2 p = ToRoom(touches.front().position);
        (void)FindMusicianAt(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
    }
}

void StudioScene::OnPointerMoved(const TouchList& touches) {
    if (!loaded_ || touches.empty()) return;
    // Input can be switched off in mid-gesture; the drag is then undone instead of followed
    // further.
    if (!inputEnabled_) {
        OnPointerCancelled();
        return;
    }
    const Gantry::Vector2 p = ToRoom(touches.front().position);
    if (panning_) {
        // The room cannot be pulled below its rest position; above it, UpdateRoomSpring brings it
        // back after the pan ends.
        const float y = std::max(kRoomRestY, p.y + panOffset_.y);
        roomRoot_->SetPosition({roomRoot_->GetPosition().x, y});
        FadeRoomForPan(y);
    }
    if (!pressedActor_) return;
    MusicianActor* actor = pressedActor_.Get();
    MusicianHandle* musician = actor->GetMusician();
    if (!dragging_) {
        const uint32_t state = musician->stateCode;
        const Gantry::Vector2 moved = Sub(p, pressPoint_);
        // The distance must exceed the threshold: a shift of 3 and 4 is 5 long and lifts the
        // musician, a shift of exactly 4 does not. Smaller jitters still count as a tap.
        const bool far = std::sqrt(moved.x * moved.x + moved.y * moved.y) > kDragThreshold;
        // Idle, practising or in a forced activity (the arcade and the spa carry that bit).
        const bool liftable = state == kRoleIdle || (state & kStatePickUpBits) != 0;
        if (dragEnabled_ && liftable && far) {
            MusicianAppearance::Instance().PickUpActor(actor, musician);
            if (actor->GetParent() != nullptr) actor->GetParent()->ReorderChild(actor, kDraggedActorZ);
            dragging_ = true;
            const MusicianRecord* record = musician->GetRecord();
            constexpr int32_t kLastWorkActivity = 7;
            if (record != nullptr && record->state > kLastWorkActivity)
                if (EnergyBarNode* bar = EnergyBarOf(actor)) bar->ShowSegments();
            AudioManager::GetInstance().PlaySound(kSoundPickUp, kNoLimit);
            // The lifted musician has left the instrument, so the props are updated with that
            // musician excluded.
            if ((state & kStatePractice) != 0) room_->UpdateInstrumentProps(musician);
        }
        if (!dragging_) return;
    }
    const Gantry::Vector2 d = Add(p, {0.0f, kDragHang});
    // FindDropLocation tests the sprites' boxes, so their transforms have to be brought up to date
    // before it is asked.
    RefreshDropTargets();
    RoomLocation* location = room_->FindDropLocation(d, true);
    // Glow changes only when the target does: the old place goes dark, then the new one lights up.
    // Either may be null, which GlowLocation accepts.
    if (location != highlightedSlot_) {
        GlowLocation(highlightedSlot_, false);
        GlowLocation(location, true);
        highlightedSlot_ = location;
    }
    // Kept for UpdateDragSwing, which turns the sideways movement into swing in the next frame.
    swingInput_ = touches.front().movement;
    // The pointer is in scene coordinates and the actor is a child of the room root, so the root's
    // offset comes off: y 425 with the root at 40 gives 385.
    actor->SetPosition(Sub(d, roomRoot_->GetPosition()));
}

void StudioScene::RefreshDropTargets() {
    // Drop places are found by their sprites' boxes on screen; between draws
    // (and headless) their world transforms may be stale.
    std::vector<SceneNode*> chain;
    for (RoomLocation* location : room_->GetSlots().GetDynamicLocations()) {
        chain.clear();
        // Collects the sprite and its ancestors, then updates them from the top down, as a node's
        // transform builds on its parent's. A place without a sprite leaves the chain empty.
        for (SceneNode* node = location->sprite.Get(); node != nullptr; node = node->GetParent())
            chain.push_back(node);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->UpdateTransform();
    }
}

void StudioScene::GlowLocation(RoomLocation* location, bool on) {
    if (location != nullptr && location->sprite) SetInstrumentGlow(location->sprite.Get(), on);
}

// Shared by release and cancel. It changes pose and glow only; the caller has to send the actor to
// a place afterwards.
void StudioScene::PutDownPose(SpriteNode* actor, MusicianHandle* musician) {
    // Back from the held anchor to the standing one without a visible jump.
    const float* rect = actor->GetContentRect();
    const Gantry::Vector2 anchor = actor->GetAnchor();
    Gantry::Vector2 at = actor->GetPosition();
    // Shifts the position by as much as the anchor will move. For content 200 high held at an
    // anchor y of 0.25, the feet lie (1 - 0.25) * 200 = 150 further down. This has to precede
    // PutDownActor, while the held anchor can still be read.
    at.x += (0.5f - anchor.x) * (rect[2] - rect[0]);
    at.y += (1.0f - anchor.y) * (rect[3] - rect[1]);
    actor->SetPosition(at);
    MusicianAppearance::Instance().PutDownActor(actor, musician);
    GlowLocation(highlightedSlot_, false);
    highlightedSlot_ = nullptr;
    // RotateBy takes a difference, so turning by the negated current angle ends upright: 30 is
    // followed by -30.
    actor->RunAction(RotateBy::Create(0.5f, -actor->GetRotation()));
}

void StudioScene::OnPointerReleased(const TouchList& touches) {
    if (!loaded_) return;
    if (!inputEnabled_) {
        OnPointerCancelled();
        return;
    }
    const Gantry::Vector2 p = touches.empty() ? pressPoint_ : ToRoom(touches.front().position);
    if (roomRoot_->GetPosition().y - kRoomRestY > 0.0f) barks_.Hide();
    // Holds the actor through the handlers below, which may clear pressedActor_ or remove the
    // actor from the room.
    Gantry::SmartPtr<MusicianActor> actor = pressedActor_;
    if (actor && !dragging_) {
        MusicianHandle* musician = actor->GetMusician();
        const bool sliding = hud_ != nullptr && hud_->IsHudSliding();
        // A tap counts only if the finger lifts over the same actor and the HUD is not sliding;
        // otherwise the press ends without effect.
        if (!touches.empty() && ActorContains(actor.Get(), p) && !sliding) {
            // Set before the event is raised, so that listeners asking GetSelectedMusician get the
            // tapped one.
            selectedActor_ = actor;
            musicianTapped.Raise(actor.Get(), musician);
            if (menu_ != nullptr && menu_->HasAvailableOption(musician)) ShowSlotHighlight(musician, 0);
        }
    } else if (actor && dragging_) {
        MusicianHandle* musician = actor->GetMusician();
        Gantry::Vector2 d = Add(p, {0.0f, kDragHang});
        RefreshDropTargets();
        const uint32_t flags = room_->FindDropPosition(d, true);
        PutDownPose(actor.Get(), musician);
        constexpr uint32_t kDropRefused = 0xFFFFFFFFu;
        const uint32_t state = musician->stateCode;
        // No valid place, or the activity the musician already has: the model is not told, so
        // nothing would move the actor back. It is therefore given its place again, walked there
        // and its activity sound replayed.
        if (flags == kDropRefused || flags == state) {
            RoomLocation* location = room_->AssignLocation(state, musician);
            MoveActorToLocation(location, actor.Get(), musician);
            if (location != nullptr) roomRoot_->ReorderChild(actor.Get(), location->z);
            PlayActivitySound(state);
            const MusicianRecord* record = musician->GetRecord();
            if (EnergyBarNode* bar = EnergyBarOf(actor.Get()); bar != nullptr && record != nullptr) {
                constexpr int32_t kLastWorkActivity = 7;
                // Brings the bar back after the drag: a recharging musician sees the next segment
                // pulse, one in an activity above 7 sees segments flash according to the practice
                // time and timer.
                if (record->IsRecharging())
                    bar->PulseNextSegment();
                else if (record->state > kLastWorkActivity)
                    bar->FlashSegments(1, BalanceSettings::GetInstance()->practiceTime,
                                       record->activityTimer);
            }
        } else {
            // The actor is not moved here: the model takes the new state and ApplyMusicianState,
            // its listener, does the placing and walking.
            Model().SetMusicianState(musician, flags);
            if (Energy(musician) <= 0.0f && (flags & kStatePractice) != 0) {
                // The hint must know the musician before the event below is posted, since the
                // event itself carries no musician.
                if (IHintPrompts* hints = Model().GetSeams().hints) hints->SetMusician(musician);
                EventBus::GetInstance()->Post("freejamZeroEnergy", 0);
            }
        }
        if (flags == 0 || flags == kDropRefused)
            AudioManager::GetInstance().PlaySound(kSoundPutDown, kNoLimit);
    }
    dragging_ = false;
    pressedActor_ = nullptr;
    panning_ = false;
}

// Undoes a drag without telling the model: the musician is dressed for the unchanged state and
// eased back to its place. Without a drag it merely resets the gesture fields, so repeated calls
// do no harm.
void StudioScene::OnPointerCancelled() {
    if (loaded_ && dragging_ && pressedActor_) {
        MusicianActor* actor = pressedActor_.Get();
        MusicianHandle* musician = actor->GetMusician();
        PutDownPose(actor, musician);
        MusicianAppearance::Instance().GetActivitySprite(actor, musician, musician->stateCode);
        if (RoomLocation* location = room_->AssignLocation(musician->stateCode, musician)) {
            const Gantry::Vector2 target{static_cast<float>(location->x), static_cast<float>(location->y)};
            actor->RunAction(Sequence::Create(EaseOut::Create(MoveTo::Create(0.5f, target), 2.5f),
                                              new SceneCall(this, &StudioScene::ReorderToSlot), nullptr));
        }
    }
    panning_ = false;
    dragging_ = false;
    pressedActor_ = nullptr;
}

int32_t StudioScene::GetDraggedMusicianId() const {
    // Reports the pressed musician even before the drag threshold is passed; -1 means that none is
    // held.
    return pressedActor_ ? pressedActor_->GetMusician()->id : -1;
}

void StudioScene::FadeRoomForPan(float rootY) {
    // At -64 or less everything is opaque; at -32 alpha is 0.5 and opacity 127; from -12.8 upwards
    // it stays at 0.2, an opacity of 51, so walls and HUD never vanish entirely.
    const float alpha = std::clamp(-rootY / 64.0f, 0.2f, 1.0f);
    for (const char* name : {"walls", "speaker_wall", "recording_sign_bg"})
        if (SceneNode* node = room_->FindNode(name)) node->SetOpacity(static_cast<uint8_t>(alpha * 255.0f));
    if (hud_ != nullptr) hud_->SetHudFade(alpha);
}

void StudioScene::UpdateDragSwing() {
    if (!dragging_ || !pressedActor_) return;
    SpriteNode* actor = pressedActor_.Get();
    const float r = actor->GetRotation();
    // A constant pull of 2 towards upright, whatever the angle; at exactly 0 there is none.
    const float spring = r > 0.0f ? -2.0f : r < 0.0f ? 2.0f : 0.0f;
    if (swingVelocity_ == 0.0f && swingInput_.x == 0.0f) return;
    const float k = 0.6f * std::clamp(swingInput_.x / 2.0f, -5.0f, 5.0f);
    // A damped swing, advanced once per frame. From rest a movement of 10 gives k = 3, a velocity
    // of 2.4 and an angle of 2.4; without further movement the next frame has (2.4 - 2) * 0.8 =
    // 0.32 and an angle of 2.72, after which the actor swings back.
    swingVelocity_ = (swingVelocity_ + k + spring) * 0.8f;
    float rotation = std::clamp(r + swingVelocity_, -kSwingLimit, kSwingLimit);
    if (std::fabs(swingVelocity_) < 0.05f) {
        swingVelocity_ = 0.0f;
        rotation = 0.0f;
    }
    // Used up after one frame, so a finger that stops moving stops pushing.
    swingInput_.x = 0.0f;
    actor->SetRotation(rotation);
}

void StudioScene::UpdateRoomSpring(float dt) {
    if (panning_) return;
    const float y = roomRoot_->GetPosition().y;
    if (y - kRoomRestY <= 0.0f) return;
    // Shrinks the distance to rest by a share that grows with dt: 60 left at dt 0.1 becomes 60 /
    // 1.5 = 40. Division alone would never reach zero, so less than 1 snaps to rest.
    float v = (y - kRoomRestY) / (1.0f + 5.0f * dt);
    if (v < 1.0f) v = 0.0f;
    roomRoot_->SetPosition({roomRoot_->GetPosition().x, v + kRoomRestY});
    FadeRoomForPan(v + kRoomRestY);
}

// ===========================================================================
// Work progress

void StudioScene::OnPhaseChanged(uint32_t phase, uint32_t previous, BandModel*, intptr_t) {
    if (!loaded_) return;
    // Done for every phase change, ahead of the phase's own steps below.
    room_->SetRecordingMode(false);
    room_->UpdatePowerProps();
    auto recordingLook = [this] {
        room_->SetVisualisersActive(true);
        room_->SetSpeakerWallPlaying(true);
        room_->SetRecordingSign(true);
    };
    switch (phase) {
        case kPhaseAssignWriters:
            work_.ClearRecords();
            // Barks stay suppressed from here until the polishing is done, where the flag is
            // lifted again.
            barks_.SetSuppressed(true);
            break;
        case kPhaseAssignRecording:
            work_.ClearRecords();
            barks_.ResetQueueTimer();
            break;
        case kPhaseAssignPolisher:
            work_.ClearRecords();
            break;
        case kPhaseWriting:
            room_->SetRecordingSign(true);
            barks_.QueueWritingBarks();
            break;
        case kPhaseRecording:
            recordingLook();
            // Coming back from a solo also enters this phase; the check on the previous phase
            // keeps the barks from being queued a second time.
            if (previous == kPhaseAssignRecording) barks_.QueueRecordingBarks();
            crowd_->ResumeAll();
            break;
        case kPhaseSolo:
            recordingLook();
            break;
        case kPhasePolishing:
            recordingLook();
            barks_.QueueMixingBarks();
            break;
        case kPhaseWritingDone:
            work_.ShowPhaseScores(false);
            break;
        case kPhaseRecordingDone:
            barks_.QueueSongCompleteBarks();
            work_.ShowPhaseScores(true);
            break;
        case kPhasePolishingDone:
            // The counterpart of ResumeAll in the recording phase: the crowd rests until the next
            // recording, apart from the wanderer.
            crowd_->PauseAllButWanderer();
            barks_.SetSuppressed(false);
            barks_.SetIdleTimer(0.0f);
            work_.ShowPhaseScores(false);
            break;
        default:
            break;
    }
}

void StudioScene::UpdateWork(float dt, float progress) {
    const uint32_t phase = Model().GetPhase();
    // The recording phase's seconds count towards the barks' queue.
    if (IsWorkPhase(phase) && phase == kPhaseRecording) barks_.CountRecordingTime(dt);
    // Runs in every phase; only the recording time above is tied to one.
    work_.Update(progress);
}

// ===========================================================================
// Solos

void StudioScene::OnGameEvent(const GameEvent* event) {
    if (!loaded_ || event == nullptr) return;
    if (event->name == kSoloStarted) {
        // Whoever posts this event must pass the soloist's handle as its argument, as it is cast
        // back unchecked.
        solos_.Start(reinterpret_cast<MusicianHandle*>(event->argument));
    } else if (event->name == kSoloEnding) {
        // Here the soloist is found through the model's last solo, not through the event's
        // argument.
        MusicianHandle* soloist = Model().FindBandMember(Model().GetLastSolo().musician);
        barks_.QueueFirst({0.0f, soloist, PickBarkText("barkSolo"), 0.3f});
    } else if (event->name == kSoloFinished) {
        solos_.Finish();
    }
}

// ===========================================================================
// Hints

SceneNode* StudioScene::FindRoomNode(const char* id) {
    return room_ != nullptr && id != nullptr ? room_->FindNode(id) : nullptr;
}

void StudioScene::AddUnlockedProp(const char* name) {
    // The null check matters because the room takes a std::string, which must not be built from a
    // null pointer.
    if (room_ != nullptr && name != nullptr) room_->AddUnlockedProp(name);
}

void StudioScene::SetCameraPosition(const Gantry::Vector3& position) {
    if (camera_ != nullptr) camera_->Follow(position);
}

}  // namespace Tunemoor
