// The software mixer: voices play sounds or whole sub-mixes with their own
// volume and pitch ramps. The main thread changes voice lists through queues
// and voice parameters through requests; the output thread runs the passes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Mutex.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/memory/WeakPtr.h"

namespace Gantry {

class AudioMixer;
class BufferedAudioSource;

constexpr uint32_t kMixRate = 44100;

// Source frames a pass of n output frames may touch at pitch p ramping at r.
uint32_t FramesNeeded(uint32_t n, float p, float r);
// Output frames that n source frames last at pitch p ramping at r.
uint32_t OutputFramesFor(uint32_t n, float p, float r);

// A voice's play state inside its source.
class VoiceCursor {
public:
    // Answers whether the voice still has something to play.
    virtual bool Advance(uint32_t sourceFrames) = 0;
    virtual void Prepare() = 0;
    virtual void Mix(AudioMixer* target, uint32_t first, uint32_t count, float volume, float volumeRate,
                     float pitch, float pitchRate) = 0;
    virtual void SetTarget(AudioMixer* mixer) = 0;

protected:
    ~VoiceCursor() = default;
};

// What a voice can play.
class VoiceSource : public virtual RefCountedBase {
public:
    virtual VoiceCursor* CreateCursor() = 0;
    virtual void DestroyCursor(VoiceCursor* cursor) = 0;
    virtual bool HasMonoContent() = 0;
    virtual bool HasMultichannelContent() = 0;
    virtual std::string Describe() = 0;
};

// A loaded sound as a voice source.
class SoundData : public VoiceSource {
public:
    SoundData(BufferedAudioSource* source, const char* name);
    ~SoundData() override;

    VoiceCursor* CreateCursor() override;
    void DestroyCursor(VoiceCursor* cursor) override;
    bool HasMonoContent() override;
    bool HasMultichannelContent() override;
    std::string Describe() override { return m_name; }

    void SetLoopStart(uint32_t frame) { m_loopStart = frame; }
    uint32_t GetLoopStart() const { return m_loopStart; }
    BufferedAudioSource* GetSource() const { return m_source.Get(); }
    const std::string& GetName() const { return m_name; }

private:
    SmartPtr<BufferedAudioSource> m_source;
    uint32_t m_loopStart;
    std::string m_name;
};

class AudioVoice : public virtual RefCountedBase {
public:
    struct State {
        bool paused = false;
        float volume = 1, volumeTarget = 1, volumeRate = 0;
        float pitch = 1, pitchTarget = 1, pitchRate = 0;
    };

    explicit AudioVoice(VoiceSource* source);
    ~AudioVoice() override;

    // Requests, applied by the next pass.
    void SetVolume(float volume);
    void FadeVolume(float from, float to, float seconds);
    void FadeVolumeTo(float to, float seconds);
    void SetPitch(float octaves);
    void SetPaused(bool paused);
    void SetStopWhenSilent(bool stop = true) { m_stopWhenSilent.store(stop); }
    void Rewind() { m_rewind.store(true); }

    bool IsInMixer() const { return m_inMixer.load(); }
    void SetInMixer(bool inMixer) { m_inMixer.store(inMixer); }
    bool IsPauseRequested() const;
    // The volume the mixing pass last applied.
    float GetVolume() const { return m_appliedVolume.load(std::memory_order_relaxed); }
    State GetRequestedState() const;
    SmartPtr<AudioMixer> GetOwner() const;
    VoiceSource* GetSource() const { return m_source.Get(); }

    // Pass operations (output thread).
    void Prepare();
    void Mix(AudioMixer* mixer, uint32_t frames);
    // Mixes only the output frames [first, first + count) of the pass.
    void MixRange(AudioMixer* mixer, uint32_t first, uint32_t count);
    bool Advance(uint32_t frames);
    void SetOwner(AudioMixer* mixer);
    const State& GetAppliedState() const { return m_applied; }

private:
    WeakPtr<AudioMixer> m_owner;
    SmartPtr<VoiceSource> m_source;
    VoiceCursor* m_cursor = nullptr;
    std::atomic<bool> m_inMixer{false};
    std::atomic<bool> m_rewind{false};
    State m_applied;
    State m_requested;
    bool m_volumeChanged = false;
    bool m_pitchChanged = false;
    std::atomic<bool> m_stopWhenSilent{false};
    std::atomic<float> m_appliedVolume{1};
    // Guards the requested state and the owner. The pass only tries it when
    // preparing, so a request being written waits for the next pass instead
    // of stalling the output thread.
    mutable std::mutex m_requestLock;
};

class AudioMixer : public virtual RefCountedBase {
public:
    AudioMixer();
    ~AudioMixer() override;

    // Kernels. A sub-mixer overrides MixMono and MixChannels to forward.
    virtual void MixPanned(uint32_t first, uint32_t count, uint32_t step, const int16_t* samples, float angle,
                           float volume, float volumeRate, float pitch, float pitchRate);
    virtual void MixMono(uint32_t first, uint32_t count, uint32_t step, const int16_t* samples, float volume,
                         float volumeRate, float pitch, float pitchRate);
    virtual void MixChannels(uint32_t first, uint32_t count, uint32_t step, const int16_t* const* samples,
                             const float* volumes, const float* volumeRates, float pitch, float pitchRate);

    // Main thread.
    void AddVoice(AudioVoice* voice);
    SmartPtr<AudioVoice> CreateVoice(VoiceSource* source);
    void RemoveVoice(AudioVoice* voice);
    void StopAll();
    uint32_t GetVoiceCount();
    void SetChannelAngles(uint32_t count, const float* angles);
    uint32_t GetChannelCount() const { return m_channels; }
    const float* GetChannelAngles() const { return m_angles.data(); }

    // Pass operations (output thread), in the order advance, update, render, fold.
    void UpdateVoices();
    void Render(uint32_t frames, bool force);
    void FoldMono();
    void AdvanceVoices(uint32_t frames);
    const int16_t* GetBuffer() const { return m_mix.empty() ? nullptr : m_mix.data(); }
    const int16_t* GetMonoBuffer() const { return m_mono.empty() ? nullptr : m_mono.data(); }
    uint32_t GetFrameCount() const { return m_frames; }
    bool HasMono() const { return m_hasMono; }
    bool HasMultichannel() const { return m_hasMultichannel; }

    std::string Describe();

protected:
    void PrepareBuffers(uint32_t frames, bool force);

    uint32_t m_channels = 0;
    uint32_t m_frames = 0;
    uint32_t m_capacity = 0;
    std::vector<int16_t> m_mix;
    std::vector<int16_t> m_mono;
    std::vector<float> m_angles;
    bool m_hasMono = false;
    bool m_hasMultichannel = false;
    std::atomic<uint32_t> m_activeCount{0};
    bool m_stopAll = false;
    std::vector<SmartPtr<AudioVoice>> m_removed;
    std::vector<SmartPtr<AudioVoice>> m_pending;
    Mutex m_listLock;
    Mutex m_activeLock;
    std::vector<SmartPtr<AudioVoice>> m_active;
    std::vector<const int16_t*> m_panPointers;
    std::vector<float> m_panVolumes;
    std::vector<float> m_panRates;
};

// A mixer that is played by a voice of another mixer: its voices are mixed
// straight into that mixer's buffers.
class AudioSubMixer : public AudioMixer, public VoiceSource, public VoiceCursor {
public:
    AudioSubMixer();

    VoiceCursor* CreateCursor() override;
    void DestroyCursor(VoiceCursor* cursor) override;
    bool HasMonoContent() override { return m_hasMono; }
    bool HasMultichannelContent() override { return m_hasMultichannel; }
    std::string Describe() override { return AudioMixer::Describe(); }

    bool Advance(uint32_t sourceFrames) override;
    void Prepare() override { UpdateVoices(); }
    void Mix(AudioMixer* target, uint32_t first, uint32_t count, float volume, float volumeRate, float pitch,
             float pitchRate) override;
    void SetTarget(AudioMixer* mixer) override;

    void MixMono(uint32_t first, uint32_t count, uint32_t step, const int16_t* samples, float volume,
                 float volumeRate, float pitch, float pitchRate) override;
    void MixChannels(uint32_t first, uint32_t count, uint32_t step, const int16_t* const* samples,
                     const float* volumes, const float* volumeRates, float pitch, float pitchRate) override;

private:
    void MapForward(uint32_t& first, uint32_t& count, float& volume, float& volumeRate) const;

    std::atomic<bool> m_inUse{false};
    bool m_unity = true;
    std::vector<float> m_forwardVolumes;
    std::vector<float> m_forwardRates;
    AudioMixer* m_target = nullptr;
    uint32_t m_targetFirst = 0;
    float m_volume = 1, m_volumeRate = 0, m_pitch = 1, m_pitchRate = 0;
};

// The base of outputs: a mixer with a bus sub-mixer played by its bus voice.
class AudioMixerOut : public AudioMixer {
public:
    explicit AudioMixerOut(bool addBusVoice);
    ~AudioMixerOut() override;

    virtual void Pause() {}
    virtual void Resume() {}

    // Held by the mixing pass and by callers that rebuild buses, so that a
    // rebuild reaches the output as one step.
    Mutex& GetOutputLock() { return m_outputLock; }
    AudioSubMixer* GetBus() const { return m_bus.Get(); }
    AudioVoice* GetBusVoice() const { return m_busVoice.Get(); }

    // One mixing pass: advance the previous pass's frames, update, render, fold.
    void MixPass(uint32_t frames);

private:
    Mutex m_outputLock;
    SmartPtr<AudioSubMixer> m_bus;
    SmartPtr<AudioVoice> m_busVoice;
};

}  // namespace Gantry
