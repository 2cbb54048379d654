// Stands in for the engine's sound: records every call, and lets a test say
// which voices still play.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/SoundOutput.h"
#include "engine/core/text/HashName.h"

namespace Tunemoor {

// Hooks itself in as the audio manager's output for as long as it lives and logs calls into public
// members that a test reads. Each voice handle given out is really a pointer to a Voice, cast back
// on the way in, so only handles from CreateVoice may be passed to the methods that use one.
// Constructor and destructor both drop the manager instance, so each test gets a fresh one.
class RecordingSoundOutput : public ISoundOutput {
public:
    struct Voice {
        int index = 0;
        bool playing = false;
        float volume = 1.0f;
        std::string lastEvent;
    };

    // An audio manager left by an earlier test would keep its own output.
    RecordingSoundOutput() {
        AudioManager::DestroyInstance();
        AudioManager::SetOutput(this);
    }
    ~RecordingSoundOutput() override {
        // The manager goes first, while this object can still take its calls; then the pointer is
        // cleared so that nothing reaches a dead output.
        AudioManager::DestroyInstance();
        AudioManager::SetOutput(nullptr);
    }

    SoundVoice* CreateVoice() override {
        voices.push_back(std::make_unique<Voice>());
        voices.back()->index = static_cast<int>(voices.size()) - 1;
        // The unique_ptr keeps the Voice at one address when the vector grows, so earlier handles
        // stay valid.
        return reinterpret_cast<SoundVoice*>(voices.back().get());
    }
    // Only counts: the Voice stays in the list, so its last state can still be read.
    void DestroyVoice(SoundVoice*) override { ++destroyed; }
    void PlaySound(const char* eventName, SoundVoice* voice) override {
        Voice* v = reinterpret_cast<Voice*>(voice);
        v->playing = true;
        v->volume = 1.0f;
        v->lastEvent = eventName;
        played.push_back(eventName);
    }
    bool IsPlaying(SoundVoice* voice) override { return reinterpret_cast<Voice*>(voice)->playing; }
    void StopVoice(SoundVoice* voice, float fade) override {
        reinterpret_cast<Voice*>(voice)->playing = false;
        stopFades.push_back(fade);
    }
    void SetVoiceVolume(SoundVoice* voice, float volume) override {
        reinterpret_cast<Voice*>(voice)->volume = volume;
    }
    void SetMusicVolume(float volume) override { volumes.push_back(volume); }
    void PlayMusic(const char* name) override { Music("play", name, 0.0f); }
    void PlayMusicFaded(const char* name, float seconds) override { Music("faded", name, seconds); }
    void CrossFadeMusic(const char* name, float seconds) override { Music("cross", name, seconds); }
    void StopMusic() override {
        music.push_back("stop");
        musicHash = 0;
    }
    uint32_t GetMusicHash() override { return musicHash; }

    void SilenceAll() {
        for (auto& v : voices) v->playing = false;
    }

    std::vector<std::unique_ptr<Voice>> voices;
    std::vector<std::string> played;
    std::vector<float> stopFades;
    std::vector<float> volumes;
    std::vector<std::string> music;
    uint32_t musicHash = 0;
    int destroyed = 0;

private:
    void Music(const char* how, const char* name, float seconds) {
        // Cuts the number to three characters: 0.5 prints as 0.500000 and is logged as 0.5.
        music.push_back(std::string(how) + " " + name + " " + std::to_string(seconds).substr(0, 3));
        musicHash = Gantry::HashName(name);
    }
};

}  // namespace Tunemoor
