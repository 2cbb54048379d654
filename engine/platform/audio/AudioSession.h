// The platform audio session. Linux has none: this stand-in never interrupts
// and hears no other application, but both can be driven by hand (tests, or a
// desktop integration later) through the same listener path.
#pragma once

#include <cstdint>

namespace Gantry {

class AudioSession {
public:
    enum : uint32_t { kEndInterruption = 0, kBeginInterruption = 1 };
    using InterruptionListener = void (*)(void* clientData, uint32_t state);

    // Registers the listener called on interruptions; one client at a time.
    static bool Initialize(InterruptionListener listener, void* clientData);
    static void Uninitialize(void* clientData);
    static bool SetAmbientCategory();
    static bool SetActive(bool active);
    static bool IsOtherAudioPlaying();

    // Driving the session by hand. The listener runs on the calling thread.
    static void SetOtherAudioPlaying(bool playing);
    static void Interrupt(bool begin);
};

}  // namespace Gantry
