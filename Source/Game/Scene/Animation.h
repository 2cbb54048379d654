// Frame animations: sprite frames with cumulative end times and optional
// sounds, loaded by name from "Animations" XML files into one registry.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/render/SpriteFrameCache.h"

namespace Gantry {
class XmlDocument;
}

namespace Tunemoor {

class AnimationFrame {
public:
    virtual ~AnimationFrame() = default;

    Gantry::SmartPtr<Gantry::SpriteFrame> spriteFrame;
    float endTime = 0.0f;
    int32_t sound = 0;  // sound id + 1; 0 = none
    bool stopOtherSounds = false;
    bool randomSound = false;
    std::vector<int32_t> soundVariants;  // each a sound id + 1
    int32_t variantIndex = 0;
};

class Animation : public virtual Gantry::RefCountedBase {
public:
    static constexpr int32_t kNoFrame = -1;

    void AddFrame(Gantry::SpriteFrame* frame, float endTime);
    // Unknown frame names are left out.
    void AddFrameByName(const char* name, float endTime);
    void SetFrameSound(int32_t index, int32_t soundId, bool stopOtherSounds);
    // An empty list leaves the frame as it is.
    void SetFrameRandomSounds(int32_t index, const std::vector<int32_t>& soundIds);
    float TotalDuration() const;
    // The frame at `time`, starting the search at `previous`; wraps a looping
    // animation's time (the caller's too). -1 past the end of a non-looping
    // one, and for an animation without frames.
    int32_t FrameIndexAt(int32_t previous, float& time) const;
    void PlayFrameSound(int32_t index);

    std::vector<AnimationFrame> frames;
    std::string name;
    bool loop = true;
    float speed = 1.0f;
    uint32_t ownerTag = 0;
};

class AnimationManager {
public:
    static AnimationManager& GetInstance();

    Gantry::SmartPtr<Animation> FindAnimation(const char* name) const;
    // The registered animation with its frames emptied, or a new one.
    Gantry::SmartPtr<Animation> GetOrCreateAnimation(const char* name);
    // Sprites hold their animation counted, so they keep playing what they
    // had; the registry simply forgets it.
    void RemoveAnimationsWithTag(uint32_t tag);
    // Returns the file's tag, 0 when it cannot be read.
    uint32_t LoadFile(const char* fileName, const char* prefix);
    // Loads from text already in memory, tagged as the named file (tests, tools).
    uint32_t LoadText(const char* fileName, const char* prefix, const char* text);

    size_t GetCount() const { return animations_.size(); }
    void Clear() { animations_.clear(); }

private:
    AnimationManager() = default;
    uint32_t LoadDocument(const char* fileName, const char* prefix, const Gantry::XmlDocument& document);

    std::map<uint32_t, Gantry::SmartPtr<Animation>> animations_;
};

}  // namespace Tunemoor
