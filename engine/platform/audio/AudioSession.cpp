/*
 * Keeps one listener and its client pointer under a mutex and calls it when an interruption is
 * driven by hand; the other-audio flag is a separate atomic that needs no lock.
 */
#include "engine/platform/audio/AudioSession.h"

#include <atomic>
#include <mutex>

namespace Gantry {

namespace {

std::mutex g_mutex;
AudioSession::InterruptionListener g_listener = nullptr;
void* g_client = nullptr;
std::atomic<bool> g_otherAudio{false};

}  // namespace

bool AudioSession::Initialize(InterruptionListener listener, void* clientData) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_listener = listener;
    g_client = clientData;
    return true;
}

void AudioSession::Uninitialize(void* clientData) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A client that has already been replaced does not match, so its late call leaves the newer
    // registration alone.
    if (g_client == clientData) {
        g_listener = nullptr;
        g_client = nullptr;
    }
}

bool AudioSession::SetAmbientCategory() {
    return true;
}

bool AudioSession::SetActive(bool) {
    return true;
}

bool AudioSession::IsOtherAudioPlaying() {
    return g_otherAudio.load();
}

void AudioSession::SetOtherAudioPlaying(bool playing) {
    g_otherAudio.store(playing);
}

void AudioSession::Interrupt(bool begin) {
    // The lock stays held while the listener runs, so that the client cannot
    // go away underneath it.
    std::lock_guard<std::mutex> lock(g_mutex);
    // The mutex is not recursive: a listener must not call Initialize, Uninitialize or Interrupt.
    if (g_listener) g_listener(g_client, begin ? kBeginInterruption : kEndInterruption);
}

}  // namespace Gantry
