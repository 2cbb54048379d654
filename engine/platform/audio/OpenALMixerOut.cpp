#include "engine/platform/audio/OpenALMixerOut.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <thread>

#include "engine/platform/audio/AudioSession.h"
#include "engine/platform/audio/SoundLibraryLog.h"

namespace Gantry {

SmartPtr<OpenALMixerOut> OpenALMixerOut::GetInstance() {
    static SmartPtr<OpenALMixerOut> instance(new OpenALMixerOut());
    return instance;
}

OpenALMixerOut::OpenALMixerOut(MixPacing pacing) : AudioMixerOut(true), m_pacing(pacing) {
    AudioSession::Initialize(&OpenALMixerOut::InterruptionListener, this);
    AudioSession::SetAmbientCategory();
    AudioSession::SetActive(true);
    const float angles[2] = {0.785398f, -0.785398f};
    SetChannelAngles(2, angles);
    if (m_pacing == MixPacing::kRealTime) Start("Gantry - OpenALMixerOut Thread", kPriorityHighest);
}

OpenALMixerOut::~OpenALMixerOut() {
    AudioSession::Uninitialize(this);
    if (m_pacing == MixPacing::kRealTime) {
        RequestStop();
        Wake();
        Join();
    } else {
        CloseDevice();
    }
}

void OpenALMixerOut::Pause() {
    m_paused.store(true);
    Wake();
}

void OpenALMixerOut::Resume() {
    m_paused.store(false);
    Wake();
}

void OpenALMixerOut::Wake() {
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_wakeRequested = true;
    }
    m_wake.notify_all();
}

void OpenALMixerOut::WaitMilliseconds(uint32_t ms) {
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_wakeRequested; });
    m_wakeRequested = false;
}

void OpenALMixerOut::InterruptionListener(void* clientData, uint32_t state) {
    auto* out = static_cast<OpenALMixerOut*>(clientData);
    if (state == AudioSession::kBeginInterruption) {
        out->m_interruption.store(kInterruptionBegun);
        out->Wake();
        // The context must be suspended before the session goes away; a thread
        // that is not running cannot do it, so nobody waits for it then.
        while (out->m_interruption.load() == kInterruptionBegun && out->IsRunning() &&
               !out->IsStopRequested())
            std::this_thread::yield();
    } else {
        AudioSession::SetAmbientCategory();
        AudioSession::SetActive(true);
        out->m_interruption.store(kInterruptionEnded);
        out->Wake();
    }
}

bool OpenALMixerOut::OpenDevice() {
    m_device = alcOpenDevice(nullptr);
    if (!m_device) return false;
    return OpenContext(nullptr);
}

bool OpenALMixerOut::OpenLoopbackDevice() {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    m_renderSamples = alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
    if (openLoopback == nullptr || m_renderSamples == nullptr) return false;
    m_device = openLoopback(nullptr);
    if (!m_device) return false;
    // The loopback device plays what the mix is made as.
    const ALCint format[] = {ALC_FORMAT_CHANNELS_SOFT,
                             ALC_STEREO_SOFT,
                             ALC_FORMAT_TYPE_SOFT,
                             ALC_SHORT_SOFT,
                             ALC_FREQUENCY,
                             static_cast<ALCint>(kMixRate),
                             0};
    m_played.assign(kBufferFrames * 2, 0);
    return OpenContext(format);
}

bool OpenALMixerOut::OpenContext(const int* format) {
    // The mix reaches OpenAL already made, through one source with no
    // effects: the context needs no auxiliary sends. OpenAL makes its voices
    // (256 of them) with room for every send the context allows; each send
    // asked for costs about 0.35 MB the game never uses.
    std::vector<ALCint> attributes;
    for (const ALCint* at = format; at != nullptr && *at != 0; ++at) attributes.push_back(*at);
    attributes.insert(attributes.end(), {ALC_MAX_AUXILIARY_SENDS, 0, 0});
    m_context = alcCreateContext(m_device, attributes.data());
    if (!m_context) {
        alcCloseDevice(m_device);
        m_device = nullptr;
        return false;
    }
    MakeCurrent(m_context);
    ALCint sends = -1;
    alcGetIntegerv(m_device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
    m_auxiliarySends.store(sends);
    alGenBuffers(kBufferCount, m_buffers);
    for (uint32_t i = 0; i < kBufferCount; ++i) m_free[i] = m_buffers[i];
    m_freeStart = 0;
    m_freeCount = kBufferCount;
    alGenSources(1, &m_source);
    // The mix is already laid out for the speakers: no virtual panning.
    if (alIsExtensionPresent("AL_SOFT_direct_channels"))
        alSourcei(m_source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alGetError();
    return true;
}

void OpenALMixerOut::MakeCurrent(ALCcontext_struct* context) {
    if (m_pacing == MixPacing::kRealTime) {
        alcMakeContextCurrent(context);
        return;
    }
    // Another output's thread may be playing through the process-wide context.
    static const auto setThreadContext =
        reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    if (setThreadContext != nullptr)
        setThreadContext(context);
    else
        alcMakeContextCurrent(context);
}

void OpenALMixerOut::CloseDevice() {
    if (!m_context) return;
    MakeCurrent(m_context);
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    alDeleteBuffers(kBufferCount, m_buffers);
    alGetError();
    MakeCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
    m_context = nullptr;
    m_device = nullptr;
}

void OpenALMixerOut::SuspendContext() {
    if (m_context) {
        MakeCurrent(nullptr);
        alcSuspendContext(m_context);
    }
    m_suspended.store(true);
}

void OpenALMixerOut::ResumeContext() {
    if (m_context) {
        MakeCurrent(m_context);
        alcProcessContext(m_context);
    }
    m_suspended.store(false);
}

void OpenALMixerOut::ReclaimProcessed() {
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && m_freeCount < kBufferCount) {
        ALuint name = 0;
        alSourceUnqueueBuffers(m_source, 1, &name);
        m_free[(m_freeStart + m_freeCount) % kBufferCount] = name;
        ++m_freeCount;
    }
    alGetError();
}

void OpenALMixerOut::FillBuffer() {
    if (m_freeCount == 0) return;
    const ALuint buffer = m_free[m_freeStart];
    m_freeStart = (m_freeStart + 1) % kBufferCount;
    --m_freeCount;

    // Music gives way to another application's audio; effects do not.
    const bool other = AudioSession::IsOtherAudioPlaying();
    if (other != m_otherAudio) {
        m_otherAudio = other;
        if (AudioVoice* bus = GetBusVoice()) bus->FadeVolumeTo(other ? 0.0f : 1.0f, other ? 0.5f : 1.5f);
    }

    MixPass(kBufferFrames);
    alBufferData(buffer, AL_FORMAT_STEREO16, GetBuffer(), kBufferFrames * 2 * sizeof(int16_t), kMixRate);
    ReclaimProcessed();
    alSourceQueueBuffers(m_source, 1, &buffer);
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
        alSourcePlay(m_source);
        m_plays.fetch_add(1);
    }
    alGetError();
    m_fills.fetch_add(1);
}

bool OpenALMixerOut::ApplyStates(bool& paused) {
    uint32_t state = m_interruption.load();
    if (state == kInterruptionBegun) {
        // The listener waits for this state: the context is suspended first.
        SuspendContext();
        m_interruption.store(kSuspended);
    } else if (state == kInterruptionEnded) {
        if (!paused) ResumeContext();
        m_interruption.compare_exchange_strong(state, kRunning);
    }
    const bool wantPaused = m_paused.load();
    if (wantPaused != paused) {
        paused = wantPaused;
        if (paused)
            SuspendContext();
        else if (m_interruption.load() == kRunning)
            ResumeContext();
    }
    return !paused && m_interruption.load() == kRunning;
}

void OpenALMixerOut::FillFreeBuffers() {
    for (;;) {
        ReclaimProcessed();
        if (m_freeCount == 0) break;
        FillBuffer();
    }
}

void OpenALMixerOut::Run() {
    if (OpenDevice()) {
        m_hasDevice.store(true);
        for (int i = 0; i < 3; ++i) FillBuffer();
    } else {
        ReportNoSoundDevice();
    }
    bool paused = false;  // as the thread last acted on it
    while (!IsStopRequested()) {
        m_loops.fetch_add(1);
        uint32_t state = m_interruption.load();
        if (state == kInterruptionBegun) {
            // The listener waits for this state: the context is suspended first.
            SuspendContext();
            m_interruption.store(kSuspended);
        } else if (state == kInterruptionEnded) {
            ResumeContext();
            m_interruption.compare_exchange_strong(state, kRunning);
        }
        if (paused || m_interruption.load() != kRunning)
            WaitMilliseconds(500);
        else if (m_context)
            FillFreeBuffers();
        // A change of the pause is acted on after the pass.
        if (const bool wantPaused = m_paused.load(); wantPaused != paused) {
            paused = wantPaused;
            if (paused)
                SuspendContext();
            else
                ResumeContext();
        }
        WaitMilliseconds(10);
    }
    CloseDevice();
}

void OpenALMixerOut::AdvanceClock(double seconds) {
    if (m_pacing != MixPacing::kGameClock || seconds <= 0) return;
    if (!m_clockOpened) {
        m_clockOpened = true;
        if (OpenLoopbackDevice()) {
            m_hasDevice.store(true);
            FillFreeBuffers();
        }
    }
    m_loops.fetch_add(1);
    if (m_context) MakeCurrent(m_context);
    // A paused or interrupted output owes nothing for the time it was silent.
    if (!ApplyStates(m_clockPaused)) {
        m_owedFrames = 0;
        return;
    }
    m_owedFrames += static_cast<uint64_t>(seconds * kMixRate + 0.5);
    const auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_renderSamples);
    while (m_owedFrames >= kBufferFrames) {
        m_owedFrames -= kBufferFrames;
        m_clockFrames += kBufferFrames;
        if (m_context) {
            // The device plays a buffer's worth; the one it finished is mixed again.
            renderSamples(m_device, m_played.data(), kBufferFrames);
            FillFreeBuffers();
        } else {
            // No loopback device: the voices still move on with the clock.
            MixPass(kBufferFrames);
            m_fills.fetch_add(1);
        }
    }
}

}  // namespace Gantry
