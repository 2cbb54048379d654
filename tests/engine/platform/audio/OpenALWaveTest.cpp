// The whole chain into OpenAL Soft's wave-file backend: what the output thread
// queues ends up in a file the test reads back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/platform/audio/AudioTestMounts.h"
#include "engine/platform/audio/OpenALMixerOut.h"
#include "engine/platform/audio/SoundManager.h"

namespace {

using Gantry::SmartPtr;

// Reaching the deadline is not reported; the callers notice it through their later checks on the
// device and on the file's length.
void WaitForFills(Gantry::OpenALMixerOut& out, uint64_t fills) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (out.GetFillCount() < fills && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The 16-bit stereo frames of a RIFF wave file.
std::vector<int16_t> ReadWave(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> frames;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return frames;
    // The first 12 bytes are the RIFF tag, the size and the form type. After them each chunk has a
    // 4-byte name, a 4-byte size and its data, so the fields of a chunk's data start at offset 8.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            uint16_t format, channels, bits;
            uint32_t rate;
            std::memcpy(&format, &bytes[at + 8], 2);
            std::memcpy(&channels, &bytes[at + 10], 2);
            std::memcpy(&rate, &bytes[at + 12], 4);
            std::memcpy(&bits, &bytes[at + 22], 2);
            EXPECT_EQ(channels, 2);
            EXPECT_EQ(rate, 44100u);
            EXPECT_EQ(bits, 16);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            // The stated size is cut to the bytes really present, so a file that ends early cannot
            // cause a read past the buffer.
            size_t end = std::min(bytes.size(), at + 8 + size_t(size));
            frames.resize((end - at - 8) / 2);
            std::memcpy(frames.data(), &bytes[at + 8], frames.size() * 2);
            return frames;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return frames;
}

TEST(OpenALWaveOutput, EffectAndMusicCrossFadeReachTheFile) {
    AudioTest::Mounts mounts;
    const std::string wave = mounts.scratch + "/out.wav";
    mounts.Write("alsoft.conf",
                 "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\n"
                 "sample-type = int16\n[wave]\nfile = " +
                     wave + "\n");
    // OpenAL Soft reads its settings when it starts, so both variables must be set before the
    // output is created.
    setenv("ALSOFT_CONF", (mounts.scratch + "/alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    Gantry::SoundManager& manager = Gantry::SoundManager::GetInstance();
    SmartPtr<Gantry::OpenALMixerOut> out(new Gantry::OpenALMixerOut());
    ASSERT_TRUE(manager.InitialiseWithOutput(out.Get()));
    WaitForFills(*out, 3);
    ASSERT_TRUE(out->HasDevice());
    manager.PlaySound("click", nullptr, 0.0f);
    manager.PlayMusic("music/a");
    WaitForFills(*out, out->GetFillCount() + 20);
    manager.CrossFadeMusic("music/b", 2.0f);
    // A fill is 40 ms, so the 2 s fade takes 50 of them and about 15 are left with the new track
    // alone.
    WaitForFills(*out, out->GetFillCount() + 65);
    manager.Shutdown();
    out.Reset();  // closes the device, which completes the file

    std::vector<int16_t> frames = ReadWave(wave);
    // In 1764 frames the tones of 1000, 225 and 350 Hz complete 40, 9 and 14 whole cycles, so one
    // tone hardly leaks into the measurement of another.
    const size_t window = 1764, windows = frames.size() / 2 / window;
    // The waits above add up to at least 3 + 20 + 65 = 88 fills, so a complete file has more than
    // 80 windows.
    ASSERT_GT(windows, 80u);
    // The tones peak at 16384, and the buses play at 0.8, which makes about 13107.
    const double full = 16384 * 0.8;
    bool effect = false, onlyOld = false, onlyNew = false, middle = false;
    int both = 0;
    for (size_t w = 0; w < windows; ++w) {
        const int16_t* f = frames.data() + w * window * 2;
        const double click = AudioTest::ToneLevel(f, window, 2, 0, 1000);
        const double a = AudioTest::ToneLevel(f, window, 2, 1, 225);
        const double b = AudioTest::ToneLevel(f, window, 2, 1, 350);
        effect = effect || std::fabs(click - full) < full * 0.15;
        // The windows are not aligned with the start of the fade, so each flag asks only that some
        // window meets its condition.
        onlyOld = onlyOld || (std::fabs(a - full) < full * 0.1 && b < full * 0.02);
        onlyNew = onlyNew || (std::fabs(b - full) < full * 0.1 && a < full * 0.02);
        // Halfway through a linear fade both tracks stand at half level.
        middle = middle || (std::fabs(a - full / 2) < full * 0.15 && std::fabs(b - full / 2) < full * 0.15);
        if (a > full * 0.1 && b > full * 0.1) ++both;
    }
    EXPECT_TRUE(effect);
    EXPECT_TRUE(onlyOld);
    EXPECT_TRUE(onlyNew);
    EXPECT_TRUE(middle);
    // Both tracks above a tenth of full level for 1.6 s of the 2 s fade.
    EXPECT_GE(both, 34);
    // 1.6 s is 40 windows, and the bounds allow six either way.
    EXPECT_LE(both, 46);
}

}  // namespace
