/*
 * Draws the musicians in the studio: it picks an animation from the activity code, hangs shadow,
 * props and energy bar on the actor as tagged children, and finds label and portrait frames.
 * IdleStep may start an idle gesture and then calls RefreshActor, which redraws through
 * GetActivitySprite when the actor has no animation left. GetActivitySprite plays the animation
 * first and adds the props afterwards, because starting a new animation clears the old ones. The
 * shared excitedFrames counter drives the excited gesture, and the musician in heldMusician is
 * left out of the idle drawing.
 */
#include "Source/Game/Scene/MusicianAppearance.h"

#include <cstdlib>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/EnergyBarNode.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SceneRandom.h"

namespace Tunemoor {

namespace {

// Activity bits beside the role: practice, second and third performer.
constexpr uint32_t kAppearanceVariantBits = kRolePractice | kRoleSecond | kRoleThird;
// ShowPracticeEnergy tests this bit before the practice bit, so it decides when both are set.
constexpr uint32_t kForcedActivityBit = 0x80000;
// Both ends belong to the range: a record state from 8 to 14 makes a falling energy bar flash.
constexpr int32_t kFirstPracticeActivity = 8;
constexpr int32_t kLastPracticeActivity = 14;
// RefreshActor leaves a musician in this record state alone.
constexpr int32_t kActivityRecording = 2;
// One chance in 256 of a genre flourish per idle frame.
constexpr int kFlourishMask = 0x1F70;

constexpr const char* kUnknownLabelIcon = "labl_selfpublish.png";
constexpr const char* kUnknownLabelMask = "labl_selfpublish_mask.png";
// Put before the plain animation name, without the sprite id, so all musicians share the shadow of
// a pose: "writing" uses "_SHADOW_writing".
constexpr const char* kShadowPrefix = "_SHADOW_";
constexpr float kShadowScale = 1.1f;
const Gantry::Vector2 kStandingAnchor{0.5f, 1.0f};
const Gantry::Vector2 kCarriedAnchor{0.469f, 0.118f};
constexpr float kCarriedScale = 1.5f;
// Equal to the y share of kCarriedAnchor.
constexpr float kCarriedBarShare = 0.118f;
constexpr float kBarLift = 2.0f;
// The two places where a singer stands at the room's microphone stand.
const Gantry::Vector2 kMicrophoneSpots[] = {{-17.0f, 353.0f}, {256.0f, 481.0f}};
const Gantry::Vector2 kMicrophoneOffset{-72.0f, 12.0f};
const Gantry::Vector2 kPropOffset{0.0f, -3.0f};
const Gantry::Vector2 kDrumsticksOffset{4.0f, -7.0f};
const Gantry::Vector2 kSpaBubblesOffset{-21.0f, -41.0f};
// Serves as both the wait and the fade time, so the bubbles are fully visible after 0.5 + 0.5 =
// 1.0.
constexpr float kSpaBubblesDelay = 0.5f;

float AppearanceContentHeight(const SceneNode* node) {
    const float* rect = node->GetContentRect();
    return rect[3] - rect[1];
}

Gantry::SmartPtr<Gantry::SpriteFrame> Frame(const std::string& name) {
    return Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(name.c_str());
}

// Drops one trailing 2 or 3, so that numbered forms of an activity share one animation name.
std::string ActivityName(uint32_t base) {
    std::string name = MusicianRoleFlags::NameOf(base);
    if (!name.empty() && (name.back() == '2' || name.back() == '3')) name.pop_back();
    return name;
}

}  // namespace

// Each row holds icon, mask and portrait under the label's exact name; a name spelt differently
// gets the fallback art.
MusicianAppearance::MusicianAppearance() {
    labelArt_ = {
        {"Self publish",
         {"lablicon_selfpublish.png", "lablicon_selfpublish_mask.png@2x", "lablicon_selfpublish.png"}},
        {"Split Lip Records", {"lablicon_splitlip.png", "lablicon_splitlip_mask.png@2x", "lb_chr_punk.png"}},
        {"Rock Monster Records",
         {"lablicon_rockmonster.png", "lablicon_rockmonster_mask.png@2x", "lb_chr_rock.png"}},
        {"Shadow Forged Metal",
         {"lablicon_shadowforged.png", "lablicon_shadowforged_mask.png@2x", "lb_chr_metal.png"}},
        {"Big Money Beats", {"lablicon_bigmoney.png", "lablicon_bigmoney_mask.png@2x", "lb_chr_urban.png"}},
        {"Sub-Subterranean Music",
         {"lablicon_subsub.png", "lablicon_subsub_mask.png@2x", "lb_chr_electro.png"}},
        {"Six Billion Sounds", {"lablicon_sixbill.png", "lablicon_sixbill_mask.png@2x", "lb_chr_world.png"}},
        {"Jelly Roll Jazz", {"lablicon_jellyroll.png", "lablicon_jellyroll_mask.png@2x", "lb_chr_jazz.png"}},
        {"Dusty Boot Tunes",
         {"lablicon_dustyboot.png", "lablicon_dustyboot_mask.png@2x", "lb_chr_country.png"}},
        {"Overfed Anthem Corp.", {"lablicon_overfed.png", "lablicon_overfed_mask.png@2x", "lb_chr_pop.png"}},
        // The label's other written form is a row of its own.
        {"Overfed Athem Corp.", {"labl_overfed.png", "labl_overfed_mask.png@2x", "lb_chr_pop.png"}},
    };
}

// Allocated once and never deleted, so it can still be used while other static objects are
// destroyed at exit.
MusicianAppearance& MusicianAppearance::Instance() {
    static MusicianAppearance* instance = new MusicianAppearance;
    return *instance;
}

// labelArt_ is kept, because only the constructor fills it.
void MusicianAppearance::ResetForTests() {
    MusicianAppearance& a = Instance();
    a.looks_.clear();
    a.excitedFrames = 0;
    a.heldMusician = nullptr;
    a.room_ = nullptr;
}

// Only hits are cached, so an id that was not found is looked up again next time. The cache holds
// pointers and no copies, so the looks must outlive it.
const MusicianLook* MusicianAppearance::FindLook(const std::string& spriteId) {
    auto it = looks_.find(spriteId);
    if (it != looks_.end()) return it->second;
    const MusicianLook* look = MusicianLooks::Find(spriteId);
    if (look != nullptr) looks_[spriteId] = look;
    return look;
}

Gantry::SmartPtr<Gantry::SpriteFrame> MusicianAppearance::GetLabelIconFrame(const std::string& label) const {
    auto it = labelArt_.find(label);
    return Frame(it != labelArt_.end() ? it->second.icon : kUnknownLabelIcon);
}

Gantry::SmartPtr<Gantry::SpriteFrame> MusicianAppearance::GetLabelMaskFrame(const std::string& label) const {
    auto it = labelArt_.find(label);
    return Frame(it != labelArt_.end() ? it->second.mask : kUnknownLabelMask);
}

// Unlike the icon and the mask, a portrait has no fallback: an unknown label or an empty file name
// gives null.
Gantry::SmartPtr<Gantry::SpriteFrame> MusicianAppearance::GetLabelPortraitFrame(
    const std::string& label) const {
    auto it = labelArt_.find(label);
    if (it == labelArt_.end() || it->second.portrait[0] == '\0') return nullptr;
    return Frame(it->second.portrait);
}

// A missing musician, sprite id or look all end in null, so callers need a single check.
const MusicianLook* MusicianAppearance::LookOf(MusicianHandle* musician) {
    if (musician == nullptr) return nullptr;
    const char* spriteId = musician->LoadTexture();
    return spriteId != nullptr ? FindLook(spriteId) : nullptr;
}

Gantry::SmartPtr<Gantry::SpriteFrame> MusicianAppearance::GetMusicianTextureFrame(MusicianHandle* musician) {
    const MusicianLook* look = LookOf(musician);
    return look != nullptr ? Frame(std::string("textures/") + look->bigTexture) : nullptr;
}

Gantry::SmartPtr<Gantry::SpriteFrame> MusicianAppearance::GetMusicianPortraitFrame(MusicianHandle* musician) {
    const MusicianLook* look = LookOf(musician);
    return look != nullptr ? Frame(MusicianTextures::PortraitFrameOf(look->spriteId)) : nullptr;
}

// Looks for "<sprite id>_<name>". If that animation is missing or is already the actor's current
// one, nothing changes, which makes it cheap to call repeatedly with the same name. Otherwise the
// children of the old pose are removed and a matching shadow is added.
void MusicianAppearance::PlayActorAnimation(SpriteNode* actor, MusicianHandle* musician,
                                            const std::string& name, bool loop) {
    if (actor == nullptr || musician == nullptr) return;
    const char* spriteId = musician->LoadTexture();
    if (spriteId == nullptr) return;
    Gantry::SmartPtr<Animation> animation =
        AnimationManager::GetInstance().FindAnimation((std::string(spriteId) + "_" + name).c_str());
    if (!animation || animation.Get() == actor->GetAnimation()) return;
    // Has to come before the new shadow is added, since it would remove that as well.
    ClearActorProps(actor);
    animation->loop = loop;
    actor->SetAnimation(animation.Get());
    Gantry::SmartPtr<SpriteNode> shadow(new SpriteNode());
    // Without a shadow animation of that name the actor still plays the new pose, just with no
    // shadow.
    if (!shadow->PlayAnimation((kShadowPrefix + name).c_str())) return;
    shadow->SetScale(kShadowScale);
    actor->AddChild(shadow.Get(), -1, kActorTagShadow);
    // The shadow copies the anchor the actor has now, so callers set the actor's anchor before
    // they start the animation.
    shadow->SetAnchor(actor->GetAnchor());
    shadow->SetSyncToParent(true);
}

// Removes every child but the energy bar and the drink animation, the shadow included. The
// children are gathered first because removing them inside the first loop would change the list
// being walked.
void MusicianAppearance::ClearActorProps(SpriteNode* actor) {
    if (actor == nullptr) return;
    std::vector<Gantry::SmartPtr<SceneNode>> doomed;
    for (const Gantry::SmartPtr<SceneNode>& child : actor->GetChildren()) {
        const int32_t tag = child->GetTag();
        if (tag != kActorTagEnergyBar && tag != kActorTagDrinkAnimation) doomed.push_back(child);
    }
    for (const Gantry::SmartPtr<SceneNode>& child : doomed) actor->RemoveChild(child.Get(), true);
}

void MusicianAppearance::HideRoomNode(const char* name) {
    if (room_ == nullptr) return;
    if (SceneNode* node = room_->FindNode(name)) node->SetVisible(false);
}

std::string MusicianAppearance::Skin(const char* instrument) {
    return room_ != nullptr ? room_->GetSkin(instrument) : std::string();
}

// The actor's child list keeps the prop alive after the local pointer is gone, so the returned
// pointer is good only while the prop remains a child.
SpriteNode* MusicianAppearance::AddAnimatedProp(SpriteNode* actor, const std::string& animation) {
    Gantry::SmartPtr<SpriteNode> prop(new SpriteNode());
    prop->PlayAnimation(animation.c_str());
    prop->SetAnchor(kStandingAnchor);
    prop->SetSyncToParent(true);
    actor->AddChild(prop.Get(), 0);
    return prop.Get();
}

SpriteNode* MusicianAppearance::AddSpriteProp(SpriteNode* actor, const std::string& frame,
                                              const Gantry::Vector2& position, int32_t z) {
    Gantry::SmartPtr<SpriteNode> prop(new SpriteNode());
    prop->SetSpriteFrameByName(frame.c_str());
    prop->SetAnchor(kStandingAnchor);
    prop->SetPosition(position);
    actor->AddChild(prop.Get(), z);
    return prop.Get();
}

// Starts the animation at a random point of its length, so that actors in the same pose do not
// move in step: a fraction of 0.25 in an animation of length 2.0 starts it at 0.5.
void MusicianAppearance::Randomise(SpriteNode* actor) {
    Animation* animation = actor->GetAnimation();
    if (animation == nullptr) return;
    const float fraction = static_cast<float>(SceneRand()) / (static_cast<float>(RAND_MAX) + 1.0f);
    actor->SetFrameIndex(0);
    actor->SetAnimationTime(animation->TotalDuration() * fraction);
}

// Works in three steps: choose the animation name, renew the activity template and play it, then
// add the props and hide the room's own copy of the instrument. The variant bits are masked out of
// base, so practising, second and third performers look like the first.
void MusicianAppearance::GetActivitySprite(SpriteNode* actor, MusicianHandle* musician, uint32_t flags) {
    if (actor == nullptr || musician == nullptr) return;
    const char* spriteIdText = musician->LoadTexture();
    const MusicianLook* look = LookOf(musician);
    if (spriteIdText == nullptr || look == nullptr) return;
    const std::string spriteId = spriteIdText;
    const uint32_t base = flags & ~kAppearanceVariantBits;
    const std::string name = ActivityName(base);

    std::string animation;
    // Stays true for activities whose animation needs a template loaded for this sprite; idle,
    // spa, gaming and the default case turn it off.
    bool reload = true;
    // The codes are compared as numbers and not as bits: everything from kRoleRecSpa upwards lands
    // here, and a base other than kRoleRecSpa itself plays the animation named after the activity.
    if (flags >= kRoleRecSpa) {
        animation = base == kRoleRecSpa ? "jaccuzzi" : name;
        reload = false;
    } else if (flags >= kRoleRecVideoGame) {
        animation = base == kRoleRecVideoGame ? "gaming" : name;
        reload = false;
    } else {
        switch (base) {
            case kRoleIdle:
                animation = look->idleAnim, reload = false;
                break;
            case kRoleWrite:
                animation = "writing";
                break;
            case kRoleSinger:
                animation = look->singerAnim;
                break;
            case kRoleGuitar:
                animation = std::string("guitar_") + look->styleName;
                break;
            case kRoleDj:
            case kRoleDrums:
            case kRoleHorns:
            case kRoleBass:
                animation = name;
                break;
            case kRoleKeys:
                animation = "keyboard";
                break;
            // The choice is steady, not random: it depends on whether the first letter's code plus
            // the fame is odd. A name starting with "M" (77) at fame 10 gives 87,
            // "rapper_generic"; at fame 11 it gives 88, "rapper_beatbox". Without a name, fame
            // alone decides.
            case kRoleRapper: {
                const MusicianRecord* record = musician->GetRecord();
                const int first = record != nullptr && !record->name.empty()
                                      ? static_cast<unsigned char>(record->name[0])
                                      : 0;
                const int fame = BandModel::GetInstance()->GetStat("fame");
                animation = ((first + fame) & 1) != 0 ? "rapper_generic" : "rapper_beatbox";
                break;
            }
            case kRolePolish:
                animation = "polishing";
                break;
            default:
                animation = name, reload = false;
                break;
        }
    }
    MusicianTextures& textures = MusicianTextures::Instance();
    // The previous template is released even when the new activity loads none. The load comes
    // before PlayActorAnimation, which finds the animation by its name.
    textures.ReleaseActivityTemplate(spriteId);
    if (reload) textures.LoadActivityTemplate(spriteId, animation);

    // Set before playing, because the new shadow copies it.
    actor->SetAnchor(kStandingAnchor);
    PlayActorAnimation(actor, musician, animation, true);

    // These activities return early, so no instrument in the room is hidden for them.
    if (flags >= kRoleRecSpa) {
        if (base == kRoleRecSpa) {
            SpriteNode* bubbles = AddAnimatedProp(actor, "spabubbles");
            // AddAnimatedProp puts its prop at depth 0; the bubbles are moved to 1.
            actor->ReorderChild(bubbles, 1);
            bubbles->SetTag(kActorTagSpaBubbles);
            // Fully transparent from the start, or the bubbles would show during the delay before
            // the fade.
            bubbles->SetOpacity(0);
            bubbles->SetPosition(kSpaBubblesOffset);
            bubbles->RunAction(Sequence::CreateWithTwoActions(DelayTime::Create(kSpaBubblesDelay),
                                                              FadeIn::Create(kSpaBubblesDelay)));
        }
        Randomise(actor);
        return;
    }
    switch (base) {
        case kRoleWrite:
            // The writer gets a keyboard and writing prop as children, and the room's "mic" node
            // is hidden meanwhile.
            HideRoomNode("mic");
            AddSpriteProp(actor, "_PROP_keyboard_" + Skin("keyboard") + ".png", kPropOffset, -1);
            AddSpriteProp(actor, "_PROP_write.png", kPropOffset, -1);
            Randomise(actor);
            break;
        case kRoleSinger: {
            bool microphone = false;
            for (const Gantry::Vector2& spot : kMicrophoneSpots) {
                const Gantry::Vector2 p = actor->GetPosition();
                // An exact comparison works only if the actor was placed at precisely these
                // coordinates; a singer anywhere else gets no microphone stand and a random
                // starting point instead.
                if (p.x == spot.x && p.y == spot.y) microphone = true;
            }
            if (microphone) {
                AddSpriteProp(actor, "mic_" + Skin("mic") + ".png", kMicrophoneOffset, -1);
            } else {
                Randomise(actor);
            }
            break;
        }
        case kRoleGuitar:
            HideRoomNode("guitar_stand");
            // Uses the same styleName as the "guitar_" animation above, so the instrument matches
            // the player's pose.
            AddAnimatedProp(actor, "_PROP_guitar_" + Skin("guitar") + "_" + look->styleName);
            Randomise(actor);
            break;
        // No prop is added, since the decks stay a room node that InstrumentProps keeps up to
        // date.
        case kRoleDj:
            break;
        case kRoleDrums: {
            // Also takes away the shadow that PlayActorAnimation has just added, so a drummer has
            // the sticks but no shadow.
            ClearActorProps(actor);
            SpriteNode* sticks = AddAnimatedProp(actor, "drumsticks");
            if (Animation* a = sticks->GetAnimation()) a->loop = true;
            sticks->SetAnchor(actor->GetAnchor());
            sticks->SetPosition(kDrumsticksOffset);
            if (room_ != nullptr) {
                // dynamic_cast gives null both for a missing node and for one that is not a
                // sprite.
                if (auto* cymbal = dynamic_cast<SpriteNode*>(room_->FindNode("cymbal"))) {
                    if (cymbal->PlayAnimation("cymbals")) {
                        if (Animation* a = cymbal->GetAnimation()) a->loop = true;
                        // Starts the cymbal at the drummer's own animation time to keep the two
                        // together, and the drummer is not given a random start.
                        cymbal->SetAnimationTime(actor->GetAnimationTime());
                    }
                }
            }
            break;
        }
        case kRoleKeys:
            HideRoomNode("keys");
            AddSpriteProp(actor, "_PROP_keyboard_" + Skin("keyboard") + ".png", {0.0f, 0.0f}, -1);
            break;
        case kRoleHorns:
            HideRoomNode("horns_stand");
            AddAnimatedProp(actor, "_PROP_horns_" + Skin("horns"));
            Randomise(actor);
            break;
        case kRoleBass:
            HideRoomNode("bass_stand");
            AddAnimatedProp(actor, "_PROP_bass_" + Skin("bass"));
            Randomise(actor);
            break;
        // Idle, rapping, polishing and gaming end here: no props, just a random starting point.
        default:
            Randomise(actor);
            break;
    }
}

// A gesture is started only for a musician who is idle, not held and whose record state is 0. The
// flourish mask has eight bits set and all must come out zero, hence 1 in 2^8 = 256. The flourish
// plays once, while the excited animation loops.
void MusicianAppearance::IdleStep(SpriteNode* actor, MusicianHandle* musician) {
    if (musician != nullptr && musician != heldMusician) {
        const MusicianRecord* record = musician->GetRecord();
        const MusicianLook* look = LookOf(musician);
        if (look != nullptr && musician->stateCode == kRoleIdle && record != nullptr && record->state == 0) {
            if (excitedFrames > 0) {
                // Asked for again on each step while the counter runs; PlayActorAnimation ignores
                // the request once that animation is playing.
                PlayActorAnimation(actor, musician, look->excitedAnim, true);
            } else if ((SceneRand() & kFlourishMask) == 0) {
                PlayActorAnimation(actor, musician, look->genreIdleAnim, false);
            }
        }
    }
    RefreshActor(actor, musician);
}

void MusicianAppearance::RefreshActor(SpriteNode* actor, MusicianHandle* musician) {
    if (actor == nullptr || musician == nullptr || musician == heldMusician) return;
    // An actor that still has an animation is left alone, except when the counter stands at 1.
    // That last step forces a redraw, without which the looping excited animation would never give
    // way to the normal one.
    if (actor->GetAnimation() != nullptr && excitedFrames != 1) return;
    const MusicianRecord* record = musician->GetRecord();
    if (record != nullptr && record->state == kActivityRecording) return;
    GetActivitySprite(actor, musician, musician->stateCode);
}

// Meant to run once per round of actors, not once per actor, or some of them would miss the value
// 1 that RefreshActor waits for.
void MusicianAppearance::CountDown() {
    if (excitedFrames > 0) --excitedFrames;
}

void MusicianAppearance::PickUpActor(SpriteNode* actor, MusicianHandle* musician) {
    // Set even without an actor, so that IdleStep and RefreshActor leave this musician alone from
    // now on.
    heldMusician = musician;
    if (actor == nullptr) return;
    // The anchor is changed before the held animation starts, so that its shadow takes the carried
    // anchor too.
    actor->SetAnchor(kCarriedAnchor);
    actor->SetScale(kCarriedScale);
    if (SceneNode* bar = actor->GetChildByTag(kActorTagEnergyBar)) {
        const Gantry::SpriteFrame* frame = actor->GetSpriteFrame();
        const float h = frame != nullptr ? frame->sourceRect[3] - frame->sourceRect[1] : 0.0f;
        const float full = frame != nullptr ? frame->fullSize[1] : 0.0f;
        // With a full frame height of 100 and a source height of 80 the bar goes to 100 - 0.118 *
        // 80 = 90.56; without a frame it goes to 0.
        bar->SetPosition({0.0f, full - kCarriedBarShare * h});
    }
    if (const MusicianLook* look = LookOf(musician))
        PlayActorAnimation(actor, musician, look->heldAnim, true);
}

void MusicianAppearance::PutDownActor(SpriteNode* actor, MusicianHandle* musician) {
    heldMusician = musician;
    if (actor == nullptr) return;
    actor->SetAnchor(kStandingAnchor);
    actor->SetScale(1.0f);
    if (SceneNode* bar = actor->GetChildByTag(kActorTagEnergyBar))
        bar->SetPosition({0.0f, kBarLift - AppearanceContentHeight(actor)});
    // No animation is started here, so the existing shadow would otherwise keep the carried
    // anchor.
    if (SceneNode* shadow = actor->GetChildByTag(kActorTagShadow)) shadow->SetAnchor(actor->GetAnchor());
}

// Does nothing when the actor already has a bar. The tag also protects the bar from
// ClearActorProps, so one bar lasts through all changes of pose.
void MusicianAppearance::AttachEnergyBar(SpriteNode* actor) {
    if (actor == nullptr || actor->GetChildByTag(kActorTagEnergyBar) != nullptr) return;
    Gantry::SmartPtr<EnergyBarNode> bar(new EnergyBarNode(static_cast<int32_t>(EnergyBarType::Small)));
    actor->AddChild(bar.Get(), 1, kActorTagEnergyBar);
    // For a content height of 80 this is 2 - 80 = -78.
    bar->SetPosition({0.0f, kBarLift - AppearanceContentHeight(actor)});
}

void MusicianAppearance::UpdateEnergyBar(SpriteNode* actor, MusicianHandle* musician) {
    if (actor == nullptr || musician == nullptr) return;
    auto* bar = dynamic_cast<EnergyBarNode*>(actor->GetChildByTag(kActorTagEnergyBar));
    const MusicianRecord* record = musician->GetRecord();
    if (bar == nullptr || record == nullptr) return;
    bar->emptyFlashSuppressed = musician->hasEnergy != 0;
    const float energy = record->energy;
    // The energy is compared before its fraction is cut off: with the bar at 3, an energy of 2.6
    // is a drop and sets it to 2, while 3.4 is none and sets 3 again. Only a drop during practice
    // flashes a segment, for the balance settings' practice time.
    if (energy < static_cast<float>(bar->GetLevel())) {
        bar->SetLevel(static_cast<int32_t>(energy), true);
        if (record->state >= kFirstPracticeActivity && record->state <= kLastPracticeActivity)
            bar->FlashSegments(1, BalanceSettings::GetInstance()->practiceTime, 0.0f);
    } else {
        bar->SetLevel(static_cast<int32_t>(energy), false);
    }
}

// Leaves the level as it is and only shows the segments, then pulses or flashes one according to
// the bits in the state code.
void MusicianAppearance::ShowPracticeEnergy(SpriteNode* actor, MusicianHandle* musician) {
    if (actor == nullptr || musician == nullptr) return;
    auto* bar = dynamic_cast<EnergyBarNode*>(actor->GetChildByTag(kActorTagEnergyBar));
    if (bar == nullptr) return;
    bar->ShowSegments();
    bar->Refresh();
    if ((musician->stateCode & kForcedActivityBit) != 0) {
        bar->PulseNextSegment();
    } else if ((musician->stateCode & kRolePractice) != 0) {
        bar->FlashSegments(1, BalanceSettings::GetInstance()->practiceTime, 0.0f);
    }
}

}  // namespace Tunemoor
