/*
 * Composes a musician's textures from a template and skin files picked by sprite id, registers
 * them with the frame cache and animation manager, and keeps the returned keys in four maps so
 * they can be released later. LoadMusicianTextures fills the body entry and goes on to
 * LoadPortraitTextures, which fills the big and portrait maps together; ReleaseMusicianTextures
 * undoes both steps. Activity templates have their own load and release pair and are not touched
 * by that release. QueueTrainingTexture only queues a composition and records no key here.
 */
#include "Source/Game/Scene/MusicianTextures.h"

#include <cstdlib>

#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/ComposedTextureCache.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {

namespace {

constexpr size_t kSkinDigits = 3;
constexpr const char* kTemplateFolder = "texture_templates/";
constexpr const char* kPortraitTemplate = "texture_templates/generic_portrait";

int RandomPortrait() {
    return SceneRand() % MusicianTextures::kPortraitTemplateCount + 1;
}

// Drops the first character and keeps up to count of the rest: "_001b" gives "001" for count 3 and
// "001b" for npos. The size test keeps substr(1) from throwing on an empty id, which yields an
// empty string instead.
std::string Digits(const std::string& spriteId, size_t count) {
    return spriteId.size() > 1 ? spriteId.substr(1, count) : std::string();
}

}  // namespace

MusicianTextures& MusicianTextures::Instance() {
    // Allocated once and not deleted, so the maps are not destroyed at program exit.
    static MusicianTextures* instance = new MusicianTextures;
    return *instance;
}

void MusicianTextures::ResetForTests() {
    MusicianTextures& t = Instance();
    t.activityTemplates_.clear();
    t.bodyTextures_.clear();
    t.bigTextures_.clear();
    t.portraitTextures_.clear();
    t.pickPortrait_ = nullptr;
}

std::string MusicianTextures::BodySkinOf(const std::string& spriteId) {
    return "skins/" + Digits(spriteId, kSkinDigits) + "_skin.raw";
}

std::string MusicianTextures::PortraitHeadSkinOf(const std::string& spriteId) {
    return "skins/" + Digits(spriteId, std::string::npos) + "_skin_head.raw";
}

std::string MusicianTextures::TrainingHeadSkinOf(const std::string& spriteId) {
    return "skins/" + Digits(spriteId, kSkinDigits) + "_skin_head.raw";
}

std::string MusicianTextures::PortraitFrameOf(const std::string& spriteId) {
    return "heads/" + spriteId + "_portrait.tex";
}

std::string MusicianTextures::BigTextureOf(const std::string& spriteId) {
    return "textures/" + spriteId + "_big.tex";
}

// Each key is zeroed once it is released, so a second call on the same pair does nothing. The two
// are tested separately because big and portrait textures have a sheet but no animations.
void MusicianTextures::ReleaseHandles(TextureHandles& handles) {
    if (handles.sheet != 0) {
        Gantry::SpriteFrameCache::GetInstance().RemoveSpriteFramesFromSheet(handles.sheet);
        handles.sheet = 0;
    }
    if (handles.animations != 0) {
        AnimationManager::GetInstance().RemoveAnimationsWithTag(handles.animations);
        handles.animations = 0;
    }
}

void MusicianTextures::LoadTemplate(const std::string& spriteId, const std::string& templateName,
                                    TextureHandles& handles) {
    Gantry::SmartPtr<Gantry::Texture> texture = ComposedTextureCache::Instance().GetTexture(
        kTemplateFolder + templateName + ".raw", BodySkinOf(spriteId));
    handles.sheet = Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(
        (templateName + ".plist").c_str(), texture.Get(), spriteId.c_str());
    // Frames and animations are both registered with the sprite id, so musicians sharing one
    // template are told apart.
    handles.animations = AnimationManager::GetInstance().LoadFile(
        (kTemplateFolder + templateName + ".xml").c_str(), spriteId.c_str());
}

void MusicianTextures::ReleaseActivityTemplate(const std::string& spriteId) {
    auto it = activityTemplates_.find(spriteId);
    if (it == activityTemplates_.end()) return;
    ReleaseHandles(it->second);
    activityTemplates_.erase(it);
}

// Call ReleaseActivityTemplate first if the id already has an entry, because the new keys replace
// the old ones.
void MusicianTextures::LoadActivityTemplate(const std::string& spriteId, const std::string& animationName) {
    LoadTemplate(spriteId, animationName, activityTemplates_[spriteId]);
}

void MusicianTextures::LoadMusicianTextures(const std::string& spriteId) {
    auto it = bodyTextures_.find(spriteId);
    // An entry alone does not mean loaded: ReleaseMusicianTextures leaves one behind with both
    // keys at zero, and that one must load again.
    if (it != bodyTextures_.end() && it->second.sheet != 0) return;
    Gantry::SmartPtr<Gantry::Texture> texture =
        ComposedTextureCache::Instance().GetTexture(kBodyTemplate, BodySkinOf(spriteId));
    TextureHandles handles;
    handles.sheet = Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(kBodySheet, texture.Get(),
                                                                                    spriteId.c_str());
    handles.animations = AnimationManager::GetInstance().LoadFile(kGeneralAnimations, spriteId.c_str());
    bodyTextures_[spriteId] = handles;
    LoadPortraitTextures(spriteId);
}

void MusicianTextures::LoadPortraitTextures(const std::string& spriteId) {
    // The big entry stands for both maps, since they are filled here and erased in ReleaseTexture
    // together. While it exists no new portrait is picked, so the musician keeps the same face.
    if (bigTextures_.count(spriteId) != 0) return;
    Gantry::SpriteFrameCache& frames = Gantry::SpriteFrameCache::GetInstance();
    bigTextures_[spriteId] = {frames.AddTextureFile(BigTextureOf(spriteId).c_str()), 0};
    const int n = (pickPortrait_ != nullptr ? pickPortrait_ : &RandomPortrait)();
    Gantry::SmartPtr<Gantry::Texture> portrait = ComposedTextureCache::Instance().GetTexture(
        kPortraitTemplate + std::to_string(n) + ".raw", PortraitHeadSkinOf(spriteId));
    // A portrait that could not be composed still registers its frame, empty.
    portraitTextures_[spriteId] = {
        frames.AddSingleTextureFrame(portrait.Get(), PortraitFrameOf(spriteId).c_str()), 0};
}

void MusicianTextures::ReleaseMusicianTextures(const std::string& spriteId) {
    // The keys are zeroed but the map entry stays; for an unknown id, operator[] adds an empty
    // pair and nothing is released.
    ReleaseHandles(bodyTextures_[spriteId]);
    ReleaseTexture(spriteId);
}

void MusicianTextures::ReleaseMusicianTextures(MusicianHandle* musician) {
    if (musician == nullptr) return;
    if (const char* spriteId = musician->LoadTexture()) ReleaseMusicianTextures(std::string(spriteId));
}

void MusicianTextures::ReleaseTexture(const std::string& spriteId) {
    auto big = bigTextures_.find(spriteId);
    if (big == bigTextures_.end()) return;
    // Release comes before erase because the map entry holds the keys needed for it.
    ReleaseHandles(big->second);
    bigTextures_.erase(big);
    auto portrait = portraitTextures_.find(spriteId);
    if (portrait != portraitTextures_.end()) {
        ReleaseHandles(portrait->second);
        portraitTextures_.erase(portrait);
    }
}

void MusicianTextures::QueueTrainingTexture(MusicianHandle* musician) {
    if (musician == nullptr) return;
    const char* spriteId = musician->LoadTexture();
    if (spriteId == nullptr) return;
    // The head skin here uses three characters of the id, unlike the portrait's, which uses all
    // after the first.
    ComposedTextureCache::Instance().QueueComposition(kTrainingTemplate, BodySkinOf(spriteId),
                                                      TrainingHeadSkinOf(spriteId));
}

}  // namespace Tunemoor
