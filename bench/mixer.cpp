// Mixing cost: 32 voices for one second of output (25 passes of 1764 frames),
// as the output thread runs them: effects in a bus sub-mixer, music streamed
// beside them. The counter cpu_share is the share of one core that one second
// of output takes, printed as a duration: 4.5ms means 0.45 %.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/platform/audio/AudioMixer.h"
#include "engine/platform/audio/AudioSource.h"

namespace {

using Gantry::SmartPtr;

// A looping tone held in memory.
class ToneSource : public Gantry::BufferedAudioSource {
public:
    ToneSource(uint32_t channels, double frequency) : m_channels(channels), m_samples(44100 * channels) {
        for (uint32_t i = 0; i < 44100; ++i)
            for (uint32_t c = 0; c < channels; ++c)
                m_samples[i * channels + c] =
                    int16_t(12000 * std::sin(2 * M_PI * frequency * (c + 1) * i / 44100.0));
    }
    uint32_t GetSampleRate() override { return 44100; }
    uint32_t GetChannels() override { return m_channels; }
    uint32_t GetLoopStart() override { return 0; }
    uint32_t GetLength() override { return 44100; }
    void Read(int16_t* buffer, uint32_t first, uint32_t end) override {
        std::memcpy(buffer, m_samples.data() + first * m_channels, (end - first) * m_channels * 2);
    }
    void Reserve(uint32_t) override {}
    const int16_t* GetFrames(uint32_t first, uint32_t) override {
        return m_samples.data() + first * m_channels;
    }

private:
    uint32_t m_channels;
    std::vector<int16_t> m_samples;
};

void BM_Mix32VoicesOneSecond(benchmark::State& state) {
    SmartPtr<Gantry::AudioMixerOut> out(new Gantry::AudioMixerOut(true));
    const float angles[2] = {0.785398f, -0.785398f};
    out->SetChannelAngles(2, angles);
    SmartPtr<Gantry::AudioSubMixer> effects(new Gantry::AudioSubMixer());
    out->CreateVoice(effects.Get())->SetVolume(0.8f);
    std::vector<SmartPtr<Gantry::AudioVoice>> voices;
    for (int i = 0; i < 32; ++i) {
        // 4 stereo music-like voices, 20 mono effects, 8 pitched effects.
        SmartPtr<ToneSource> tone(new ToneSource(i < 4 ? 2 : 1, 200.0 + 37 * i));
        SmartPtr<Gantry::SoundData> sound(new Gantry::SoundData(tone.Get(), "tone"));
        Gantry::AudioMixer* mixer = i < 4 ? static_cast<Gantry::AudioMixer*>(out->GetBus()) : effects.Get();
        SmartPtr<Gantry::AudioVoice> voice = mixer->CreateVoice(sound.Get());
        voice->SetVolume(0.3f);
        if (i >= 24) voice->SetPitch(0.5f);
        voices.push_back(voice);
    }
    out->MixPass(1764);
    int64_t passes = 0;
    for (auto _ : state) {
        for (int p = 0; p < 25; ++p) {
            out->MixPass(1764);
            benchmark::DoNotOptimize(out->GetBuffer());
        }
        passes += 25;
    }
    state.counters["cpu_share"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(passes * 1764);
}
BENCHMARK(BM_Mix32VoicesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
