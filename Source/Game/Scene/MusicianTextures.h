// Which templates and skins make a musician's textures, and their
// registration as sprite sheets and animation sets under the musician's
// sprite id: the body sheet with the general animations, one activity sheet
// at a time, the big single-frame texture and the composed head portrait.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Source/Game/Model/MusicianHandle.h"

namespace Tunemoor {

struct TextureHandles {
    uint32_t sheet = 0;       // sprite-frame cache sheet key; 0 = none
    uint32_t animations = 0;  // animation manager file tag; 0 = none
};

class MusicianTextures {
public:
    static constexpr int kPortraitTemplateCount = 5;
    static constexpr const char* kBodyTemplate = "texture_templates/generic.raw";
    static constexpr const char* kBodySheet = "texture_templates/generic.plist";
    static constexpr const char* kGeneralAnimations = "texture_templates/general.xml";
    static constexpr const char* kTrainingTemplate = "texture_templates/training_mm.raw";

    static MusicianTextures& Instance();
    static void ResetForTests();

    // "_001" -> "skins/001_skin.raw": the three characters after the first.
    static std::string BodySkinOf(const std::string& spriteId);
    // "_001" -> "skins/001_skin_head.raw": every character after the first.
    static std::string PortraitHeadSkinOf(const std::string& spriteId);
    static std::string TrainingHeadSkinOf(const std::string& spriteId);
    static std::string PortraitFrameOf(const std::string& spriteId);
    static std::string BigTextureOf(const std::string& spriteId);

    void LoadMusicianTextures(const std::string& spriteId);
    void LoadPortraitTextures(const std::string& spriteId);
    void LoadActivityTemplate(const std::string& spriteId, const std::string& animationName);
    void ReleaseActivityTemplate(const std::string& spriteId);
    // Overwrites the pair without releasing what it held.
    void LoadTemplate(const std::string& spriteId, const std::string& templateName, TextureHandles& handles);
    void ReleaseMusicianTextures(const std::string& spriteId);
    // The studio's answer to the band model dropping or swapping a musician.
    void ReleaseMusicianTextures(MusicianHandle* musician);
    void ReleaseTexture(const std::string& spriteId);
    static void ReleaseHandles(TextureHandles& handles);
    void QueueTrainingTexture(MusicianHandle* musician);

    // Portrait template number 1..5; SceneRand() % 5 + 1 unless replaced.
    using PortraitPicker = int (*)();
    void SetPortraitPicker(PortraitPicker picker) { pickPortrait_ = picker; }

    const std::map<std::string, TextureHandles>& ActivityTemplates() const { return activityTemplates_; }
    const std::map<std::string, TextureHandles>& BodyTextures() const { return bodyTextures_; }
    const std::map<std::string, TextureHandles>& BigTextures() const { return bigTextures_; }
    const std::map<std::string, TextureHandles>& PortraitTextures() const { return portraitTextures_; }

private:
    MusicianTextures() = default;

    std::map<std::string, TextureHandles> activityTemplates_;
    std::map<std::string, TextureHandles> bodyTextures_;
    std::map<std::string, TextureHandles> bigTextures_;
    std::map<std::string, TextureHandles> portraitTextures_;
    PortraitPicker pickPortrait_ = nullptr;
};

}  // namespace Tunemoor
