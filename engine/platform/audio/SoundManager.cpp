/*
 * Turns sound names into voices in the output's mix. An effect is looked up by hash in a shared
 * table, decoded whole on first use, and played by a SoundInstance whose voice joins the effects
 * bus. Music is opened as a stream instead and plays in the music bus, which hangs under the
 * output's own bus so that the output can fade it for another application's audio. The buses exist
 * only between InitialiseWithOutput and Shutdown; outside that time the playing calls find null
 * handles and do nothing.
 */
#include "engine/platform/audio/SoundManager.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "engine/core/LoadCosts.h"
#include "engine/core/Mutex.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/audio/OpenALMixerOut.h"

namespace Gantry {

namespace {

// Decoded effects by name hash, so that each is decoded once.
struct SoundTable {
    // Guards the map alone; it is not held while a sound is decoded.
    Mutex mutex;
    std::map<uint32_t, SmartPtr<BufferedAudioSource>> sounds;
};

SoundTable& GetSoundTable() {
    static SoundTable table;
    return table;
}

AudioSubMixer* EffectsBus() {
    return SoundManager::GetInstance().GetEffectsBus();
}

}  // namespace

// ---------------------------------------------------------------- SoundInstance

SoundInstance::~SoundInstance() = default;

// A name that yields no sound leaves the instance empty, and Play, Stop and the setters then
// return at once.
void SoundInstance::Load(const char* name) {
    if (m_voice) {
        // Without this the old voice would play on in the bus with no handle left to stop it.
        if (AudioSubMixer* bus = EffectsBus()) bus->RemoveVoice(m_voice.Get());
        m_voice.Reset();
    }
    m_sound.Reset();
    m_removed = m_fadedOut = false;
    SmartPtr<BufferedAudioSource> source = SoundManager::GetInstance().FindSound(name);
    if (!source) return;
    m_sound = SmartPtr<SoundData>(new SoundData(source.Get(), name));
    m_voice = SmartPtr<AudioVoice>(new AudioVoice(m_sound.Get()));
    // Play restores this volume after a fade-out, so the previous sound's value must not carry
    // over.
    m_volume = 1.0f;
}

void SoundInstance::Play() {
    if (!m_sound || !m_voice) return;
    // A sound that is still playing starts again from the beginning instead of getting a second
    // voice.
    m_voice->Rewind();
    if (m_fadedOut) {
        // A fade-out left the voice silent and ready to leave; playing again
        // brings it back.
        m_voice->SetStopWhenSilent(false);
        m_voice->SetVolume(m_volume);
        m_fadedOut = false;
    }
    // When the bus already holds kMaxEffectVoices voices the sound is dropped without a word. A
    // voice that is already in the bus needs no new place, so the limit does not touch it.
    AudioSubMixer* bus = EffectsBus();
    if (!bus) return;
    // A voice still queued for removal is queued again behind that removal.
    if ((!m_voice->IsInMixer() || m_removed) && bus->GetVoiceCount() < SoundManager::kMaxEffectVoices) {
        bus->AddVoice(m_voice.Get());
        m_removed = false;
    }
}

// With a positive time the voice stays in the bus, fades and leaves by itself; otherwise it is
// removed now and rewound.
void SoundInstance::Stop(float seconds) {
    if (!m_sound || !m_voice) return;
    if (seconds > 0) {
        m_voice->SetStopWhenSilent(true);
        m_voice->FadeVolumeTo(0.0f, seconds);
        // m_removed stays false here, so IsPlaying can still answer true while the fade is heard.
        m_fadedOut = true;
        return;
    }
    if (AudioSubMixer* bus = EffectsBus()) {
        bus->RemoveVoice(m_voice.Get());
        // The removal is only queued, so IsInMixer may stay true for a while. This flag makes
        // IsPlaying false at once and lets Play add the voice again.
        m_removed = true;
    }
    m_voice->Rewind();
}

void SoundInstance::SetPitch(float octaves) {
    if (m_sound && m_voice) m_voice->SetPitch(octaves);
}

void SoundInstance::SetVolume(float volume) {
    if (!m_sound || !m_voice) return;
    m_volume = volume;
    m_voice->SetVolume(volume);
}

bool SoundInstance::IsPlaying() const {
    return m_sound && m_voice && m_voice->IsInMixer() && !m_removed && !m_voice->IsPauseRequested();
}

void SoundInstance::Release() {
    if (m_voice) {
        if (AudioSubMixer* bus = EffectsBus()) {
            bus->RemoveVoice(m_voice.Get());
            m_voice.Reset();
        }
    }
    // Every other call tests m_sound first, so clearing it turns them off even when there was no
    // bus to take the voice from.
    m_sound.Reset();
}

// ---------------------------------------------------------------- SoundManager

SoundManager& SoundManager::GetInstance() {
    static SoundManager manager;
    return manager;
}

// The table is built first so that it outlives the manager at exit.
SoundManager::SoundManager() {
    GetSoundTable();
}

SoundManager::~SoundManager() {
    Shutdown();
}

// The arguments are ignored. The pacing is read here, so it must be chosen before this call.
bool SoundManager::Initialise(const char*, uint32_t, uint32_t) {
    SmartPtr<OpenALMixerOut> output =
        m_pacing == MixPacing::kGameClock
            ? SmartPtr<OpenALMixerOut>(new OpenALMixerOut(MixPacing::kGameClock))
            : OpenALMixerOut::GetInstance();
    return InitialiseWithOutput(output.Get());
}

// InitialiseWithOutput accepts any mixer output; one that is not an OpenALMixerOut has no clock to
// move, and the cast gives null for it.
void SoundManager::AdvanceOutput(double seconds) {
    if (auto* output = dynamic_cast<OpenALMixerOut*>(m_output.Get())) output->AdvanceClock(seconds);
}

// Fails only for a null output. A missing preload list is no failure: those sounds are decoded
// when first asked for.
bool SoundManager::InitialiseWithOutput(AudioMixerOut* output) {
    m_musicHash = 0;
    m_output = output;
    if (!m_output) return false;
    m_effectsBus = SmartPtr<AudioSubMixer>(new AudioSubMixer());
    m_musicBus = SmartPtr<AudioSubMixer>(new AudioSubMixer());
    m_effectsBusVoice = m_output->CreateVoice(m_effectsBus.Get());
    // Created in the output's bus, not directly in the output as the effects are, so a fade of
    // that bus reaches music alone.
    m_musicBusVoice = m_output->GetBus()->CreateVoice(m_musicBus.Get());
    m_effectsBusVoice->SetVolume(kBusVolume);
    m_musicBusVoice->SetVolume(kBusVolume);
    m_musicBusVolume = kBusVolume;

    File list("sfx/info.txt");
    if (list.ReadAll()) {
        std::string text(reinterpret_cast<const char*>(list.GetData()), list.GetSize());
        size_t start = 0;
        // A name counts once its comma is reached: "a,b," preloads a and b, while text after the
        // last comma is not loaded.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != ',') continue;
            Preload(text.substr(start, i - start).c_str());
            start = i + 1;
        }
    }
    return true;
}

void SoundManager::Shutdown() {
    if (m_output) {
        // The real-time output is shared by the process and outlives this manager's handle, so the
        // bus voices must be taken out of it before they are let go.
        m_output->RemoveVoice(m_effectsBusVoice.Get());
        if (AudioSubMixer* bus = m_output->GetBus()) bus->RemoveVoice(m_musicBusVoice.Get());
    }
    m_effectsBusVoice.Reset();
    m_musicBusVoice.Reset();
    m_effectsBus.Reset();
    m_musicBus.Reset();
    m_output.Reset();
    m_musicHash = 0;
    m_effectsVolume = 1.0f;
    m_musicBusVolume = kBusVolume;
    SoundTable& table = GetSoundTable();
    MutexLock lock(table.mutex);
    table.sounds.clear();
}

size_t SoundManager::GetCachedSoundCount() const {
    SoundTable& table = GetSoundTable();
    MutexLock lock(table.mutex);
    return table.sounds.size();
}

// An effect is decoded completely inside this call, and the load cost covers that; a streamed
// track is decoded further as the mixer reads it.
SmartPtr<BufferedAudioSource> SoundManager::LoadSound(const char* path, bool streamed) {
    ScopedLoadCost cost(LoadCost::kSounds);
    SmartPtr<OggFileSource> file(new OggFileSource());
    if (!file->Open(path)) return SmartPtr<BufferedAudioSource>();
    return BuildAudioChain(file.Get(), streamed);
}

// Failures are not remembered, so an absent name goes to the file system again on each call.
SmartPtr<BufferedAudioSource> SoundManager::FindSound(const char* name) {
    if (!name) return SmartPtr<BufferedAudioSource>();
    const uint32_t hash = HashNameN(name, std::char_traits<char>::length(name));
    SoundTable& table = GetSoundTable();
    {
        MutexLock lock(table.mutex);
        auto it = table.sounds.find(hash);
        if (it != table.sounds.end()) return it->second;
    }
    char path[512];
    SmartPtr<BufferedAudioSource> sound;
    std::snprintf(path, sizeof(path), "sound/%s.ogg", name);
    if (FileSystem::GetInstance().Exists(path, 0)) sound = LoadSound(path, false);
    // The raw-sample fallback "sfx/<name>.wav.pcm" has no format here and
    // yields no sound.
    if (sound) {
        // The lock was free during decoding, so another thread may have stored the same name
        // meanwhile. This copy then replaces it, and holders of the earlier one keep theirs.
        MutexLock lock(table.mutex);
        table.sounds[hash] = sound;
    }
    return sound;
}

void SoundManager::Preload(const char* name) {
    FindSound(name);
}

SoundInstance* SoundManager::CreateSoundInstance() {
    auto* instance = new SoundInstance();
    // The list holds a plain pointer, so the instance must go back through DestroySoundInstance,
    // which takes it off the list before deleting it.
    m_instances.push_back(instance);
    return instance;
}

void SoundManager::DestroySoundInstance(SoundInstance* instance) {
    if (!instance) return;
    std::erase(m_instances, instance);
    // The destructor alone would not stop the sound, since the bus keeps its voice playing.
    instance->Release();
    delete instance;
}

// Given an instance, the new sound replaces whatever it held; without one, each call gets its own
// voice and sounds can overlap.
void SoundManager::PlaySound(const char* name, SoundInstance* instance, float pitch, int, int) {
    if (instance) {
        instance->Load(name);
        instance->SetPitch(pitch);
        instance->Play();
        return;
    }
    // The voice plays on in the bus after the temporary handle is gone.
    SoundInstance temporary;
    temporary.Load(name);
    temporary.SetPitch(pitch);
    temporary.Play();
}

void SoundManager::SetSoundEffectsVolume(float volume) {
    m_effectsVolume = volume;
    if (m_effectsBusVoice) m_effectsBusVoice->SetVolume(volume * kBusVolume);
}

// The product is stored, because PlayMusicTrack gives it to each new bus voice.
// InitialiseWithOutput resets it to kBusVolume, so set the volume after that.
void SoundManager::SetMusicVolume(float volume) {
    m_musicBusVolume = volume * kBusVolume;
    if (m_musicBusVoice) m_musicBusVoice->SetVolume(m_musicBusVolume);
}

void SoundManager::PlayMusic(const char* name) {
    // Records the name asked for, even if its file then fails to open; 0 stands for no music.
    m_musicHash = name ? HashNameN(name, std::char_traits<char>::length(name)) : 0;
    PlayMusicTrack(name, 0.0f);
}

void SoundManager::PlayMusicFaded(const char* name, float seconds) {
    m_musicHash = name ? HashNameN(name, std::char_traits<char>::length(name)) : 0;
    PlayMusicTrack(name, seconds);
}

void SoundManager::CrossFadeMusic(const char* name, float seconds) {
    PlayMusicFaded(name, seconds);
}

// A null or unreadable name still ends the current music, leaving silence. The file is opened
// before the output lock is taken, so loading does not hold up the mix.
void SoundManager::PlayMusicTrack(const char* name, float seconds) {
    if (!m_output || !m_musicBus || !m_musicBusVoice) return;
    SmartPtr<SoundData> track;
    if (name) {
        char path[512];
        std::snprintf(path, sizeof(path), "%s.ogg", name);
        SmartPtr<BufferedAudioSource> source = LoadSound(path, true);
        if (source) {
            // An untagged track has the loop start kNoLoop, the largest 32-bit value, so the
            // comparison with the length catches it along with a tag past the end.
            track = SmartPtr<SoundData>(new SoundData(source.Get(), name));
            // Every track loops, from its tag or from the start.
            if (track->GetLoopStart() >= source->GetLength()) track->SetLoopStart(0);
        }
    }
    if (seconds <= 0) {
        m_musicBus->StopAll();
        m_musicBusVoice->SetPaused(false);
        if (track) m_musicBus->CreateVoice(track.Get())->SetVolume(1.0f);
        return;
    }
    // One step for the output: the old track fades out inside the new bus.
    MutexLock lock(m_output->GetOutputLock());
    // This handle keeps the voice alive between leaving the output's bus and joining the new one.
    SmartPtr<AudioVoice> oldVoice = m_musicBusVoice;
    // Inside the new bus the old voice is heard through the music volume the
    // new bus voice carries, so it fades out from its share of that.
    const float from = m_musicBusVolume > 0 ? oldVoice->GetVolume() / m_musicBusVolume : 0.0f;
    // With a music volume of 0.4 and the old voice at 0.2, halfway through an earlier fade, the
    // share is 0.5, and 0.5 * 0.4 gives the same 0.2 at the moment of the switch.
    oldVoice->FadeVolume(from, 0.0f, seconds);
    oldVoice->SetStopWhenSilent(true);
    SmartPtr<AudioSubMixer> newBus(new AudioSubMixer());
    SmartPtr<AudioVoice> newVoice = m_output->GetBus()->CreateVoice(newBus.Get());
    m_output->GetBus()->RemoveVoice(oldVoice.Get());
    // Cross-fades nest: if another starts before this one ends, the whole new bus, with the old
    // track still fading inside, becomes the next old voice.
    newBus->AddVoice(oldVoice.Get());
    m_musicBus = newBus;
    m_musicBusVoice = newVoice;
    newVoice->SetVolume(m_musicBusVolume);
    // The fade-in runs on the track's own voice, leaving the bus voice free for SetMusicVolume.
    if (track) newBus->CreateVoice(track.Get())->FadeVolume(0.0f, 1.0f, seconds);
}

void SoundManager::StopMusic() {
    m_musicHash = 0;
    // This also cuts an old track still fading out, since its voice sits in the same bus.
    if (m_musicBus) m_musicBus->StopAll();
}

void SoundManager::PauseSoundEffects() {
    // Only the bus voice is paused, so IsPlaying on a single effect does not change.
    if (m_effectsBusVoice) m_effectsBusVoice->SetPaused(true);
}

void SoundManager::ResumeSoundEffects() {
    if (m_effectsBusVoice) m_effectsBusVoice->SetPaused(false);
}

void SoundManager::PauseOutput() {
    // Silences music and effects together. The OpenAL output only notes the request; its thread,
    // or the next AdvanceClock, suspends the context.
    if (m_output) m_output->Pause();
}

void SoundManager::ResumeOutput() {
    if (m_output) m_output->Resume();
}

}  // namespace Gantry
