// A musician's solo on the studio floor and the celebrations around it: the
// spotlights that find the soloist, the zoom onto them and back, the
// attribute points that fly off while they play, the fire of a musician on
// a roll under side spotlights, and the fireworks when a song does well.
#pragma once

#include <cstdint>
#include <vector>

#include "Source/Game/Scene/SpriteNode.h"

namespace Tunemoor {

class MusicianHandle;
class StudioScene;
struct EmitterInstance;

class StudioSolos {
public:
    // The scene (its actors, room root, HUD and barks) outlives the piece.
    explicit StudioSolos(StudioScene& scene) : scene_(scene) {}

    // The spotlights, dark, over the scene.
    void Load();
    // Calls the event bus would still make later.
    void CancelScheduled();

    // The model's solo events: the lights and the zoom onto the soloist,
    // then the zoom back and the lights out.
    void Start(MusicianHandle* musician);
    void Finish();
    void ZoomToSoloist(MusicianHandle* musician);
    void ZoomOut();
    void FadeOutSpotlights();
    void ShowAttributePoints(MusicianHandle* musician, int32_t attribute, bool bonus);
    // Attribute -1 lights the musician's best attribute for a while.
    void SetOnFire(MusicianHandle* musician, int32_t attribute);
    bool IsOnFire(MusicianHandle* musician) const;
    void EndFire(MusicianHandle* musician);
    // Mode 1 swings the lights in; 0 turns them out (with no musician, wherever they are).
    void SetSideSpotlights(MusicianHandle* musician, int32_t mode);
    void ShowCelebration(float seconds);
    void StopCelebration();
    // The celebration's emitters go now, or after the delay.
    void RemoveTemporaryEffects(float delaySeconds);

    SpriteNode* GetSpotlightFront() const { return spotlightFront_.Get(); }
    SpriteNode* GetSoloSpotlight() const { return soloSpotlight_.Get(); }
    SpriteNode* GetSideSpotlight(bool right) const { return (right ? sideRight_ : sideLeft_).Get(); }
    const std::vector<EmitterInstance*>& GetCelebrationEmitters() const { return celebrationEmitters_; }

private:
    // Delayed calls through the event bus.
    void ZoomToPendingSoloist(intptr_t);
    void StartSoloLater(intptr_t);
    void FadeOutSpotlightsLater(intptr_t);
    void StopCelebrationLater(intptr_t);

    StudioScene& scene_;
    Gantry::SmartPtr<SpriteNode> spotlightFront_, soloSpotlight_, sideLeft_, sideRight_;
    MusicianHandle* soloist_ = nullptr;
    std::vector<EmitterInstance*> celebrationEmitters_;
};

}  // namespace Tunemoor
