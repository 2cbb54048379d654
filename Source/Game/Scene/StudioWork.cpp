/*
 * Turns the current song's attribute totals into what the player sees while the band works: icons
 * over the musicians, sparks along the cables, HUD counters and inspirado pickups. Update compares
 * what each work record has released with what is due at the phase's progress and shows the
 * difference in chunks. A spark carries one point and pays it to the HUD when its walk ends;
 * points without a spark are paid at once. Sparks and pickup sprites come from pools that Load
 * fills, so Load has to run first. UpdatePickups retires the pickups on a timer of its own, and
 * ShowPhaseScores sums up the phase.
 */
#include "Source/Game/Scene/StudioWork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/GameCamera.h"
#include "Source/Game/Scene/PolylinePath.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Scene/StudioSceneKit.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/math/Random.h"

namespace Tunemoor {

using StudioKit::Add;
using StudioKit::ColourWithAttribute;
using StudioKit::Energy;
using StudioKit::Model;
using StudioKit::NewSprite;

namespace {

// Indexed by attribute, in the same order as kSmallIcons.
constexpr const char* kFizzleIcons[] = {"icon_lyrics_fizzler.png", "icon_creativity_fizzler.png",
                                        "icon_melody_fizzler.png", "icon_rhythm_fizzler.png",
                                        "icon_polish_fizzler.png"};
constexpr const char* kLabelFont = "fontstruetype/default-font.ttf";
constexpr int32_t kLabelAlignment = 13;
constexpr float kLabelFontSize = 35.0f;
constexpr uint8_t kOutlineColour[4] = {0, 0, 0, 255};
const Gantry::Vector2 kGlowContainerPosition{-480.0f, 130.0f};
// Matches the pickup's actions in SpawnInspiradoPickup: a 0.4 second jump plus a 0.55 second
// flight or fade. Change them together.
constexpr float kPickupLife = 0.95f;

// A work icon: where it starts over its musician, how far it rises when it
// comes and again as it fades, how far each newer one lifts it, and its
// "+N" label beside it.
const Gantry::Vector2 kWorkIconStart{0.0f, -130.0f};
constexpr float kWorkIconRise = -60.0f;
constexpr float kWorkIconStep = -50.0f;
constexpr float kWorkIconMoveTime = 0.2f;
const Gantry::Vector2 kWorkLabelBox{50.0f, 45.0f};
const Gantry::Vector2 kWorkLabelPosition{52.0f, -4.0f};

constexpr int32_t kSoundInspiradoSpawn = 9;
constexpr int32_t kSoundScoreReveal = 162;

// The 24 bytes suffice for any value: a plus sign, at most 11 characters of number and the
// terminator make 13. The caller has to add the label to a parent.
LabelNode* NewScoreLabel(int32_t points, const Gantry::Vector2& box) {
    char text[24];
    std::snprintf(text, sizeof text, "+%d", points);
    LabelNode* label = new LabelNode();
    label->Init(text, box, kLabelAlignment, kLabelFont, kLabelFontSize, 0, 0);
    label->SetStroke(2.0f, kOutlineColour);
    return label;
}

}  // namespace

// Writes to totals and zeroEnergy only on success; with no song, or no entry for the activity,
// both keep what the caller put there. A missing exhaustion entry counts as not exhausted.
bool CurrentSongTotals(uint32_t activity, int32_t totals[kAttributeCount], bool* zeroEnergy) {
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

// Gives the share of an attribute's points due at this progress. Each attribute starts one second
// after the one before it, and all ramps are equally long, so the last one ends exactly with the
// phase.
float WorkReleaseFraction(float progress, int32_t attribute, float phaseSeconds) {
    constexpr float kStagger = kAttributeCount - 1;
    // In a 20 second phase attribute 2 starts at progress 0.1 and its ramp spans 1 - 4 / 20 = 0.8,
    // so at progress 0.5 it gives 0.4 / 0.8 = 0.5 and it is complete at 0.9.
    const float f =
        (progress - static_cast<float>(attribute) / phaseSeconds) / (1.0f - kStagger / phaseSeconds);
    // A phase as long as the stagger, at an attribute's own second, or one of
    // no length divides nothing by nothing. There the attribute starts and
    // is due whole in the same instant: all of it, not a number that no
    // point count can take.
    if (std::isnan(f)) return 1.0f;
    // Before an attribute's start the value is negative and after its end above 1. The clamp would
    // let a NaN through, hence the test before it.
    return std::clamp(f, 0.0f, 1.0f);
}

void StudioWork::Load(SceneNode* roomRoot) {
    glowContainer_ = new SpriteNode();
    glowContainer_->SetPosition(kGlowContainerPosition);
    roomRoot->AddChild(glowContainer_.Get(), 0);
    for (int32_t i = 0; i < kGlowPoolSize; ++i) {
        Gantry::SmartPtr<SpriteNode> glow(NewSprite("attribute_glow.png"));
        // Has to stay the glow's first child: ShowCableGlows takes the front child as the
        // highlight to animate.
        SpriteNode* highlight = NewSprite("cablehighlight_1.png");
        glow->SetAnchor({0.5f, 0.75f});
        highlight->SetAnchor({0.5f, 0.75f});
        glow->AddChild(highlight, 0);
        glow->SetVisible(false);
        glowContainer_->AddChild(glow.Get(), 0);
        // The container keeps each glow as a child while the pool lists only the idle ones, so a
        // glow taken from the pool stays in the scene.
        glowPool_.push_back(glow);
    }
    // NextPoolSprite steps before it reads, so -1 makes the first sprite handed out number 0.
    spritePoolIndex_ = -1;
    spritePool_.clear();
    for (int32_t i = 0; i < kSpritePoolSize; ++i) spritePool_.emplace_back(new SpriteNode());
}

// The glows go with their container; pool sprites hang directly on the room root while in use and
// are removed one by one.
void StudioWork::Unload(SceneNode* roomRoot) {
    roomRoot->RemoveChild(glowContainer_.Get(), true);
    for (auto& sprite : spritePool_) roomRoot->RemoveChild(sprite.Get(), true);
}

void StudioWork::ShowPhaseScores(bool withBonuses) {
    SongRecord* song = Model().GetCurrentSong();
    for (const WorkRecord& record : records_) {
        // Starts at zero because CurrentSongTotals leaves it alone on failure; such a record
        // scores 0.
        int32_t totals[kAttributeCount] = {};
        CurrentSongTotals(record.activity, totals);
        int32_t points = 0;
        for (int32_t total : totals) points += total;
        MusicianHandle* worker = record.location != nullptr ? record.location->occupant : nullptr;
        // Solo amounts are matched by the musician's name and also count towards the quest limits
        // below. Totals of 10, 20, 0, 5 and 15 with a solo of 12 make 62.
        if (withBonuses && song != nullptr && worker != nullptr)
            for (const SongSolo& bonus : song->solos)
                if (bonus.musician == worker->name) points += bonus.amount;
        // Index 0 means no wait, so all the scores appear together.
        ShowPhaseScore(points, scene_.FindMusicianActor(worker), 0, record.activity == kRolePolish);
        if (worker == nullptr) continue;
        IPlayerProgress& progress = Model().Progress();
        if (worker->name == "Kiki Steelcap" && points >= 50) progress.SetQuestStat("quest_kiki_50_points", 1);
        if (worker->name == "Fugu Tetsuo" && points >= 100 && record.activity == kRoleSinger)
            progress.SetQuestStat("quest_fugu_sing", 1);
        if (worker->name == "Sweepy Brushtail" && points >= 110 && record.activity == kRoleDrums)
            progress.SetQuestStat("quest_sweepy_drums", 1);
    }
    AudioManager::GetInstance().PlaySound(kSoundScoreReveal, StudioKit::kNoLimit);
}

// Takes the phase's progress and does two separate jobs: a chance of a pickup, then the release of
// points for each occupied place.
void StudioWork::Update(float p) {
    const uint32_t phase = Model().GetPhase();
    if (!IsWorkPhase(phase)) return;
    // A phase of no length reports nothing over nothing for its progress:
    // the chance starts from none there, not from a number no int can take.
    const float drawn = std::isnan(p) ? 0.0f : p;
    int32_t chance;
    if (phase == kPhaseRecording) {
        // The chance in percent grows with the square of the progress: at 0.5 it is 30 + 10 = 40
        // here and 25 + 30 = 55 in the other work phases. At full progress both reach 130, which
        // always succeeds.
        chance = static_cast<int32_t>(drawn * drawn * 120.0f) + 10;
    } else {
        chance = static_cast<int32_t>(drawn * drawn * 100.0f) + 30;
    }
    // The start of a phase resets the mark left by the last one. After that there is one roll for
    // each 0.05 of progress, and a jump from 0.1 to 0.3 still gives only one. A NaN fails both
    // tests and rolls nothing.
    if (p < 0.05f) {
        lastEventProgress_ = 0.0f;
    } else if (p - lastEventProgress_ >= 0.05f) {
        lastEventProgress_ = p;
        // The test for records guards the modulo by their count. A roll that picks an empty place
        // is simply lost.
        if (SceneRand() % 100 < chance && !records_.empty()) {
            const WorkRecord& record = records_[SceneRand() % records_.size()];
            if (record.location != nullptr && record.location->occupant != nullptr)
                SpawnInspiradoPickup(record.location->occupant);
        }
    }
    const float phaseSeconds = static_cast<float>(Model().GetPhaseDuration());
    const float share = 1.0f;
    const float zeroShare = static_cast<float>(BalanceSettings::GetInstance()->zeroPenalty) / 100.0f;
    for (WorkRecord& record : records_) {
        MusicianHandle* worker = record.location != nullptr ? record.location->occupant : nullptr;
        if (worker == nullptr) continue;
        int32_t totals[kAttributeCount];
        if (!CurrentSongTotals(record.activity, totals)) continue;
        // The part of the total an exhausted worker still delivers; the rest fizzles. With a
        // zeroPenalty of 25 and a total of 40, 10 points are released and 30 are due to fizzle.
        const float kept = record.zeroEnergy ? zeroShare : share;
        for (int32_t i = 0; i < kAttributeCount; ++i) {
            const float f = WorkReleaseFraction(p, i, phaseSeconds);
            const int32_t total = totals[i];
            const int32_t target = static_cast<int32_t>(static_cast<float>(total) * f * kept);
            // About a third of the total, varied by a Gaussian a third as wide, and at least 1 so
            // that small totals still move. A total of 30 with a draw of 1 gives 10 + 3 = 13.
            auto chunkOf = [total] {
                const int32_t third = total / 3;
                return std::max(1, third + static_cast<int32_t>(Gantry::RandomGaussian() * third / 3.0f));
            };
            // At most one chunk per attribute goes out in a call. It may run ahead of the target,
            // and then nothing more is released until the target passes it.
            if (record.released[i] < target) {
                int32_t chunk = chunkOf();
                // Trims the last chunk to the share kept: with 26 of 30 released, a chunk of 10
                // becomes 4. As released is below the target here, at least 1 is left.
                if (static_cast<float>(chunk + record.released[i]) > static_cast<float>(total) * kept)
                    chunk = static_cast<int32_t>(static_cast<float>(total) * kept - record.released[i]);
                ShowWorkIcon(worker, i, chunk, false);
                ShowCableGlows(record.location->path.Get(), i, chunk);
                record.released[i] += chunk;
            } else if (Energy(worker) == 0.0f && record.zeroEnergy) {
                // Reached only when the release has caught up. Lost points get an icon but no
                // spark, so they never reach the HUD counter.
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

// The icons gather in a tagged container on the figure, made on first use. The amount is shown
// only on a normal icon; a fizzling one has no label.
void StudioWork::ShowWorkIcon(MusicianHandle* musician, int32_t attribute, int32_t amount, bool fizzle) {
    MusicianActor* actor = scene_.FindMusicianActor(musician);
    if (actor == nullptr || attribute < 0 || attribute >= kAttributeCount) return;
    SceneNode* container = actor->GetChildByTag(kActorTagWorkIcons);
    if (container == nullptr) {
        container = new SceneNode();
        actor->AddChild(container, 0, kActorTagWorkIcons);
    } else {
        // Older icons step up; a fizzling one keeps to its own curve.
        for (const auto& stepping : container->GetChildren())
            if (stepping->GetTag() != kWorkIconFizzleTag)
                stepping->RunAction(MoveBy::Create(kWorkIconMoveTime, {0.0f, kWorkIconStep}));
    }
    SpriteNode* icon = NewSprite(fizzle ? kFizzleIcons[attribute] : StudioKit::kSmallIcons[attribute]);
    icon->SetPosition(kWorkIconStart);
    icon->SetScale(0.0f);
    container->AddChild(icon, 0, fizzle ? kWorkIconFizzleTag : SceneNode::kNoTag);
    if (!fizzle) {
        LabelNode* label = NewScoreLabel(amount, kWorkLabelBox);
        ColourWithAttribute(label, attribute);
        label->SetPosition(kWorkLabelPosition);
        icon->AddChild(label, 0);
        // The icon comes to rest at -130 - 60 = -190, and the next one lifts it to -240. It lives
        // 0.2 + 1.25 + 0.2 = 1.65 seconds.
        const Gantry::Vector2 rise{0.0f, kWorkIconRise};
        icon->RunAction(Sequence::Create(Spawn::Create(ScaleTo::Create(kWorkIconMoveTime, 1.0f),
                                                       MoveBy::Create(kWorkIconMoveTime, rise), nullptr),
                                         DelayTime::Create(1.25f),
                                         Spawn::Create(FadeOut::Create(kWorkIconMoveTime),
                                                       MoveBy::Create(kWorkIconMoveTime, rise), nullptr),
                                         RemoveSelf::Create(), nullptr));
        return;
    }
    const float side = SceneRand() % 2 == 0 ? 1.0f : -1.0f;
    const float curve[6] = {130.0f * side, 200.0f, 60.0f * side, -120.0f, 70.0f * side, -120.0f};
    // Three actions run side by side: a spin, the flight with its removal after 0.95 seconds, and
    // a fade that ends at 0.9, before the icon goes.
    icon->RunAction(EaseIn::Create(RotateBy::Create(0.94f, 40.0f * side), 3.5f));
    icon->RunAction(Sequence::Create(
        Spawn::Create(ScaleTo::Create(0.2f, 1.0f), BezierMove::Create(0.95f, curve), nullptr),
        RemoveSelf::Create(), nullptr));
    icon->RunAction(Sequence::Create(
        DelayTime::Create(0.7f), Spawn::Create(ScaleTo::Create(0.2f, 0.75f), FadeOut::Create(0.2f), nullptr),
        nullptr));
}

// Spends the count in single points, one spark each while the pool lasts. With a count of 8 and 5
// idle glows, 5 points travel and 3 go to the HUD now, so the counter still gains 8 in the end.
void StudioWork::ShowCableGlows(PolylinePath* path, int32_t attribute, int32_t count) {
    int32_t taken = 0;
    // A place without a cable sends its points to the HUD at once.
    if (path != nullptr) {
        // The walk's time follows the cable's length at a fixed pace: a length of 1000 takes 3
        // seconds.
        const float seconds = static_cast<float>(path->GetTotalLength()) * 1.5f / 500.0f;
        while (taken < count && !glowPool_.empty()) {
            Gantry::SmartPtr<SceneNode> node = glowPool_.back();
            glowPool_.pop_back();
            auto* glow = static_cast<SpriteNode*>(node.Get());
            glow->PlayAnimation("cablespark_colour");
            if (!glow->GetChildren().empty())
                static_cast<SpriteNode*>(glow->GetChildren().front().Get())
                    ->PlayAnimation("cablespark_highlights");
            glow->SetVisible(true);
            ColourWithAttribute(glow, attribute);
            glow->SetOpacity(0);
            // Carries the attribute to ReturnGlow, which is given only the node.
            glow->SetTag(attribute);
            FollowPath* walk = FollowPath::Create(seconds, path);
            // The glow's parent is the offset container, so the walk is told to take the path
            // relative to the room root.
            walk->SetRelativeTo(scene_.GetRoomRoot());
            // Sparks of one chunk leave 0.1 seconds apart. The return has to be the last step, or
            // the glow would be back in the pool while still walking.
            glow->RunAction(Sequence::Create(
                DelayTime::Create(static_cast<float>(taken) * 0.1f),
                Spawn::Create(FadeIn::Create(0.05f), walk, nullptr),
                new StudioKit::PieceCall<StudioWork>(this, &StudioWork::ReturnGlow), nullptr));
            ++taken;
        }
    }
    if (IStudioHud* hud = scene_.GetHud(); taken < count && hud != nullptr)
        hud->AddHudCounter(attribute, count - taken);
}

// Puts the glow back even without a HUD, since otherwise the pool would run dry; only the point's
// display is skipped.
void StudioWork::ReturnGlow(SceneNode* glow) {
    glow->SetVisible(false);
    glowPool_.emplace_back(glow);
    if (IStudioHud* hud = scene_.GetHud()) hud->AddHudCounter(glow->GetTag(), 1);
}

// Hands the sprites out in a ring, so the one used longest ago comes next even if it is still
// shown. It is detached first, so the caller can add it to a parent anew. The pool must not be
// empty.
SpriteNode* StudioWork::NextPoolSprite() {
    spritePoolIndex_ = (spritePoolIndex_ + 1) % kSpritePoolSize;
    SpriteNode* sprite = spritePool_[spritePoolIndex_].Get();
    // A sprite still flying from its last use starts over.
    sprite->StopAllActions();
    if (sprite->GetParent() != nullptr) sprite->GetParent()->RemoveChild(sprite, false);
    return sprite;
}

void StudioWork::SpawnInspiradoPickup(MusicianHandle* musician) {
    // The musician's counter is the number of pickups still to give; at 0 nothing is shown or
    // counted.
    if (musician == nullptr || musician->counter < 1) return;
    --musician->counter;
    BandModel& model = Model();
    model.IncrementStat("questinspirado", 1, true, false);
    MusicianActor* actor = scene_.FindMusicianActor(musician);
    if (actor != nullptr && !spritePool_.empty()) {
        // Without the HUD icon on the current screen the pickup has nowhere to
        // fly: it pops out and fades where it lands, and its gain still lands.
        Gantry::Vector2 target;
        IStudioHud* hud = scene_.GetHud();
        const bool hasTarget = hud != nullptr && hud->FindInspiradoIcon(target);
        // The icon's point is in UI units while the pickup flies in the world, so the camera
        // converts it.
        if (hasTarget)
            if (const GameCamera* camera = scene_.GetCamera()) target = camera->UIToWorld(target);
        const Gantry::Vector2 at = actor->GetPosition();
        // Someone on polish always drops to the -80 side; for the others the sides are even. The
        // jitter then runs from -10 to 9.
        const float side = (SceneRand() % 10 < 5 || musician->stateCode == kRolePolish) ? -80.0f : 80.0f;
        const float j1 = static_cast<float>(SceneRand() % 20 - 10);
        const float j2 = static_cast<float>(SceneRand() % 20 - 10);
        const Gantry::Vector2 landing = Add(at, {side + j1, j2});
        // The same jitter moves the landing's y and its z, so a pickup that lands lower on the
        // screen is also drawn further forward.
        const int32_t z = actor->GetZ() + static_cast<int32_t>(j2);

        SpriteNode* pickup = NextPoolSprite();
        pickup->SetOpacity(255);
        pickup->PlayAnimation("Inspirado");
        pickup->SetPosition(Add(at, {0.0f, -50.0f}));
        pickup->SetScale(0.5f);
        SceneNode* roomRoot = scene_.GetRoomRoot();
        roomRoot->AddChild(pickup, z);
        // Brings the transform up to date first, because the quad's bounds are read from it next.
        actor->UpdateTransform();
        float box[4];
        actor->GetQuadBounds(box);
        const Gantry::Vector2 centre{(box[0] + box[2]) * 0.5f, (box[1] + box[3]) * 0.5f};
        const float o = side + j1;
        // The flight's end is an offset and not a position, hence the subtraction of the figure's
        // centre and the drop's offset.
        const Gantry::Vector2 end{target.x - (centre.x + o), target.y - 50.0f - (centre.y + j1)};
        const float curve[6] = {end.x, end.y, o, 50.0f, 0.8f * o + 0.2f * end.x, 0.65f * end.y + 17.5f};
        // Lasts 0.55 seconds, the same as the flight, so the pickup's life is equal with and
        // without a target.
        TimedAction* fade = Sequence::Create(DelayTime::Create(0.5f), FadeOut::Create(0.05f), nullptr);
        pickup->RunAction(Sequence::Create(
            Spawn::Create(ScaleTo::Create(0.3f, 1.0f), JumpTo::Create(0.4f, landing, -75.0f, 1), nullptr),
            hasTarget ? Spawn::Create(BezierMove::Create(0.55f, curve), fade, nullptr) : fade,
            RemoveSelf::Create(), nullptr));
        AudioManager::GetInstance().PlaySound(kSoundInspiradoSpawn, 1);

        SpriteNode* shadow = NextPoolSprite();
        shadow->SetOpacity(255);
        shadow->PlayAnimation("InspiradoShadow");
        shadow->SetPosition(at);
        shadow->SetScale(0.5f);
        roomRoot->AddChild(shadow, z);
        shadow->RunAction(Sequence::Create(
            Spawn::Create(MoveTo::Create(0.4f, landing), ScaleTo::Create(0.3f, 1.0f), nullptr),
            FadeOut::Create(0.15f), DelayTime::Create(0.2f), RemoveSelf::Create(), nullptr));

        PickupRecord record;
        record.sprite = pickup;
        record.shadow = shadow;
        record.timeLeft = kPickupLife;
        pickups_.push_back(record);
    }
    // Stands outside the block above, so the gain counts at once and also when the musician has no
    // figure.
    model.IncrementStat("inspirado", 1, false, model.GetPhase() == kPhaseIdle);
}

// The timer, not the sprite's action, decides when a pickup counts as collected.
void StudioWork::UpdatePickups(float dt) {
    for (auto it = pickups_.begin(); it != pickups_.end(); ++it) {
        it->timeLeft -= dt;
        if (it->timeLeft >= 0.0f) continue;
        // One lands per frame; the rest keep their time until the next.
        if (IStudioHud* hud = scene_.GetHud(); it->kind == 0 && hud != nullptr) hud->ShowInspiradoGain(0.0f);
        SceneNode* roomRoot = scene_.GetRoomRoot();
        // The sprite's own RemoveSelf falls due at about the same moment, so it may have left the
        // room already.
        if (it->sprite && it->sprite->GetParent() == roomRoot) roomRoot->RemoveChild(it->sprite.Get(), false);
        pickups_.erase(it);
        // The erase has made the iterator invalid, so the loop must not go on.
        return;
    }
}

void StudioWork::ShowPhaseScore(int32_t points, SpriteNode* actor, int32_t index, bool polish) {
    if (actor == nullptr) return;
    LabelNode* label = NewScoreLabel(points, {100.0f, 100.0f});
    label->SetPosition(polish ? Gantry::Vector2{64.0f, -145.0f} : Gantry::Vector2{-40.0f, -145.0f});
    label->SetRotation(polish ? 15.0f : -15.0f);
    label->SetScale(3.0f);
    label->SetOpacity(0);
    actor->AddChild(label, 1000);
    // The wait is taken off the hold again, so a label lasts 8 seconds at any index: for index 2,
    // 0.8 + 0.5 + 6.2 + 0.5.
    const float wait = static_cast<float>(index) * 0.4f;
    label->RunAction(Sequence::Create(
        DelayTime::Create(wait),
        Spawn::Create(EaseIn::Create(ScaleTo::Create(0.5f, 1.0f), 5.0f), FadeIn::Create(0.5f), nullptr),
        DelayTime::Create(7.0f - wait), FadeOut::Create(0.5f), RemoveSelf::Create(), nullptr));
}

// Ranks by points released, leaving fizzled ones out. On a tie the later record wins, and with no
// records the result is null. The pointer leads into records_ and holds only until that list
// changes.
const WorkRecord* StudioWork::FindBestRecord() const {
    const WorkRecord* best = nullptr;
    int32_t bestSum = 0;
    for (const WorkRecord& record : records_) {
        int32_t sum = 0;
        for (int32_t released : record.released) sum += released;
        if (best == nullptr || sum >= bestSum) {
            best = &record;
            bestSum = sum;
        }
    }
    return best;
}

// A pickup counts until UpdatePickups erases its record, whatever its sprite shows by then.
int32_t StudioWork::CountPendingPickups() const {
    return static_cast<int32_t>(
        std::count_if(pickups_.begin(), pickups_.end(), [](const PickupRecord& r) { return r.kind == 0; }));
}

}  // namespace Tunemoor
