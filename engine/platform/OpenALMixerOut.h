// The sound output: the top-level mixer whose passes an engine thread mixes
// and queues on an OpenAL source, five buffers of 40 ms at 44.1 kHz.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/platform/AudioMixer.h"
#include "engine/platform/Thread.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace Gantry {

class OpenALMixerOut : public AudioMixerOut, public Thread {
public:
    static constexpr uint32_t kBufferFrames = 1764;
    static constexpr uint32_t kBufferCount = 5;
    // Interruption states.
    enum : uint32_t { kRunning = 0, kInterruptionBegun = 1, kSuspended = 2, kInterruptionEnded = 3 };

    // The process's output, created on first use.
    static SmartPtr<OpenALMixerOut> GetInstance();

    OpenALMixerOut();
    ~OpenALMixerOut() override;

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
    void CloseDevice();
    void FillBuffer();
    void ReclaimProcessed();
    void SuspendContext();
    void ResumeContext();
    void WaitMilliseconds(uint32_t ms);

    ALCdevice_struct* m_device = nullptr;
    ALCcontext_struct* m_context = nullptr;
    uint32_t m_buffers[kBufferCount] = {};
    uint32_t m_source = 0;
    uint32_t m_free[kBufferCount] = {};
    uint32_t m_freeStart = 0;
    uint32_t m_freeCount = 0;
    bool m_otherAudio = false;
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
