// Pieces the studio scene's tests and its benchmark share, free of the test
// framework: size-only sprite frames, the test room's files, recording
// stand-ins for the screens above the scene, and the scene put together over
// them.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/StudioScene.h"
#include "engine/core/text/HashName.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"

namespace Tunemoor {

// Gives sprites a size, so that their quads have bounds.
class SizedTexture : public Gantry::Texture {
public:
    void Bind() override {}
    void Unbind(int) override {}
    uint32_t GetSourceHash() override { return 1; }
    uint32_t GetGLName() const override { return 0; }
    void Release() override {}
    void Restore() override {}
};

inline std::string ReadStudioFixture(const char* name) {
    std::ifstream in(std::string(TUNEMOOR_TEST_DATA_DIR "/studio/") + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A frame of the given size in the cache, drawn from `texture`.
inline void AddSizedFrame(Gantry::Texture* texture, const std::string& name, float width, float height) {
    Gantry::SmartPtr<Gantry::SpriteFrame> frame(new Gantry::SpriteFrame());
    frame->texture = texture;
    frame->fullSize[0] = frame->textureSize[0] = width;
    frame->fullSize[1] = frame->textureSize[1] = height;
    frame->name = name.c_str();
    Gantry::SpriteFrameCache::GetInstance().frames[Gantry::HashName(name.c_str())] = frame;
}

// Every frame the scene draws over the test room.
inline void AddStudioSceneFrames(Gantry::Texture* texture) {
    for (const char* frame :
         {"wall.png", "stand.png", "arcade.png", "spa.png", "spotlight_infront.png", "solo_spotlight.png",
          "giant_hand.png", "chr_highlite.png", "attribute_glow.png", "cablehighlight_1.png",
          "icon_lyrics_small.png", "trophy_1.png", "trophy_glow.png"})
        AddSizedFrame(texture, frame, 20, 10);
    AddSizedFrame(texture, "fan.png", 20, 40);
    AddSizedFrame(texture, "_001_idle_generic.0001.png", 60, 120);
    AddSizedFrame(texture, "_002_idle_generic.0001.png", 60, 120);
}

// The scene keeps some tables for the program's life; each scene under test starts them afresh.
inline void ResetStudioSceneTables() {
    BarkTexts::ResetForTests();
    StudioCrowd::ResetForTests();
    MusicianAppearance::ResetForTests();
    MusicianTextures::ResetForTests();
}

class RecordingStudioHud : public IStudioHud {
public:
    void CloseContextualMenuIfOpen() override { ++menuCloses; }
    bool IsHudSliding() override { return sliding; }
    bool HasOpenChild() override { return childOpen; }
    void AddHudCounter(int32_t attribute, int32_t amount) override { counters[attribute] += amount; }
    void ShowInspiradoGain(float) override { ++inspiradoGains; }
    void StartSolo() override { ++soloStarts; }
    void SetHudFade(float alpha) override { fades.push_back(alpha); }
    bool FindInspiradoIcon(Gantry::Vector2& point) override {
        point = iconAt;
        return hasIcon;
    }

    int menuCloses = 0, inspiradoGains = 0, soloStarts = 0;
    bool sliding = false, childOpen = false, hasIcon = true;
    Gantry::Vector2 iconAt{900.0f, 40.0f};
    std::map<int32_t, int32_t> counters;
    std::vector<float> fades;
};

class RecordingContextualMenu : public IContextualMenu {
public:
    bool HasAvailableOption(MusicianHandle* musician) override {
        asked.push_back(musician);
        return available;
    }
    bool available = true;
    std::vector<MusicianHandle*> asked;
};

class RecordingHintMarkers : public IHintMarkers {
public:
    SceneNode* GetMarkerNode(int32_t index) override { return nodes[index].Get(); }
    void SetMarkerNode(int32_t index, SceneNode* node) override {
        nodes[index] = node;
        ++sets;
    }
    Gantry::SmartPtr<SceneNode> nodes[kMarkerCount];
    int sets = 0;
};

// The scene over `room`, loaded, phone layout, with its neighbours plugged in.
inline Gantry::SmartPtr<StudioScene> MakeStudioScene(StudioRoom* room, IStudioHud* hud, IContextualMenu* menu,
                                                     IHintMarkers* markers) {
    Gantry::SmartPtr<StudioScene> scene(new StudioScene());
    scene->SetRoom(room);
    scene->SetHud(hud);
    scene->SetContextualMenu(menu);
    scene->SetHintMarkers(markers);
    scene->Load();
    scene->SetTablet(false);
    return scene;
}

}  // namespace Tunemoor
