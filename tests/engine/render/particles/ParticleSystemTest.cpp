/*
 * Drives the particle system, its atlas pages and the effect manager against the fake kit and a
 * recording GL, so that their work shows as kit calls, GL calls, pixels and pool counts. A test
 * sets up the kit's state first and loads afterwards, because loading walks the folders and
 * applies the queued atlas changes. It then creates, stops, releases or draws emitters and
 * compares the records. Logs are cleared just before the step under test where calls from the
 * set-up would blur the result.
 */
#include "engine/render/particles/ParticleEffectManager.h"
#include "engine/render/particles/ParticleSystem.h"

#include "engine/render/MatrixStack.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/TextureWriter.h"
#include "tests/engine/render/RecordingGL.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/render/particles/FakeParticleKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

using namespace Gantry;

class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        scratch_ = RenderTest::MountScratch("base");
        // The fake kit ignores the bytes it is given, so the file just has to exist for the load
        // to reach the kit.
        RenderTest::WriteFile(scratch_ + "/particles/particles.ptc", std::string("fake"));
        ParticleEffectManager::ResetForTests();
    }
    void TearDown() override {
        // The manager is a singleton and would carry its effects into the next test. It is reset
        // here, while kit_ still exists, because its emitters hold handles of that kit.
        ParticleEffectManager::ResetForTests();
        RenderTest::ResetRenderer();
    }
    // Even numbers go in the root and odd ones two folders down: a count of 2 gives "fx0" and
    // "folder/sub/fx1". The names are appended, so a second call in one test repeats them; the
    // fake kit's listing drops the repeats.
    void Effects(int count) {
        for (int i = 0; i < count; ++i)
            kit().effects.push_back((i % 2 ? "folder/sub/fx" : "fx") + std::to_string(i));
    }
    std::unique_ptr<ParticleSystem> Loaded(int effects) {
        Effects(effects);
        auto system = std::make_unique<ParticleSystem>(256);
        EXPECT_TRUE(system->Load(ParticleEffectManager::kEffectsFile, ParticleLoadOptions()));
        return system;
    }
    // One effect with an emitter "fx0" on the layer, drawing through a
    // 16 x 16 atlas page with the data's shaders mounted.
    std::unique_ptr<ParticleSystem> DrawingOnOnePage(int layer) {
        // Queued before Loaded, since the load is what takes the changes. As the first page it
        // gets number 0, the page the fake kit's portions name by default.
        KitAtlasChange page;
        page.kind = kAtlasNewPage;
        page.width = page.height = 16;
        kit().atlasChanges = {page};
        auto system = Loaded(1);
        RenderTest::MountData();
        // Asked for up front, so that a missing shader fails here and not as an absent draw in the
        // test.
        EXPECT_NE(ShaderManager::GetInstance().GetProgram("gles1_vertex_unlit", 0, nullptr), nullptr);
        system->CreateEmitter(AsciiString("fx0"), layer, nullptr);
        return system;
    }
    FakeKit::State& kit() { return kit_.state(); }

    // A system held by a test body is destroyed before these members, so it can still give its
    // emitters back to the fake kit. Among the members, kit_ goes before gl_.
    RecordingGL::Scope gl_;
    FakeKit::Scope kit_;
    std::string scratch_;
};

TEST_F(Particles, PoolHoldsWhatThePrototypesLeave) {
    auto system = Loaded(40);
    EXPECT_EQ(system->GetPrototypeCount(), 40u) << "folders are walked";
    // Prototypes hold wrappers from the same pool: 256 - 40 = 216.
    EXPECT_EQ(system->GetFreeCount(), 216u);
    for (int i = 0; i < 216; ++i)
        ASSERT_NE(system->CreateEmitter(AsciiString("fx0"), 1, nullptr), nullptr) << i;
    // The 217th creation finds the pool empty.
    EXPECT_EQ(system->CreateEmitter(AsciiString("fx0"), 1, nullptr), nullptr);
    // Any non-null value will do here: the null seen afterwards then proves that the failed
    // creation wrote the slot. The pointer must not be dereferenced.
    ParticleEmitter* slot = reinterpret_cast<ParticleEmitter*>(&slot);
    EXPECT_EQ(system->CreateEmitter(AsciiString("fx0"), 1, &slot), nullptr);
    EXPECT_EQ(slot, nullptr) << "a failed creation clears the owner slot";
    EXPECT_EQ(system->CreateEmitter(AsciiString("nope"), 1, nullptr), nullptr);

    // The first system has no wrapper left and would return null for any layer, so the range check
    // needs a system with room. Layers 0 to 3 are valid, and 4 is the first one past them.
    auto fresh = Loaded(1);
    EXPECT_EQ(fresh->CreateEmitter(AsciiString("fx0"), 4, nullptr), nullptr) << "layer out of range";
}

TEST_F(Particles, StoppedEmittersGoBackUnlessOwned) {
    auto system = Loaded(1);
    ParticleEmitter* free = system->CreateEmitter(AsciiString("fx0"), 2, nullptr);
    ParticleEmitter* owned = nullptr;
    // Passing the address of owned makes this variable the owner slot, which the creation fills
    // in.
    system->CreateEmitter(AsciiString("fx0"), 2, &owned);
    ASSERT_NE(owned, nullptr);
    const size_t before = system->GetFreeCount();
    free->SetState(kEmitterStopped);
    owned->SetState(kEmitterStopped);
    // Update is where stopped emitters are taken back. It must leave the owned one, whose owner
    // still holds a pointer to it and has to release it by hand.
    system->Update(0.016f);
    EXPECT_FALSE(system->HasEmitter(free));
    EXPECT_TRUE(system->HasEmitter(owned));
    EXPECT_EQ(system->GetFreeCount(), before + 1);
    // The argument is the pointer's value; it is the slot address remembered from the creation
    // that lets the release set owned to null.
    system->ReleaseEmitter(owned);
    EXPECT_EQ(owned, nullptr) << "release clears the owner's pointer";
    EXPECT_EQ(system->GetFreeCount(), before + 2);
}

// Only a running emitter goes back to the pool: a second release or one of a
// prototype would put a wrapper on the free stack that is there already or
// still in use, and two creations would then share one wrapper.
TEST_F(Particles, ReleaseFreesOnlyARunningEmitterOnce) {
    auto system = Loaded(1);
    // Taken before the creation: that takes one wrapper, the first release returns it, and the
    // three calls after it must change nothing.
    const size_t free = system->GetFreeCount();
    ParticleEmitter* e = system->CreateEmitter(AsciiString("fx0"), 0, nullptr);
    system->ReleaseEmitter(e);
    system->ReleaseEmitter(e);
    system->ReleaseEmitter(system->GetPrototypeAt(0));
    system->ReleaseEmitter(nullptr);
    EXPECT_EQ(system->GetFreeCount(), free);
    ParticleEmitter* a = system->CreateEmitter(AsciiString("fx0"), 0, nullptr);
    ParticleEmitter* b = system->CreateEmitter(AsciiString("fx0"), 0, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a, system->GetPrototypeAt(0));
    EXPECT_NE(b, system->GetPrototypeAt(0));
}

TEST_F(Particles, InterruptAndRestart) {
    auto system = Loaded(1);
    ParticleEmitter* e = system->CreateEmitter(AsciiString("fx0"), 0, nullptr);
    const std::string h = std::to_string(e->GetHandle());
    // Drops the calls made while loading and creating, as the next check compares the whole list.
    kit().calls.clear();
    e->SetState(kEmitterInterrupted);
    e->SetState(kEmitterPlaying);
    // Leaving the interrupted state sends Interrupt with 0 and no Restart, so the effect goes on
    // from where it was.
    EXPECT_EQ(kit().calls, (std::vector<std::string>{"Interrupt(" + h + ",1)", "Interrupt(" + h + ",0)"}));
    e->SetState(kEmitterStopped);
    kit().calls.clear();
    // From the stopped state, playing has to start the effect over, so here a Restart is expected.
    e->SetState(kEmitterPlaying);
    EXPECT_TRUE(kit().Has("Restart(" + h + ")"));
}

TEST_F(Particles, PortionBeyondTheBatchIsCut) {
    auto system = DrawingOnOnePage(3);
    // More than the 2048 quads one batch holds; the 952 left over are dropped, not drawn in a
    // second call.
    kit().particleCount = 3000;
    gl_.state().Clear();
    float identity[16];
    Matrix4::Identity(identity);
    system->Render(3, identity);
    // Mode 4 is GL_TRIANGLES, and 2048 x 6 = 12288 indices. Count matches by prefix, so the comma
    // after the number keeps a longer number from matching.
    EXPECT_EQ(gl_.state().Count("DrawElements(4,12288,"), 1u) << "2048 quads of six indices";
    gl_.state().Clear();
    system->Render(7, identity);
    system->Render(-1, identity);
    EXPECT_EQ(gl_.state().Count("DrawElements"), 0u) << "layers out of range draw nothing";
}

// After an opaque draw the particles still blend: each page's draw turns blending on.
TEST_F(Particles, QuadsBlendAfterAnOpaqueDraw) {
    auto system = DrawingOnOnePage(2);
    kit().particleCount = 4;
    // Leaves the device as an opaque draw would, with blending off.
    RenderDevice::GetInstance().SetBlendEnabled(0);
    gl_.state().Clear();
    float identity[16];
    Matrix4::Identity(identity);
    system->Render(2, identity);
    std::vector<std::string> seen;
    for (const std::string& call : gl_.state().calls) {
        // 3042 is GL_BLEND. Other calls are skipped, and the kept ones are shortened to their
        // name, so the list shows just the order of blend switches and draws.
        if (call == "Enable(3042)" || call == "Disable(3042)" || call.rfind("DrawElements", 0) == 0)
            seen.push_back(call.substr(0, call.find('(')) +
                           (call.find("3042") != std::string::npos ? " blend" : ""));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Enable blend", "DrawElements"}));
    // The device's own record has to agree with what was sent to the GL.
    EXPECT_EQ(RenderDevice::GetInstance().IsBlendEnabled(), 1);
}

// Encodes an image of one colour with full alpha. Green and blue stay 0, so the red byte alone
// tells the tests where on a page the image has landed.
std::vector<uint8_t> SolidImage(int w, int h, uint8_t red) {
    BufferTextureImage image;
    image.Format.pixelFormat = PixelFormats::kRGBA8888;
    image.Format.width = uint16_t(w);
    image.Format.height = uint16_t(h);
    image.Format.contentWidth = uint32_t(w);
    image.Format.contentHeight = uint32_t(h);
    image.Bytes.assign(size_t(w) * size_t(h) * 4, 0);
    for (size_t i = 0; i < image.Bytes.size(); i += 4) image.Bytes[i] = red, image.Bytes[i + 3] = 255;
    std::vector<uint8_t> out;
    EncodeTextureImage(image, &out);
    return out;
}

TEST_F(Particles, AtlasPageDeletionShiftsLaterChanges) {
    // The change holds a bare pointer to these bytes, so they must live until Loaded has applied
    // it.
    const std::vector<uint8_t> image = SolidImage(2, 2, 200);
    KitAtlasChange a, b, remove, load;
    a.kind = b.kind = kAtlasNewPage;
    a.width = a.height = 4;
    b.width = b.height = 8;
    remove.kind = kAtlasDeletePage;
    remove.page = 0;
    load.kind = kAtlasLoadImage;
    // Page 0 at this point is b: deleting a moved it down from 1. Had the numbers stayed, the
    // image would have had no page to go to.
    load.page = 0;
    load.x = 1, load.y = 1;
    load.imageData = image.data();
    load.imageLength = image.size();
    kit().atlasChanges = {a, b, remove, load};
    auto system = Loaded(1);
    ASSERT_EQ(system->GetPageCount(), 1u);
    ParticleAtlasPage* page = system->GetPage(0);
    EXPECT_EQ(page->GetWidth(), 8) << "what was page 1";
    // Row 1, column 1 of a page 8 wide, four bytes a pixel: byte 36, the red of the image's first
    // pixel. Byte 0 lies outside the image and stays 0.
    EXPECT_EQ(page->GetPixels()[(1 * 8 + 1) * 4], 200);
    EXPECT_EQ(page->GetPixels()[0], 0);
    // The page's texture is made once the changes are applied.
    EXPECT_NE(page->GetTexture(), nullptr);
}

// A page no texture can be (a negative side, or one past the largest texture)
// is refused before its pixels are allocated: a kit's -1 or 2^20 would ask for
// terabytes. The kit counts it all the same, so the pages after it keep the
// kit's numbers. A page without pixels is kept, and deleted like any other.
TEST_F(Particles, ARefusedAtlasPageKeepsItsNumber) {
    const std::vector<uint8_t> image = SolidImage(2, 2, 200);
    // No width, a negative side of either kind, both sides far too large, and one side a single
    // pixel over the limit.
    for (const auto& [width, height] : std::vector<std::pair<int32_t, int32_t>>{
             {0, 16}, {-1, 16}, {16, -4}, {1 << 20, 1 << 20}, {int32_t(kMaxTextureSide) + 1, 1}}) {
        SCOPED_TRACE(::testing::Message() << width << " x " << height);
        KitAtlasChange refused, kept, load, remove;
        refused.kind = kept.kind = kAtlasNewPage;
        refused.width = width, refused.height = height;
        kept.width = kept.height = 8;
        load.kind = kAtlasLoadImage;
        // The refused page holds number 0, so the kit knows the kept one as 1.
        load.page = 1;
        load.x = 2, load.y = 2;
        load.imageData = image.data();
        load.imageLength = image.size();
        remove.kind = kAtlasDeletePage;
        remove.page = 0;
        // The refused page is then deleted like any other.
        kit().atlasChanges = {refused, kept, load, remove};
        // The kit's State lasts for the whole test, so its place in the change queue is rewound
        // for each size; otherwise the later rounds would find no changes.
        kit().nextChange = 0;
        kit().effects.clear();
        auto system = Loaded(1);
        ASSERT_EQ(system->GetPageCount(), 1u);
        // With the refused page deleted, the kept one has moved to index 0.
        ParticleAtlasPage* page = system->GetPage(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetWidth(), 8);
        EXPECT_EQ(page->GetPixels()[(2 * 8 + 2) * 4], 200);
        EXPECT_EQ(page->GetPixels()[0], 0);
    }
}

// A page keeps its pixels for its life: each image or clear makes the texture
// anew from them, and a lost context needs no read-back (one that fails must
// not empty the atlas).
TEST_F(Particles, AtlasPageKeepsItsPixelsForItsLife) {
    const std::vector<uint8_t> white = SolidImage(2, 2, 200), red = SolidImage(3, 3, 50);
    ParticleAtlasPage page(8, 8, 4, "page");
    auto load = [&](const std::vector<uint8_t>& image, int x, int y) {
        KitAtlasChange change;
        change.kind = kAtlasLoadImage;
        change.x = x, change.y = y;
        change.imageData = image.data();
        change.imageLength = image.size();
        return page.LoadImage(change);
    };
    // The page's pixel and its texture's, as the GL holds it.
    auto pixel = [&](int x, int y) { return int(page.GetPixels()[size_t(y * 8 + x) * 4]); };
    // Gives -1 when there is no texture or when it does not hold the full 8 x 8 page, so that a
    // missing upload is not mistaken for a black pixel. The GL name is looked up on each call, as
    // restoring may change it.
    auto uploaded = [&](int x, int y) {
        const auto it = gl_.state().textures.find(page.GetTexture() ? page.GetTexture()->GetGLName() : 0);
        return it == gl_.state().textures.end() || it->second.rgba.size() != 8 * 8 * 4
                   ? -1
                   : int(it->second.rgba[size_t(y * 8 + x) * 4]);
    };
    ASSERT_TRUE(load(white, 1, 1));
    ASSERT_NE(page.GetTexture(), nullptr);
    EXPECT_EQ(uploaded(1, 1), 200);
    // The 3 x 3 image would reach column and row 8; only 6 and 7 exist on the page.
    ASSERT_TRUE(load(red, 6, 6));  // clipped to the page
    // Clears one pixel of the white image, which covers 1 to 2 each way, so (2,2) must keep its
    // 200.
    page.ClearRect(1, 1, 1, 1);
    page.ClearRect(-4, -4, 2, 2);  // wholly outside
    EXPECT_EQ(gl_.state().Count("TexSubImage2D"), 0u) << "the whole page goes each time";
    for (const auto& [x, y, value] :
         std::vector<std::tuple<int, int, int>>{{1, 1, 0}, {2, 2, 200}, {7, 7, 50}, {5, 5, 0}, {0, 0, 0}}) {
        EXPECT_EQ(pixel(x, y), value) << x << "," << y;
        EXPECT_EQ(uploaded(x, y), value) << x << "," << y;
    }

    // Makes any read-back through a framebuffer fail, so the pixels checked below can come only
    // from the page's own copy.
    gl_.state().framebuffersIncomplete = true;
    GLResource::ReleaseAll();
    GLResource::RestoreAll();
    EXPECT_EQ(gl_.state().Count("ReadPixels"), 0u);
    for (const auto& [x, y, value] :
         std::vector<std::tuple<int, int, int>>{{2, 2, 200}, {7, 7, 50}, {1, 1, 0}}) {
        EXPECT_EQ(pixel(x, y), value) << x << "," << y;
        EXPECT_EQ(uploaded(x, y), value) << x << "," << y;
    }
}

TEST_F(Particles, ManagerOrientationScaleAndNames) {
    // The effects have to be there before Init, which loads them.
    Effects(2);
    struct Hook {
        static Vector2 Retina() { return {2048.0f / 1024.0f, 1536.0f / 768.0f}; }
        // The ratios differ, 0.9375 across and 0.8333 down, so the expected scale below shows
        // which one counts.
        static Vector2 Phone() { return {960.0f / 1024.0f, 640.0f / 768.0f}; }
    };
    ParticleEffectManager& manager = ParticleEffectManager::GetInstance();
    manager.Init();
    ASSERT_NE(manager.GetSystem(), nullptr);
    EXPECT_TRUE(kit().Has("TypeMode(2)"));

    // The length of a direction does not matter, so {0, 7} turns like {0, 1}; a zero direction has
    // no angle and is treated like {1, 0}.
    struct Case {
        Vector2 direction;
        float zAngle;  // radians about z after the half turn about y
    } cases[] = {{{1, 0}, 0.0f}, {{0, 1}, -float(M_PI) / 2}, {{0, 0}, 0.0f}, {{0, 7}, -float(M_PI) / 2}};
    for (const Case& c : cases) {
        // The name is the same in each round, so FindEffect has to return the effect started last.
        manager.StartEffect("spin", "fx0", 1, {0, 0, 0}, c.direction);
        float q[4];
        manager.FindEffect("spin")->GetRotation(q);
        // q2 (about z) times q1 (half turn about y) = (-sin(a/2) s?..): check by components.
        const float s = std::sin(c.zAngle / 2), co = std::cos(c.zAngle / 2);
        EXPECT_NEAR(q[0], -s, 1e-6) << c.direction.x << "," << c.direction.y;
        EXPECT_NEAR(q[1], co, 1e-6);
        EXPECT_NEAR(q[2], 0, 1e-6);
        EXPECT_NEAR(q[3], 0, 1e-6);
    }

    ParticleViewHook hook;
    hook.getScale = &Hook::Retina;
    manager.SetViewHook(hook);
    manager.StartEffect("big", "fx0", 1, {0, 0, 0}, {1, 0});
    EXPECT_FLOAT_EQ(manager.FindEffect("big")->GetScale(), 2.0f);
    hook.getScale = &Hook::Phone;
    manager.SetViewHook(hook);
    manager.StartEffect("small", "fx0", 1, {0, 0, 0}, {1, 0}, 0.5f);
    // The smaller ratio, 0.8333, times the caller's 0.5 gives about 0.4167.
    EXPECT_NEAR(manager.FindEffect("small")->GetScale(), 0.8333f * 0.5f, 1e-4);

    // A stopped name finds nothing, even once its wrapper runs another effect.
    ParticleEmitter* first = manager.FindEffect("big");
    manager.StopEffect("big");
    EXPECT_EQ(manager.FindEffect("big"), nullptr);
    // The name is gone as soon as the effect is stopped, but the wrapper returns to the pool in an
    // update, so without this call "other" could not get it.
    manager.Update(0.016f);
    manager.StartEffect("other", "fx0", 1, {0, 0, 0}, {1, 0});
    EXPECT_EQ(manager.FindEffect("other"), first) << "the pool reused the wrapper";
    manager.SetEffectPosition("big", {9, 9, 9});
    float p[3];
    manager.FindEffect("other")->GetPosition(p);
    EXPECT_EQ(p[0], 0.0f) << "the old name does not steer the new effect";

    manager.StartEffect("ghost", "missing", 1, {0, 0, 0}, {1, 0});
    EXPECT_EQ(manager.FindEffect("ghost"), nullptr) << "an unknown effect starts nothing";

    // Layer 0 draws in the scene's space and leaves the matrix stack alone.
    MatrixStack& stack = MatrixStack::GetInstance();
    // The counter serves as a mark of change: it must stay put over the scene layer and move over
    // the top layer, which touches the projection.
    const uint32_t counter = stack.Get(MatrixStack::kProjection).counter;
    manager.Draw(kParticleLayerScene);
    EXPECT_EQ(stack.Get(MatrixStack::kProjection).counter, counter);
    manager.Draw(kParticleLayerTop);
    EXPECT_NE(stack.Get(MatrixStack::kProjection).counter, counter);
}

TEST_F(Particles, UnreadableFileLoadsNothing) {
    kit().openFails = true;
    Effects(3);
    ParticleSystem system(8);
    // The file exists, so it is the kit's refusal that fails this load, and no prototypes may be
    // left. The second load fails because its file does not exist.
    EXPECT_FALSE(system.Load(ParticleEffectManager::kEffectsFile, ParticleLoadOptions()));
    EXPECT_EQ(system.GetPrototypeCount(), 0u);
    EXPECT_FALSE(system.Load("particles/none.ptc", ParticleLoadOptions()));
}

}  // namespace
