/*
 * Tests the engine's own particle kit on a sample effects file, from the file reader up to the
 * particles handed out for drawing. The fixture writes the sample into a scratch mount, where
 * ParticleSystem finds it by path, and resets the kit before and after a test. The tests load the
 * effects and look at the atlas page, run one effect on chosen seeds and compare the particles,
 * and feed the reader cut or altered bytes.
 */
#include "engine/render/particlekit/ParticleKit.h"
#include "engine/render/particlekit/PtcFormat.h"
#include "engine/render/particles/ParticleSystem.h"

#include "tests/engine/render/RecordingGL.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace Gantry;

// A fixture that cannot be opened gives an empty vector here; the failure shows later, when the
// tests try to load those bytes.
std::vector<uint8_t> SampleBytes() {
    std::ifstream in(TUNEMOOR_PTC_FIXTURE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class OurKit : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        ResetParticleKit();
        scratch_ = RenderTest::MountScratch("base");
        RenderTest::WriteFile(scratch_ + "/particles/particles.ptc", SampleBytes());
    }
    void TearDown() override {
        // RunConfetti gives the kit a generator from its own stack and leaves early when no
        // emitter is made, so the pointer is cleared here as well.
        SetParticleKitRandom(nullptr);
        ResetParticleKit();
        RenderTest::ResetRenderer();
    }

    RecordingGL::Scope gl_;
    std::string scratch_;
};

TEST_F(OurKit, LoadsTheSampleEffects) {
    ParticleSystem system(64);
    // The 27 prototypes take their wrappers from the same 64, which leaves 37 for the eight
    // emitters created below.
    ASSERT_TRUE(system.Load("particles/particles.ptc", ParticleLoadOptions()));
    EXPECT_EQ(system.GetPrototypeCount(),
              27u);  // every effect the screens start, the six button flames among them
    for (const char* name : {"confettiSlow", "confettiFast", "drinkExplossion", "soloMiddle", "soloFogBack",
                             "soloFront", "Fireworks4_2", "trainingLevelUp_Polish"}) {
        EXPECT_NE(system.CreateEmitter(AsciiString(name), 2, nullptr), nullptr) << name;
    }
    ASSERT_EQ(system.GetPageCount(), 1u);
    // Five small images, a row of them 32 pixels high and under 128 wide: the
    // page is made that size, not the 1024 x 1024 asked for.
    EXPECT_EQ(system.GetPage(0)->GetWidth(), 128);
    EXPECT_EQ(system.GetPage(0)->GetHeight(), 32);
    // The images were packed into the page: some pixel is opaque.
    const std::vector<uint8_t>& pixels = system.GetPage(0)->GetPixels();
    bool opaque = false;
    // Pixels are four bytes with alpha last, so the scan starts at byte 3 and steps by 4.
    for (size_t i = 3; i < pixels.size() && !opaque; i += 4) opaque = pixels[i] == 255;
    EXPECT_TRUE(opaque);
}

// Every particle of the emitter as the kit hands it out.
std::vector<KitParticle> KitParticlesOf(int handle) {
    std::vector<KitParticle> out;
    const ParticleKitApi& kit = ParticleKit();
    // An emitter with nothing to draw is not begun. Otherwise BeginVertices must come first, as it
    // opens the portion that NextParticle walks.
    if (kit.HasSomethingToDraw(handle) != 1) return out;
    KitPortion portion;
    kit.BeginVertices(handle, &portion);
    KitParticle p;
    while (kit.NextParticle(&p) == kKitDelivered) out.push_back(p);
    kit.NextPortion(&portion);
    return out;
}

// Resets the kit and seeds a new generator for each run, so the result depends on the seed and the
// frame count alone. When no emitter can be made, stillAlive is not written.
std::vector<KitParticle> RunConfetti(uint32_t seed, int frames, bool* stillAlive) {
    ResetParticleKit();
    // Declared before the system so that it is destroyed after it, and the emitters do not outlive
    // their source of numbers.
    MersenneTwister random(seed);
    SetParticleKitRandom(&random);
    ParticleSystem system(32);
    system.Load("particles/particles.ptc", ParticleLoadOptions());
    ParticleEmitter* confetti = system.CreateEmitter(AsciiString("confettiSlow"), 2, nullptr);
    if (confetti == nullptr) return {};
    const float position[3] = {480, 100, 0};
    confetti->SetPosition(position);
    for (int i = 0; i < frames; ++i) system.Update(1.0f / 60.0f);
    *stillAlive = system.HasEmitter(confetti);
    // A finished effect's wrapper is back in the pool, so its handle is no longer asked for
    // particles.
    std::vector<KitParticle> out =
        *stillAlive ? KitParticlesOf(confetti->GetHandle()) : std::vector<KitParticle>();
    SetParticleKitRandom(nullptr);
    return out;
}

TEST_F(OurKit, ConfettiRunsTheSameForTheSameSeed) {
    bool alive = false;
    const std::vector<KitParticle> a = RunConfetti(7, 60, &alive);
    ASSERT_TRUE(alive);
    const std::vector<KitParticle> b = RunConfetti(7, 60, &alive);
    const std::vector<KitParticle> c = RunConfetti(8, 60, &alive);
    ASSERT_EQ(a.size(), 40u) << "rate 40 over one second";
    ASSERT_EQ(a.size(), b.size());
    // Compared byte for byte: the same seed has to give identical particles, not merely close
    // ones.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(KitParticle)), 0);
    ASSERT_EQ(c.size(), a.size());
    EXPECT_NE(std::memcmp(a.data(), c.data(), a.size() * sizeof(KitParticle)), 0);
    // Its corners cover the 4 x 4 confetti image on the 128 x 32 page.
    const KitParticle& last = a.back();
    // Texture coordinates run from 0 to 1 over the page, so 4 pixels are 4/128 in u and 4/32 in v.
    // Corners 0 to 1 span the width, 1 to 2 the height.
    EXPECT_FLOAT_EQ((last.corners[1].u - last.corners[0].u) * 128.0f, 4.0f);
    EXPECT_FLOAT_EQ((last.corners[2].v - last.corners[1].v) * 32.0f, 4.0f);
    // Colour goes out blue first; a fresh confetti particle is reddish.
    EXPECT_GT(a.back().colour[2], a.back().colour[0]);

    // Emission ends after 2.5 s and the last particles die 3 s later.
    RunConfetti(7, 60 * 6, &alive);
    // 360 frames make 6 s, half a second past the 2.5 + 3 = 5.5 s at which the last particle dies.
    EXPECT_FALSE(alive) << "the finished effect went back to the pool";
}

TEST_F(OurKit, BadFilesAreRefused) {
    const std::vector<uint8_t> good = SampleBytes();
    PtcFile file;
    std::string why;
    ASSERT_TRUE(ReadPtc(good.data(), good.size(), &file, &why)) << why;
    // Cuts the file at every seventh length, starting with no bytes at all.
    for (size_t n = 0; n < good.size(); n += 7) EXPECT_FALSE(ReadPtc(good.data(), n, &file, &why)) << n;

    // Overwrites bytes in a copy, so each case differs from the good file in one field.
    auto patched = [&](size_t offset, const void* bytes, size_t length) {
        std::vector<uint8_t> copy = good;
        std::memcpy(&copy[offset], bytes, length);
        return copy;
    };
    const uint32_t huge = 0xFFFFFFFFu;
    const uint16_t version2 = 2;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"magic", patched(0, "XPTC", 4)},
        {"version", patched(4, &version2, 2)},
        {"image count", patched(8, &huge, 4)},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReadPtc(c.bytes.data(), c.bytes.size(), &file, &why)) << c.what;

    // A minimal file with one 1 x 1 image and one emitter. Index 3 is refused because 0 is the one
    // valid index, then NaN is refused, and with both mended the file is read, which shows that
    // nothing else in it was at fault.
    PtcFile bad;
    bad.images.push_back({"dot", 1, 1, {255, 255, 255, 255}});
    bad.emitters.push_back(PtcEmitter());
    bad.emitters[0].name = "fx";
    bad.emitters[0].image = 3;
    std::vector<uint8_t> bytes = WritePtc(bad);
    EXPECT_FALSE(ReadPtc(bytes.data(), bytes.size(), &file, &why)) << "image index out of range";
    bad.emitters[0].image = 0;
    bad.emitters[0].lifetime = NAN;
    bytes = WritePtc(bad);
    EXPECT_FALSE(ReadPtc(bytes.data(), bytes.size(), &file, &why)) << "NaN lifetime";
    bad.emitters[0].lifetime = 1;
    bytes = WritePtc(bad);
    EXPECT_TRUE(ReadPtc(bytes.data(), bytes.size(), &file, &why)) << why;

    // The kit refuses what the reader refuses.
    EXPECT_EQ(EngineParticleKit().OpenFile(good.data(), good.size() / 2), 0);
    EXPECT_GE(EngineParticleKit().OpenFile(good.data(), good.size()), 1);
}

}  // namespace
