/*
 * Turns encoded sound into 16-bit frames at the mixer's rate through a chain of sources that pull
 * from one another. The decoder source reads from bytes held in memory, the resampler converts
 * spans of its frames, and the last stage either holds the whole result or a sliding window of it.
 * Ranges are half-open frame intervals, clamped to the source's length. Reads may change state in
 * the decoder, the resampler and the window, and they run cheapest when each one continues where
 * the last ended.
 */
#include "engine/platform/audio/AudioSource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "engine/core/io/FileSystem.h"
#include "engine/platform/audio/AudioDecoder.h"

namespace Gantry {

// ---------------------------------------------------------------- OggFileSource

OggFileSource::OggFileSource() = default;

OggFileSource::~OggFileSource() {
    Close();
}

void OggFileSource::Close() {
    // The decoder reads straight from the file's or vector's bytes, so it goes before they are
    // released.
    delete m_decoder;
    m_decoder = nullptr;
    m_file.reset();
    m_bytes.clear();
    m_loopStart = kNoLoop;
}

bool OggFileSource::Open(const char* path) {
    Close();
    if (!path) return false;
    // The whole file stays in memory: the decoder reads it as a memory stream.
    m_file = std::make_unique<File>(path, kFileModeRead, 0);
    if (!m_file->ReadAll()) {
        m_file.reset();
        return false;
    }
    return OpenDecoder(m_file->GetData(), m_file->GetSize());
}

bool OggFileSource::OpenMemory(std::vector<uint8_t> bytes) {
    Close();
    m_bytes = std::move(bytes);
    return OpenDecoder(m_bytes.data(), m_bytes.size());
}

bool OggFileSource::OpenDecoder(const uint8_t* data, size_t size) {
    // The stream takes a signed 32-bit size, so anything above 0x7FFFFFFF is refused before the
    // cast.
    if (!data || size == 0 || size > 0x7FFFFFFF) return false;
    m_decoder = CreateAudioDecoder(new MemoryDataStream(data, static_cast<int32_t>(size)), true);
    if (!m_decoder) return false;
    const int32_t count = m_decoder->GetCommentCount();
    for (int32_t i = 0; i < count; ++i) {
        const char* comment = m_decoder->GetComment(i);
        // The prefix is 12 characters long, so the number starts at comment + 12. The first match
        // wins; without one the loop start stays kNoLoop, as Close left it.
        if (comment && std::strncmp(comment, "LOOPSAMPLES=", 12) == 0) {
            m_loopStart = static_cast<uint32_t>(std::atoi(comment + 12));
            break;
        }
    }
    return true;
}

uint32_t OggFileSource::GetSampleRate() {
    return m_decoder ? static_cast<uint32_t>(m_decoder->GetSampleRate()) : 0;
}

uint32_t OggFileSource::GetChannels() {
    return m_decoder ? static_cast<uint32_t>(m_decoder->GetChannels()) : 0;
}

uint32_t OggFileSource::GetLength() {
    if (!m_decoder) return 0;
    int64_t total = m_decoder->GetTotalFrames();
    return total < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(total, 0xFFFFFFFE));
}

void OggFileSource::Read(int16_t* buffer, uint32_t first, uint32_t end) {
    if (!m_decoder) return;
    const uint32_t length = GetLength();
    first = std::min(first, length);
    end = std::min(end, length);
    if (end <= first) return;
    // Consecutive reads find the decoder already in place and skip the seek.
    if (m_decoder->TellFrame() != first) m_decoder->SeekFrame(first);
    const int64_t total = int64_t(end - first) * GetChannels() * 2;
    auto* bytes = reinterpret_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < total) {
        int32_t want = static_cast<int32_t>(std::min<int64_t>(total - done, 0x40000000));
        int32_t got = m_decoder->Read(bytes + done, want);
        // On an error or early end the rest of the caller's buffer keeps its old contents.
        if (got <= 0) break;
        done = (done + got) & ~int64_t(1);
    }
}

// ---------------------------------------------------------------- ResamplingSource

ResamplingSource::ResamplingSource(AudioSource* source, uint32_t outputRate)
    : m_source(source), m_outputRate(outputRate) {
    m_sourceRate = source->GetSampleRate();
    m_channels = source->GetChannels();
    // An unknown rate counts as the output rate, which avoids dividing by zero and makes reads
    // pass straight through.
    if (m_sourceRate == 0) m_sourceRate = outputRate;
    m_work.resize(size_t(kWorkFrames) * std::max<uint32_t>(m_channels, 1));
    m_last.resize(m_channels);
    // The product needs 64 bits: 100000 frames times 44100 already exceeds 32. One second at 48000
    // Hz, 48000 frames, becomes 44100.
    m_length = static_cast<uint32_t>(uint64_t(source->GetLength()) * m_outputRate / m_sourceRate);
    uint32_t loop = source->GetLoopStart();
    m_loopStart =
        loop == kNoLoop ? kNoLoop : static_cast<uint32_t>(uint64_t(loop) * m_outputRate / m_sourceRate);
}

void ResamplingSource::Read(int16_t* out, uint32_t e, uint32_t g) {
    e = std::min(e, m_length);
    g = std::min(g, m_length);
    if (g <= e || m_channels == 0) return;
    const uint64_t S = m_sourceRate, R = m_outputRate;
    // Keep every source span inside the work buffer.
    const uint32_t h = static_cast<uint32_t>(R * 2048 / S);
    while (S * g / R - S * e / R >= kWorkFrames && h > 0) {
        ReadSpan(out, e, e + h);
        e += h;
        out += size_t(h) * m_channels;
    }
    ReadSpan(out, e, g);
}

void ResamplingSource::ReadSpan(int16_t* out, uint32_t e, uint32_t g) {
    const uint64_t S = m_sourceRate, R = m_outputRate;
    const uint32_t C = m_channels;
    const uint32_t lo = static_cast<uint32_t>(uint64_t(e) * S / R);
    const uint32_t hi = static_cast<uint32_t>(uint64_t(g) * S / R);
    const uint32_t n = g - e;
    if (S == R) {
        m_source->Read(out, lo, hi);
        return;
    }
    const uint32_t sourceLength = m_source->GetLength();
    // One frame beyond the span serves as the right-hand neighbour in interpolation, except at the
    // end of the source, where there is none.
    const uint32_t readEnd = hi >= sourceLength ? sourceLength : hi + 1;
    if (readEnd <= lo) return;
    const uint32_t frames = readEnd - lo;
    // Interpolation reads one frame past the span; keeping that frame lets the
    // next read continue where the decoder stands instead of seeking back.
    if (m_lastFrame == lo && frames > 1) {
        std::copy(m_last.begin(), m_last.end(), m_work.begin());
        m_source->Read(m_work.data() + C, lo + 1, readEnd);
    } else {
        m_source->Read(m_work.data(), lo, readEnd);
    }
    m_lastFrame = readEnd - 1;
    std::copy_n(m_work.begin() + size_t(frames - 1) * C, C, m_last.begin());
    const int16_t* buf = m_work.data();

    if (R >= S) {
        // Linear interpolation with a 16-bit fraction, re-anchored at every
        // restart of the rate period so that rounding never accumulates.
        const uint32_t step = static_cast<uint32_t>(S * 65536 / R);
        // The fraction pattern repeats every P output frames. From 22050 to 44100 Hz, step is
        // 32768 and P is 2, so the fractions run 0, 32768, 0, 32768. Starting from e % P lets a
        // read begin in mid-pattern.
        const uint64_t P = R / std::gcd(R, S);
        uint64_t phase = e % P;
        uint32_t fraction = static_cast<uint32_t>((uint64_t(step) * phase) % 65536);
        uint32_t next = frames > 1 ? 2 : 1;
        const int16_t* prev = buf;
        const int16_t* cur = frames > 1 ? buf + C : buf;
        for (uint32_t i = 0; i < n; ++i) {
            if (i > 0) {
                if (++phase == P) {
                    phase = 0;
                    fraction = 0;
                } else {
                    fraction = (fraction + step) & 0xFFFF;
                }
                // A fraction below step means it wrapped past 65536 or restarted, so the position
                // has crossed into the next source frame. When the frames run out, cur stays put
                // and the last frame is held.
                if (fraction < step) {
                    prev = cur;
                    if (next < frames) cur = buf + size_t(next++) * C;
                }
            }
            for (uint32_t c = 0; c < C; ++c) {
                // The difference times the fraction can exceed 32 bits, hence int64_t. Halfway
                // between 100 and 200, fraction 32768 gives 150.
                int64_t a = prev[c], b = cur[c];
                out[size_t(i) * C + c] = static_cast<int16_t>(a + (((b - a) * fraction) >> 16));
            }
        }
        return;
    }

    // Box average of d or d + 1 source frames per output frame.
    const uint32_t d = static_cast<uint32_t>(S / R);
    // The remainder r spreads the extra source frames. From 48000 to 44100 Hz, d is 1 and r is
    // 3900, so E first passes 44100 on the twelfth output frame, which averages two source frames
    // and leaves E at 2700.
    const uint64_t r = S - R * d;
    uint64_t E = 0;
    uint32_t at = 0;
    const uint32_t span = std::min(frames, hi - lo + 1);
    for (uint32_t i = 0; i < n; ++i) {
        if (span - at < d) break;
        uint32_t c = d;
        E += r;
        if (E > R) {
            c = d + 1;
            E -= R;
        }
        // At least d frames remain after the check above, so c is never 0 in the division, even
        // when the extra frame is cut off.
        c = std::min(c, frames - at);
        for (uint32_t ch = 0; ch < C; ++ch) {
            int32_t sum = 0;
            for (uint32_t k = 0; k < c; ++k) sum += buf[size_t(at + k) * C + ch];
            // The cast keeps the division signed; an unsigned divisor would turn negative sums
            // into huge positive ones.
            sum /= static_cast<int32_t>(c);
            out[size_t(i) * C + ch] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
        }
        at += c;
    }
}

// ---------------------------------------------------------------- PcmBufferSource

PcmBufferSource::PcmBufferSource(AudioSource& source)
    : m_sampleRate(source.GetSampleRate()),
      m_channels(source.GetChannels()),
      m_loopStart(source.GetLoopStart()),
      m_length(source.GetLength()) {
    // Zero-filled first, so frames the source fails to deliver play as silence.
    m_samples.assign(size_t(m_length) * m_channels, 0);
    if (!m_samples.empty()) source.Read(m_samples.data(), 0, m_length);
}

void PcmBufferSource::Read(int16_t* buffer, uint32_t first, uint32_t end) {
    first = std::min(first, m_length);
    end = std::min(end, m_length);
    if (end <= first) return;
    std::memcpy(buffer, m_samples.data() + size_t(first) * m_channels,
                size_t(end - first) * m_channels * sizeof(int16_t));
}

// The end is ignored because all frames are in memory; the caller must stay within the length.
const int16_t* PcmBufferSource::GetFrames(uint32_t first, uint32_t) {
    return m_samples.data() + size_t(std::min(first, m_length)) * m_channels;
}

// ---------------------------------------------------------------- StreamingSource

StreamingSource::StreamingSource(AudioSource* source)
    : m_source(source), m_channels(source->GetChannels()), m_length(source->GetLength()) {}

void StreamingSource::Reserve(uint32_t frames) {
    if (m_capacity >= frames) return;
    m_window.assign(size_t(frames) * m_channels, 0);
    m_capacity = frames;
    // Growing discards the old frames, so the window is marked empty and the next request reads
    // everything afresh.
    m_windowStart = m_windowEnd = 0;
}

// The returned pointer holds the requested frames only until a later call moves or refills the
// window.
const int16_t* StreamingSource::GetFrames(uint32_t a, uint32_t b) {
    a = std::min(a, m_length);
    b = std::min(b, m_length);
    if (b < a) b = a;
    const uint32_t w0 = m_windowStart, w1 = m_windowEnd;
    if (w0 <= a && b <= w1 && w0 < w1) return m_window.data() + size_t(a - w0) * m_channels;
    if (m_capacity < b - a || m_window.empty()) Reserve(std::max<uint32_t>(b - a, 1));
    const size_t C = m_channels;
    int16_t* buf = m_window.data();
    // Moving forward keeps the overlap: with window [1000, 3000) and request [2500, 4500), 500
    // frames move to the front and only [3000, 4500) is read. The regions may overlap, hence
    // memmove.
    if (m_windowStart < m_windowEnd && m_windowStart <= a && a < m_windowEnd) {
        std::memmove(buf, buf + (a - m_windowStart) * C, (m_windowEnd - a) * C * sizeof(int16_t));
        m_source->Read(buf + (m_windowEnd - a) * C, m_windowEnd, b);
    } else if (m_windowStart < m_windowEnd && a < m_windowStart && m_windowStart < b && b <= m_windowEnd) {
        std::memmove(buf + (m_windowStart - a) * C, buf, (b - m_windowStart) * C * sizeof(int16_t));
        m_source->Read(buf, a, m_windowStart);
    } else {
        m_source->Read(buf, a, b);
    }
    m_windowStart = a;
    m_windowEnd = b;
    return buf;
}

// ---------------------------------------------------------------- chain

SmartPtr<BufferedAudioSource> BuildAudioChain(AudioSource* decoded, bool streamed) {
    SmartPtr<AudioSource> keep(decoded);
    SmartPtr<AudioSource> resampled(new ResamplingSource(decoded, 44100));
    // Streaming decodes on demand, while the buffered branch decodes and resamples the whole sound
    // before returning.
    if (streamed) return SmartPtr<BufferedAudioSource>(new StreamingSource(resampled.Get()));
    return SmartPtr<BufferedAudioSource>(new PcmBufferSource(*resampled));
}

}  // namespace Gantry
