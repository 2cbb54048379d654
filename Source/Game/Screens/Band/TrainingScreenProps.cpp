/*
 * Puts a musician's training look on the stage in place of the portrait, with its props and
 * sounds. SetUp starts the sounds and has Build make an invisible sprite; FadeIn then shows it
 * while the portrait fades out, and FadeOut reverses this and releases the look once the portrait
 * is back. sprite_ is the shared state: while it is null there is no look, the portrait stays and
 * the fades have nothing to show. Update adds further sounds during the alien training, drawn from
 * the list that Reset fills.
 */
#include "Source/Game/Screens/Band/TrainingScreenProps.h"

#include <string_view>

#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/Band/TrainingScreenParts.h"
#include "Source/Game/Screens/Band/TrainingScreenPaths.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "engine/core/Warning.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"

namespace Tunemoor {

using namespace TrainingPaths;
using namespace TrainingScreenParts;

namespace {

// The looping sound of each training, by name.
struct TrainingSound {
    const char* training;
    const char* sound;
};
// Matched on the exact training name. A training without a row starts no looping sound, and two
// rows may share one sound.
constexpr TrainingSound kTrainingSounds[] = {
    {"Sing in the Shower", "training_anim_singing_shower"},
    {"Hit the Club", "training_anim_dancing"},
    {"Go to a Festival", "training_anim_dancing"},
    {"Street Performance", "training_anim_singing_street"},
    {"Music Management Game", "training_anim_gaming"},
    {"Jamaican Holiday", "training_anim_travel_jamaican_holiday"},
    {"Meditate with the Guru", "training_anim_meditation"},
    {"Travel into Space", "training_anim_travel_space"},
    {"Travel to the Future", "training_anim_travel_future"},
};

// What plays beside a musician in training, by the training's animation:
// the front prop loops over the musician, the back prop stands behind; a
// speed of 0 holds the first frame.
struct FrameSound {
    int32_t frame;
    const char* sound;
};
// `animation` is the suffix added to the musician's sprite id, while `front` is a whole animation
// name and `back` a sprite frame name. A null `front` or `back` means no such prop.
struct TrainingLook {
    const char* animation;
    const char* front;
    const char* back;
    float speed;
    std::vector<FrameSound> sounds;
    bool soundFlag;
};
const TrainingLook kTrainingLooks[] = {
    {"_training_singing", "_training_singing", nullptr, 2.2f, {}, false},
    {"_training_metronome",
     "_training_metronome",
     nullptr,
     1.7f,
     {{0, "training_anim_metronome_1"},
      {4, "training_anim_metronome_1"},
      {2, "training_anim_metronome_234"},
      {6, "training_anim_metronome_234"}},
     false},
    {"_training_tv", "_training_television", "_prop_training_tv_back.png", 1.7f, {}, false},
    {"_training_studying",
     "_training_studying",
     "_prop_training_studying_back.png",
     1.7f,
     {{0, "training_anim_studying"}},
     false},
    {"_training_travelling", "_training_travelling", nullptr, 0.0f, {}, false},
    {"_training_gaming", "_training_gaming", nullptr, 1.7f, {}, false},
    {"_training_mixing",
     nullptr,
     "_prop_training_mixing_back.png",
     1.7f,
     {{0, "training_anim_boombox_rewind"}, {5, "training_anim_boombox_play"}},
     true},
    {"_training_photography",
     "_training_photography",
     nullptr,
     1.7f,
     {{3, "training_anim_photography_focus"},
      {6, "training_anim_photography_shutter_release"},
      {8, "training_anim_photography_shutter_release"}},
     false},
    {"_training_alienExperiments", nullptr, nullptr, 0.0f, {}, false},
    {"_training_dancing", nullptr, nullptr, 2.2f, {}, false},
};
constexpr float kDefaultTrainingSpeed = 1.7f;
// The television's frame 4 picks one of its four sounds.
constexpr int32_t kTvSoundFrame = 4;
const char* const kTvSounds[] = {"training_anim_tv_1", "training_anim_tv_2", "training_anim_tv_3",
                                 "training_anim_tv_4"};
// Stop finds the props again by these tags, as no pointers to them are kept.
constexpr int32_t kFrontPropTag = 502;
constexpr int32_t kBackPropTag = 503;
constexpr int32_t kFrontPropZ = 5;
constexpr int32_t kBackPropZ = -5;
constexpr float kTrainingSpriteFade = 0.5f;
constexpr const char* kTrainingTemplate = "training_mm";
const Gantry::Vector3 kMusoTrainingAt{-548.0f, -67.0f, 0.0f};
constexpr float kAlienRaise = 6.0f;

// Seconds: the first random alien sound comes about 2.5 after SetUp, the next at about 4.3, then
// 6.1.
constexpr float kAlienFirstSound = 2.5f;
constexpr float kAlienNextSound = 1.8f;
constexpr float kTrainingSoundFade = 0.6f;
constexpr const char* kAlienAnimation = "_training_alienExperiments";

}  // namespace

// Clearing first keeps a second call from listing the six names twice.
void TrainingScreenProps::Reset() {
    alienSounds_.clear();
    for (int i = 1; i <= 6; ++i)
        alienSounds_.push_back("training_anim_alien_experiments_" + std::to_string(i));
}

void TrainingScreenProps::SetUp(MusicianHandle* musician, const std::string& trainingName,
                                const std::string& animation) {
    Gantry::Component* muso = RequireComponent(MusoTraining);
    // The alien training leaves the comment at "moved" and the position raised, so both are put
    // back before each training.
    SetComment(muso, "");
    SetPosition(muso, kMusoTrainingAt);
    alien_ = false;
    for (const TrainingSound& row : kTrainingSounds)
        if (trainingName == row.training) PlayKeptSound(row.sound);
    SpriteNode* sprite = Build(musician, animation);
    // Has to follow Build, which turns looping on for every animation; here it is turned off so
    // that this one plays once. The sounds and the raise, from -67 to -61, apply even when Build
    // returned null.
    if (animation == kAlienAnimation) {
        PlayKeptSound("training_anim_alien_experiments_initial");
        alienTimer_ = kAlienFirstSound;
        alien_ = true;
        if (sprite != nullptr && sprite->GetAnimation() != nullptr) sprite->GetAnimation()->loop = false;
        SetComment(muso, "moved");
        SetPosition(muso, {kMusoTrainingAt.x, kMusoTrainingAt.y + kAlienRaise, kMusoTrainingAt.z});
    }
}

// Releases the previous look first, so only one is ever held. The returned pointer is a plain
// view: sprite_ keeps the sprite alive until Release. Null means the look could not be built.
SpriteNode* TrainingScreenProps::Build(MusicianHandle* musician, const std::string& animation) {
    Release();
    auto* area = As<ComponentMusicianDragDropArea>(RequireComponent(MusoTraining));
    // LoadTexture runs before GetTexture is tested below. A null musician gives a null id, so the
    // test stops before it would call through the null pointer.
    const char* spriteId = musician != nullptr ? musician->LoadTexture() : nullptr;
    // A musician without a look, or whose look has no such training, keeps
    // its portrait on the stage.
    if (area == nullptr || spriteId == nullptr || *spriteId == '\0' || musician->GetTexture() == nullptr) {
        Gantry::WarningPrint("TrainingScreen: no training look for %s\n",
                             musician != nullptr ? musician->name.c_str() : "?");
        return nullptr;
    }
    // The handles loaded into texture_ must be given back on every way out: below when the
    // animation is missing or empty, otherwise in Release.
    MusicianTextures::Instance().LoadTemplate(spriteId, kTrainingTemplate, texture_);
    Gantry::SmartPtr<Animation> playing =
        AnimationManager::GetInstance().FindAnimation((std::string(spriteId) + animation).c_str());
    if (!playing || playing->frames.empty()) {
        Gantry::WarningPrint("TrainingScreen: %s has no animation %s\n", spriteId, animation.c_str());
        MusicianTextures::ReleaseHandles(texture_);
        return nullptr;
    }
    // May stay null: an animation without a row still plays at the default speed, with no props or
    // frame sounds.
    const TrainingLook* look = nullptr;
    for (const TrainingLook& row : kTrainingLooks)
        if (animation == row.animation) look = &row;
    playing->loop = true;
    playing->speed = look != nullptr ? look->speed : kDefaultTrainingSpeed;
    if (look != nullptr) {
        // A sound name that has no id is skipped, and the animation plays on without it.
        for (const FrameSound& fs : look->sounds)
            if (const int32_t id = SoundId(fs.sound); id >= 0)
                playing->SetFrameSound(fs.frame, id, look->soundFlag);
        if (look->front != nullptr && std::string_view(look->front) == "_training_television") {
            std::vector<int32_t> ids;
            for (const char* name : kTvSounds)
                if (const int32_t id = SoundId(name); id >= 0) ids.push_back(id);
            playing->SetFrameRandomSounds(kTvSoundFrame, ids);
        }
    }

    Gantry::SmartPtr<SpriteNode> sprite = new SpriteNode();
    sprite->SetAnimation(playing.Get());
    // Starts invisible; FadeIn brings it up as the portrait goes.
    sprite->SetOpacity(0);
    if (look != nullptr && look->front != nullptr) {
        Gantry::SmartPtr<SpriteNode> front = new SpriteNode();
        // A missing prop animation leaves the musician on its own.
        if (front->PlayAnimation(look->front)) sprite->AddChild(front.Get(), kFrontPropZ, kFrontPropTag);
    }
    if (look != nullptr && look->back != nullptr) {
        if (Gantry::SmartPtr<Gantry::SpriteFrame> frame =
                Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(look->back)) {
            Gantry::SmartPtr<SpriteNode> back = new SpriteNode();
            back->SetSpriteFrame(frame.Get());
            sprite->AddChild(back.Get(), kBackPropZ, kBackPropTag);
        }
    }
    area->SetNode(sprite.Get());
    sprite_ = sprite;
    return sprite.Get();
}

// Halts the props first, then the musician, and drops their animations. The sprite itself stays in
// place, so Release can call this before taking it out.
void TrainingScreenProps::Stop() {
    if (!sprite_) return;
    for (int32_t tag : {kBackPropTag, kFrontPropTag}) {
        if (SceneNode* prop = sprite_->GetChildByTag(tag)) {
            prop->StopAllActions();
            if (auto* sprite = dynamic_cast<SpriteNode*>(prop)) sprite->SetAnimation(nullptr);
        }
    }
    sprite_->StopAllActions();
    sprite_->SetAnimation(nullptr);
}

void TrainingScreenProps::Release() {
    if (sprite_) {
        Stop();
        // Removes the area's node only if it is still this sprite, so a node placed there since is
        // left alone.
        if (auto* area = As<ComponentMusicianDragDropArea>(RequireComponent(MusoTraining));
            area != nullptr && area->GetNode() == sprite_.Get())
            area->RemoveNode(true);
        sprite_ = nullptr;
    }
    // Runs even when there is no sprite, so texture_ is emptied either way.
    MusicianTextures::ReleaseHandles(texture_);
}

void TrainingScreenProps::FadeOut() {
    // Without a look the portrait never left.
    if (!sprite_) {
        Release();
        return;
    }
    sprite_->StopAllActions();
    sprite_->RunAction(FadeOut::Create(kTrainingSpriteFade));
    // The portrait comes back; once it has, the training look goes.
    if (Gantry::Component* holder = RequireComponent(MusoHolder)) {
        // Removing before adding keeps a single registration, however often FadeOut runs on the
        // same holder.
        holder->OnAnimationFinishedEvent.RemoveListener(this, &TrainingScreenProps::OnPortraitFadedIn);
        holder->OnAnimationFinishedEvent.AddListener(this, &TrainingScreenProps::OnPortraitFadedIn);
        holder->PlayAnimation("fadeIn", false);
    }
}

// The listener stays on the holder, so it also hears other animations end, such as the "fadeOut"
// that FadeIn plays. The name test keeps those from releasing a look still in use.
void TrainingScreenProps::OnPortraitFadedIn(Gantry::Component*, const Gantry::AsciiString& name, bool&) {
    if (std::string_view(name.CStr()) == "fadeIn") Release();
}

// Ends what PlayKeptSound started. The list is emptied even without audio, so old ids do not carry
// into the next training.
void TrainingScreenProps::FadeOutSounds() {
    IScreenAudio* audio = screen_.Audio();
    for (int32_t id : sounds_)
        if (audio != nullptr) audio->FadeOutSound(id, kTrainingSoundFade);
    sounds_.clear();
}

// Remembers the id so FadeOutSounds can end the sound later; an unknown name is neither played nor
// kept.
void TrainingScreenProps::PlayKeptSound(const char* name) {
    const int32_t id = SoundId(name);
    if (id < 0) return;
    sounds_.push_back(id);
    if (IScreenAudio* audio = screen_.Audio()) audio->PlaySoundMarked(id, -1);
}

void TrainingScreenProps::FadeIn() {
    if (!sprite_) return;
    sprite_->RunAction(FadeIn::Create(kTrainingSpriteFade));
    PopupSteps::Play(MusoHolder, "fadeOut");
}

// A timer of exactly 0 counts as not running. On expiry it restarts at the full 1.8 seconds and
// drops any overshoot, so a long frame plays one sound at most.
void TrainingScreenProps::Update(float dt) {
    if (!alien_ || alienTimer_ == 0.0f) return;
    alienTimer_ -= dt;
    if (alienTimer_ <= 0.0f) {
        alienTimer_ = kAlienNextSound;
        if (!alienSounds_.empty()) screen_.PlaySound(alienSounds_[SceneRand() % alienSounds_.size()].c_str());
    }
}

}  // namespace Tunemoor
