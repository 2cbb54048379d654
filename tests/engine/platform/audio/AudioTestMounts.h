// Mounts the audio fixtures (and a scratch folder the test writes) for the
// sound tests, and measures tones in mixed output.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"

namespace AudioTest {

// Keep an instance alive for as long as sounds are looked up by name: the constructor mounts both
// folders, and the destructor unmounts them and deletes the scratch one.
class Mounts {
public:
    Mounts() {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tunemoor-audio-XXXXXX";
        scratch = mkdtemp(pattern);
        std::filesystem::create_directories(scratch + "/sfx");
        m_fixtures = Mount(TUNEMOOR_AUDIO_FIXTURES, 2);
        m_scratch = Mount(scratch.c_str(), 3);
    }
    ~Mounts() {
        // Both sources leave the file system before the folder is deleted, so no lookup can reach
        // a folder that is gone.
        Gantry::FileSystem::GetInstance().RemoveSource(m_fixtures);
        Gantry::FileSystem::GetInstance().RemoveSource(m_scratch);
        std::filesystem::remove_all(scratch);
    }
    // The path is relative to the scratch folder. Only sfx exists below it, and fopen creates no
    // folders. An existing file is replaced.
    void Write(const std::string& path, const std::string& text) {
        FILE* f = std::fopen((scratch + "/" + path).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string scratch;

private:
    static Gantry::FileSource* Mount(const char* folder, int priority) {
        auto* source = new Gantry::StdioFileSource();
        source->SetBasePath(folder, true);
        Gantry::FileSystem::GetInstance().AddSource(source, 0, priority);
        return source;
    }
    Gantry::FileSource* m_fixtures;
    Gantry::FileSource* m_scratch;
};

// Amplitude of one frequency in a channel of interleaved frames (Goertzel).
inline double ToneLevel(const int16_t* frames, size_t count, size_t channels, size_t channel,
                        double frequency, double rate = 44100) {
    const double w = 2 * M_PI * frequency / rate;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < count; ++i) {
        const double s0 = frames[i * channels + channel] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    // A sine of amplitude A over whole cycles gives a magnitude of A * count / 2, which this
    // scales back to A. Rounding can leave the power slightly below zero, and the clamp keeps sqrt
    // from returning NaN.
    return 2 * std::sqrt(std::max(power, 0.0)) / double(count);
}

}  // namespace AudioTest
