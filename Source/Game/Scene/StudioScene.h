// The band's studio on screen: the studio room's node tree, one actor sprite
// per band member, and what the studio shows while the band works: attribute
// points along the cables, inspirado pickups, speech bubbles, the crowd,
// solos under spotlights and the tutorial's pointing hand. It follows the
// band model's events, takes the studio's touches and runs one update per
// frame; the screens above reach it through its public operations and it
// reaches them through the small seams of StudioSceneSeams.h.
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
#include "Source/Game/Scene/StudioCrowd.h"
#include "Source/Game/Scene/StudioRoom.h"
#include "Source/Game/Scene/StudioSceneSeams.h"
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

inline constexpr int32_t kAttributeCount = 5;
inline constexpr int32_t kSlotHighlightCount = 6;
inline constexpr int32_t kGlowPoolSize = 150;
inline constexpr int32_t kSpritePoolSize = 240;

// One band member at work in the running phase.
struct WorkRecord {
    RoomLocation* location = nullptr;
    uint32_t activity = 0;
    int32_t released[kAttributeCount] = {};
    int32_t fizzled[kAttributeCount] = {};
    bool zeroEnergy = false;
};

// An inspirado pickup in flight.
struct PickupRecord {
    int32_t kind = 0;
    Gantry::SmartPtr<SpriteNode> sprite;
    Gantry::SmartPtr<SpriteNode> shadow;
    int32_t amount = 1;
    float timeLeft = 0.95f;
};

struct QueuedBark {
    float delay = 0.0f;
    MusicianHandle* musician = nullptr;
    std::string text;
    float chance = 1.0f;
};

// An actor: a sprite that knows its musician (not owned).
class MusicianActor : public SpriteNode {
public:
    explicit MusicianActor(MusicianHandle* musician) : musician_(musician) {}
    MusicianHandle* GetMusician() const { return musician_; }

private:
    MusicianHandle* musician_;
};

// Attribute share released at phase progress p, 0..1: attribute i starts i
// seconds into a phase of D seconds and is complete 4 - i seconds before
// its end. Phases of 4 s or less release every attribute linearly.
float WorkReleaseFraction(float progress, int32_t attribute, float phaseSeconds);

// Where the tutorial hand points, relative to the node positions it moves
// between; `timer` may be reset by the cycle.
Gantry::Vector2 HintHandOffset(const Gantry::Vector2& from, const Gantry::Vector2* to, float& timer);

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
    MusicianActor* FindMusicianActor(MusicianHandle* musician) const;
    MusicianHandle* FindMusicianAt(int32_t x, int32_t y);
    // The actor's bounding rectangle in the room (min x, min y, max x, max y).
    void GetActorBounds(SpriteNode* actor, float rect[4]);
    void ShowSlotHighlight(MusicianHandle* musician, int32_t index);
    void HideSlotHighlight(int32_t index);
    SpriteNode* GetSlotHighlight(int32_t index) const;
    SceneNode* FindRoomProp(const std::string& name) const;
    void ResetRoom();
    MusicianHandle* RandomBandMember() const;
    MusicianHandle* PickIdleBandMember() const;
    MusicianHandle* FindBandMemberByRole(uint32_t mask) const;
    void PlayActivitySound(uint32_t state);
    void MoveActorToLocation(RoomLocation* location, SpriteNode* actor, MusicianHandle* musician);

    // ---- work progress ----
    void OnPhaseChanged(uint32_t phase, uint32_t previous, BandModel* model, intptr_t);
    void UpdateWork(float dt, float progress);
    void UpdatePickups(float dt);
    void ShowWorkIcon(MusicianHandle* musician, int32_t attribute, int32_t amount, bool fizzle);
    void ShowCableGlows(PolylinePath* path, int32_t attribute, int32_t count);
    void SpawnInspiradoPickup(MusicianHandle* musician);
    void ShowPhaseScore(int32_t points, SpriteNode* actor, int32_t index, bool polish);
    const WorkRecord* FindBestWorkRecord() const;
    int32_t CountPendingPickups() const override;

    // ---- barks ----
    void ShowBark(const std::string& text, MusicianHandle* musician, const Gantry::Vector2* point = nullptr);
    void HideBark();
    void UpdateBarks(float dt);
    void ShowQuestPrompt2(const std::string& quest, MusicianHandle* musician);
    void ShowQuestPrompt(const std::string& quest, MusicianHandle* musician) override {
        ShowQuestPrompt2(quest, musician);
    }
    bool BarkOnPurchase(const std::string& itemKey);
    void BarkFromNamedMusician(const std::string& name, const std::string& text);
    void QueueWritingBarks();
    void QueueRecordingBarks();
    void QueueSongCompleteBarks();
    void QueueMixingBarks();
    int32_t MusicianPhaseScore(MusicianHandle* musician) const;
    int32_t RecordingQuality() const;
    MusicianHandle* FirstNonSingerWorker() const;

    // ---- solos and effects ----
    void SetMusicianOnFire(MusicianHandle* musician, int32_t attribute);
    bool IsMusicianOnFire(MusicianHandle* musician) const;
    void EndMusicianOnFire(MusicianHandle* musician);
    void SetSideSpotlights(MusicianHandle* musician, int32_t mode);
    void ShowAttributePointsAtSolo(MusicianHandle* musician, int32_t attribute, bool bonus);
    void ZoomToSoloist(MusicianHandle* musician);
    void ZoomOutFromSolo();
    void FadeOutSoloSpotlights();
    void ShowCelebration(float seconds);
    void StopCelebration();

    // ---- hints ----
    void ShowHintMarker(SceneNode* node);
    void ShowSpaHint() override;
    void ShowLowEnergyHint() override;
    void PickHintMusician() override;
    void RestoreInteraction() override;
    SceneNode* FindRoomNode(const char* id) override;
    void AddUnlockedProp(const char* name) override;
    // The hub hands over the slider container's position, (0, 0, 0) at rest,
    // while the camera rests centred on the room: it moves the camera away
    // from its resting place by that much.
    void SetCameraPosition(const Gantry::Vector3& position) override;
    void UpdateHintHand(float dt);

    // ---- state the screens and tests read ----
    SceneNode* GetRoomRoot() const { return roomRoot_.Get(); }
    const std::vector<Gantry::SmartPtr<MusicianActor>>& GetActors() const { return actors_; }
    const std::vector<WorkRecord>& GetWorkRecords() const { return workRecords_; }
    const std::deque<QueuedBark>& GetBarkQueue() const { return barkQueue_; }
    const std::vector<PickupRecord>& GetPickups() const { return pickups_; }
    SpeechBubbleNode* GetSpeechBubble() const { return speechBubble_.Get(); }
    SpriteNode* GetGiantHand() const { return giantHand_.Get(); }
    SpriteNode* GetSpotlightFront() const { return spotlightFront_.Get(); }
    SpriteNode* GetSoloSpotlight() const { return soloSpotlight_.Get(); }
    SpriteNode* GetSideSpotlight(bool right) const { return (right ? sideRight_ : sideLeft_).Get(); }
    int32_t GetCrowdLevel() const { return crowd_ ? crowd_->GetLevel() : -1; }
    StudioCrowd* GetCrowd() const { return crowd_.get(); }
    size_t GetGlowPoolSize() const { return glowPool_.size(); }
    const std::vector<EmitterInstance*>& GetCelebrationEmitters() const { return celebrationEmitters_; }
    bool IsLoaded() const { return loaded_; }
    bool IsDragging() const { return dragging_; }
    bool IsPanning() const { return panning_; }
    bool IsDragEnabled() const { return dragEnabled_; }
    bool IsPanEnabled() const { return panEnabled_; }
    bool AreBarksSuppressed() const { return barksSuppressed_; }
    float GetBarkCooldown() const { return barkCooldown_; }
    float GetBarkQueueTimer() const { return barkQueueTimer_; }
    int32_t GetPendingCount() const { return pendingCount_; }
    SceneNode* GetHintFrom() const { return hintFrom_.Get(); }
    SceneNode* GetHintTo() const { return hintTo_.Get(); }
    void SetBarkCooldown(float seconds) { barkCooldown_ = seconds; }
    void SetIdleBarkTimer(float seconds) { idleBarkTimer_ = seconds; }

private:

    Gantry::Vector2 ToRoom(const Gantry::Vector2& screenPoint) const;
    bool ActorContains(SpriteNode* actor, const Gantry::Vector2& point);
    SpriteNode* NextPoolSprite();
    void PutDownPose(SpriteNode* actor, MusicianHandle* musician);
    void GlowLocation(RoomLocation* location, bool on);
    void RefreshDropTargets();
    void ClearActors();
    void Subscribe();
    void Unsubscribe();
    void ShowPhaseScores(bool withBonuses);
    void UpdateActors();
    void UpdateDragSwing();
    void UpdateStoryQuests(float dt);
    void UpdateRoomSpring(float dt);
    void OnItemPurchased(const std::string& name, const std::string& key, int32_t extra);
    void OnBandLevelChanged(int32_t level, bool levelledUp);
    // Steps of actions run on the scene's nodes.
    void DressArrivedActor(SceneNode* actor);
    void ReorderToSlot(SceneNode* actor);
    void ReturnGlow(SceneNode* glow);
    void StartSoloVisuals(MusicianHandle* musician);
    void FinishSolo();

    // Delayed calls through the event bus.
    void ResetDrinkGiven(intptr_t);
    void ZoomToPendingSoloist(intptr_t);
    void StartSoloLater(intptr_t);
    void FadeOutSoloSpotlightsLater(intptr_t);
    void StopCelebrationLater(intptr_t);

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

    // Input.
    bool panning_ = false;
    Gantry::Vector2 panOffset_{0.0f, 0.0f};
    bool dragEnabled_ = true;
    bool panEnabled_ = true;
    Gantry::SmartPtr<MusicianActor> pressedActor_;
    bool dragging_ = false;
    Gantry::Vector2 pressPoint_{0.0f, 0.0f};
    Gantry::Vector2 swingInput_{0.0f, 0.0f};
    float swingVelocity_ = 0.0f;

    // Work progress.
    std::vector<WorkRecord> workRecords_;
    std::vector<Gantry::SmartPtr<SceneNode>> glowPool_;
    Gantry::SmartPtr<SpriteNode> glowContainer_;
    std::vector<Gantry::SmartPtr<SpriteNode>> spritePool_;
    int32_t spritePoolIndex_ = -1;
    std::vector<PickupRecord> pickups_;
    float lastEventProgress_ = 0.0f;

    // Barks.
    Gantry::SmartPtr<SpeechBubbleNode> speechBubble_;
    float barkCooldown_ = 0.0f;
    std::deque<QueuedBark> barkQueue_;
    float barkQueueTimer_ = 0.0f;
    float idleBarkTimer_ = 0.0f;
    bool barksSuppressed_ = false;
    bool drinkGiven_ = false;
    // Quests whose first prompt was shown; the back end keeps no such mark.

    // Solos and effects.
    Gantry::SmartPtr<SpriteNode> spotlightFront_, soloSpotlight_, sideLeft_, sideRight_;
    MusicianHandle* soloist_ = nullptr;
    std::vector<EmitterInstance*> celebrationEmitters_;

    // Hints.
    Gantry::SmartPtr<SpriteNode> giantHand_;
    Gantry::SmartPtr<SceneNode> hintFrom_, hintTo_;
    float hintTimer_ = 0.0f;
};

}  // namespace Tunemoor
