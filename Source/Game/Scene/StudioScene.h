// The band's studio on screen: the studio room's node tree, one actor sprite
// per band member, the crowd and the studio's touches. It follows the band
// model's events and runs one update per frame, and hands what the studio
// shows while the band works to its pieces: the work and its pickups
// (StudioWork), the barks (StudioBarks), solos and celebrations
// (StudioSolos), and the tutorial's hints and hand (StudioHints). The
// screens above reach it through its public operations and it reaches them
// through the small seams of StudioSceneSeams.h.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModelSeams.h"
#include "Source/Game/Scene/ActorDresser.h"
#include "Source/Game/Scene/SpeechBubbleNode.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioAppearanceRoom.h"
#include "Source/Game/Scene/StudioBarks.h"
#include "Source/Game/Scene/StudioCrowd.h"
#include "Source/Game/Scene/StudioHints.h"
#include "Source/Game/Scene/StudioRoom.h"
#include "Source/Game/Scene/StudioSceneSeams.h"
#include "Source/Game/Scene/StudioSolos.h"
#include "Source/Game/Scene/StudioWork.h"
#include "engine/core/events/Event.h"

namespace Tunemoor {

class BandModel;
class GameCamera;
struct EmitterInstance;

// Musician states the studio tells apart, beside the role bits.
inline constexpr uint32_t kStatePractice = 0x10000;
inline constexpr uint32_t kStatePickUpBits = 0x90000;
inline constexpr uint32_t kStateRoleBits = 0x3FF;

// Children of an actor.
inline constexpr int32_t kActorTagWorkIcons = 9919;
inline constexpr int32_t kActorTagFire = 9300;
inline constexpr int32_t kActorTagSoloIcons = 9955;
inline constexpr int32_t kActorTagSoloBonusIcons = 9956;
inline constexpr int32_t kWorkIconFizzleTag = 6060;
inline constexpr int32_t kBarkLeavingTag = 8263;

// An actor not yet placed in the room stands here.
inline constexpr float kUnplacedY = -1000.0f;
// The room root's rest height; pulling the room down raises it.
inline constexpr float kRoomRestY = -128.0f;

inline constexpr int32_t kSlotHighlightCount = 6;

// An actor: a sprite that knows its musician (not owned).
class MusicianActor : public SpriteNode {
public:
    explicit MusicianActor(MusicianHandle* musician) : musician_(musician) {}
    MusicianHandle* GetMusician() const { return musician_; }

private:
    MusicianHandle* musician_;
};

class StudioScene : public SceneNode, public GameEventListener, public IStudioScene, public IHubStudio {
public:
    using TappedListener = Gantry::Delegate<void(SpriteNode*, MusicianHandle*)>;

    StudioScene();
    ~StudioScene() override;

    // The room (not owned) must outlive the scene; set before Load.
    void SetRoom(StudioRoom* room) { room_ = room; }
    void SetCamera(GameCamera* camera) { camera_ = camera; }
    const GameCamera* GetCamera() const { return camera_; }
    void SetHud(IStudioHud* hud) { hud_ = hud; }
    void SetContextualMenu(IContextualMenu* menu) { menu_ = menu; }
    void SetHintMarkers(IHintMarkers* markers) { markers_ = markers; }
    IStudioHud* GetHud() const { return hud_; }
    IHintMarkers* GetHintMarkers() const { return markers_; }
    // Tablets show the whole room and never pan it; Load asks the device.
    void SetTablet(bool tablet) { tablet_ = tablet; }

    void Load();
    void Update(float dt) override;
    void DrawDebugMarker() override;

    // ---- input (screen points, converted with the camera) ----
    bool OnPointerPressed(const TouchList& touches) override;
    void OnPointerOver(const TouchList& touches) override;
    void OnPointerReleased(const TouchList& touches) override;
    void OnPointerMoved(const TouchList& touches) override;
    void OnPointerCancelled() override;
    int32_t GetDraggedMusicianId() const;
    void FadeRoomForPan(float rootY);
    Gantry::Event<TappedListener> musicianTapped;

    // ---- event bus ----
    void OnGameEvent(const GameEvent* event) override;

    // ---- the game model's seam ----
    void SetInputEnabled(bool enabled) override;
    void AddPendingCount(int32_t amount) override;
    void SetInstrumentLevel(const char* instrument, int32_t level) override;
    // Also the hub's: fame reaches the crowd from either side.
    void UpdateCrowd(int32_t fame) override;
    bool FindTopContributor(MusicianHandle*& musician, uint32_t& role) override;
    void OnPhaseEnded(uint32_t phase) override;
    void UpdateInstrumentProps(MusicianHandle* musician) override;
    void RemoveMusician(MusicianHandle* musician) override;
    void ReleaseMusicianTextures(MusicianHandle* musician) override;
    int32_t GetHeldMusicianId() const override { return GetDraggedMusicianId(); }
    void ShowBarkForMusician(const std::string& name, const std::string& barkKey) override;

    // ---- the hub's seam (with OnPointerCancelled, UpdateCrowd and
    // CountPendingPickups above and below) ----
    void HideSelectionMarker() override;
    void SetMenuMark(bool showing) override { menuMark_ = showing; }
    void SetAssigningMark(bool assigning) override { assigningMark_ = assigning; }
    bool HasMenuMark() const { return menuMark_; }
    bool HasAssigningMark() const { return assigningMark_; }

    // ---- actors ----
    void RebuildActors(const std::vector<MusicianHandle*>& band, BandModel* model, intptr_t);
    void ApplyMusicianState(MusicianHandle* musician, BandModel* model, intptr_t);
    void RemoveMusicianActor(MusicianHandle* musician, BandModel* model);
    void OnEnergyDrinkGiven(MusicianHandle* musician);
    MusicianActor* FindMusicianActor(MusicianHandle* musician) const override;
    MusicianHandle* FindMusicianAt(int32_t x, int32_t y);
    // The actor's bounding rectangle in the room (min x, min y, max x, max y).
    void GetActorBounds(SpriteNode* actor, float rect[4]);
    void ShowSlotHighlight(MusicianHandle* musician, int32_t index) override;
    void HideSlotHighlight(int32_t index) override;
    SpriteNode* GetSlotHighlight(int32_t index) const override;
    SceneNode* FindRoomProp(const std::string& name) const override;
    void ResetRoom();
    MusicianHandle* RandomBandMember() const;
    MusicianHandle* PickIdleBandMember() const;
    MusicianHandle* FindBandMemberByRole(uint32_t mask) const;
    void PlayActivitySound(uint32_t state);
    void MoveActorToLocation(RoomLocation* location, SpriteNode* actor, MusicianHandle* musician);

    // ---- work progress (StudioWork) ----
    void OnPhaseChanged(uint32_t phase, uint32_t previous, BandModel* model, intptr_t);
    void UpdateWork(float dt, float progress);
    void UpdatePickups(float dt) { work_.UpdatePickups(dt); }
    void ShowWorkIcon(MusicianHandle* musician, int32_t attribute, int32_t amount, bool fizzle) {
        work_.ShowWorkIcon(musician, attribute, amount, fizzle);
    }
    void ShowCableGlows(PolylinePath* path, int32_t attribute, int32_t count) {
        work_.ShowCableGlows(path, attribute, count);
    }
    void SpawnInspiradoPickup(MusicianHandle* musician) { work_.SpawnInspiradoPickup(musician); }
    void ShowPhaseScore(int32_t points, SpriteNode* actor, int32_t index, bool polish) {
        work_.ShowPhaseScore(points, actor, index, polish);
    }
    const WorkRecord* FindBestWorkRecord() const { return work_.FindBestRecord(); }
    int32_t CountPendingPickups() const override { return work_.CountPendingPickups(); }

    // ---- barks (StudioBarks) ----
    void ShowBark(const std::string& text, MusicianHandle* musician,
                  const Gantry::Vector2* point = nullptr) override {
        barks_.Show(text, musician, point);
    }
    void HideBark() { barks_.Hide(); }
    void UpdateBarks(float dt) { barks_.Update(dt); }
    void ShowQuestPrompt2(const std::string& quest, MusicianHandle* musician) {
        barks_.ShowQuestPrompt2(quest, musician);
    }
    void ShowQuestPrompt(const std::string& quest, MusicianHandle* musician) override {
        barks_.ShowQuestPrompt2(quest, musician);
    }
    bool BarkOnPurchase(const std::string& itemKey) override { return barks_.OnPurchase(itemKey); }
    // The props refreshed and every prop bought since the last call glowing:
    // called once the screen that sold them no longer covers the room.
    void ShowPurchasedProps() override;
    void BarkFromNamedMusician(const std::string& name, const std::string& text) {
        barks_.FromNamedMusician(name, text);
    }
    void QueueWritingBarks() { barks_.QueueWritingBarks(); }
    void QueueRecordingBarks() { barks_.QueueRecordingBarks(); }
    void QueueSongCompleteBarks() { barks_.QueueSongCompleteBarks(); }
    void QueueMixingBarks() { barks_.QueueMixingBarks(); }
    int32_t MusicianPhaseScore(MusicianHandle* musician) const { return barks_.MusicianPhaseScore(musician); }
    int32_t RecordingQuality() const { return barks_.RecordingQuality(); }
    MusicianHandle* FirstNonSingerWorker() const { return barks_.FirstNonSingerWorker(); }

    // ---- solos and effects (StudioSolos) ----
    void SetMusicianOnFire(MusicianHandle* musician, int32_t attribute) override {
        solos_.SetOnFire(musician, attribute);
    }
    bool IsMusicianOnFire(MusicianHandle* musician) const { return solos_.IsOnFire(musician); }
    void EndMusicianOnFire(MusicianHandle* musician) override { solos_.EndFire(musician); }
    void SetSideSpotlights(MusicianHandle* musician, int32_t mode) {
        solos_.SetSideSpotlights(musician, mode);
    }
    void ShowAttributePointsAtSolo(MusicianHandle* musician, int32_t attribute, bool bonus) override {
        solos_.ShowAttributePoints(musician, attribute, bonus);
    }
    void ZoomToSoloist(MusicianHandle* musician) { solos_.ZoomToSoloist(musician); }
    void ZoomOutFromSolo() { solos_.ZoomOut(); }
    void FadeOutSoloSpotlights() { solos_.FadeOutSpotlights(); }
    void RestoreViewAfterSolo() override {
        FadeOutSoloSpotlights();
        SetSideSpotlights(nullptr, 0);
        ZoomOutFromSolo();
    }
    void ShowCelebration(float seconds) { solos_.ShowCelebration(seconds); }
    void StopCelebration() { solos_.StopCelebration(); }
    void RemoveTemporaryEffects(float delaySeconds) override { solos_.RemoveTemporaryEffects(delaySeconds); }

    // ---- hints (StudioHints) ----
    void ShowHintMarker(SceneNode* node) { hints_.ShowMarker(node); }
    void ShowSpaHint() override { hints_.ShowSpaHint(); }
    void ShowLowEnergyHint() override { hints_.ShowLowEnergyHint(); }
    void PickHintMusician() override { hints_.PickMusician(); }
    void RestoreInteraction() override { hints_.Restore(); }
    SceneNode* FindRoomNode(const char* id) override;
    MusicianHandle* GetSelectedMusician() const override;
    void AddUnlockedProp(const char* name) override;
    // The hub hands over the slider container's position, (0, 0, 0) at rest,
    // while the camera rests centred on the room: it moves the camera away
    // from its resting place by that much.
    void SetCameraPosition(const Gantry::Vector3& position) override;
    void UpdateHintHand(float dt) { hints_.UpdateHand(dt); }

    // ---- what the pieces reach ----
    StudioRoom* GetRoom() const { return room_; }
    void SetPanEnabled(bool enabled) { panEnabled_ = enabled; }
    void SetDragEnabled(bool enabled) { dragEnabled_ = enabled; }

    // ---- state the screens and tests read ----
    SceneNode* GetRoomRoot() const { return roomRoot_.Get(); }
    const std::vector<Gantry::SmartPtr<MusicianActor>>& GetActors() const { return actors_; }
    const std::vector<WorkRecord>& GetWorkRecords() const { return work_.GetRecords(); }
    const std::deque<QueuedBark>& GetBarkQueue() const { return barks_.GetQueue(); }
    const std::vector<PickupRecord>& GetPickups() const { return work_.GetPickups(); }
    SpeechBubbleNode* GetSpeechBubble() const { return barks_.GetBubble(); }
    SpriteNode* GetGiantHand() const { return hints_.GetGiantHand(); }
    SpriteNode* GetSpotlightFront() const { return solos_.GetSpotlightFront(); }
    SpriteNode* GetSoloSpotlight() const { return solos_.GetSoloSpotlight(); }
    SpriteNode* GetSideSpotlight(bool right) const { return solos_.GetSideSpotlight(right); }
    int32_t GetCrowdLevel() const { return crowd_ ? crowd_->GetLevel() : -1; }
    StudioCrowd* GetCrowd() const { return crowd_.get(); }
    size_t GetGlowPoolSize() const { return work_.GetGlowPoolSize(); }
    const std::vector<EmitterInstance*>& GetCelebrationEmitters() const {
        return solos_.GetCelebrationEmitters();
    }
    bool IsLoaded() const { return loaded_; }
    bool IsDragging() const { return dragging_; }
    bool IsPanning() const { return panning_; }
    bool IsDragEnabled() const { return dragEnabled_; }
    bool IsPanEnabled() const { return panEnabled_; }
    bool AreBarksSuppressed() const { return barks_.AreSuppressed(); }
    float GetBarkCooldown() const { return barks_.GetCooldown(); }
    float GetBarkQueueTimer() const { return barks_.GetQueueTimer(); }
    int32_t GetPendingCount() const { return pendingCount_; }
    SceneNode* GetHintFrom() const { return hints_.GetFrom(); }
    // Off while a screen holds the band: presses, drags and releases are ignored.
    bool IsInputEnabled() const { return inputEnabled_; }
    SceneNode* GetHintTo() const { return hints_.GetTo(); }
    void SetBarkCooldown(float seconds) { barks_.SetCooldown(seconds); }
    void SetIdleBarkTimer(float seconds) { barks_.SetIdleTimer(seconds); }

private:
    Gantry::Vector2 ToRoom(const Gantry::Vector2& screenPoint) const;
    bool ActorContains(SpriteNode* actor, const Gantry::Vector2& point);
    void PutDownPose(SpriteNode* actor, MusicianHandle* musician);
    void GlowLocation(RoomLocation* location, bool on);
    void RefreshDropTargets();
    void ClearActors();
    void Subscribe();
    void Unsubscribe();
    void UpdateActors();
    void UpdateDragSwing();
    void UpdateStoryQuests(float dt);
    void UpdateRoomSpring(float dt);
    void OnItemPurchased(const std::string& name, const std::string& key, int32_t extra);
    // Steps of actions run on the scene's nodes.
    void DressArrivedActor(SceneNode* actor);
    void ReorderToSlot(SceneNode* actor);

    // Delayed calls through the event bus.
    void ResetDrinkGiven(intptr_t);

    StudioRoom* room_ = nullptr;
    GameCamera* camera_ = nullptr;
    IStudioHud* hud_ = nullptr;
    IContextualMenu* menu_ = nullptr;
    IHintMarkers* markers_ = nullptr;
    std::unique_ptr<StudioAppearanceRoom> appearanceRoom_;
    ActorDresser dresser_;
    std::unique_ptr<StudioCrowd> crowd_;
    bool subscribed_ = false;
    bool loaded_ = false;
    bool inputEnabled_ = true;
    bool tablet_ = false;
    bool menuMark_ = false;
    bool assigningMark_ = false;
    int32_t pendingCount_ = 0;

    // Room and actors.
    Gantry::SmartPtr<SceneNode> roomRoot_;
    std::vector<Gantry::SmartPtr<MusicianActor>> actors_;
    std::map<int32_t, Gantry::SmartPtr<MusicianActor>> actorsById_;
    std::vector<Gantry::SmartPtr<SpriteNode>> slotHighlights_;
    RoomLocation* highlightedSlot_ = nullptr;
    Gantry::SmartPtr<SceneNode> dimmedProp_;
    bool drinkGiven_ = false;

    // Input.
    bool panning_ = false;
    Gantry::Vector2 panOffset_{0.0f, 0.0f};
    bool dragEnabled_ = true;
    bool panEnabled_ = true;
    Gantry::SmartPtr<MusicianActor> pressedActor_;
    // The actor last tapped; it counts only while it is still in the room.
    Gantry::SmartPtr<MusicianActor> selectedActor_;
    bool dragging_ = false;
    Gantry::Vector2 pressPoint_{0.0f, 0.0f};
    Gantry::Vector2 swingInput_{0.0f, 0.0f};
    float swingVelocity_ = 0.0f;

    // The pieces; their nodes hang in the scene's tree.
    StudioWork work_{*this};
    StudioBarks barks_{*this};
    StudioSolos solos_{*this};
    StudioHints hints_{*this};
};

}  // namespace Tunemoor
