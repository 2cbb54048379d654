// The sound output: the top-level mixer whose passes are mixed and queued on
// an OpenAL source, five buffers of 40 ms at 44.1 kHz. Paced in real time, an
// engine thread mixes as the device plays. Paced by the game's clock (a
// headless run, whose clock moves only when a frame is stepped), nothing
// mixes on its own: each step of the clock mixes the frames it holds, and
// OpenAL's loopback device plays them into a buffer that is dropped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/platform/audio/AudioMixer.h"
#include "engine/platform/os/Thread.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace Gantry {

enum class MixPacing { kRealTime, kGameClock };

class OpenALMixerOut : public AudioMixerOut, public Thread {
public:
    static constexpr uint32_t kBufferFrames = 1764;
    static constexpr uint32_t kBufferCount = 5;
    // Interruption states.
    enum : uint32_t { kRunning = 0, kInterruptionBegun = 1, kSuspended = 2, kInterruptionEnded = 3 };

    // The process's real-time output, created on first use.
    static SmartPtr<OpenALMixerOut> GetInstance();

    explicit OpenALMixerOut(MixPacing pacing = MixPacing::kRealTime);
    ~OpenALMixerOut() override;

    MixPacing GetPacing() const { return m_pacing; }
    // Paced by the game's clock: the clock moved on by this many seconds, so
    // the device plays that much (the first call opens it). Call it from the
    // thread that steps the clock. Does nothing when paced in real time.
    void AdvanceClock(double seconds);
    // Frames the game's clock has had played so far.
    uint64_t GetClockFrames() const { return m_clockFrames; }

    void Pause() override;
    void Resume() override;
    void Run() override;

    // What the thread has done so far, for tests and diagnostics.
    uint64_t GetFillCount() const { return m_fills.load(); }
    uint64_t GetPlayCount() const { return m_plays.load(); }
    uint64_t GetLoopCount() const { return m_loops.load(); }
    bool IsSuspended() const { return m_suspended.load(); }
    bool HasDevice() const { return m_hasDevice.load(); }
    uint32_t GetInterruptionState() const { return m_interruption.load(); }
    // The auxiliary sends the open context has per voice; -1 before a device opened.
    int32_t GetAuxiliarySendCount() const { return m_auxiliarySends.load(); }
    // Runs one more loop pass now instead of after the current sleep.
    void Wake();

private:
    static void InterruptionListener(void* clientData, uint32_t state);
    bool OpenDevice();
    bool OpenLoopbackDevice();
    // The context over the open device, in the given format (attribute
    // pairs ending in 0; null: the device's own).
    bool OpenContext(const int* format);
    void CloseDevice();
    // The context current for OpenAL calls: process-wide in real time, only
    // the calling thread's when paced by the game's clock.
    void MakeCurrent(ALCcontext_struct* context);
    // Applies interruptions and pause requests; true while the output may mix.
    bool ApplyStates(bool& paused);
    void FillFreeBuffers();
    void FillBuffer();
    void ReclaimProcessed();
    void SuspendContext();
    void ResumeContext();
    void WaitMilliseconds(uint32_t ms);

    const MixPacing m_pacing;
    ALCdevice_struct* m_device = nullptr;
    ALCcontext_struct* m_context = nullptr;
    uint32_t m_buffers[kBufferCount] = {};
    uint32_t m_source = 0;
    uint32_t m_free[kBufferCount] = {};
    uint32_t m_freeStart = 0;
    uint32_t m_freeCount = 0;
    bool m_otherAudio = false;
    // Game-clock pacing: the frames the clock owes the device, what it
    // played into, and whether the pause state last applied was paused.
    bool m_clockOpened = false;
    bool m_clockPaused = false;
    uint64_t m_owedFrames = 0;
    uint64_t m_clockFrames = 0;
    std::vector<int16_t> m_played;
    void* m_renderSamples = nullptr;
    std::atomic<bool> m_paused{false};
    std::atomic<uint32_t> m_interruption{kRunning};

    std::atomic<uint64_t> m_fills{0};
    std::atomic<uint64_t> m_plays{0};
    std::atomic<uint64_t> m_loops{0};
    std::atomic<bool> m_suspended{false};
    std::atomic<bool> m_hasDevice{false};
    std::atomic<int32_t> m_auxiliarySends{-1};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_wakeRequested = false;
};

}  // namespace Gantry
