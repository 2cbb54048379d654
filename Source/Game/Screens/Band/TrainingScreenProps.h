// The training's look on the stage: the musician's training animation with
// its front and back props and the sounds on its frames, the training's
// looping voice, the alien experiment's extra sounds, and the fade back to
// the portrait when the stars are done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class MusicianHandle;
class TrainingScreen;

class TrainingScreenProps {
public:
    // The screen (its audio and components) outlives the piece.
    explicit TrainingScreenProps(TrainingScreen& screen) : screen_(screen) {}

    // The alien experiment's sounds, once per opening.
    void Reset();
    // The training look for the musician, its voice playing; the alien
    // experiment plays once, raised a little.
    void SetUp(MusicianHandle* musician, const std::string& trainingName, const std::string& animation);
    // The musician's training look on the stage; null when it has none.
    SpriteNode* Build(MusicianHandle* musician, const std::string& animation);
    // The look shows over the portrait.
    void FadeIn();
    void Stop();
    void Release();
    void FadeOut();
    // The training's looping voice (or voices), faded out when the stars are done.
    void PlayKeptSound(const char* name);
    void FadeOutSounds();
    // The alien experiment's next sound, now and then while the stars fly.
    void Update(float dt);

    SpriteNode* GetSprite() const { return sprite_.Get(); }

private:
    void OnPortraitFadedIn(Gantry::Component*, const Gantry::AsciiString& name, bool&);

    TrainingScreen& screen_;
    std::vector<std::string> alienSounds_;
    bool alien_ = false;
    float alienTimer_ = 0.0f;
    std::vector<int32_t> sounds_;
    Gantry::SmartPtr<SpriteNode> sprite_;
    TextureHandles texture_;
};

}  // namespace Tunemoor
