/*
 * Mixes playing voices into 16-bit buffers, one pass at a time. Callers change a voice's requested
 * state under its lock; Prepare copies it into the applied state, which Mix reads and Advance
 * moves on. Mono sources collect in one buffer that is folded into every channel at the end of a
 * pass, while other sources are panned straight into the interleaved mix. A sub-mixer is both a
 * source and a mixer: it has its voices play into it and forwards their samples to its target with
 * the bus gain applied. Where both list locks are held, m_activeLock is taken before m_listLock.
 */
#include "engine/platform/audio/AudioMixer.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/platform/audio/AudioSource.h"

namespace Gantry {

namespace {

constexpr float kPi = 3.14159265358979f;
// A quarter of pi, or 45 degrees. SoundCursor gives channel 0 the negative of it and channel 1 the
// positive.
constexpr float kLeftAngle = 0.785398f;

// Sums are clipped instead of wrapping: 30000 + 10000 becomes 32767, not a negative sample.
inline int16_t Saturate(int32_t v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

inline bool IsUnityPitch(float pitch, float pitchRate) {
    return pitch >= 0.9999f && pitch <= 1.0001f && pitchRate >= -0.0001f && pitchRate <= 0.0001f;
}

inline int64_t GainOf(float volume) {
    // Gain is fixed point with 16 fraction bits, so 0.5 becomes 32768. Zero and negative volumes
    // both count as silence.
    return volume <= 0 ? 0 : static_cast<int64_t>(std::floor(double(volume) * 65536.0));
}

inline int64_t GainStepOf(float volumeRate) {
    // The per-second rate becomes a per-frame step. Rounding down means that a falling ramp moves
    // by at least -1 per frame, while a rise of less than 1/65536 per frame gives 0.
    return static_cast<int64_t>(std::floor(double(volumeRate) / kMixRate * 65536.0));
}

// 8.24 position steps, kept to the range of a signed 32-bit value.
inline int64_t PositionStepOf(double value) {
    // A pitch of 1.5 becomes 25165824. The limits are 112 source frames per output frame in either
    // direction.
    double v = std::clamp(value * 16777216.0, -1879048192.0, 1879048192.0);
    return static_cast<int64_t>(v);
}

// Mixes count frames of one channel into out (stride apart). The gain is
// clamped at 0 so that a rounded-down ramp never wraps into a loud click.
template <bool Unity, bool Ramp>
void MixKernel(int16_t* out, size_t stride, uint32_t count, uint32_t step, const int16_t* samples,
               int64_t gain, int64_t gainStep, int64_t positionStep, int64_t positionDelta) {
    size_t index = 0;
    int64_t fraction = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Only the gain used is clamped; the running one may go on below 0, so a finished fade
        // stays silent.
        const int64_t g = Ramp && gain < 0 ? 0 : gain;
        int16_t& o = out[size_t(i) * stride];
        // Adds to what other voices have already left here, so the buffer must be cleared before a
        // pass. A gain of 32768 turns a sample of 1000 into 500.
        o = Saturate(o + static_cast<int32_t>((g * samples[index]) >> 16));
        if constexpr (Unity) {
            index += step;
        } else {
            // Whole frames move from the fraction into the index and the low 24 bits are kept. A
            // pitch of 1.5 reads source frames 0, 1, 3, 4, without interpolation. A negative step
            // counts as 0 and holds the sample rather than reading backwards.
            fraction += positionStep < 0 ? 0 : positionStep;
            index += size_t(step) * size_t(fraction >> 24);
            fraction &= 0xFFFFFF;
            positionStep += positionDelta;
        }
        if constexpr (Ramp) gain += gainStep;
    }
}

void MixOneChannel(int16_t* out, size_t stride, uint32_t count, uint32_t step, const int16_t* samples,
                   float volume, float volumeRate, float pitch, float pitchRate) {
    const int64_t gain = GainOf(volume);
    const int64_t gainStep = GainStepOf(volumeRate);
    // A gain of 0 that is still rising has to be mixed, or a fade-in would never start.
    if (gain == 0 && gainStep <= 0) return;  // silent throughout
    if (IsUnityPitch(pitch, pitchRate)) {
        if (gainStep != 0)
            MixKernel<true, true>(out, stride, count, step, samples, gain, gainStep, 0, 0);
        else
            MixKernel<true, false>(out, stride, count, step, samples, gain, 0, 0, 0);
        return;
    }
    const int64_t f = PositionStepOf(pitch);
    const int64_t d = PositionStepOf(double(pitchRate) / kMixRate);
    // The ramp kernel also serves a constant gain here, since a gainStep of 0 leaves the gain
    // alone.
    MixKernel<false, true>(out, stride, count, step, samples, gain, gainStep, f, d);
}

float WrapAngle(float delta) {
    // After fmod the angle lies within one turn either way, so a single correction is enough: 5.5
    // becomes about -0.78.
    delta = std::fmod(delta, 2 * kPi);
    if (delta > kPi) delta -= 2 * kPi;
    if (delta < -kPi) delta += 2 * kPi;
    return delta;
}

// Plays a SoundData: the position in source frames.
class SoundCursor final : public VoiceCursor {
public:
    explicit SoundCursor(SoundData* data) : m_data(data) {}

    bool Advance(uint32_t frames) override {
        const uint32_t length = m_data->GetSource()->GetLength();
        const uint32_t loop = m_data->GetLoopStart();
        uint64_t position = uint64_t(m_position) + frames;
        // With length 100 and loop start 20, position 90 plus 30 frames is 120 and wraps to 40.
        // Testing loop < length also keeps the divisor above 0.
        if (loop < length && position >= length) position = loop + (position - length) % (length - loop);
        m_position = static_cast<uint32_t>(std::min<uint64_t>(position, 0xFFFFFFFFu));
        // False means the sound has run out, on which AdvanceVoices drops the voice.
        return m_position < length;
    }
    void Prepare() override {}
    void SetTarget(AudioMixer*) override {}

    void Mix(AudioMixer* target, uint32_t first, uint32_t count, float volume, float volumeRate, float pitch,
             float pitchRate) override {
        BufferedAudioSource* source = m_data->GetSource();
        const uint32_t length = source->GetLength();
        const uint32_t loop = m_data->GetLoopStart();
        const bool looping = loop < length;
        const uint32_t channels = source->GetChannels();
        if (channels == 0 || count == 0) return;
        // Works on a local position: m_position moves only in Advance, so several pieces of one
        // pass can be mixed from the same base.
        uint64_t p = uint64_t(m_position) + first;
        uint64_t need = FramesNeeded(count, pitch, pitchRate);
        if (p >= length && !looping) return;
        uint32_t remaining = count;
        while (remaining > 0 && need > 0) {
            if (looping && p >= length) p = loop + (p - length) % (length - loop);
            uint64_t end = p + need;
            uint32_t out = remaining;
            const bool cut = end > length;
            if (cut) {
                end = length;
                // The source ends inside this piece, so only as many output frames are mixed as
                // the frames left can feed.
                out =
                    std::min(remaining, OutputFramesFor(static_cast<uint32_t>(length - p), pitch, pitchRate));
            }
            const int16_t* frames = source->GetFrames(static_cast<uint32_t>(p), static_cast<uint32_t>(end));
            if (out > 0) {
                if (channels == 1) {
                    target->MixMono(first, out, 1, frames, volume, volumeRate, pitch, pitchRate);
                } else {
                    for (uint32_t c = 0; c < channels; ++c) {
                        const float angle = c == 0 ? -kLeftAngle : (c == 1 ? kLeftAngle : 0.0f);
                        target->MixPanned(first, out, channels, frames + c, angle, volume, volumeRate, pitch,
                                          pitchRate);
                    }
                }
            }
            // Every GetFrames is paired with a release before the loop can be left.
            source->ReleaseFrames(frames);
            if (!cut || !looping) break;
            // Volume and pitch move on to where their ramps stand after this piece, so the join at
            // the loop point is smooth.
            volume += volumeRate / kMixRate * out;
            pitch += pitchRate / kMixRate * out;
            first += out;
            remaining -= out;
            // With length 100, loop 20, p 90 and 30 frames at pitch 1, the first turn plays 10
            // frames and the second plays 20 from frame 20. Since p is below length, need shrinks
            // on every turn, which ends the loop even when out is 0.
            need -= std::min<uint64_t>(need, length - p);
            p = loop;
        }
    }

private:
    SoundData* m_data;
    uint32_t m_position = 0;
};

}  // namespace

uint32_t FramesNeeded(uint32_t n, float p, float r) {
    if (p == 1.0f && r == 0.0f) return n;
    // Uses the pitch reached at the end of the ramp, so a rising pitch gets at least what it
    // reads, plus one spare frame. For 100 frames at a steady 1.5 this gives 151.
    double v = double(n) * (double(p) + double(n) * r / kMixRate) + 1.0;
    return v <= 0 ? 0 : static_cast<uint32_t>(std::min(v, 4294967295.0));
}

uint32_t OutputFramesFor(uint32_t n, float p, float r) {
    if (p == 1.0f && r == 0.0f) return n;
    if (n == 0) return 0;
    double x;
    if (r == 0.0f) {
        if (p <= 0) return 0;
        // The inverse of FramesNeeded at constant pitch: 151 source frames at 1.5 give back 100.
        x = (double(n) - 1.0) / p;
    } else {
        // Solves the quadratic behind FramesNeeded for its frame count. A negative value under the
        // root means that a falling pitch never gets through n source frames.
        const double inside = double(kMixRate) * (4.0 * r * (double(n) - 1.0) + double(kMixRate) * p * p);
        if (inside < 0) return 0;
        x = std::fabs((std::sqrt(inside) - double(kMixRate) * p) / (2.0 * r)) + 1.0;
    }
    return x <= 0 ? 0 : static_cast<uint32_t>(std::min(x, 4294967295.0));
}

// ---------------------------------------------------------------- SoundData

SoundData::SoundData(BufferedAudioSource* source, const char* name)
    : m_source(source), m_loopStart(source ? source->GetLoopStart() : kNoLoop), m_name(name ? name : "") {}

SoundData::~SoundData() = default;

VoiceCursor* SoundData::CreateCursor() {
    return m_source ? new SoundCursor(this) : nullptr;
}

void SoundData::DestroyCursor(VoiceCursor* cursor) {
    // The cast relies on the cursor having come from this class's CreateCursor.
    delete static_cast<SoundCursor*>(cursor);
}

bool SoundData::HasMonoContent() {
    return m_source && m_source->GetChannels() == 1;
}

bool SoundData::HasMultichannelContent() {
    return m_source && m_source->GetChannels() != 1;
}

// ---------------------------------------------------------------- AudioVoice

AudioVoice::AudioVoice(VoiceSource* source) : m_source(source) {
    if (m_source) m_cursor = m_source->CreateCursor();
}

AudioVoice::~AudioVoice() {
    if (m_source && m_cursor) m_source->DestroyCursor(m_cursor);
}

void AudioVoice::SetVolume(float volume) {
    std::lock_guard<std::mutex> guard(m_requestLock);
    // Making value and target equal with a rate of 0 also ends a fade in progress.
    m_requested.volume = m_requested.volumeTarget = volume;
    m_requested.volumeRate = 0;
    m_volumeChanged = true;
}

void AudioVoice::FadeVolume(float from, float to, float seconds) {
    std::lock_guard<std::mutex> guard(m_requestLock);
    if (seconds <= 0) {
        m_requested.volume = m_requested.volumeTarget = to;
        m_requested.volumeRate = 0;
    } else {
        m_requested.volume = from;
        m_requested.volumeTarget = to;
        // The rate is per second: from 1 to 0 in 2 seconds is -0.5. A duration of 0 or less jumps
        // straight to the target above, which avoids the division.
        m_requested.volumeRate = (to - from) / seconds;
    }
    m_volumeChanged = true;
}

void AudioVoice::FadeVolumeTo(float to, float seconds) {
    FadeVolume(GetVolume(), to, seconds);
}

void AudioVoice::SetPitch(float octaves) {
    std::lock_guard<std::mutex> guard(m_requestLock);
    // Octaves become a speed factor: 0 gives 1, 1 gives 2 and -1 gives 0.5.
    m_requested.pitch = m_requested.pitchTarget = std::exp2(octaves);
    m_requested.pitchRate = 0;
    m_pitchChanged = true;
}

void AudioVoice::SetPaused(bool paused) {
    std::lock_guard<std::mutex> guard(m_requestLock);
    m_requested.paused = paused;
}

bool AudioVoice::IsPauseRequested() const {
    std::lock_guard<std::mutex> guard(m_requestLock);
    return m_requested.paused;
}

AudioVoice::State AudioVoice::GetRequestedState() const {
    std::lock_guard<std::mutex> guard(m_requestLock);
    return m_requested;
}

SmartPtr<AudioMixer> AudioVoice::GetOwner() const {
    std::lock_guard<std::mutex> guard(m_requestLock);
    // The voice holds its mixer weakly, so this is null once the mixer is gone; the result keeps
    // the mixer alive while the caller uses it.
    return m_owner.Lock();
}

void AudioVoice::Prepare() {
    if (m_cursor) m_cursor->Prepare();
    // The exchange uses up a rewind request exactly once. A new cursor replaces the old one
    // instead of the old one being moved back.
    if (m_rewind.exchange(false) && m_source) {
        if (m_cursor) m_source->DestroyCursor(m_cursor);
        m_cursor = m_source->CreateCursor();
    }
    // The mixing pass never waits for a caller holding the lock. The change flags stay set, so a
    // missed request is taken up at a later pass.
    std::unique_lock<std::mutex> guard(m_requestLock, std::try_to_lock);
    if (!guard.owns_lock()) return;
    m_applied.paused = m_requested.paused;
    if (m_volumeChanged) {
        m_applied.volume = m_requested.volume;
        m_applied.volumeTarget = m_requested.volumeTarget;
        m_applied.volumeRate = m_requested.volumeRate;
        m_volumeChanged = false;
    }
    if (m_pitchChanged) {
        m_applied.pitch = m_requested.pitch;
        m_applied.pitchTarget = m_requested.pitchTarget;
        m_applied.pitchRate = m_requested.pitchRate;
        m_pitchChanged = false;
    }
    // Writes the progress of running ramps back for readers of the requested state. It has to come
    // after the copies above, or new requests would be overwritten before they were applied.
    m_requested = m_applied;
    m_appliedVolume.store(m_applied.volume, std::memory_order_relaxed);
}

void AudioVoice::Mix(AudioMixer* mixer, uint32_t frames) {
    MixRange(mixer, 0, frames);
}

// Frames count from the start of the pass, where the applied volume and pitch hold. A range
// starting later must therefore first run both ramps up to its first frame.
void AudioVoice::MixRange(AudioMixer* mixer, uint32_t first, uint32_t count) {
    if (!m_source || !m_cursor || m_applied.paused) return;
    // A nearly silent voice is not mixed, but Advance still moves it, so it keeps its place in
    // time.
    if (m_applied.volume <= 0.01f && m_applied.volumeRate == 0) return;
    const uint32_t total = first + count;

    // Frame at which each ramp reaches its target; a ramp about to end snaps.
    auto rampEnd = [](float& value, float target, float& rate) -> int64_t {
        if (rate == 0) return -1;
        // Going from 0.5 to 1.0 at 1/1024 per frame takes 512 frames. A target already passed
        // gives a negative count and snaps as well; -1 tells the caller that there is no ramp left
        // to split at.
        const double frames = std::floor((double(target) - value) / (double(rate) / kMixRate));
        if (frames <= 2) {
            value = target;
            rate = 0;
            return -1;
        }
        return static_cast<int64_t>(std::min(frames, 4294967295.0));
    };
    const int64_t volumeEnd = rampEnd(m_applied.volume, m_applied.volumeTarget, m_applied.volumeRate);
    const int64_t pitchEnd = rampEnd(m_applied.pitch, m_applied.pitchTarget, m_applied.pitchRate);

    float volume = m_applied.volume, volumeRate = m_applied.volumeRate;
    float pitch = m_applied.pitch, pitchRate = m_applied.pitchRate;
    uint32_t start = 0;
    auto mixPiece = [&](uint32_t end) {
        // Clip the piece [start, end) to the frames asked for.
        const uint32_t a = std::max(start, first), b = std::min(end, total);
        if (a < b) {
            const float skip = float(a - start) / kMixRate;
            m_cursor->Mix(mixer, a, b - a, volume + volumeRate * skip, volumeRate, pitch + pitchRate * skip,
                          pitchRate);
        }
    };
    // Puts the earlier ramp end first, with a missing one (-1) last. In a pass of 1000 frames with
    // ends at 300 and 700, the pieces are [0, 300), [300, 700) and [700, 1000).
    int64_t ends[2] = {volumeEnd, pitchEnd};
    const bool volumeFirst = volumeEnd >= 0 && (pitchEnd < 0 || volumeEnd <= pitchEnd);
    if (!volumeFirst) std::swap(ends[0], ends[1]);
    for (int i = 0; i < 2; ++i) {
        const int64_t end = ends[i];
        if (end < 0 || end >= total || end < start) continue;
        const uint32_t e = static_cast<uint32_t>(end);
        mixPiece(e);
        const float length = float(e - start) / kMixRate;
        // Undoes the swap: tells whether slot i holds the volume's end or the pitch's.
        const bool isVolume = (i == 0) == volumeFirst;
        if (isVolume) {
            volume = m_applied.volumeTarget;
            volumeRate = 0;
            // The ramp still running is carried to the split by its own rate, while the finished
            // one is set to its exact target.
            pitch += pitchRate * length;
        } else {
            pitch = m_applied.pitchTarget;
            pitchRate = 0;
            volume += volumeRate * length;
        }
        start = e;
    }
    mixPiece(total);
}

bool AudioVoice::Advance(uint32_t n) {
    if (n == 0) return true;
    bool result = true;
    State& s = m_applied;
    if (!s.paused) {
        if (s.volumeRate != 0) {
            s.volume += s.volumeRate / kMixRate * n;
            // The direction of the ramp decides which side of the target counts as reached;
            // landing on it exactly removes any overshoot.
            if (s.volumeRate > 0 ? s.volume >= s.volumeTarget : s.volume <= s.volumeTarget) {
                s.volume = s.volumeTarget;
                s.volumeRate = 0;
            }
        }
        // The number of source frames that n output frames consume.
        uint64_t k;
        if (s.pitchRate == 0) {
            k = IsUnityPitch(s.pitch, 0)
                    ? n
                    : static_cast<uint64_t>(std::max(0.0, std::floor(double(n) * s.pitch)));
        } else {
            const double perFrame = double(s.pitchRate) / kMixRate;
            const double next = s.pitch + perFrame * n;
            const bool reached = s.pitchRate > 0 ? next >= s.pitchTarget : next <= s.pitchTarget;
            if (reached) {
                // Splits the step at the frame where the pitch arrives: the average pitch up to
                // there, the target pitch after. From 1 to 2 at 1/64 per frame over 100 frames, m
                // is 64 and k is 96 + 72 = 168.
                double m =
                    std::clamp(std::floor((double(s.pitchTarget) - s.pitch) / perFrame), 0.0, double(n));
                k = static_cast<uint64_t>(
                    std::max(0.0, std::floor((double(s.pitch) + s.pitchTarget) * m / 2)) +
                    std::max(0.0, std::floor(double(s.pitchTarget) * (n - m))));
                s.pitch = s.pitchTarget;
                s.pitchRate = 0;
            } else {
                k = static_cast<uint64_t>(std::max(0.0, std::floor((double(s.pitch) + next) * n / 2)));
                s.pitch = static_cast<float>(next);
            }
        }
        if (k > 0 && m_cursor)
            result = m_cursor->Advance(static_cast<uint32_t>(std::min<uint64_t>(k, 0xFFFFFFFFu)));
    }
    // Outside the pause test, so a silent voice marked this way ends even while paused.
    if (s.volume <= 0 && m_stopWhenSilent.load()) result = false;
    m_appliedVolume.store(s.volume, std::memory_order_relaxed);
    return result;
}

void AudioVoice::SetOwner(AudioMixer* mixer) {
    // Taken before m_requestLock is held below, since GetOwner locks it too. The strong reference
    // keeps the old mixer alive through RemoveVoice.
    SmartPtr<AudioMixer> old = GetOwner();
    // Moving to another mixer: the old one lets go at its next update. A voice
    // leaving its owner is already being dropped by that owner.
    if (mixer && old && old.Get() != mixer) old->RemoveVoice(this);
    if (m_cursor) m_cursor->SetTarget(mixer);
    // A mixer whose count is 0 is on its way out (the output joins its thread
    // from its destructor) or was never counted: a weak reference to it could
    // never lock, and taking one would hang a new weak block on a dying object.
    const bool counted = mixer != nullptr && mixer->GetRefCount() > 0;
    {
        std::lock_guard<std::mutex> guard(m_requestLock);
        m_owner = counted ? WeakPtr<AudioMixer>(mixer) : WeakPtr<AudioMixer>();
    }
    m_inMixer.store(mixer != nullptr);
}

// ---------------------------------------------------------------- AudioMixer

AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() = default;

void AudioMixer::AddVoice(AudioVoice* voice) {
    if (!voice) return;
    // Marked at once, although the voice is not heard until UpdateVoices takes it from the pending
    // list.
    voice->SetInMixer(true);
    MutexLock guard(m_listLock);
    m_pending.emplace_back(voice);
}

SmartPtr<AudioVoice> AudioMixer::CreateVoice(VoiceSource* source) {
    SmartPtr<AudioVoice> voice(new AudioVoice(source));
    AddVoice(voice.Get());
    return voice;
}

void AudioMixer::RemoveVoice(AudioVoice* voice) {
    if (!voice) return;
    MutexLock guard(m_listLock);
    // Removal is queued as well, because m_active belongs to the mixing pass. Taking the voice out
    // of m_pending cancels an add that has not been taken up; adding it again afterwards still
    // works, as removals are handled first.
    m_removed.emplace_back(voice);
    std::erase_if(m_pending, [voice](const SmartPtr<AudioVoice>& v) { return v.Get() == voice; });
}

void AudioMixer::StopAll() {
    MutexLock guard(m_listLock);
    // Active voices go at the next update. Voices added after this call are not affected, since
    // the pending list is handled after the stop.
    m_stopAll = true;
    m_pending.clear();
}

uint32_t AudioMixer::GetVoiceCount() {
    MutexLock guard(m_listLock);
    // The active part dates from the last UpdateVoices, so a voice that has ended since still
    // counts.
    return static_cast<uint32_t>(m_pending.size()) + m_activeCount.load();
}

void AudioMixer::SetChannelAngles(uint32_t count, const float* angles) {
    MutexLock guard(m_activeLock);
    // Everything sized by the channel count is rebuilt together; MixChannels and MixPanned index
    // these arrays up to m_channels.
    if (count != m_channels) {
        m_channels = count;
        m_angles.assign(count, 0.0f);
        m_mix.assign(size_t(m_capacity) * count, 0);
        m_panPointers.assign(count, nullptr);
        m_panVolumes.assign(count, 0.0f);
        m_panRates.assign(count, 0.0f);
    }
    if (count > 0 && angles) std::copy(angles, angles + count, m_angles.begin());
}

void AudioMixer::UpdateVoices() {
    MutexLock active(m_activeLock);
    // The flags start from their old values and are only ever turned on here, so a buffer once
    // needed goes on being cleared.
    bool hasMono = m_hasMono, hasMulti = m_hasMultichannel;
    auto merge = [&](AudioVoice* v) {
        if (VoiceSource* source = v->GetSource()) {
            hasMono = hasMono || source->HasMonoContent();
            hasMulti = hasMulti || source->HasMultichannelContent();
        }
    };
    for (auto& v : m_active) {
        v->Prepare();
        merge(v.Get());
    }
    std::vector<SmartPtr<AudioVoice>> pending, removed;
    bool stopAll;
    {
        MutexLock list(m_listLock);
        // Swapping keeps the list lock short, and the voices are then handled without it, so
        // callers can add or remove meanwhile.
        pending.swap(m_pending);
        removed.swap(m_removed);
        stopAll = m_stopAll;
        m_stopAll = false;
    }
    if (stopAll) {
        for (auto& v : m_active) {
            if (v->GetOwner().Get() == this) v->SetOwner(nullptr);
        }
        m_active.clear();
    } else {
        for (auto& v : removed) {
            // A voice that has moved to another mixer already has its new owner, which must not be
            // wiped here.
            if (v->GetOwner().Get() == this) v->SetOwner(nullptr);
            std::erase_if(m_active, [&](const SmartPtr<AudioVoice>& a) { return a.Get() == v.Get(); });
        }
    }
    for (auto& v : pending) {
        // The owner comes first, as it gives the cursor its target; Prepare then applies the
        // requested volume and pitch before the first render.
        v->SetOwner(this);
        v->Prepare();
        // A voice added twice before a pass plays once.
        if (std::none_of(m_active.begin(), m_active.end(), [&](const auto& a) { return a.Get() == v.Get(); }))
            m_active.push_back(v);
        merge(v.Get());
    }
    m_activeCount.store(static_cast<uint32_t>(m_active.size()));
    m_hasMono = hasMono;
    m_hasMultichannel = hasMulti;
}

void AudioMixer::PrepareBuffers(uint32_t frames, bool force) {
    // Buffers only grow; a shorter pass uses and clears just their front part.
    if (frames > m_capacity) {
        m_capacity = frames;
        m_mix.assign(size_t(frames) * m_channels, 0);
        m_mono.assign(frames, 0);
    }
    if (m_hasMono) std::fill_n(m_mono.begin(), frames, int16_t(0));
    if (m_hasMultichannel || force || !m_mix.empty())
        std::fill_n(m_mix.begin(), size_t(frames) * m_channels, int16_t(0));
}

void AudioMixer::Render(uint32_t frames, bool force) {
    PrepareBuffers(frames, force);
    // Bounds what MixMono and MixChannels may write, and tells the next MixPass how far to
    // advance.
    m_frames = frames;
    MutexLock active(m_activeLock);
    for (auto& v : m_active) v->Mix(this, frames);
}

void AudioMixer::FoldMono() {
    if (!m_hasMono || m_channels == 0 || m_mono.size() < m_frames) return;
    int16_t* mix = m_mix.data();
    for (uint32_t i = 0; i < m_frames; ++i) {
        const int32_t s = m_mono[i];
        // Each mono sample is added equally to all channels. This can run only after the voices
        // have been rendered.
        for (uint32_t c = 0; c < m_channels; ++c, ++mix) *mix = Saturate(*mix + s);
    }
}

void AudioMixer::AdvanceVoices(uint32_t frames) {
    MutexLock active(m_activeLock);
    for (size_t i = 0; i < m_active.size();) {
        if (!m_active[i]->Advance(frames)) {
            // Holds the voice through SetOwner, as the erase may drop the last other reference.
            // The index stays put because the next voice has moved into this slot.
            SmartPtr<AudioVoice> keep = m_active[i];
            m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
            keep->SetOwner(nullptr);
        } else {
            ++i;
        }
    }
}

void AudioMixer::MixMono(uint32_t first, uint32_t count, uint32_t step, const int16_t* samples, float volume,
                         float volumeRate, float pitch, float pitchRate) {
    if (first >= m_frames || m_mono.size() < m_frames) return;
    // Clips the piece to the pass, so a cursor asking for too much cannot write beyond it.
    count = std::min(count, m_frames - first);
    MixOneChannel(m_mono.data() + first, 1, count, step, samples, volume, volumeRate, pitch, pitchRate);
}

void AudioMixer::MixChannels(uint32_t first, uint32_t count, uint32_t step, const int16_t* const* samples,
                             const float* volumes, const float* volumeRates, float pitch, float pitchRate) {
    if (first >= m_frames || m_channels == 0 || m_mix.size() < size_t(m_frames) * m_channels) return;
    count = std::min(count, m_frames - first);
    int16_t* out = m_mix.data() + size_t(first) * m_channels;
    for (uint32_t c = 0; c < m_channels; ++c) {
        // Output is interleaved: each channel starts at its own offset and strides over the
        // others, while its samples come from its own pointer.
        MixOneChannel(out + c, m_channels, count, step, samples[c], volumes[c], volumeRates[c], pitch,
                      pitchRate);
    }
}

void AudioMixer::MixPanned(uint32_t first, uint32_t count, uint32_t step, const int16_t* samples, float angle,
                           float volume, float volumeRate, float pitch, float pitchRate) {
    if (m_channels == 0) return;
    for (uint32_t c = 0; c < m_channels; ++c) {
        const float delta = WrapAngle(angle - m_angles[c]) / 0.234112f;
        // The weight is 1 when the angles match and falls off as a bell curve; a difference of
        // 0.234112 leaves about 0.0067. Wrapping first makes angles on either side of half a turn
        // count as neighbours.
        const float weight = std::exp(-5.0f * delta * delta);
        m_panPointers[c] = samples;
        m_panVolumes[c] = volume * weight;
        // The rate is scaled like the volume, so a fade keeps its balance between the channels.
        m_panRates[c] = volumeRate * weight;
    }
    MixChannels(first, count, step, m_panPointers.data(), m_panVolumes.data(), m_panRates.data(), pitch,
                pitchRate);
}

std::string AudioMixer::Describe() {
    // Same lock order as in UpdateVoices; the reverse could deadlock against a running pass.
    MutexLock active(m_activeLock);
    MutexLock list(m_listLock);
    std::string text = "<AudioMixer>\r\n";
    auto line = [&text](const char* tag, AudioVoice* v) {
        char address[40];
        std::snprintf(address, sizeof(address), "0x%08" PRIXPTR, reinterpret_cast<uintptr_t>(v));
        text += std::string("<") + tag + " ptr=\"" + address + "\">";
        if (VoiceSource* source = v->GetSource()) text += source->Describe();
        text += std::string("</") + tag + ">\r\n";
    };
    for (auto& v : m_active) line("ActiveVoice", v.Get());
    for (auto& v : m_pending) line("PendingVoice", v.Get());
    for (auto& v : m_removed) line("RemovedVoice", v.Get());
    text += "</AudioMixer>\r\n";
    return text;
}

// ---------------------------------------------------------------- AudioSubMixer

AudioSubMixer::AudioSubMixer() = default;

VoiceCursor* AudioSubMixer::CreateCursor() {
    m_inUse.store(true);
    // The sub-mixer is its own cursor, which is why DestroyCursor only clears the flag and deletes
    // nothing.
    return this;
}

void AudioSubMixer::DestroyCursor(VoiceCursor*) {
    m_inUse.store(false);
}

bool AudioSubMixer::Advance(uint32_t sourceFrames) {
    AdvanceVoices(sourceFrames);
    // A bus never ends by itself, even when it has no voices left.
    return true;
}

void AudioSubMixer::SetTarget(AudioMixer* mixer) {
    // Takes over the target's channel layout; on null the last layout stays.
    if (mixer) SetChannelAngles(mixer->GetChannelCount(), mixer->GetChannelAngles());
}

void AudioSubMixer::Mix(AudioMixer* target, uint32_t first, uint32_t count, float volume, float volumeRate,
                        float pitch, float pitchRate) {
    m_target = target;
    m_targetFirst = first;
    m_volume = volume;
    m_volumeRate = volumeRate;
    m_pitch = pitch;
    m_pitchRate = pitchRate;
    m_unity = pitch == 1.0f && pitchRate == 0.0f;
    // MixChannels hands the target arrays of m_channels entries, so the counts have to agree
    // before a voice plays.
    if (m_channels != target->GetChannelCount()) SetTarget(target);
    {
        MutexLock active(m_activeLock);
        if (m_unity) {
            // Same timeline as the target: a piece later in the pass plays the
            // sub-mix's frames at that point, not again from the pass start.
            m_frames = first + count;
            for (auto& v : m_active) v->MixRange(this, first, count);
        } else {
            // At another pitch the voices run on the sub-mix's own timeline from frame 0, and
            // MapForward converts their frames back to the target's.
            m_frames = FramesNeeded(count, pitch, pitchRate);
            for (auto& v : m_active) v->Mix(this, m_frames);
        }
    }
    // Samples are forwarded only during this call; without a target both mix methods do nothing.
    m_target = nullptr;
}

void AudioSubMixer::MapForward(uint32_t& first, uint32_t& count, float& volume, float& volumeRate) const {
    if (!m_unity) {
        // At a steady pitch of 2, sub-mix frame 101 falls on target frame 50, counted from where
        // this piece begins.
        first = OutputFramesFor(first, m_pitch, m_pitchRate) + m_targetFirst;
        count = OutputFramesFor(count, m_pitch, m_pitchRate);
    }
    // The bus gain where this piece starts, and the rate of the product.
    const float busVolume =
        m_volume + m_volumeRate / kMixRate * float(first - std::min(first, m_targetFirst));
    // The slope of a product, taken before volume is overwritten. A voice at 0.5 rising by 0.2 on
    // a bus at 0.8 falling by 0.1 gives a volume of 0.4 and a rate of 0.16 - 0.05 = 0.11.
    const float rate = volumeRate * busVolume + volume * m_volumeRate;
    volume *= busVolume;
    volumeRate = rate;
}

void AudioSubMixer::MixMono(uint32_t first, uint32_t count, uint32_t step, const int16_t* samples,
                            float volume, float volumeRate, float pitch, float pitchRate) {
    if (!m_target) return;
    MapForward(first, count, volume, volumeRate);
    m_target->MixMono(first, count, step, samples, volume, volumeRate, pitch, pitchRate);
}

void AudioSubMixer::MixChannels(uint32_t first, uint32_t count, uint32_t step, const int16_t* const* samples,
                                const float* volumes, const float* volumeRates, float pitch,
                                float pitchRate) {
    if (!m_target) return;
    m_forwardVolumes.resize(m_channels);
    m_forwardRates.resize(m_channels);
    uint32_t f = first, n = count;
    for (uint32_t c = 0; c < m_channels; ++c) {
        float v = volumes[c], r = volumeRates[c];
        // MapForward changes its arguments in place, so each channel starts again from the
        // original range. The mapped range does not depend on the volumes, so the last f and n
        // hold for all channels.
        f = first;
        n = count;
        MapForward(f, n, v, r);
        m_forwardVolumes[c] = v;
        m_forwardRates[c] = r;
    }
    m_target->MixChannels(f, n, step, samples, m_forwardVolumes.data(), m_forwardRates.data(), pitch,
                          pitchRate);
}

// ---------------------------------------------------------------- AudioMixerOut

AudioMixerOut::AudioMixerOut(bool addBusVoice) : m_bus(new AudioSubMixer()) {
    // The bus voice is created even when it is not added, and m_busVoice keeps it alive either
    // way.
    m_busVoice = SmartPtr<AudioVoice>(new AudioVoice(m_bus.Get()));
    if (addBusVoice) AddVoice(m_busVoice.Get());
}

AudioMixerOut::~AudioMixerOut() = default;

void AudioMixerOut::MixPass(uint32_t frames) {
    MutexLock guard(m_outputLock);
    // Advances by the length of the previous pass, before Render overwrites m_frames. Voices are
    // taken in afterwards, so a new one is not moved on before its first frames have been heard.
    AdvanceVoices(m_frames);
    UpdateVoices();
    Render(frames, true);
    FoldMono();
}

}  // namespace Gantry
