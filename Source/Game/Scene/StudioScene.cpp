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
#include "Source/Game/Rules/LocalScriptServer.h"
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
#include "Source/Game/State/SongRecord.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/math/Random.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/SoundManager.h"
#include "engine/render/Primitives.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {

namespace {

// ---- files and frames ----
// The hub hides the selection marker this fast when a screen opens.
constexpr float kSelectionHideSeconds = 0.1f;
constexpr float kFullMusicVolume = 1.0f;
constexpr const char* kBillyJamQuest = "quest_billy_jam";
// The jam quest's goal in seconds; below it the count restarts each frame.
constexpr int32_t kBillyJamQuestGoal = 120;

constexpr const char* kAnimationFiles[] = {
    "props/drumsticks.xml",      "effects/energydrink.xml",        "effects/speakerwall.xml",
    "effects/famepickup.xml",    "effects/chestglow.xml",          "effects/chestopen.xml",
    "effects/assortedfx.xml",    "effects/onfire.xml",             "effects/energydrink_pickup.xml",
    "effects/coinsack.xml",      "animation.xml",                  "_SHADOW_anims.xml"};
constexpr const char* kSmallIcons[] = {"icon_lyrics_small.png", "icon_creativity_small.png",
                                       "icon_melody_small.png", "icon_rhythm_small.png", "icon_polish_small.png"};
constexpr const char* kFizzleIcons[] = {"icon_lyrics_fizzler.png", "icon_creativity_fizzler.png",
                                        "icon_melody_fizzler.png", "icon_rhythm_fizzler.png",
                                        "icon_polish_fizzler.png"};
constexpr const char* kBonusIcons[] = {"icon_lyrics_bonus.png", "icon_creativity_bonus.png",
                                       "icon_melody_bonus.png", "icon_rhythm_bonus.png", "icon_polish_bonus.png"};
constexpr uint8_t kAttributeColours[kAttributeCount][3] = {
    {254, 77, 200}, {38, 250, 227}, {121, 250, 39}, {17, 46, 245}, {215, 254, 84}};
constexpr const char* kLabelFont = "fontstruetype/default-font.ttf";
constexpr int32_t kLabelAlignment = 13;
constexpr float kLabelFontSize = 35.0f;
constexpr uint8_t kOutlineColour[4] = {0, 0, 0, 255};

// ---- layout ----
constexpr float kScreenWidth = 960.0f;
constexpr float kScreenHeight = 640.0f;
const Gantry::Vector2 kScreenCentre{480.0f, 320.0f};
const Gantry::Vector2 kStandingAnchor{0.5f, 1.0f};
constexpr int32_t kRoomRootZ = -1;
constexpr int32_t kSpotlightFrontZ = 1000;
constexpr int32_t kSoloSpotlightZ = 1054;
constexpr int32_t kSideLeftZ = 1055;
constexpr int32_t kSideRightZ = 1056;
constexpr int32_t kGiantHandZ = 1001;
constexpr int32_t kDroppingActorZ = 10000;
constexpr int32_t kDraggedActorZ = 2000;
constexpr int32_t kBubbleZ = 10000;
constexpr int32_t kDrinkZ = 100;
const Gantry::Vector2 kGlowContainerPosition{-480.0f, 130.0f};
const Gantry::Vector2 kHintHandOffset{64.0f, -128.0f};

// ---- timing ----
constexpr float kDropMoveSeconds = 0.5f;
constexpr float kDropEaseRate = 1.2f;
constexpr float kWalkSpeed = 800.0f;
constexpr float kBarkCooldown = 3.0f;
constexpr float kStateBarkCooldown = 2.0f;
constexpr float kPurchaseBarkCooldown = 4.0f;
constexpr float kDrinkSeconds = 1.8f;
constexpr float kDrinkFlagSeconds = 1.1f;
constexpr float kPickupLife = 0.95f;
constexpr float kDragThreshold = 4.0f;
constexpr float kDragHang = -75.0f;
constexpr float kSwingLimit = 70.0f;
constexpr float kAutoFireSeconds = 15.0f;
constexpr int32_t kCelebrationEmitters = 4;

// ---- sounds ----
enum SoundId : int32_t {
    kSoundInspiradoSpawn = 9,
    kSoundSpa = 10,
    kSoundArcadeLevel2 = 11,
    kSoundArcadeLevel3 = 12,
    kSoundArcade = 13,
    kSoundSoloCatchFire = 61,
    kSoundSoloPoint = 63,
    kSoundScoreReveal = 162,
    kSoundPickUp = 169,
    kSoundPutDown = 170,
};
struct ActivitySound {
    uint32_t state;
    int32_t sound;
};
constexpr ActivitySound kPracticeSounds[] = {{0x10002, 26}, {0x10004, 31}, {0x10008, 27}, {0x10010, 30},
                                             {0x10020, 32}, {0x10040, 28}, {0x10100, 29}};

constexpr uint32_t kWorkBarkPhases = kPhaseWriting | kPhaseRecording | kPhasePolishing;
constexpr int32_t kNoLimit = AudioManager::kNoLimit;

struct PurchaseBark {
    const char* item;
    const char* bark;
};
constexpr PurchaseBark kPurchaseBarks[] = {
    {"recgamelevel", "barkBuyGame"},     {"recspalevel", "barkBuySpa"},      {"guitar_skin", "barkBuyGuitar"},
    {"bass_skin", "barkBuyBass"},        {"decks_skin", "barkBuyDecks"},     {"drums_skin", "barkBuyDrums"},
    {"keys_skin", "barkBuyKeys"},        {"horns_skin", "barkBuyHorns"},     {"mic_skin", "barkBuyMic"},
    {"guitar_power", "barkBuyUpgrade"},  {"bass_power", "barkBuyUpgrade"},   {"decks_power", "barkBuyUpgrade"},
    {"keys_power", "barkBuyUpgrade"},    {"drums_power", "barkBuyUpgrade"},  {"mic_power", "barkBuyUpgrade"},
    {"horns_power", "barkBuyUpgrade"},   {"creativity_solo", "barkBuySolo"}, {"melody_solo", "barkBuySolo"},
    {"rhythm_solo", "barkBuySolo"},      {"lyrics_solo", "barkBuySolo"},     {"polish_solo", "barkBuySolo"}};

constexpr const char* kSoloStarted = "MusicianDidStartSolo";
constexpr const char* kSoloEnding = "MusicianAboutToFinishSolo";
constexpr const char* kSoloFinished = "MusicianDidFinishSolo";
constexpr const char* kBusNames[] = {kSoloStarted, kSoloEnding, kSoloFinished, "FlashMessage", "RecordMilestone"};

BandModel& Model() {
    return *BandModel::GetInstance();
}

float Energy(MusicianHandle* musician) {
    const MusicianRecord* record = musician != nullptr ? musician->GetRecord() : nullptr;
    return record != nullptr ? record->energy : 0.0f;
}

SpriteNode* NewSprite(const char* frame) {
    SpriteNode* sprite = new SpriteNode();
    sprite->SetSpriteFrameByName(frame);
    return sprite;
}

void ColourWithAttribute(SceneNode* node, int32_t attribute) {
    if (attribute < 0 || attribute >= kAttributeCount) return;
    node->SetColour(kAttributeColours[attribute][0], kAttributeColours[attribute][1],
                    kAttributeColours[attribute][2], 255);
}

Gantry::Vector2 Add(const Gantry::Vector2& a, const Gantry::Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
Gantry::Vector2 Sub(const Gantry::Vector2& a, const Gantry::Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}

LabelNode* NewScoreLabel(int32_t points, const Gantry::Vector2& box) {
    char text[24];
    std::snprintf(text, sizeof text, "+%d", points);
    LabelNode* label = new LabelNode();
    label->Init(text, box, kLabelAlignment, kLabelFont, kLabelFontSize, 0, 0);
    label->SetStroke(2.0f, kOutlineColour);
    return label;
}

EnergyBarNode* EnergyBarOf(SceneNode* actor) {
    return actor != nullptr ? dynamic_cast<EnergyBarNode*>(actor->GetChildByTag(kActorTagEnergyBar)) : nullptr;
}

// The current song's five totals for an activity; false without a song or an entry.
bool CurrentSongTotals(uint32_t activity, int32_t totals[kAttributeCount], bool* zeroEnergy = nullptr) {
    SongRecord* song = Model().GetCurrentSong();
    if (song == nullptr) return false;
    auto it = song->phaseAttributes.find(static_cast<int32_t>(activity));
    if (it == song->phaseAttributes.end()) return false;
    for (int32_t i = 0; i < kAttributeCount; ++i) totals[i] = it->second[i];
    if (zeroEnergy != nullptr) {
        auto z = song->phaseExhausted.find(static_cast<int32_t>(activity));
        *zeroEnergy = z != song->phaseExhausted.end() && z->second != 0;
    }
    return true;
}

// Calls a member of the scene from an action step; the scene stops every
// action of its tree before it goes, so the pointer never dangles.
class SceneCall : public InstantAction {
public:
    using Method = void (StudioScene::*)(SceneNode*);
    SceneCall(StudioScene* scene, Method method) : scene_(scene), method_(method) {}
    void StartWithTarget(SceneNode* node) override {
        InstantAction::StartWithTarget(node);
        (scene_->*method_)(node);
    }

private:
    StudioScene* scene_;
    Method method_;
};

}  // namespace

float WorkReleaseFraction(float progress, int32_t attribute, float phaseSeconds) {
    constexpr float kStagger = kAttributeCount - 1;
    // The staggered release needs more than the stagger itself: at 4 s it
    // would divide by zero and below it run backwards.
    const float f = phaseSeconds > kStagger
                        ? (progress - static_cast<float>(attribute) / phaseSeconds) / (1.0f - kStagger / phaseSeconds)
                        : progress;
    return std::clamp(f, 0.0f, 1.0f);
}

Gantry::Vector2 HintHandOffset(const Gantry::Vector2& from, const Gantry::Vector2* to, float& t) {
    auto tap = [](const Gantry::Vector2& at, float u) { return Gantry::Vector2{at.x + 128.0f * u, at.y - 128.0f * u}; };
    auto slide = [&](float k) {
        return Gantry::Vector2{from.x + (to->x - from.x) * k, from.y + (to->y - from.y) * k};
    };
    Gantry::Vector2 at;
    if (to == nullptr) {
        at = tap(from, t < 0.5f ? t : 1.0f - t);
        if (t > 1.0f) t = 0.0f;
    } else if (t < 0.5f) {
        at = tap(from, t);
    } else if (t < 1.0f) {
        at = tap(from, 1.0f - t);
    } else if (t < 2.0f) {
        at = slide(t - 1.0f);
    } else if (t < 2.5f) {
        at = tap(*to, t - 2.0f);
    } else if (t < 3.0f) {
        at = tap(*to, 3.0f - t);
    } else if (t < 4.0f) {
        at = slide(4.0f - t);
    } else {
        t = 0.0f;
        at = from;
    }
    return Add(at, kHintHandOffset);
}

// ===========================================================================
// Construction, loading, teardown

StudioScene::StudioScene() {
    // Fonts a previous game's studio made read that game's bundle.
    LabelNode::RetireFonts();
}

StudioScene::~StudioScene() {
    Unsubscribe();
    StopCelebration();
    if (MusicianAppearance::Instance().heldMusician != nullptr && pressedActor_)
        MusicianAppearance::Instance().heldMusician = nullptr;
    // Actions of the tree call back into this scene: stop them, and leave the
    // room's tree as the room built it, for whoever shows it next.
    if (roomRoot_) {
        roomRoot_->StopAllActionsRecursive();
        for (auto& actor : actors_) roomRoot_->RemoveChild(actor.Get(), true);
        for (auto& highlight : slotHighlights_) roomRoot_->RemoveChild(highlight.Get(), true);
        roomRoot_->RemoveChild(giantHand_.Get(), true);
        roomRoot_->RemoveChild(glowContainer_.Get(), true);
        for (auto& sprite : spritePool_) roomRoot_->RemoveChild(sprite.Get(), true);
    }
    for (auto& actor : actors_) dresser_.RemoveActor(actor->GetMusician());
    const std::vector<Gantry::SmartPtr<SceneNode>> children = children_;
    for (const auto& child : children) child->StopAllActionsRecursive();
    if (room_ != nullptr && room_->GetDresser() == &dresser_) room_->SetDresser(nullptr);
    if (appearanceRoom_) MusicianAppearance::Instance().SetRoom(nullptr);
}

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

    auto spotlight = [this](const char* frame, const Gantry::Vector2& anchor, float scale, int32_t z) {
        Gantry::SmartPtr<SpriteNode> light(NewSprite(frame));
        light->SetPosition(kScreenCentre);
        light->SetOpacity(0);
        light->SetAnchor(anchor);
        light->SetScale(scale);
        AddChild(light.Get(), z);
        return light;
    };
    spotlightFront_ = spotlight("spotlight_infront.png", {0.5f, 0.53f}, 19.0f, kSpotlightFrontZ);
    soloSpotlight_ = spotlight("solo_spotlight.png", {0.5f, 1.0f}, 1.8f, kSoloSpotlightZ);
    sideLeft_ = spotlight("solo_spotlight.png", {0.5f, 0.0f}, 2.2f, kSideLeftZ);
    sideRight_ = spotlight("solo_spotlight.png", {0.5f, 0.0f}, 2.2f, kSideRightZ);

    giantHand_ = NewSprite("giant_hand.png");
    giantHand_->SetVisible(false);
    hintFrom_ = hintTo_ = nullptr;
    hintTimer_ = 0.0f;

    roomRoot_ = room_->GetRoot();
    // The room is taller than the view: it rests with its top out of sight,
    // and pulling it down shows that part until the spring takes it back.
    roomRoot_->SetPosition({roomRoot_->GetPosition().x, kRoomRestY});
    AddChild(roomRoot_.Get(), kRoomRootZ);
    roomRoot_->AddChild(giantHand_.Get(), kGiantHandZ);

    for (int32_t i = 0; i < kSlotHighlightCount; ++i) {
        Gantry::SmartPtr<SpriteNode> highlight(NewSprite("chr_highlite.png"));
        highlight->SetOpacity(0);
        highlight->SetAnchor(kStandingAnchor);
        roomRoot_->AddChild(highlight.Get(), 1);
        slotHighlights_.push_back(highlight);
    }

    glowContainer_ = new SpriteNode();
    glowContainer_->SetPosition(kGlowContainerPosition);
    roomRoot_->AddChild(glowContainer_.Get(), 0);
    for (int32_t i = 0; i < kGlowPoolSize; ++i) {
        Gantry::SmartPtr<SpriteNode> glow(NewSprite("attribute_glow.png"));
        SpriteNode* highlight = NewSprite("cablehighlight_1.png");
        glow->SetAnchor({0.5f, 0.75f});
        highlight->SetAnchor({0.5f, 0.75f});
        glow->AddChild(highlight, 0);
        glow->SetVisible(false);
        glowContainer_->AddChild(glow.Get(), 0);
        glowPool_.push_back(glow);
    }
    // The studio starts at full music volume, whatever a screen left it at.
    Gantry::SoundManager::GetInstance().SetMusicVolume(kFullMusicVolume);

    // The room asks the appearance code to dress actors for their places.
    appearanceRoom_ = std::make_unique<StudioAppearanceRoom>(*room_);
    MusicianAppearance::Instance().SetRoom(appearanceRoom_.get());
    room_->SetDresser(&dresser_);
    crowd_ = std::make_unique<StudioCrowd>(*room_);

    Subscribe();
    loaded_ = true;
    UpdateCrowd(0);

    spritePoolIndex_ = -1;
    spritePool_.clear();
    for (int32_t i = 0; i < kSpritePoolSize; ++i) spritePool_.emplace_back(new SpriteNode());

    // Actors follow the band list; a band already formed gets them now.
    if (!Model().GetBand().empty()) RebuildActors(Model().GetBand(), &Model(), 0);
}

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
    model.OnBandLevelChanged.AddListener(this, &StudioScene::OnBandLevelChanged);
}

void StudioScene::Unsubscribe() {
    EventBus* bus = EventBus::GetInstance();
    bus->RemoveListener(this);
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &StudioScene::ResetDrinkGiven));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &StudioScene::ZoomToPendingSoloist));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &StudioScene::StartSoloLater));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &StudioScene::FadeOutSoloSpotlightsLater));
    bus->CancelScheduled(EventBus::DelayedDelegate(this, &StudioScene::StopCelebrationLater));
    if (!subscribed_) return;
    subscribed_ = false;
    BandModel& model = Model();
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
    model.OnBandLevelChanged.RemoveListener(this, &StudioScene::OnBandLevelChanged);
}

void StudioScene::OnItemPurchased(const std::string& name, const std::string& key, int32_t) {
    if (room_ == nullptr) return;
    if (key.empty()) {
        Gantry::WarningPrint("StudioScene: bought \"%s\" has no catalogue key; no prop glows\n", name.c_str());
        return;
    }
    room_->AddPurchasedItem(key);
    // A bought spa or arcade shows (and glows) now, not at the next band level.
    room_->RefreshRequirementSprites();
}

void StudioScene::OnBandLevelChanged(int32_t, bool) {
    // Requirement sprites (arcade, spa, pads) follow the player's statistics.
    if (room_ != nullptr) room_->RefreshRequirementSprites();
}

// ===========================================================================
// Per frame

void StudioScene::Update(float dt) {
    SceneNode::Update(dt);
    if (!loaded_) return;
    const float progress = Model().GetPhaseProgress();
    room_->UpdateVisualisers(dt);
    MusicianAppearance::Instance().CountDown();
    UpdateActors();
    UpdateWork(dt, progress);
    UpdateDragSwing();
    UpdateStoryQuests(dt);
    UpdateBarks(dt);
    UpdatePickups(dt);
    UpdateRoomSpring(dt);
    UpdateHintHand(dt);
}

void StudioScene::UpdateActors() {
    MusicianAppearance& appearance = MusicianAppearance::Instance();
    const bool paused = Model().GetPauseReasons() != 0;
    const std::vector<Gantry::SmartPtr<MusicianActor>> actors = actors_;
    for (const auto& actor : actors) {
        MusicianHandle* musician = actor->GetMusician();
        if (paused) {
            appearance.RefreshActor(actor.Get(), musician);
            continue;
        }
        appearance.IdleStep(actor.Get(), musician);
        if (musician->pendingPickup == 0) continue;
        if (musician->counter >= 1) {
            SpawnInspiradoPickup(musician);
            continue;
        }
        // Shown every pickup: look no more until practice earns again.
        musician->pendingPickup = 0;
        if (Energy(musician) == 0.0f) {
            Model().SetMusicianState(musician, kRoleIdle);
            room_->UpdateInstrumentProps(musician);
        }
    }
}

void StudioScene::UpdateStoryQuests(float dt) {
    LocalScriptServer* server = LocalScriptServer::GetInstance();
    // The jam quest counts one unbroken jam: a shorter one starts again.
    const int32_t jam = server->GetStat(kBillyJamQuest);
    if (jam >= 1 && jam < kBillyJamQuestGoal) server->SetStat(kBillyJamQuest, 0);
    const bool paused = Model().GetPauseReasons() != 0;
    for (MusicianHandle* member : Model().GetBand())
        if (member != nullptr) server->StepMusicianActivities(member->id, dt, paused);
    if (drinkGiven_) return;
    for (const auto& actor : actors_) MusicianAppearance::Instance().UpdateEnergyBar(actor.Get(), actor->GetMusician());
}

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

bool StudioScene::FindTopContributor(MusicianHandle*& musician, uint32_t& role) {
    const WorkRecord* best = FindBestWorkRecord();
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

// ===========================================================================
// Actors

void StudioScene::RebuildActors(const std::vector<MusicianHandle*>& band, BandModel*, intptr_t) {
    if (!loaded_) return;
    if (band.empty()) ClearActors();
    for (MusicianHandle* musician : band) {
        const char* spriteId = musician->LoadTexture();
        if (spriteId != nullptr) MusicianTextures::Instance().LoadMusicianTextures(spriteId);
        MusicianTextures::Instance().QueueTrainingTexture(musician);
    }
    for (MusicianHandle* musician : band) {
        if (actorsById_.count(musician->id) != 0) continue;
        Gantry::SmartPtr<MusicianActor> actor(new MusicianActor(musician));
        actor->SetPosition({0.0f, kUnplacedY});
        const MusicianLook* look = musician->GetTexture();
        const char* spriteId = musician->LoadTexture();
        if (look != nullptr && spriteId != nullptr) {
            const std::string frame = std::string(spriteId) + "_" + look->idleAnim + ".0001.png";
            actor->SetSpriteFrameByName(frame.c_str());
        }
        actor->SetAnchor(kStandingAnchor);
        roomRoot_->AddChild(actor.Get(), static_cast<int32_t>(kUnplacedY));
        actorsById_[musician->id] = actor;
        actors_.push_back(actor);
        dresser_.SetActor(musician, actor.Get());
        MusicianAppearance::Instance().AttachEnergyBar(actor.Get());
    }
}

void StudioScene::ClearActors() {
    actorsById_.clear();
    for (const auto& actor : actors_) {
        MusicianTextures::Instance().ReleaseMusicianTextures(actor->GetMusician());
        dresser_.RemoveActor(actor->GetMusician());
        roomRoot_->RemoveChild(actor.Get(), true);
    }
    actors_.clear();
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
    Gantry::SmartPtr<MusicianActor> actor = it->second;
    actorsById_.erase(it);
    roomRoot_->RemoveChild(actor.Get(), true);
    actors_.erase(std::remove(actors_.begin(), actors_.end(), actor), actors_.end());
    dresser_.RemoveActor(musician);
    if (pressedActor_ == actor) {
        pressedActor_ = nullptr;
        dragging_ = false;
    }
    if (hintFrom_.Get() == actor.Get()) hintFrom_ = nullptr;
    // Work records of the musician's place stay: the place has no occupant now.
}

MusicianActor* StudioScene::FindMusicianActor(MusicianHandle* musician) const {
    for (const auto& actor : actors_)
        if (actor->GetMusician() == musician) return actor.Get();
    return nullptr;
}

void StudioScene::GetActorBounds(SpriteNode* actor, float rect[4]) {
    UpdateTransform();
    roomRoot_->UpdateTransform();
    actor->UpdateTransform();
    actor->GetQuadBounds(rect);
}

bool StudioScene::ActorContains(SpriteNode* actor, const Gantry::Vector2& point) {
    float box[4];
    GetActorBounds(actor, box);
    return point.x >= box[0] && point.x <= box[2] && point.y >= box[1] && point.y <= box[3];
}

MusicianHandle* StudioScene::FindMusicianAt(int32_t x, int32_t y) {
    const Gantry::Vector2 point{static_cast<float>(x), static_cast<float>(y)};
    for (const auto& actor : actors_)
        if (ActorContains(actor.Get(), point)) return actor->GetMusician();
    return nullptr;
}

void StudioScene::ApplyMusicianState(MusicianHandle* musician, BandModel* model, intptr_t) {
    if (!loaded_ || musician == nullptr) return;
    if (model == nullptr) model = &Model();
    MusicianActor* actor = FindMusicianActor(musician);
    const uint32_t state = musician->stateCode == kRoleUnset ? kRoleIdle : musician->stateCode;
    if (model->GetPreviousPhase() != kPhaseBandFormed) PlayActivitySound(state);
    MusicianAppearance& appearance = MusicianAppearance::Instance();
    if (actor != nullptr) appearance.ShowPracticeEnergy(actor, musician);

    std::string bark;
    if (state == kRoleRecSpa) {
        if (!barksSuppressed_ && std::rand() % 10 > 4) {
            bark = PickBarkText("barkSpa");
            barkCooldown_ = kStateBarkCooldown;
        }
        if (model->GetStat("tutorial") == 10) {
            EventBus::GetInstance()->Post("DrinkChallenge", 0);
            model->SetStat("tutorial", 11);
        }
    } else if (state == kRoleRecVideoGame) {
        if (!barksSuppressed_ && std::rand() % 10 > 4) {
            if (std::rand() % 10 < 7) {
                const int32_t level = model->GetStat("recgamelevel");
                bark = level >= 3   ? PickBarkText("barkOrchardBlade")
                       : level == 2 ? PickBarkText("barkSkywardSprocket")
                       : level == 1 ? PickBarkText("barkRidgebackRun")
                                    : std::string();
            } else {
                bark = PickBarkText("barkGame");
            }
            barkCooldown_ = kStateBarkCooldown;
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
    const bool placed = actor != nullptr && actor->GetPosition().y != kUnplacedY;
    if (!bark.empty() && placed && location != nullptr) {
        const Gantry::Vector2 point{static_cast<float>(location->x), static_cast<float>(location->y)};
        ShowBark(bark, musician, &point);
    }
    if (actor != nullptr && musician->GetTexture() != nullptr)
        appearance.PlayActorAnimation(actor, musician, musician->GetTexture()->idleAnim, true);

    if ((state & kStateRoleBits) != 0 && (state & kStatePractice) == 0 && location != nullptr) {
        if (location->sprite) {
            const bool hide = (location->activities.count(kRoleDj) != 0 && state != kRoleDj) ||
                              (location->activities.count(kRoleKeys) != 0 && state != kRoleKeys);
            location->sprite->SetVisible(!hide);
        }
        int32_t totals[kAttributeCount];
        WorkRecord record;
        if (CurrentSongTotals(state, totals, &record.zeroEnergy)) {
            record.location = location;
            record.activity = state;
            workRecords_.push_back(record);
        }
    }

    // No actor, or no place the room can give: the actor stays where it is.
    if (actor == nullptr || location == nullptr) return;
    if (placed) {
        MoveActorToLocation(location, actor, musician);
    } else {
        const Gantry::Vector2 target{static_cast<float>(location->x), static_cast<float>(location->y)};
        actor->SetPosition({target.x, target.y - kScreenHeight});
        roomRoot_->ReorderChild(actor, kDroppingActorZ);
        const float wait = static_cast<float>(std::rand() % 10) / 25.0f + 0.5f;
        actor->RunAction(Sequence::Create(
            DelayTime::Create(wait), EaseIn::Create(MoveTo::Create(kDropMoveSeconds, target), kDropEaseRate),
            new SceneCall(this, &StudioScene::DressArrivedActor), new SceneCall(this, &StudioScene::ReorderToSlot),
            nullptr));
    }
    actor->SetAnchor(kStandingAnchor);
}

void StudioScene::DressArrivedActor(SceneNode* node) {
    auto* actor = dynamic_cast<MusicianActor*>(node);
    if (actor == nullptr) return;
    MusicianHandle* musician = actor->GetMusician();
    MusicianAppearance::Instance().GetActivitySprite(actor, musician, musician->stateCode);
}

void StudioScene::ReorderToSlot(SceneNode* node) {
    auto* actor = dynamic_cast<MusicianActor*>(node);
    if (actor == nullptr || actor->GetParent() == nullptr) return;
    RoomLocation* location = room_->GetSlots().FindHeldLocation(actor->GetMusician());
    if (location != nullptr) actor->GetParent()->ReorderChild(actor, location->z);
}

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
    int32_t sound = -1;
    for (const ActivitySound& entry : kPracticeSounds)
        if (entry.state == state) sound = entry.sound;
    if (state == kRoleRecSpa) sound = kSoundSpa;
    if (state == kRoleRecVideoGame) {
        const int32_t level = Model().GetStat("recgamelevel");
        sound = level == 3 ? kSoundArcadeLevel3 : level == 2 ? kSoundArcadeLevel2 : kSoundArcade;
    }
    if (sound >= 0) AudioManager::GetInstance().PlaySound(sound, 1);
}

void StudioScene::OnEnergyDrinkGiven(MusicianHandle* musician) {
    drinkGiven_ = true;
    if (MusicianActor* actor = FindMusicianActor(musician)) {
        SpriteNode* drink = new SpriteNode();
        drink->PlayAnimation("DrinkAnimation");
        drink->SetPosition({0.0f, -160.0f});
        actor->AddChild(drink, kDrinkZ, kActorTagDrinkAnimation);
        drink->RunAction(Sequence::Create(DelayTime::Create(kDrinkSeconds), RemoveSelf::Create(), nullptr));
        if (EnergyBarNode* bar = EnergyBarOf(actor)) bar->ShowSegments();
    }
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &StudioScene::ResetDrinkGiven),
                                      kDrinkFlagSeconds, 0);
    if (!barksSuppressed_ && std::rand() % 10 >= 4) {
        ShowBark(PickBarkText("barkEnergyDrink"), musician);
        barkCooldown_ = kStateBarkCooldown;
    }
}

void StudioScene::ResetDrinkGiven(intptr_t) {
    drinkGiven_ = false;
}

void StudioScene::ShowSlotHighlight(MusicianHandle* musician, int32_t index) {
    if (index < 0 || index >= kSlotHighlightCount) return;
    MusicianActor* actor = FindMusicianActor(musician);
    if (actor == nullptr) return;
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
            if (SceneNode* spa = room_->FindNode(name)) z = spa->GetZ();
            break;
        }
        default:
            break;
    }
    SpriteNode* highlight = slotHighlights_[index].Get();
    highlight->StopAllActions();
    highlight->SetScale(1.0f);  // the hub's hide shrinks it
    highlight->SetPosition(at);
    if (highlight->GetParent() != nullptr) highlight->GetParent()->ReorderChild(highlight, z + 1);
    highlight->RunAction(FadeIn::Create(0.25f));
}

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

void StudioScene::ResetRoom() {
    room_->ClearOccupants();
    room_->UpdateInstrumentProps(nullptr);
    room_->RefreshRequirementSprites();
    room_->ClearPurchasedItems();
}

MusicianHandle* StudioScene::RandomBandMember() const {
    const auto& band = Model().GetBand();
    return band.empty() ? nullptr : band[std::rand() % band.size()];
}

MusicianHandle* StudioScene::PickIdleBandMember() const {
    std::vector<MusicianHandle*> idle;
    for (MusicianHandle* musician : Model().GetBand())
        if (musician->stateCode == kRoleIdle) idle.push_back(musician);
    return idle.empty() ? nullptr : idle[std::rand() % idle.size()];
}

MusicianHandle* StudioScene::FindBandMemberByRole(uint32_t mask) const {
    for (MusicianHandle* musician : Model().GetBand())
        if (musician->stateCode != kRoleUnset && (musician->stateCode & mask) != 0) return musician;
    return nullptr;
}

// ===========================================================================
// Touch input

Gantry::Vector2 StudioScene::ToRoom(const Gantry::Vector2& screenPoint) const {
    return camera_ != nullptr ? camera_->ScreenToWorld(screenPoint) : screenPoint;
}

bool StudioScene::OnPointerPressed(const TouchList& touches) {
    if (!loaded_ || touches.empty()) return false;
    const Gantry::Vector2 p = ToRoom(touches.front().position);
    StopCelebration();
    if (hud_ != nullptr) hud_->CloseContextualMenuIfOpen();
    if (speechBubble_) {
        speechBubble_->UpdateTransform();
        float box[4];
        speechBubble_->GetQuadBounds(box);
        HideBark();
        if (p.x >= box[0] && p.x <= box[2] && p.y >= box[1] && p.y <= box[3]) return true;
    }
    if (SceneNode* wanderer = crowd_->GetWanderer(); auto* wanderSprite = dynamic_cast<SpriteNode*>(wanderer)) {
        for (const TouchPoint& touch : touches) {
            if (!ActorContains(wanderSprite, ToRoom(touch.position))) continue;
            if (auto* wander = dynamic_cast<CrowdWanderAction*>(wanderer->GetActionByTag(kCrowdWanderTag)))
                wander->PickDestination();
        }
    }
    pressedActor_ = nullptr;
    dragging_ = false;
    pressPoint_ = p;
    swingVelocity_ = 0.0f;
    for (const auto& actor : actors_)
        if (ActorContains(actor.Get(), p)) pressedActor_ = actor;
    panning_ = false;
    if (pressedActor_) return false;
    if (panEnabled_ && !tablet_) {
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
    const Gantry::Vector2 p = ToRoom(touches.front().position);
    if (panning_) {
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
        const bool far = std::sqrt(moved.x * moved.x + moved.y * moved.y) > kDragThreshold;
        // The arcade and the spa carry the forced bit too, but a player
        // never lifts a musician out of them.
        const bool leisure = state == kRoleRecVideoGame || state == kRoleRecSpa;
        const bool liftable = state == kRoleIdle || ((state & kStatePickUpBits) != 0 && !leisure);
        if (dragEnabled_ && liftable && far) {
            MusicianAppearance::Instance().PickUpActor(actor, musician);
            if (actor->GetParent() != nullptr) actor->GetParent()->ReorderChild(actor, kDraggedActorZ);
            dragging_ = true;
            const MusicianRecord* record = musician->GetRecord();
            constexpr int32_t kLastWorkActivity = 7;
            if (record != nullptr && record->state > kLastWorkActivity)
                if (EnergyBarNode* bar = EnergyBarOf(actor)) bar->ShowSegments();
            AudioManager::GetInstance().PlaySound(kSoundPickUp, kNoLimit);
            if ((state & kStatePractice) != 0) room_->UpdateInstrumentProps(musician);
        }
        if (!dragging_) return;
    }
    const Gantry::Vector2 d = Add(p, {0.0f, kDragHang});
    RefreshDropTargets();
    RoomLocation* location = room_->FindDropLocation(d, true);
    if (location != highlightedSlot_) {
        GlowLocation(highlightedSlot_, false);
        GlowLocation(location, true);
        highlightedSlot_ = location;
    }
    swingInput_ = touches.front().movement;
    actor->SetPosition(Sub(d, roomRoot_->GetPosition()));
}

void StudioScene::RefreshDropTargets() {
    // Drop places are found by their sprites' boxes on screen; between draws
    // (and headless) their world transforms may be stale.
    std::vector<SceneNode*> chain;
    for (RoomLocation* location : room_->GetSlots().GetDynamicLocations()) {
        chain.clear();
        for (SceneNode* node = location->sprite.Get(); node != nullptr; node = node->GetParent()) chain.push_back(node);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->UpdateTransform();
    }
}

void StudioScene::GlowLocation(RoomLocation* location, bool on) {
    if (location != nullptr && location->sprite) SetInstrumentGlow(location->sprite.Get(), on);
}

void StudioScene::PutDownPose(SpriteNode* actor, MusicianHandle* musician) {
    // Back from the held anchor to the standing one without a visible jump.
    const float* rect = actor->GetContentRect();
    const Gantry::Vector2 anchor = actor->GetAnchor();
    Gantry::Vector2 at = actor->GetPosition();
    at.x += (0.5f - anchor.x) * (rect[2] - rect[0]);
    at.y += (1.0f - anchor.y) * (rect[3] - rect[1]);
    actor->SetPosition(at);
    MusicianAppearance::Instance().PutDownActor(actor, musician);
    GlowLocation(highlightedSlot_, false);
    highlightedSlot_ = nullptr;
    actor->RunAction(RotateBy::Create(0.5f, -actor->GetRotation()));
}

void StudioScene::OnPointerReleased(const TouchList& touches) {
    if (!loaded_) return;
    const Gantry::Vector2 p = touches.empty() ? pressPoint_ : ToRoom(touches.front().position);
    if (roomRoot_->GetPosition().y - kRoomRestY > 0.0f) HideBark();
    Gantry::SmartPtr<MusicianActor> actor = pressedActor_;
    if (actor && !dragging_) {
        MusicianHandle* musician = actor->GetMusician();
        const bool sliding = hud_ != nullptr && hud_->IsHudSliding();
        if (!touches.empty() && ActorContains(actor.Get(), p) && !sliding) {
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
        if (flags == kDropRefused || flags == state) {
            RoomLocation* location = room_->AssignLocation(state, musician);
            MoveActorToLocation(location, actor.Get(), musician);
            if (location != nullptr) roomRoot_->ReorderChild(actor.Get(), location->z);
            PlayActivitySound(state);
            const MusicianRecord* record = musician->GetRecord();
            if (EnergyBarNode* bar = EnergyBarOf(actor.Get()); bar != nullptr && record != nullptr) {
                constexpr int32_t kLastWorkActivity = 7;
                if (record->IsRecharging())
                    bar->PulseNextSegment();
                else if (record->state > kLastWorkActivity)
                    bar->FlashSegments(1, BalanceSettings::GetInstance()->practiceTime, record->activityTimer);
            }
        } else {
            Model().SetMusicianState(musician, flags);
            if (Energy(musician) <= 0.0f && (flags & kStatePractice) != 0) {
                if (IHintPrompts* hints = Model().GetSeams().hints) hints->SetMusician(musician);
                EventBus::GetInstance()->Post("freejamZeroEnergy", 0);
            }
        }
        if (flags == 0 || flags == kDropRefused) AudioManager::GetInstance().PlaySound(kSoundPutDown, kNoLimit);
    }
    dragging_ = false;
    pressedActor_ = nullptr;
    panning_ = false;
}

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
    return pressedActor_ ? pressedActor_->GetMusician()->id : -1;
}

void StudioScene::FadeRoomForPan(float rootY) {
    const float alpha = std::clamp(-rootY / 64.0f, 0.2f, 1.0f);
    for (const char* name : {"walls", "speaker_wall", "recording_sign_bg"})
        if (SceneNode* node = room_->FindNode(name)) node->SetOpacity(static_cast<uint8_t>(alpha * 255.0f));
    if (hud_ != nullptr) hud_->SetHudFade(alpha);
}

void StudioScene::UpdateDragSwing() {
    if (!dragging_ || !pressedActor_) return;
    SpriteNode* actor = pressedActor_.Get();
    const float r = actor->GetRotation();
    const float spring = r > 0.0f ? -2.0f : r < 0.0f ? 2.0f : 0.0f;
    if (swingVelocity_ == 0.0f && swingInput_.x == 0.0f) return;
    const float k = 0.6f * std::clamp(swingInput_.x / 2.0f, -5.0f, 5.0f);
    swingVelocity_ = (swingVelocity_ + k + spring) * 0.8f;
    float rotation = std::clamp(r + swingVelocity_, -kSwingLimit, kSwingLimit);
    if (std::fabs(swingVelocity_) < 0.05f) {
        swingVelocity_ = 0.0f;
        rotation = 0.0f;
    }
    swingInput_.x = 0.0f;
    actor->SetRotation(rotation);
}

void StudioScene::UpdateRoomSpring(float dt) {
    if (panning_) return;
    const float y = roomRoot_->GetPosition().y;
    if (y - kRoomRestY <= 0.0f) return;
    float v = (y - kRoomRestY) / (1.0f + 5.0f * dt);
    if (v < 1.0f) v = 0.0f;
    roomRoot_->SetPosition({roomRoot_->GetPosition().x, v + kRoomRestY});
    FadeRoomForPan(v + kRoomRestY);
}

// ===========================================================================
// Work progress

void StudioScene::OnPhaseChanged(uint32_t phase, uint32_t previous, BandModel*, intptr_t) {
    if (!loaded_) return;
    room_->SetRecordingMode(false);
    room_->UpdatePowerProps();
    auto recordingLook = [this] {
        room_->SetVisualisersActive(true);
        room_->SetSpeakerWallPlaying(true);
        room_->SetRecordingSign(true);
    };
    switch (phase) {
        case kPhaseAssignWriters:
            workRecords_.clear();
            barksSuppressed_ = true;
            break;
        case kPhaseAssignRecording:
            workRecords_.clear();
            barkQueueTimer_ = 0.0f;
            break;
        case kPhaseAssignPolisher:
            workRecords_.clear();
            break;
        case kPhaseWriting:
            room_->SetRecordingSign(true);
            QueueWritingBarks();
            break;
        case kPhaseRecording:
            recordingLook();
            if (previous == kPhaseAssignRecording) QueueRecordingBarks();
            crowd_->ResumeAll();
            break;
        case kPhaseSolo:
            recordingLook();
            break;
        case kPhasePolishing:
            recordingLook();
            QueueMixingBarks();
            break;
        case kPhaseWritingDone:
            ShowPhaseScores(false);
            break;
        case kPhaseRecordingDone:
            QueueSongCompleteBarks();
            ShowPhaseScores(true);
            break;
        case kPhasePolishingDone:
            crowd_->PauseAllButWanderer();
            barksSuppressed_ = false;
            idleBarkTimer_ = 0.0f;
            ShowPhaseScores(false);
            break;
        default:
            break;
    }
}

void StudioScene::ShowPhaseScores(bool withBonuses) {
    SongRecord* song = Model().GetCurrentSong();
    for (const WorkRecord& record : workRecords_) {
        int32_t totals[kAttributeCount] = {};
        CurrentSongTotals(record.activity, totals);
        int32_t points = 0;
        for (int32_t total : totals) points += total;
        MusicianHandle* worker = record.location != nullptr ? record.location->occupant : nullptr;
        if (withBonuses && song != nullptr && worker != nullptr)
            for (const SongSolo& bonus : song->solos)
                if (bonus.musician == worker->name) points += bonus.amount;
        ShowPhaseScore(points, FindMusicianActor(worker), 0, record.activity == kRolePolish);
        if (worker == nullptr) continue;
        LocalScriptServer* server = LocalScriptServer::GetInstance();
        if (worker->name == "Kiki Steelcap" && points >= 50) server->SetQuestStatIfBelow("quest_kiki_50_points", 1, -1);
        if (worker->name == "Fugu Tetsuo" && points >= 100 && record.activity == kRoleSinger)
            server->SetQuestStatIfBelow("quest_fugu_sing", 1, -1);
        if (worker->name == "Sweepy Brushtail" && points >= 110 && record.activity == kRoleDrums)
            server->SetQuestStatIfBelow("quest_sweepy_drums", 1, -1);
    }
    AudioManager::GetInstance().PlaySound(kSoundScoreReveal, kNoLimit);
}

void StudioScene::UpdateWork(float dt, float p) {
    const uint32_t phase = Model().GetPhase();
    if (!IsWorkPhase(phase)) return;
    int32_t chance;
    if (phase == kPhaseRecording) {
        chance = static_cast<int32_t>(p * p * 120.0f) + 10;
        barkQueueTimer_ += dt;
    } else {
        chance = static_cast<int32_t>(p * p * 100.0f) + 30;
    }
    if (p < 0.05f) {
        lastEventProgress_ = 0.0f;
    } else if (p - lastEventProgress_ >= 0.05f) {
        lastEventProgress_ = p;
        if (std::rand() % 100 < chance && !workRecords_.empty()) {
            const WorkRecord& record = workRecords_[std::rand() % workRecords_.size()];
            if (record.location != nullptr && record.location->occupant != nullptr)
                SpawnInspiradoPickup(record.location->occupant);
        }
    }
    const float phaseSeconds = static_cast<float>(Model().GetPhaseDuration());
    const float share = 1.0f;
    const float zeroShare = static_cast<float>(BalanceSettings::GetInstance()->zeroPenalty) / 100.0f;
    for (WorkRecord& record : workRecords_) {
        MusicianHandle* worker = record.location != nullptr ? record.location->occupant : nullptr;
        if (worker == nullptr) continue;
        int32_t totals[kAttributeCount];
        if (!CurrentSongTotals(record.activity, totals)) continue;
        const float kept = record.zeroEnergy ? zeroShare : share;
        for (int32_t i = 0; i < kAttributeCount; ++i) {
            const float f = WorkReleaseFraction(p, i, phaseSeconds);
            const int32_t total = totals[i];
            const int32_t target = static_cast<int32_t>(static_cast<float>(total) * f * kept);
            auto chunkOf = [total] {
                const int32_t third = total / 3;
                return std::max(1, third + static_cast<int32_t>(Gantry::RandomGaussian() * third / 3.0f));
            };
            if (record.released[i] < target) {
                int32_t chunk = chunkOf();
                if (static_cast<float>(chunk + record.released[i]) > static_cast<float>(total) * kept)
                    chunk = static_cast<int32_t>(static_cast<float>(total) * kept - record.released[i]);
                ShowWorkIcon(worker, i, chunk, false);
                ShowCableGlows(record.location->path.Get(), i, chunk);
                record.released[i] += chunk;
            } else if (Energy(worker) == 0.0f && record.zeroEnergy) {
                const int32_t lost = static_cast<int32_t>(static_cast<float>(total) * f * (1.0f - kept));
                if (record.fizzled[i] < lost) {
                    const int32_t chunk = std::min(chunkOf(), total - record.fizzled[i]);
                    ShowWorkIcon(worker, i, chunk, true);
                    record.fizzled[i] += chunk;
                }
            }
        }
    }
}

void StudioScene::ShowWorkIcon(MusicianHandle* musician, int32_t attribute, int32_t amount, bool fizzle) {
    MusicianActor* actor = FindMusicianActor(musician);
    if (actor == nullptr || attribute < 0 || attribute >= kAttributeCount) return;
    SceneNode* container = actor->GetChildByTag(kActorTagWorkIcons);
    if (container == nullptr) {
        container = new SceneNode();
        actor->AddChild(container, 0, kActorTagWorkIcons);
    } else {
        for (const auto& older : container->GetChildren())
            if (older->GetTag() != kWorkIconFizzleTag) older->RunAction(MoveBy::Create(0.2f, {0.0f, -50.0f}));
    }
    SpriteNode* icon = NewSprite(fizzle ? kFizzleIcons[attribute] : kSmallIcons[attribute]);
    icon->SetPosition({0.0f, -130.0f});
    icon->SetScale(0.0f);
    container->AddChild(icon, 0, fizzle ? kWorkIconFizzleTag : SceneNode::kNoTag);
    if (!fizzle) {
        LabelNode* label = NewScoreLabel(amount, {50.0f, 45.0f});
        ColourWithAttribute(label, attribute);
        label->SetPosition({52.0f, -4.0f});
        icon->AddChild(label, 0);
        icon->RunAction(Sequence::Create(
            Spawn::Create(ScaleTo::Create(0.2f, 1.0f), MoveBy::Create(0.2f, {0.0f, -60.0f}), nullptr),
            DelayTime::Create(1.25f),
            Spawn::Create(FadeOut::Create(0.2f), MoveBy::Create(0.2f, {0.0f, -60.0f}), nullptr),
            RemoveSelf::Create(), nullptr));
        return;
    }
    const float side = std::rand() % 2 == 0 ? 1.0f : -1.0f;
    const float curve[6] = {130.0f * side, 200.0f, 60.0f * side, -120.0f, 70.0f * side, -120.0f};
    icon->RunAction(EaseIn::Create(RotateBy::Create(0.94f, 40.0f * side), 3.5f));
    icon->RunAction(Sequence::Create(Spawn::Create(ScaleTo::Create(0.2f, 1.0f), BezierMove::Create(0.95f, curve),
                                                   nullptr),
                                     RemoveSelf::Create(), nullptr));
    icon->RunAction(Sequence::Create(DelayTime::Create(0.7f),
                                     Spawn::Create(ScaleTo::Create(0.2f, 0.75f), FadeOut::Create(0.2f), nullptr),
                                     nullptr));
}

void StudioScene::ShowCableGlows(PolylinePath* path, int32_t attribute, int32_t count) {
    int32_t taken = 0;
    // A place without a cable sends its points to the HUD at once.
    if (path != nullptr) {
        const float seconds = static_cast<float>(path->GetTotalLength()) * 1.5f / 500.0f;
        while (taken < count && !glowPool_.empty()) {
            Gantry::SmartPtr<SceneNode> node = glowPool_.back();
            glowPool_.pop_back();
            auto* glow = static_cast<SpriteNode*>(node.Get());
            glow->PlayAnimation("cablespark_colour");
            if (!glow->GetChildren().empty())
                static_cast<SpriteNode*>(glow->GetChildren().front().Get())->PlayAnimation("cablespark_highlights");
            glow->SetVisible(true);
            ColourWithAttribute(glow, attribute);
            glow->SetOpacity(0);
            glow->SetTag(attribute);
            FollowPath* walk = FollowPath::Create(seconds, path);
            walk->SetRelativeTo(roomRoot_.Get());
            glow->RunAction(Sequence::Create(DelayTime::Create(static_cast<float>(taken) * 0.1f),
                                             Spawn::Create(FadeIn::Create(0.05f), walk, nullptr),
                                             new SceneCall(this, &StudioScene::ReturnGlow), nullptr));
            ++taken;
        }
    }
    if (taken < count && hud_ != nullptr) hud_->AddHudCounter(attribute, count - taken);
}

void StudioScene::ReturnGlow(SceneNode* glow) {
    glow->SetVisible(false);
    glowPool_.emplace_back(glow);
    if (hud_ != nullptr) hud_->AddHudCounter(glow->GetTag(), 1);
}

SpriteNode* StudioScene::NextPoolSprite() {
    spritePoolIndex_ = (spritePoolIndex_ + 1) % kSpritePoolSize;
    SpriteNode* sprite = spritePool_[spritePoolIndex_].Get();
    // A sprite still flying from its last use starts over.
    sprite->StopAllActions();
    if (sprite->GetParent() != nullptr) sprite->GetParent()->RemoveChild(sprite, false);
    return sprite;
}

void StudioScene::SpawnInspiradoPickup(MusicianHandle* musician) {
    if (musician == nullptr || musician->counter < 1) return;
    --musician->counter;
    BandModel& model = Model();
    model.IncrementStat("questinspirado", 1, true, false);
    MusicianActor* actor = FindMusicianActor(musician);
    Gantry::Vector2 target;
    // Without the HUD icon on the current screen the pickup has nowhere to
    // fly; the inspirado still counts.
    const bool hasTarget = actor != nullptr && hud_ != nullptr && hud_->FindInspiradoIcon(target);
    if (hasTarget && !spritePool_.empty()) {
        if (camera_ != nullptr) target = camera_->UIToWorld(target);
        const Gantry::Vector2 at = actor->GetPosition();
        const float side = (std::rand() % 10 < 5 || musician->stateCode == kRolePolish) ? -80.0f : 80.0f;
        const float j1 = static_cast<float>(std::rand() % 20 - 10);
        const float j2 = static_cast<float>(std::rand() % 20 - 10);
        const Gantry::Vector2 landing = Add(at, {side + j1, j2});
        const int32_t z = actor->GetZ() + static_cast<int32_t>(j2);

        SpriteNode* pickup = NextPoolSprite();
        pickup->SetOpacity(255);
        pickup->PlayAnimation("Inspirado");
        pickup->SetPosition(Add(at, {0.0f, -50.0f}));
        pickup->SetScale(0.5f);
        roomRoot_->AddChild(pickup, z);
        actor->UpdateTransform();
        float box[4];
        actor->GetQuadBounds(box);
        const Gantry::Vector2 centre{(box[0] + box[2]) * 0.5f, (box[1] + box[3]) * 0.5f};
        const float o = side + j1;
        const Gantry::Vector2 end{target.x - (centre.x + o), target.y - 50.0f - (centre.y + j1)};
        const float curve[6] = {end.x, end.y, o, 50.0f, 0.8f * o + 0.2f * end.x, 0.65f * end.y + 17.5f};
        pickup->RunAction(Sequence::Create(
            Spawn::Create(ScaleTo::Create(0.3f, 1.0f), JumpTo::Create(0.4f, landing, -75.0f, 1), nullptr),
            Spawn::Create(BezierMove::Create(0.55f, curve),
                          Sequence::Create(DelayTime::Create(0.5f), FadeOut::Create(0.05f), nullptr), nullptr),
            RemoveSelf::Create(), nullptr));
        AudioManager::GetInstance().PlaySound(kSoundInspiradoSpawn, 1);

        SpriteNode* shadow = NextPoolSprite();
        shadow->SetOpacity(255);
        shadow->PlayAnimation("InspiradoShadow");
        shadow->SetPosition(at);
        shadow->SetScale(0.5f);
        roomRoot_->AddChild(shadow, z);
        shadow->RunAction(Sequence::Create(
            Spawn::Create(MoveTo::Create(0.4f, landing), ScaleTo::Create(0.3f, 1.0f), nullptr), FadeOut::Create(0.15f),
            DelayTime::Create(0.2f), RemoveSelf::Create(), nullptr));

        PickupRecord record;
        record.sprite = pickup;
        record.shadow = shadow;
        record.timeLeft = kPickupLife;
        pickups_.push_back(record);
    }
    model.IncrementStat("inspirado", 1, false, model.GetPhase() == kPhaseIdle);
}

void StudioScene::UpdatePickups(float dt) {
    for (auto it = pickups_.begin(); it != pickups_.end(); ++it) {
        it->timeLeft -= dt;
        if (it->timeLeft >= 0.0f) continue;
        // One lands per frame; the rest keep their time until the next.
        if (it->kind == 0 && hud_ != nullptr) hud_->ShowInspiradoGain(0.0f);
        if (it->sprite && it->sprite->GetParent() == roomRoot_.Get()) roomRoot_->RemoveChild(it->sprite.Get(), false);
        pickups_.erase(it);
        return;
    }
}

void StudioScene::ShowPhaseScore(int32_t points, SpriteNode* actor, int32_t index, bool polish) {
    if (actor == nullptr) return;
    LabelNode* label = NewScoreLabel(points, {100.0f, 100.0f});
    label->SetPosition(polish ? Gantry::Vector2{64.0f, -145.0f} : Gantry::Vector2{-40.0f, -145.0f});
    label->SetRotation(polish ? 15.0f : -15.0f);
    label->SetScale(3.0f);
    label->SetOpacity(0);
    actor->AddChild(label, 1000);
    const float wait = static_cast<float>(index) * 0.4f;
    label->RunAction(Sequence::Create(
        DelayTime::Create(wait),
        Spawn::Create(EaseIn::Create(ScaleTo::Create(0.5f, 1.0f), 5.0f), FadeIn::Create(0.5f), nullptr),
        DelayTime::Create(7.0f - wait), FadeOut::Create(0.5f), RemoveSelf::Create(), nullptr));
}

const WorkRecord* StudioScene::FindBestWorkRecord() const {
    const WorkRecord* best = nullptr;
    int32_t bestSum = 0;
    for (const WorkRecord& record : workRecords_) {
        int32_t sum = 0;
        for (int32_t released : record.released) sum += released;
        if (best == nullptr || sum >= bestSum) {
            best = &record;
            bestSum = sum;
        }
    }
    return best;
}

int32_t StudioScene::CountPendingPickups() const {
    return static_cast<int32_t>(
        std::count_if(pickups_.begin(), pickups_.end(), [](const PickupRecord& r) { return r.kind == 0; }));
}

// ===========================================================================
// Barks

void StudioScene::ShowBark(const std::string& text, MusicianHandle* musician, const Gantry::Vector2* point) {
    if (musician == nullptr || Model().GetPhase() == 0) return;
    if (!speechBubble_) {
        speechBubble_ = new SpeechBubbleNode();
        AddChild(speechBubble_.Get(), kBubbleZ);
    }
    const uint32_t state = musician->stateCode == kRoleUnset ? kRoleIdle : musician->stateCode;
    int32_t mask = 15;
    if ((state & kRoleDj) != 0)
        mask = 3;
    else if ((Model().GetPhase() & kWorkBarkPhases) != 0 && (state & kStateRoleBits) != 0 &&
             (state & kRoleDrums) == 0)
        mask = 12;

    int32_t tail = 0;
    Gantry::Vector2 at;
    if ((state & kRolePolish) != 0) tail = 1, at = {287.0f, 146.0f};
    if ((state & kRoleWrite) != 0) tail = 2, at = {300.0f, 193.0f};
    if ((state & kRoleKeys) != 0) tail = 4, at = {290.0f, 270.0f};
    if ((state & kRoleDrums) != 0) tail = 1, at = {750.0f, 150.0f};
    if (state == kRoleRecSpa) tail = 2, at = {700.0f, 320.0f};

    MusicianActor* actor = FindMusicianActor(musician);
    if (actor == nullptr) return;
    speechBubble_->SetText(text.c_str());
    if (tail == 0) {
        const Gantry::Vector2 a = Add(point != nullptr ? *point : actor->GetPosition(), roomRoot_->GetPosition());
        const float* rect = speechBubble_->GetContentRect();
        const float w = rect[2] - rect[0], h = rect[3] - rect[1];
        const Gantry::Vector2 placements[4] = {
            {a.x + (w * 0.5f + 0.5f) - 25.0f, a.y - (h * 0.5f - 0.5f) - 100.0f},
            {a.x - (w * 0.5f - 0.5f) + 25.0f, a.y - (h * 0.5f - 0.5f) - 100.0f},
            {a.x - (w * 0.5f + 0.5f) + 25.0f, a.y + 55.0f},
            {a.x + (w * 0.5f + 0.5f) - 25.0f, a.y + 55.0f}};
        int32_t chosen = 3;
        for (int32_t i = 0; i < 4; ++i) {
            const Gantry::Vector2& c = placements[i];
            if ((mask & (1 << i)) != 0 && c.y > 100.0f && c.y < 450.0f && c.x < 800.0f) {
                chosen = i;
                break;
            }
        }
        at = placements[chosen];
        tail = 1 << chosen;
    }
    speechBubble_->SetPosition(at);
    speechBubble_->SetTailType(tail);
    speechBubble_->Show();
    barkCooldown_ = kBarkCooldown;
}

void StudioScene::HideBark() {
    if (!speechBubble_ || speechBubble_->GetActionByTag(kBarkLeavingTag) != nullptr) return;
    speechBubble_->StopAllActions();
    speechBubble_->RunActionWithTag(
        Sequence::Create(Spawn::Create(FadeOut::Create(0.1f), ScaleTo::Create(0.1f, 0.5f), nullptr),
                         MoveTo::Create(0.1f, {2000.0f, 0.0f}), nullptr),
        kBarkLeavingTag);
}

void StudioScene::UpdateBarks(float dt) {
    BandModel& model = Model();
    barkCooldown_ = std::max(0.0f, barkCooldown_ - dt);
    const bool screenOpen = hud_ != nullptr && hud_->HasOpenChild();
    if (barkCooldown_ == 0.0f && !barksSuppressed_ && !screenOpen) {
        LocalScriptServer* server = LocalScriptServer::GetInstance();
        const QuestRecord* quest = server->ShowQuestPrompt();
        if (quest != nullptr) {
            MusicianHandle* speaker =
                quest->owner != nullptr ? model.FindBandMember(quest->owner->name) : PickIdleBandMember();
            if (speaker != nullptr) {
                ShowBark(BarkTexts::Translate(quest->key + "_prompt1"), speaker);
                server->MarkQuestPromptShown(quest);
            }
            idleBarkTimer_ = 0.0f;
        }
        idleBarkTimer_ += dt;
        const BalanceSettings& balance = *BalanceSettings::GetInstance();
        if (idleBarkTimer_ > static_cast<float>(balance.idleBarkDelay)) {
            MusicianHandle* speaker = PickIdleBandMember();
            if (speaker != nullptr && std::rand() % 100 < balance.idleBarkChance)
                ShowBark(PickBarkText("barkIdleFun"), speaker);
            idleBarkTimer_ = 0.0f;
        }
    }
    const uint32_t phase = model.GetPhase();
    if (barkQueue_.empty() || model.GetPauseReasons() != 0 || (phase & (kPhaseSolo | kPhaseSoloDone)) != 0) return;
    barkQueueTimer_ += dt;
    const QueuedBark& front = barkQueue_.front();
    if (front.delay >= barkQueueTimer_) return;
    const QueuedBark bark = front;
    barkQueue_.pop_front();
    barkQueueTimer_ = 0.0f;
    if (!bark.text.empty() && static_cast<float>(std::rand() % 100) / 100.0f <= bark.chance)
        ShowBark(bark.text, bark.musician);
}

void StudioScene::ShowQuestPrompt2(const std::string& quest, MusicianHandle* musician) {
    ShowBark(BarkTexts::Translate(quest + "_prompt2"), musician != nullptr ? musician : PickIdleBandMember());
}

bool StudioScene::BarkOnPurchase(const std::string& itemKey) {
    const auto* entry = std::find_if(std::begin(kPurchaseBarks), std::end(kPurchaseBarks),
                                     [&itemKey](const PurchaseBark& b) { return itemKey == b.item; });
    if (entry == std::end(kPurchaseBarks)) return false;
    const std::string text = PickBarkText(entry->bark);
    if (text.empty()) return false;
    MusicianHandle* speaker = PickIdleBandMember();
    if (speaker == nullptr) return false;
    ShowBark(text, speaker);
    barkCooldown_ = kPurchaseBarkCooldown;
    return true;
}

void StudioScene::ShowBarkForMusician(const std::string& name, const std::string& barkKey) {
    BarkFromNamedMusician(name, PickBarkText(barkKey));
}

void StudioScene::BarkFromNamedMusician(const std::string& name, const std::string& text) {
    if (MusicianHandle* musician = Model().FindBandMember(name)) ShowBark(text, musician);
}

namespace {

float GameSeconds(int32_t seconds) {
    return static_cast<float>(seconds);
}

const char* ScoreBark(int32_t score, const char* good, const char* bad) {
    return score >= 6 ? good : score <= -6 ? bad : nullptr;
}

}  // namespace

void StudioScene::QueueWritingBarks() {
    barkQueue_.clear();
    barkQueueTimer_ = 0.0f;
    MusicianHandle* speaker = FindBandMemberByRole(kRoleWrite);
    const float wait = GameSeconds(BalanceSettings::GetInstance()->gamePhaseDurations0);
    if (Model().GetStat("tutorial") == 3) {
        barkQueue_.push_back({1.5f, speaker, "Writing our first song! That's a lot of pressure!", 1.0f});
        barkQueue_.push_back({wait, speaker, "Phew! I was sweating on that one!", 1.0f});
    } else if (const char* key = ScoreBark(MusicianPhaseScore(speaker), "barkWritingGood", "barkWritingBad")) {
        barkQueue_.push_back({wait, speaker, PickBarkText(key), 0.6f});
    }
}

void StudioScene::QueueRecordingBarks() {
    barkQueue_.clear();
    barkQueueTimer_ = 0.0f;
    std::vector<MusicianHandle*> workers;
    for (const WorkRecord& record : workRecords_)
        workers.push_back(record.location != nullptr ? record.location->occupant : nullptr);
    for (size_t i = 1; i < workers.size(); ++i) std::swap(workers[i], workers[std::rand() % (i + 1)]);
    constexpr float kDelays[] = {1.55f, 5.75f, 4.5f, 5.0f};
    constexpr const char* kTutorialLines[] = {"Here we go! Our first recording session!",
                                              "I can't believe we're actually doing this!", "Sounding pretty good!",
                                              "Agreed! Keep it together."};
    const bool tutorial = Model().GetStat("tutorial") == 3;
    for (size_t k = 0; k < workers.size() && k < std::size(kDelays); ++k) {
        MusicianHandle* worker = workers[k];
        if (worker == nullptr) continue;
        const uint32_t state = worker->stateCode;
        if (tutorial) {
            if ((state & kRoleDj) == 0) barkQueue_.push_back({kDelays[k], worker, kTutorialLines[k], 1.0f});
        } else if ((state & (kRoleDj | kRoleBass)) == 0) {
            const int32_t score = MusicianPhaseScore(worker);
            const char* key = score >= 6 ? "barkRecordingGood" : score <= -6 ? "barkRecordingBad" : "barkRecordingFun";
            barkQueue_.push_back({kDelays[k], worker, PickBarkText(key), 0.25f});
        }
    }
}

void StudioScene::QueueSongCompleteBarks() {
    barkQueue_.clear();
    barkQueueTimer_ = 0.0f;
    MusicianHandle* speaker = FirstNonSingerWorker();
    if (Model().GetStat("ac_number_songs") == 0) {
        barkQueue_.push_back({0.0f, speaker, "Yes! Our first song is ready to mix.", 1.0f});
        return;
    }
    const int32_t quality = RecordingQuality();
    if (quality != 0)
        barkQueue_.push_back({0.0f, speaker, PickBarkText(quality < 0 ? "barkRecordingBad" : "barkRecordingGood"), 1.0f});
}

void StudioScene::QueueMixingBarks() {
    barkQueue_.clear();
    barkQueueTimer_ = 0.0f;
    MusicianHandle* speaker = FindBandMemberByRole(kRolePolish);
    const float wait = GameSeconds(BalanceSettings::GetInstance()->gamePhaseDurations4);
    if (Model().GetStat("tutorial") == 3) {
        barkQueue_.push_back({1.5f, speaker, "Mixing our first song. What an honor!", 1.0f});
        barkQueue_.push_back({wait, speaker, "First song complete! We're officially a band!", 1.0f});
    } else if (const char* key = ScoreBark(MusicianPhaseScore(speaker), "barkMixingGood", "barkMixingBad")) {
        barkQueue_.push_back({wait, speaker, PickBarkText(key), 1.0f});
    }
}

int32_t StudioScene::MusicianPhaseScore(MusicianHandle* musician) const {
    SongRecord* song = Model().GetCurrentSong();
    if (musician == nullptr || song == nullptr) return 0;
    std::string activity = MusicianRoleFlags::NameOf(musician->stateCode == kRoleUnset ? 0 : musician->stateCode);
    if (activity == "write") activity = "writing";
    const auto& band = Model().GetBand();
    float sum = 0.0f;
    for (MusicianHandle* member : band) sum += GetGenreSkillScore(song->genre.c_str(), *member, activity.c_str());
    const float mean = band.empty() ? 0.0f : sum / static_cast<float>(band.size());
    return static_cast<int32_t>(GetGenreSkillScore(song->genre.c_str(), *musician, activity.c_str()) - mean);
}

int32_t StudioScene::RecordingQuality() const {
    // The mean over the workers still in their places; no workers, no verdict.
    int32_t count = 0;
    float sum = 0.0f;
    for (const WorkRecord& record : workRecords_) {
        if (record.location == nullptr || record.location->occupant == nullptr) continue;
        sum += static_cast<float>(MusicianPhaseScore(record.location->occupant));
        ++count;
    }
    if (count == 0) return 0;
    const float mean = sum / static_cast<float>(count);
    return mean <= -5.0f ? -1 : mean < 5.0f ? 0 : 1;
}

MusicianHandle* StudioScene::FirstNonSingerWorker() const {
    MusicianHandle* last = nullptr;
    for (const WorkRecord& record : workRecords_) {
        MusicianHandle* worker = record.location != nullptr ? record.location->occupant : nullptr;
        last = worker;
        if (worker != nullptr && (worker->stateCode & kRoleSinger) == 0) return worker;
    }
    return last;
}

// ===========================================================================
// Solos and effects

void StudioScene::OnGameEvent(const GameEvent* event) {
    if (!loaded_ || event == nullptr) return;
    if (event->name == kSoloStarted) {
        StartSoloVisuals(reinterpret_cast<MusicianHandle*>(event->argument));
    } else if (event->name == kSoloEnding) {
        MusicianHandle* soloist = Model().FindBandMember(Model().GetLastSolo().musician);
        barkQueue_.push_front({0.0f, soloist, PickBarkText("barkSolo"), 0.3f});
    } else if (event->name == kSoloFinished) {
        FinishSolo();
    }
}

void StudioScene::StartSoloVisuals(MusicianHandle* musician) {
    soloist_ = musician;
    MusicianActor* actor = FindMusicianActor(musician);
    if (actor != nullptr) {
        const Gantry::Vector2 at = Add(actor->GetPosition(), roomRoot_->GetPosition());
        spotlightFront_->SetPosition(at);
        spotlightFront_->RunAction(FadeIn::Create(0.5f));
        soloSpotlight_->SetPosition(Add(at, {0.0f, -50.0f}));
        soloSpotlight_->RunAction(FadeIn::Create(0.5f));
    }
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &StudioScene::ZoomToPendingSoloist), 0.3f, 0);
    HideBark();
    if (actor != nullptr)
        if (SceneNode* bar = actor->GetChildByTag(kActorTagEnergyBar)) bar->SetVisible(false);
}

void StudioScene::ZoomToPendingSoloist(intptr_t) {
    ZoomToSoloist(soloist_);
    soloist_ = nullptr;
}

void StudioScene::ZoomToSoloist(MusicianHandle* musician) {
    MusicianActor* actor = FindMusicianActor(musician);
    if (actor != nullptr) {
        constexpr float kZoom = 1.3f;
        const Gantry::Vector2 at = Add(actor->GetPosition(), roomRoot_->GetPosition());
        const Gantry::Vector2 target{kScreenCentre.x - at.x * kZoom, kScreenCentre.y - at.y * kZoom + 38.0f};
        RunAction(EaseExponentialInOut::Create(ScaleTo::Create(0.75f, kZoom)));
        RunAction(EaseExponentialInOut::Create(MoveTo::Create(0.75f, target)));
    }
    panEnabled_ = false;
    if (Model().GetPhase() == kPhaseSolo)
        EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &StudioScene::StartSoloLater), 0.75f, 0);
}

void StudioScene::StartSoloLater(intptr_t) {
    if (hud_ != nullptr) hud_->StartSolo();
}

void StudioScene::FinishSolo() {
    const std::string& name = Model().GetLastSolo().musician;
    MusicianActor* actor = nullptr;
    for (const auto& candidate : actors_)
        if (candidate->GetMusician()->name == name) actor = candidate.Get();
    if (actor == nullptr) return;
    if (SceneNode* bar = actor->GetChildByTag(kActorTagEnergyBar)) bar->SetVisible(true);
    ZoomOutFromSolo();
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &StudioScene::FadeOutSoloSpotlightsLater), 0.3f,
                                      0);
}

void StudioScene::ZoomOutFromSolo() {
    RunAction(EaseExponentialInOut::Create(ScaleTo::Create(0.5f, 1.0f)));
    RunAction(EaseExponentialInOut::Create(MoveTo::Create(0.5f, {0.0f, 0.0f})));
    panEnabled_ = true;
}

void StudioScene::FadeOutSoloSpotlightsLater(intptr_t) {
    FadeOutSoloSpotlights();
}

void StudioScene::FadeOutSoloSpotlights() {
    if (spotlightFront_->GetOpacity() != 255) return;
    spotlightFront_->RunAction(FadeOut::Create(0.5f));
    soloSpotlight_->RunAction(FadeOut::Create(0.5f));
}

void StudioScene::ShowAttributePointsAtSolo(MusicianHandle* musician, int32_t attribute, bool bonus) {
    MusicianActor* actor = FindMusicianActor(musician);
    if (actor == nullptr || attribute < 0 || attribute >= kAttributeCount) return;
    const int32_t tag = bonus ? kActorTagSoloBonusIcons : kActorTagSoloIcons;
    SceneNode* container = actor->GetChildByTag(tag);
    if (container == nullptr) {
        container = new SceneNode();
        actor->AddChild(container, -1, tag);
    }
    SpriteNode* icon = NewSprite(bonus ? kBonusIcons[attribute] : kSmallIcons[attribute]);
    icon->SetPosition({0.0f, -100.0f});
    icon->SetScale(0.0f);
    container->AddChild(icon, 0);
    const float mirror = bonus ? 1.0f : -1.0f;
    const float curve[6] = {240.0f * mirror, 20.0f, 70.0f * mirror, -60.0f, 140.0f * mirror, -90.0f};
    icon->RunAction(Sequence::Create(Spawn::Create(EaseExponentialIn::Create(ScaleTo::Create(0.55f, 3.5f)),
                                                   EaseExponentialIn::Create(BezierMove::Create(0.55f, curve)),
                                                   nullptr),
                                     RemoveSelf::Create(), nullptr));
    AudioManager::GetInstance().PlaySound(kSoundSoloPoint, kNoLimit);
}

void StudioScene::SetMusicianOnFire(MusicianHandle* musician, int32_t attribute) {
    MusicianActor* actor = FindMusicianActor(musician);
    if (actor == nullptr || actor->GetChildByTag(kActorTagFire) != nullptr) return;
    const bool automatic = attribute == -1;
    if (automatic) {
        int32_t values[kAttributeCount];
        musician->GetAttributes(values);
        attribute = static_cast<int32_t>(std::max_element(std::begin(values), std::end(values)) - std::begin(values));
    }
    SpriteNode* glow = new SpriteNode();
    glow->PlayAnimation("onfire_colour");
    glow->SetPosition({0.0f, -145.0f});
    actor->AddChild(glow, -10, kActorTagFire);
    ColourWithAttribute(glow, attribute);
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
    AudioManager::GetInstance().PlaySound(kSoundSoloCatchFire, kNoLimit);
}

bool StudioScene::IsMusicianOnFire(MusicianHandle* musician) const {
    MusicianActor* actor = FindMusicianActor(musician);
    return actor != nullptr && actor->GetChildByTag(kActorTagFire) != nullptr;
}

void StudioScene::EndMusicianOnFire(MusicianHandle* musician) {
    MusicianActor* actor = FindMusicianActor(musician);
    if (actor == nullptr) return;
    if (SceneNode* glow = actor->GetChildByTag(kActorTagFire)) {
        glow->StopAllActions();
        glow->RunAction(Sequence::Create(FadeOut::Create(0.6f), RemoveSelf::Create(), nullptr));
    }
    SetSideSpotlights(musician, 0);
}

void StudioScene::SetSideSpotlights(MusicianHandle* musician, int32_t mode) {
    MusicianActor* actor = FindMusicianActor(musician);
    if (actor == nullptr) {
        if (musician == nullptr && mode == 0) {
            sideLeft_->RunAction(FadeOut::Create(0.15f));
            sideRight_->RunAction(FadeOut::Create(0.15f));
        }
        return;
    }
    const Gantry::Vector2 at = Add(actor->GetPosition(), roomRoot_->GetPosition());
    sideLeft_->SetPosition({at.x - 130.0f, at.y - 400.0f});
    sideRight_->SetPosition({at.x + 130.0f, at.y - 400.0f});
    if (mode == 1) {
        for (auto* light : {sideLeft_.Get(), sideRight_.Get()}) {
            light->SetRotation(0.0f);
            const float turn = light == sideLeft_.Get() ? -45.0f : 45.0f;
            light->RunAction(Sequence::Create(
                DelayTime::Create(0.15f), Spawn::Create(FadeIn::Create(0.15f), RotateTo::Create(0.2f, turn), nullptr),
                nullptr));
        }
        return;
    }
    sideLeft_->SetRotation(-45.0f);
    sideRight_->SetRotation(45.0f);
    sideLeft_->RunAction(FadeOut::Create(0.15f));
    sideRight_->RunAction(FadeOut::Create(0.15f));
}

void StudioScene::ShowCelebration(float seconds) {
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(this, &StudioScene::StopCelebrationLater), seconds,
                                      0);
    if (!celebrationEmitters_.empty()) return;
    ParticleEffectPool& pool = ParticleEffectPool::GetInstance();
    const uint32_t effect = Gantry::HashNameN("rainbow_blade", 13);
    if (pool.HasEffect(effect)) {
        for (int32_t k = 0; k < kCelebrationEmitters; ++k) {
            EmitterInstance* emitter = pool.SpawnEmitter(effect, nullptr, 1);
            if (emitter == nullptr) continue;
            emitter->x = static_cast<float>(k + 1) * kScreenWidth / 5.0f;
            emitter->y = -20.0f;
            emitter->scale = 1.0f;
            celebrationEmitters_.push_back(emitter);
        }
    }
    MusicianAppearance::Instance().excitedFrames = MusicianAppearance::kExcitedFramesAfterFireworks;
}

void StudioScene::StopCelebrationLater(intptr_t) {
    StopCelebration();
}

void StudioScene::StopCelebration() {
    for (EmitterInstance* emitter : celebrationEmitters_) ParticleEffectPool::GetInstance().ReleaseEmitter(emitter);
    celebrationEmitters_.clear();
}

// ===========================================================================
// Hints

void StudioScene::ShowHintMarker(SceneNode* node) {
    if (markers_ == nullptr) return;
    for (int32_t i = 0; i < IHintMarkers::kMarkerCount; ++i) {
        if (markers_->GetMarkerNode(i) != nullptr) continue;
        markers_->SetMarkerNode(i, node);
        return;
    }
}

void StudioScene::ShowSpaHint() {
    hintTo_ = room_->FindNode("spa_1");
    ShowHintMarker(hintTo_.Get());
    panEnabled_ = false;
    dragEnabled_ = true;
    for (const auto& actor : actors_) {
        ShowHintMarker(actor.Get());
        hintFrom_ = actor;
    }
    ShowHintMarker(giantHand_.Get());
}

void StudioScene::ShowLowEnergyHint() {
    hintFrom_ = hintTo_ = nullptr;
    panEnabled_ = false;
    dragEnabled_ = false;
    float least = 100.0f;
    for (const auto& actor : actors_) {
        const float energy = Energy(actor->GetMusician());
        if (energy < least) {
            hintFrom_ = actor;
            least = std::trunc(energy);
        }
    }
    if (!hintFrom_) return;
    ShowHintMarker(hintFrom_.Get());
    ShowHintMarker(giantHand_.Get());
}

void StudioScene::PickHintMusician() {
    float best = 0.0f;
    for (const auto& actor : actors_) {
        if (hintFrom_ && std::rand() % 100 >= 33) continue;
        const float energy = Energy(actor->GetMusician());
        if (energy > best || energy > 4.0f) {
            hintFrom_ = actor;
            best = std::trunc(energy);
        }
    }
}

void StudioScene::RestoreInteraction() {
    dragEnabled_ = true;
    panEnabled_ = true;
    if (markers_ != nullptr)
        for (int32_t i = 0; i < IHintMarkers::kMarkerCount; ++i) markers_->SetMarkerNode(i, nullptr);
    hintFrom_ = hintTo_ = nullptr;
}

SceneNode* StudioScene::FindRoomNode(const char* id) {
    return room_ != nullptr && id != nullptr ? room_->FindNode(id) : nullptr;
}

void StudioScene::AddUnlockedProp(const char* name) {
    if (room_ != nullptr && name != nullptr) room_->AddUnlockedProp(name);
}

void StudioScene::SetCameraPosition(const Gantry::Vector3& position) {
    if (camera_ != nullptr) camera_->Follow(position);
}

void StudioScene::UpdateHintHand(float dt) {
    hintTimer_ += dt;
    if (!giantHand_) return;
    if (!hintFrom_) {
        giantHand_->SetVisible(false);
        return;
    }
    giantHand_->SetVisible(true);
    const Gantry::Vector2 to = hintTo_ ? hintTo_->GetPosition() : Gantry::Vector2{};
    giantHand_->SetPosition(HintHandOffset(hintFrom_->GetPosition(), hintTo_ ? &to : nullptr, hintTimer_));
}

}  // namespace Tunemoor
