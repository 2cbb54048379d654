// How musicians and record labels look: label icons and portraits, and the
// dressing of a musician's actor sprite for idling, each activity, being
// carried and the excitement after fireworks, with its energy bar.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Source/Game/Content/MusicianLooks.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {

// What the actor dressing needs of the studio room: its named nodes (stands
// that hide while their instrument is played, the microphone, the cymbal)
// and the bought skin of each instrument.
class IAppearanceRoom {
public:
    virtual ~IAppearanceRoom() = default;
    virtual SceneNode* FindNode(const char* name) = 0;
    // "guitar", "bass", "horns", "keyboard" or "mic".
    virtual std::string GetSkin(const char* instrument) = 0;
};

struct LabelArt {
    const char* icon;
    const char* mask;
    const char* portrait;
};

// Children and tags of an actor.
enum ActorChildTag : int32_t {
    kActorTagDrinkAnimation = 909,
    kActorTagEnergyBar = 1001,
    kActorTagShadow = 1012,
    kActorTagSpaBubbles = 1943,
};

class MusicianAppearance {
public:
    static constexpr int32_t kExcitedFramesAfterFireworks = 300;

    static MusicianAppearance& Instance();
    static void ResetForTests();

    void SetRoom(IAppearanceRoom* room) { room_ = room; }

    const MusicianLook* FindLook(const std::string& spriteId);

    Gantry::SmartPtr<Gantry::SpriteFrame> GetLabelIconFrame(const std::string& label) const;
    Gantry::SmartPtr<Gantry::SpriteFrame> GetLabelMaskFrame(const std::string& label) const;
    Gantry::SmartPtr<Gantry::SpriteFrame> GetLabelPortraitFrame(const std::string& label) const;
    Gantry::SmartPtr<Gantry::SpriteFrame> GetMusicianTextureFrame(MusicianHandle* musician);
    Gantry::SmartPtr<Gantry::SpriteFrame> GetMusicianPortraitFrame(MusicianHandle* musician);

    void PlayActorAnimation(SpriteNode* actor, MusicianHandle* musician, const std::string& name, bool loop);
    void GetActivitySprite(SpriteNode* actor, MusicianHandle* musician, uint32_t flags);
    // Every child except the energy bar and the energy-drink animation.
    void ClearActorProps(SpriteNode* actor);
    void IdleStep(SpriteNode* actor, MusicianHandle* musician);
    void RefreshActor(SpriteNode* actor, MusicianHandle* musician);
    void CountDown();
    void PickUpActor(SpriteNode* actor, MusicianHandle* musician);
    void PutDownActor(SpriteNode* actor, MusicianHandle* musician);

    void AttachEnergyBar(SpriteNode* actor);
    void UpdateEnergyBar(SpriteNode* actor, MusicianHandle* musician);
    void ShowPracticeEnergy(SpriteNode* actor, MusicianHandle* musician);

    int32_t excitedFrames = 0;
    MusicianHandle* heldMusician = nullptr;

private:
    MusicianAppearance();
    const MusicianLook* LookOf(MusicianHandle* musician);
    void HideRoomNode(const char* name);
    std::string Skin(const char* instrument);
    SpriteNode* AddAnimatedProp(SpriteNode* actor, const std::string& animation);
    SpriteNode* AddSpriteProp(SpriteNode* actor, const std::string& frame, const Gantry::Vector2& position,
                              int32_t z);
    void Randomise(SpriteNode* actor);

    std::map<std::string, const MusicianLook*> looks_;
    std::map<std::string, LabelArt> labelArt_;
    IAppearanceRoom* room_ = nullptr;
};

}  // namespace Tunemoor
