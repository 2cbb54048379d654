/*
 * Builds frame animations from XML, keeps them in a registry and answers which frame is due at a
 * given time. LoadFile and LoadText both end in LoadDocument, which gets each animation from
 * GetOrCreateAnimation and appends its frames by sprite name. The registry keys on a hash of the
 * name, and a loaded animation carries its file's tag so that RemoveAnimationsWithTag can drop a
 * file's set together. Sprite names are resolved while loading; a name SpriteFrameCache cannot
 * give then yields no frame.
 */
#include "Source/Game/Scene/Animation.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "Source/Game/Scene/AudioManager.h"
#include "engine/core/Debug.h"
#include "engine/core/DebugLogging.h"
#include "engine/core/Warning.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/core/text/HashName.h"

namespace Tunemoor {

using Gantry::SmartPtr;

// endTime counts from the start of the animation, not from the previous frame. Frames must be
// added in ascending order, because the search and TotalDuration take the last one to end latest:
// three frames of 0.1 s go in as 0.1, 0.2, 0.3.
void Animation::AddFrame(Gantry::SpriteFrame* frame, float endTime) {
    AnimationFrame f;
    f.spriteFrame = frame;
    f.endTime = endTime;
    frames.push_back(f);
}

void Animation::AddFrameByName(const char* name, float endTime) {
    SmartPtr<Gantry::SpriteFrame> frame = Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(name);
    if (frame) AddFrame(frame.Get(), endTime);
}

void Animation::SetFrameSound(int32_t index, int32_t soundId, bool stopOtherSounds) {
    if (index < 0 || index >= static_cast<int32_t>(frames.size())) return;
    // Stored one higher so that 0 can mean no sound; id 0 becomes 1.
    frames[index].sound = soundId + 1;
    frames[index].stopOtherSounds = stopOtherSounds;
}

// The choice is a rotation: PlayFrameSound plays the current variant, then steps to the next. Ids
// 4, 8, 6 on a fresh frame are stored as 5, 9, 7 and play in that order before starting over.
void Animation::SetFrameRandomSounds(int32_t index, const std::vector<int32_t>& soundIds) {
    if (index < 0 || index >= static_cast<int32_t>(frames.size()) || soundIds.empty()) return;
    AnimationFrame& frame = frames[index];
    frame.randomSound = true;
    frame.variantIndex = 0;
    for (int32_t id : soundIds) frame.soundVariants.push_back(id + 1);
    frame.sound = frame.soundVariants.front();
}

float Animation::TotalDuration() const {
    return frames.empty() ? 0.0f : frames.back().endTime;
}

// Walks forward from the hint until a frame ends at or after time. With ends 0.1, 0.2, 0.3 and
// looping, previous 2 and time 0.35 pass the last end, time becomes 0.05 and frame 0 is returned.
// A time equal to an end still belongs to that frame.
int32_t Animation::FrameIndexAt(int32_t previous, float& time) const {
    const int32_t count = static_cast<int32_t>(frames.size());
    if (count == 0) return kNoFrame;
    int32_t i = previous < 0 ? 0 : previous;
    if (i >= count || time < frames[i].endTime) i = 0;
    const float total = frames.back().endTime;
    while (time > frames[i].endTime) {
        if (++i < count) continue;
        if (!loop) return kNoFrame;
        // A loop that ends at or before 0 would never leave its wrap.
        if (total <= 0.0f) {
            time = 0.0f;
            return 0;
        }
        time -= total;
        i = 0;
    }
    return i;
}

void Animation::PlayFrameSound(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(frames.size())) return;
    AnimationFrame& frame = frames[index];
    if (frame.sound == 0) return;
    AudioManager& audio = AudioManager::GetInstance();
    audio.PlaySound(frame.sound - 1, AudioManager::kNoLimit);
    if (frame.randomSound && !frame.soundVariants.empty()) {
        frame.variantIndex = (frame.variantIndex + 1) % static_cast<int32_t>(frame.soundVariants.size());
        frame.sound = frame.soundVariants[frame.variantIndex];
    }
    if (frame.stopOtherSounds) {
        for (int32_t j = 0; j < static_cast<int32_t>(frames.size()); ++j) {
            if (j != index) audio.StopSound(frames[j].sound - 1);
        }
    }
}

AnimationManager& AnimationManager::GetInstance() {
    static AnimationManager* instance = new AnimationManager();
    return *instance;
}

SmartPtr<Animation> AnimationManager::FindAnimation(const char* name) const {
    if (name == nullptr) return nullptr;
    auto it = animations_.find(Gantry::HashName(name));
    return it != animations_.end() ? it->second : SmartPtr<Animation>();
}

// Reuses the object on a repeated name, so sprites already holding it see the new frames; loop,
// speed and ownerTag keep their earlier values until set again.
SmartPtr<Animation> AnimationManager::GetOrCreateAnimation(const char* name) {
    const uint32_t key = Gantry::HashName(name);
    auto it = animations_.find(key);
    if (it != animations_.end()) {
        it->second->frames.clear();
        return it->second;
    }
    SmartPtr<Animation> animation(new Animation());
    animation->name = name;
    animations_[key] = animation;
    return animation;
}

// Tag 0 matches animations that were never given one, so the 0 a failed load returns is not a tag
// to pass here.
void AnimationManager::RemoveAnimationsWithTag(uint32_t tag) {
    std::erase_if(animations_, [tag](const auto& entry) { return entry.second->ownerTag == tag; });
}

uint32_t AnimationManager::LoadFile(const char* fileName, const char* prefix) {
    if (Gantry::IsDebugLogging()) std::printf("AnimationManager::LoadFile anim=%s\n", fileName);
    Gantry::XmlDocument document;
    if (!document.LoadFile(fileName)) {
        Gantry::WarningPrint("AnimationManager: cannot read %s\n", fileName);
        return 0;
    }
    return LoadDocument(fileName, prefix, document);
}

uint32_t AnimationManager::LoadText(const char* fileName, const char* prefix, const char* text) {
    Gantry::XmlDocument document;
    if (!document.Parse(text)) {
        Gantry::WarningPrint("AnimationManager: cannot read %s\n", fileName);
        return 0;
    }
    return LoadDocument(fileName, prefix, document);
}

// The prefix goes before the file name for the tag and before each animation and sprite name. A
// readable document without an Animations element still returns its tag, with nothing registered.
uint32_t AnimationManager::LoadDocument(const char* fileName, const char* prefix,
                                        const Gantry::XmlDocument& document) {
    const std::string pre = prefix != nullptr ? prefix : "";
    const uint32_t tag = Gantry::HashName((pre + fileName).c_str());
    pugi::xml_node root = document.child("Animations");
    if (!root) {
        Gantry::WarningPrint("AnimationManager: %s has no Animations element\n", fileName);
        return tag;
    }
    for (pugi::xml_node a = root.first_child(); a; a = a.next_sibling()) {
        if (a.type() != pugi::node_element) continue;
        // A missing attribute reads as empty text (and a missing time as 0).
        pugi::xml_attribute name = a.attribute("name");
        if (!name) Gantry::WarningPrint("AnimationManager: %s: an animation has no name\n", fileName);
        SmartPtr<Animation> animation = GetOrCreateAnimation((pre + name.value()).c_str());
        // The last file to define a name owns it, so removing an earlier file's tag leaves the
        // animation in place.
        animation->ownerTag = tag;
        // Without the attribute a new animation loops and a reloaded one keeps its setting; a
        // value other than true, whatever its letter case, turns looping off.
        if (pugi::xml_attribute loop = a.attribute("loop"))
            animation->loop = strcasecmp(loop.value(), "true") == 0;
        for (pugi::xml_node f = a.first_child(); f; f = f.next_sibling()) {
            if (f.type() != pugi::node_element) continue;
            pugi::xml_attribute sprite = f.attribute("sprite"), time = f.attribute("time");
            if (!sprite || !time)
                Gantry::WarningPrint("AnimationManager: %s: a frame of %s lacks sprite or time\n", fileName,
                                     name.value());
            animation->AddFrameByName((pre + sprite.value()).c_str(), static_cast<float>(time.as_double()));
        }
        if (animation->frames.empty()) {
            Gantry::WarningPrint("AnimationManager: %s: %s has no frames\n", fileName, name.value());
        } else if (animation->loop && animation->TotalDuration() <= 0.0f) {
            Gantry::WarningPrint("AnimationManager: %s: %s loops but ends at %g\n", fileName, name.value(),
                                 animation->TotalDuration());
        }
    }
    return tag;
}

}  // namespace Tunemoor
