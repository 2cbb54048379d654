/*
 * Drives the sprite batch against a recording GL, so a test can check both the entries queued in a
 * layer and the exact calls a flush issues. The fixture writes dummy shaders, starts the device
 * and the batch, then clears the recording. Tests open the batch with Begin, queue sprites, vertex
 * lists or atlas triangles, read the layer's opaque and blended lists, and call Flush to turn them
 * into recorded draws. Batch, device, matrix stack and shader manager are singletons that outlive
 * a test, so the renderer is reset on both sides of it.
 */
#include "engine/render/SpriteBatch.h"

#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "engine/render/GLResource.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/TextureAtlas.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using namespace Gantry;

// A source over a fixed image that may carry an outline mesh.
class SpriteImageSource : public TextureSource {
public:
    // A member rather than an allocation: it lives as long as the source, so ReleaseImage has
    // nothing to free.
    BufferTextureImage image;
    TextureImage* AcquireImage() override { return &image; }
    void ReleaseImage(TextureImage*) override {}
    uint32_t GetNameHash() override { return 1234; }
};

class SpriteBatchFake : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        scratch_ = RenderTest::MountScratch("base");
        // One dummy line per shader is enough, because attribute and uniform locations come from
        // the tables filled below and not from the shader text.
        for (const char* n :
             {"gles1_vertex_unlit", "gles1_vertex_unlit_notexture", "gles1_vertex_simple2d"}) {
            RenderTest::WriteFile(scratch_ + "/shaders/gles2/" + n + ".vs", std::string("x\n"));
            RenderTest::WriteFile(scratch_ + "/shaders/gles2/" + n + ".fs", std::string("x\n"));
        }
        // Filled before the device and the batch start, so a location lookup made during their
        // start-up already finds these answers.
        gl_.state().attributes = {{"IN_position", 0}, {"IN_uv", 1}, {"IN_vertexcolour", 2}};
        gl_.state().uniforms = {{"displaycolour", 5}};
        RenderDevice::GetInstance().Init(0, "test", nullptr);
        batch().Init(2, nullptr);
        // Drops the calls made by start-up. Without this, a test that expects no calls at all,
        // such as the empty flush, would fail.
        gl_.state().Clear();
    }
    void TearDown() override {
        // Queued entries hold references to textures, so the batch lets go of them before the
        // renderer is reset.
        batch().Shutdown();
        RenderTest::ResetRenderer();
    }
    static SpriteBatch& batch() { return SpriteBatch::GetInstance(); }

    // Makes a texture whose bytes are all 0xFF; with alpha set it still counts as transparent,
    // because of its format. The outline lists indices into the four corners set below, three to a
    // triangle, and opaque is how many leading indices belong to opaque triangles. {0, 1, 2, 0, 2,
    // 3} with opaque 3 is a square whose first triangle is opaque and whose second is blended. An
    // empty outline gives a plain quad.
    SmartPtr<Texture> MakeTexture(int w, int h, bool alpha, std::vector<uint16_t> outline = {},
                                  uint32_t opaque = 0) {
        auto* s = new SpriteImageSource();
        s->image.Format.pixelFormat = alpha ? PixelFormats::kRGBA8888 : PixelFormats::kRGB888;
        s->image.Format.width = static_cast<uint16_t>(w);
        s->image.Format.height = static_cast<uint16_t>(h);
        // The cast comes first so that the product is computed as size_t. A 4x4 image takes 64
        // bytes with alpha and 48 without.
        s->image.Bytes.assign(size_t(w) * h * (alpha ? 4 : 3), 0xFF);
        s->image.AuxPairs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        s->image.AuxShorts = std::move(outline);
        s->image.AuxValue = opaque;
        // Holds a reference while Create runs; on return the source lives on only if something
        // else has taken a reference too.
        SmartPtr<TextureSource> keep(s);
        return Texture2D::Create(s, 0, 1);
    }
    // Queues a 10x10 sprite centred on (x, 0), so its left edge is at x - 5, which is what the
    // tests look for in recorded positions. An offset of -1 or 0 leaves the sequence number alone,
    // while -2 lowers it by two.
    void Sprite(Texture* t, float x, const Colour& c, int blendMode, int offset = -1) {
        batch().AddSprite({.texture = t,
                           .x = x,
                           .y = 0,
                           .width = 10,
                           .height = 10,
                           .colour = c,
                           .blendMode = blendMode,
                           .sequenceOffset = offset});
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the calls made by
    // start-up and shutdown go to the recorder too.
    RecordingGL::Scope gl_;
    std::string scratch_;
};

TEST_F(SpriteBatchFake, InitLayersAndCapacities) {
    // Asking for no layers and giving no capacities still yields three layers of 1000 entries.
    batch().Init(0, nullptr);
    EXPECT_EQ(batch().GetLayerCount(), 3);
    EXPECT_EQ(batch().GetTotalCapacity(), 3000u);
    const int caps[2] = {10, 20};
    // Two capacities are given for three layers, so layer 2 falls back to 1000 and the total is 10
    // + 20 + 1000.
    batch().Init(2, caps);
    EXPECT_EQ(batch().GetLayerCount(), 3);
    EXPECT_EQ(batch().GetLayer(0)->capacity, 10u);
    EXPECT_EQ(batch().GetLayer(1)->capacity, 20u);
    EXPECT_EQ(batch().GetLayer(2)->capacity, 1000u);
    EXPECT_EQ(batch().GetTotalCapacity(), 1030u);
    // The scales are those of an orthographic view 960 wide and 640 high: 2 / 960 = 1 / 480 and 2
    // / 640 = 1 / 320. The depth scale 0.001 is 2 / 2000.
    const float* t = batch().GetLayer(2)->transform;
    EXPECT_FLOAT_EQ(t[0], 1.0f / 480);
    EXPECT_FLOAT_EQ(t[5], 1.0f / 320);
    EXPECT_FLOAT_EQ(t[10], 0.001f);
    EXPECT_NEAR(t[14], 0.0f, 1e-9f);
    EXPECT_FLOAT_EQ(t[15], 1.0f);
}

TEST_F(SpriteBatchFake, EntryClassification) {
    SmartPtr<Texture> opaque = MakeTexture(4, 4, false), alpha = MakeTexture(4, 4, true);
    batch().Begin();
    Sprite(opaque.Get(), 0, Colour(255, 255, 255, 254), 0);  // colour alpha: blended
    Sprite(alpha.Get(), 0, kColourWhite, 2);                 // mode 2: opaque even with alpha
    Sprite(alpha.Get(), 0, kColourWhite, 0);                 // texture alpha: blended
    Sprite(opaque.Get(), 0, kColourWhite, 0);                // opaque
    Sprite(opaque.Get(), 0, kColourWhite, 1);                // mode 1 always blends
    const SpriteBatchLayer* l = batch().GetLayer(0);
    EXPECT_EQ(l->blendedCount, 3u);
    EXPECT_EQ(l->opaqueCount, 2u);
    // One counter starting at 1 numbers both lists in order of submission: the blended entries get
    // 1, 3 and 5, the opaque ones 2 and 4. The flush relies on this to merge the lists again.
    EXPECT_EQ(l->blendedEntries[0].sequence, 1u);
    EXPECT_EQ(l->opaqueEntries[0].sequence, 2u);
    EXPECT_EQ(l->opaqueEntries[1].sequence, 4u);
    EXPECT_EQ(l->blendedEntries[2].sequence, 5u);
    EXPECT_EQ(l->blendedEntries[0].kind, 0);
}

TEST_F(SpriteBatchFake, OutlinedTexturesGetMeshEntries) {
    // Two triangles, the first opaque: a blended white sprite gets an opaque twin.
    SmartPtr<Texture> t = MakeTexture(4, 4, true, {0, 1, 2, 0, 2, 3}, 3);
    batch().Begin();
    Sprite(t.Get(), 0, kColourWhite, 0);
    const SpriteBatchLayer* l = batch().GetLayer(0);
    ASSERT_EQ(l->blendedCount, 1u);
    ASSERT_EQ(l->opaqueCount, 1u);
    // Kind 1 marks an entry drawn as its outline mesh; a plain quad has kind 0.
    EXPECT_EQ(l->blendedEntries[0].kind, 1);
    EXPECT_EQ(l->opaqueEntries[0].kind, 1);
    // The twin points at the same record and carries the same sequence, so the two halves of the
    // sprite share position and depth.
    EXPECT_EQ(l->opaqueEntries[0].item, l->blendedEntries[0].item);
    EXPECT_EQ(l->opaqueEntries[0].sequence, l->blendedEntries[0].sequence);
    EXPECT_EQ(l->opaqueEntries[0].blendSource, -1);
    batch().Flush(0, nullptr);
    // The opaque twin draws the opaque triangle, the blended entry the other.
    ASSERT_EQ(gl_.state().Count("DrawElements"), 2u);
    // The six indices split at the opaque count of 3, giving two draws of three. In GL's numbers 4
    // is GL_TRIANGLES and 5123 is GL_UNSIGNED_SHORT. Count given a bare call name, as above,
    // counts that call whatever its arguments.
    EXPECT_EQ(gl_.state().Count("DrawElements(4,3,5123,ptr)"), 2u);

    // Begin empties the lists, so the count below concerns this second sprite alone.
    batch().Begin();
    batch().AddSprite({.texture = t.Get(),
                       .x = 0,
                       .y = 0,
                       .width = 8,
                       .height = 8,
                       .colour = Colour(255, 255, 255, 100),
                       .blendMode = 0});
    EXPECT_EQ(batch().GetLayer(0)->opaqueCount, 0u);  // not fully opaque: no twin
}

TEST_F(SpriteBatchFake, MergedOrderDepthAndHalfTexel) {
    SmartPtr<Texture> opaque = MakeTexture(64, 64, false);
    batch().Begin();
    Sprite(opaque.Get(), 1, kColourWhite, 2);                    // opaque, sequence 1
    Sprite(opaque.Get(), 2, kColourWhite, 1, 0);                 // blended, sequence 2
    Sprite(opaque.Get(), 3, kColourWhite, 2, 0);                 // opaque, sequence 3
    Sprite(opaque.Get(), 4, Colour(255, 255, 255, 100), 1, -2);  // blended, sequence 4 - 2 = 2
    batch().Flush(0, nullptr);
    // Merged by sequence: opaque 1, blended 2, blended 2 (offset -2), opaque 3.
    std::vector<float> xs;
    std::vector<float> zs;
    for (const auto& d : gl_.state().draws) {
        // Positions are three floats a vertex and a quad has four vertices, so 12 floats: the step
        // of 18 runs the loop once per quad. Vertices 0 and 2 lie on opposite sides, so for the
        // sprite at 4 the mean of -1 and 9 gives back 4.
        for (size_t v = 0; v < d.positions.size(); v += 18) {
            xs.push_back((d.positions[v] + d.positions[v + 6]) / 2);  // v0 and v2 share x halves
            zs.push_back(d.positions[v + 2]);
        }
    }
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_FLOAT_EQ(xs[0], 1);
    EXPECT_FLOAT_EQ(xs[1], 2);
    // Two blended entries share sequence 2, and the one submitted first is drawn first.
    EXPECT_FLOAT_EQ(xs[2], 4);
    EXPECT_FLOAT_EQ(xs[3], 3);
    // Layer 0's transform is the identity: z0 = 0, z1 = 1, range (1, 0):
    // z = 1 - sequence / 4.
    EXPECT_FLOAT_EQ(zs[0], 0.75f);
    // The divisor is the number of sprites queued, four here, so sequence 3 lands at 1 - 3/4.
    EXPECT_FLOAT_EQ(zs[3], 0.25f);
    // Half a texel of a 64-pixel texture at each side.
    const auto& uv = gl_.state().draws[0].uvs;
    // Half a texel is 0.5 / 64 = 0.0078125, and the far side is 1 minus that. There are two floats
    // a vertex, so index 4 is the u of vertex 2.
    EXPECT_FLOAT_EQ(uv[0], 0.0078125f);
    EXPECT_FLOAT_EQ(uv[4], 0.9921875f);
}

TEST_F(SpriteBatchFake, EqualSequencesDrawTheOpaqueEntryFirst) {
    SmartPtr<Texture> t = MakeTexture(4, 4, false);
    batch().Begin();
    Sprite(t.Get(), 7, kColourWhite, 1, -1);  // blended: sequence 1
    Sprite(t.Get(), 9, kColourWhite, 2, -1);  // opaque: sequence 2
    // Submission numbers the two sprites 1 and 2, so the tie between the lists is made by hand.
    batch().GetLayer(0)->opaqueEntries[0].sequence = 1;
    batch().Flush(0, nullptr);
    ASSERT_FALSE(gl_.state().draws.empty());
    // The left edge 4 belongs to the opaque sprite at 9; had the blended one at 7 come first, this
    // would be 2.
    EXPECT_FLOAT_EQ(gl_.state().draws[0].positions[0], 9 - 5);
}

TEST_F(SpriteBatchFake, ModeOneDrawsOpaqueBackToFrontThenBlended) {
    SmartPtr<Texture> t = MakeTexture(4, 4, false);
    batch().Begin();
    Sprite(t.Get(), 10, kColourWhite, 2);
    Sprite(t.Get(), 20, Colour(1, 1, 1, 10), 1);
    Sprite(t.Get(), 30, kColourWhite, 2);
    batch().Flush(1, nullptr);
    std::vector<float> firstX;
    for (const auto& d : gl_.state().draws) {
        for (size_t v = 0; v < d.positions.size(); v += 18) firstX.push_back(d.positions[v] + 5);
    }
    // Opaque entries go last submitted first, 30 and then 10. The blended sprite at 20 follows
    // them although it was submitted in between.
    EXPECT_EQ(firstX, (std::vector<float>{30, 10, 20}));
}

// Each quad is a strip of four vertices of its own, read from client memory
// (whatever array buffer was left bound before the flush).
TEST_F(SpriteBatchFake, EachQuadIsAStripFromClientMemory) {
    SmartPtr<Texture> a = MakeTexture(4, 4, false), b = MakeTexture(4, 4, false);
    Gl().BindBuffer(GL_ARRAY_BUFFER, 77);
    Gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 78);
    batch().Begin();
    // Three sprites alike, then a new texture, then a new colour: neither sameness nor change
    // affects the number of draws, which stays one per sprite.
    for (int i = 0; i < 3; ++i) Sprite(a.Get(), float(10 * i), kColourWhite, 2);
    Sprite(b.Get(), 30, kColourWhite, 2);
    Sprite(b.Get(), 40, kColourRed, 2);
    // Leaves out the two binds above, so the counts cover the flush alone.
    gl_.state().Clear();
    batch().Flush(0, nullptr);
    // Mode 5 is GL_TRIANGLE_STRIP.
    EXPECT_EQ(gl_.state().Count("DrawArrays(5,0,4)"), 5u);
    EXPECT_EQ(gl_.state().Count("DrawElements"), 0u);
    EXPECT_EQ(gl_.state().Count("BufferData"), 0u);
    ASSERT_EQ(gl_.state().draws.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(gl_.state().draws[i].positions.size(), 12u);
        EXPECT_FLOAT_EQ(gl_.state().draws[i].positions[0], float(10 * i) - 5) << i;
    }
    EXPECT_EQ(batch().GetDrawCallCount(), 5u);
    // After the flush the current texture is that of the last sprite drawn.
    EXPECT_EQ(batch().GetCurrentTexture(), b.Get());
}

// A rotation from a screen file that is not finite, or too large for an int,
// turns neither a quad nor an outline mesh (nothing is converted out of range).
TEST_F(SpriteBatchFake, RotationsBeyondAnIntDrawUnturned) {
    SmartPtr<Texture> plain = MakeTexture(4, 4, false);
    SmartPtr<Texture> outlined = MakeTexture(4, 4, true, {0, 1, 2, 0, 2, 3}, 3);
    // A quad's rotation shows in its recorded vertices, but a mesh's shows in the world matrix, so
    // the two are captured separately.
    struct Drawn {
        std::vector<float> quad, meshWorld;
    };
    auto draw = [&](float rotation) {
        Drawn d;
        // Each texture gets its own Begin and Flush, so the recorded draws and the world left
        // behind belong to a single sprite.
        for (Texture* t : {plain.Get(), outlined.Get()}) {
            batch().Begin();
            batch().AddSprite({.texture = t, .x = 3, .y = 4, .width = 10, .height = 6, .rotation = rotation});
            gl_.state().Clear();
            batch().Flush(0, nullptr);
            if (t == plain.Get()) {
                EXPECT_EQ(gl_.state().Count("DrawArrays(5,0,4)"), 1u);
                if (!gl_.state().draws.empty()) d.quad = gl_.state().draws[0].positions;
            } else {
                EXPECT_EQ(gl_.state().Count("DrawArrays"), 0u);  // the mesh, not a quad
                const float* world = MatrixStack::GetInstance().Current(MatrixStack::kWorld);
                d.meshWorld.assign(world, world + 16);
            }
        }
        return d;
    };
    // The 30 degree case is the control: if it did not change both results, the equalities in the
    // loop below would prove nothing.
    const Drawn unturned = draw(0.0f), turned = draw(30.0f);
    ASSERT_EQ(unturned.quad.size(), 12u);
    EXPECT_NE(turned.quad, unturned.quad);
    EXPECT_NE(turned.meshWorld, unturned.meshWorld);
    const float inf = std::numeric_limits<float>::infinity();
    // 1e30 is finite but far above the largest 32-bit int, about 2.1e9.
    for (float rotation : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e30f}) {
        SCOPED_TRACE(rotation);
        const Drawn d = draw(rotation);
        EXPECT_EQ(d.quad, unturned.quad);
        EXPECT_EQ(d.meshWorld, unturned.meshWorld);
    }
}

TEST_F(SpriteBatchFake, FullLayersDropEntriesInsteadOfOverrunning) {
    const int caps[2] = {2, 1};
    batch().Init(2, caps);
    SmartPtr<Texture> t = MakeTexture(4, 4, false);
    batch().Begin();
    for (int i = 0; i < 5; ++i) Sprite(t.Get(), 0, kColourWhite, 2);
    EXPECT_EQ(batch().GetLayer(0)->opaqueCount, 2u);
    // Layer 0 holds two of the five sprites, so three are counted as dropped.
    EXPECT_EQ(batch().GetDroppedCount(), 3u);
    batch().SetCurrentLayer(7);  // no such layer
    Sprite(t.Get(), 0, kColourWhite, 2);
    UIVertex v[3];
    batch().Submit(nullptr, v, 3, 3, 0, -1, -1);
    // The sprite and the vertex list sent to the missing layer add one each: 3 + 2 = 5.
    EXPECT_EQ(batch().GetDroppedCount(), 5u);
    // The shared record store is bounded too: 2 + 1 + 1000 records.
    batch().SetCurrentLayer(2);
    for (int i = 0; i < 1200; ++i) Sprite(t.Get(), 0, kColourWhite, 2);
    // Layer 2 stops at its own limit of 1000. With the two entries in layer 0 that makes 1002,
    // within the 1003 records of the store.
    EXPECT_EQ(batch().GetLayer(2)->opaqueCount, 1000u);
    batch().Flush(0, nullptr);
}

TEST_F(SpriteBatchFake, VertexListsAndEmptyFlush) {
    batch().Begin();
    batch().Flush(0, nullptr);
    EXPECT_TRUE(gl_.state().calls.empty());
    EXPECT_EQ(batch().GetCurrentTexture(), nullptr);

    UIVertex tri[3];
    tri[1].x = 1, tri[2].y = 1;
    // The flush ended the batch, so it must be opened again before anything can be queued.
    batch().Begin();
    batch().Submit(nullptr, nullptr, 3, 3, 0, -1, -1);  // ignored
    batch().Submit(nullptr, tri, 3, 3, 0, -1, -1);
    batch().Submit(nullptr, tri, 3, 9, 0, -1, -1);  // unknown primitive: nothing drawn
    // The null list made no entry, but the one with primitive 9 did: an unknown primitive is
    // skipped at the flush, not at Submit.
    EXPECT_EQ(batch().GetLayer(0)->opaqueCount, 2u);
    batch().Flush(0, nullptr);
    EXPECT_EQ(gl_.state().Count("DrawArrays(4,0,3)"), 1u);
    EXPECT_EQ(ShaderManager::GetInstance().GetCurrentId(), 2);
}

// A vertex list is drawn as it came, its vertices untouched, under its own
// world followed by its entry's depth; the flush leaves the last entry's
// world current, and a sprite after a list starts again from no world.
TEST_F(SpriteBatchFake, VertexListsDrawUnderTheirWorldAndDepth) {
    SmartPtr<Texture> t = MakeTexture(4, 4, false);
    std::vector<UIVertex> fan(4);
    // A unit square whose first vertex has z = 1, so that any change to the vertices' depth would
    // show.
    fan[0].z = 1, fan[1].x = 1, fan[2].x = 1, fan[2].y = 1, fan[3].y = 1;
    float world[16];
    Matrix4::Identity(world);
    // Element 12 is the x translation and element 14, checked below, the z translation.
    world[12] = 5;
    MatrixStack& ms = MatrixStack::GetInstance();
    auto worldAfterFlush = [&](bool spriteLast) {
        ms.SetCurrent(MatrixStack::kWorld, world);
        batch().Begin();
        // The batch's primitive numbers are not GL's: 5 is drawn as GL_TRIANGLE_FAN (6) and 3 as
        // GL_TRIANGLES (4).
        batch().Submit(t.Get(), fan.data(), 4, 5, 2, -1, -1);
        batch().Submit(t.Get(), fan.data(), 4, 3, 2, -1, -1);
        if (spriteLast) Sprite(t.Get(), 0, kColourWhite, 2);
        // The world is reset before the flush, so the x of 5 found afterwards can only come from
        // what Submit stored in the item.
        ms.ResetWorld();
        gl_.state().Clear();
        batch().Flush(0, nullptr);
        return std::vector<float>(ms.Current(MatrixStack::kWorld), ms.Current(MatrixStack::kWorld) + 16);
    };
    // Two entries on the identity layer: depths 1 - 1/2 and 1 - 2/2.
    std::vector<float> left = worldAfterFlush(false);
    EXPECT_EQ(gl_.state().Count("DrawArrays(6,0,4)"), 1u);
    EXPECT_EQ(gl_.state().Count("DrawArrays(4,0,4)"), 1u);
    ASSERT_EQ(gl_.state().draws.size(), 2u);
    EXPECT_FLOAT_EQ(gl_.state().draws[0].positions[2], 1.0f) << "the vertices are not moved";
    EXPECT_FLOAT_EQ(left[12], 5.0f);
    EXPECT_FLOAT_EQ(left[14], 0.0f) << "the last list's depth";
    // The entries can still be read after the flush. The first list has sequence 1 of 2, so its
    // depth is 1 - 1/2, added to a world whose z was 0.
    const auto* first = static_cast<const VertexListItem*>(batch().GetLayer(0)->opaqueEntries[0].item);
    EXPECT_FLOAT_EQ(first->world[14], 0.5f) << "the first list's depth";
    left = worldAfterFlush(true);
    std::vector<float> identity(16);
    Matrix4::Identity(identity.data());
    // The sprite came last, so neither the 5 in x nor a list's depth may remain in the world.
    EXPECT_EQ(left, identity);
}

TEST_F(SpriteBatchFake, AtlasEntriesTakeThePageTextureWhenDrawn) {
    SmartPtr<Texture> first = MakeTexture(4, 4, false), second = MakeTexture(8, 8, false);
    TextureAtlasPage page(nullptr, 8, 8, 0, 0, false);
    page.texture = first;
    UIVertex tri[3];
    tri[1].x = 1, tri[2].y = 1;
    batch().Begin();
    DrawAtlasTriangles(tri, 3, &page, 0);
    DrawAtlasTriangles(nullptr, 3, &page, 0);  // nothing to draw
    DrawAtlasTriangles(tri, 0, &page, 0);
    const SpriteBatchLayer* l = batch().GetLayer(0);
    ASSERT_EQ(l->blendedCount, 1u);  // blended even with the blend flag clear
    EXPECT_EQ(l->opaqueCount, 0u);
    const SpriteBatchEntry& e = l->blendedEntries[0];
    EXPECT_EQ(e.kind, 2);
    // The entry stores no texture of its own, just a pointer to the page, which therefore has to
    // stay alive until the flush.
    EXPECT_EQ(e.texture.Get(), nullptr);
    EXPECT_EQ(e.sequence, 1u);
    EXPECT_EQ(e.depthCompare, -1);
    EXPECT_EQ(e.blendSource, -1);
    EXPECT_EQ(static_cast<VertexListItem*>(e.item)->atlasPage, &page);
    // Without a page: the texture bound now, through the usual entry.
    DrawAtlasPrimitives(tri, 3, 4, nullptr, 2, nullptr);
    ASSERT_EQ(l->opaqueCount, 1u);
    EXPECT_EQ(l->opaqueEntries[0].texture.Get(), nullptr);

    page.texture = second;  // replaced before the flush: the draw uses the new one
    gl_.state().Clear();
    batch().Flush(0, nullptr);
    // 3553 is GL_TEXTURE_2D. The two textures have different GL names, so the bind calls tell
    // which one the page supplied at draw time.
    const std::string bindFirst = "BindTexture(3553," + std::to_string(first->GetGLName()) + ")";
    const std::string bindSecond = "BindTexture(3553," + std::to_string(second->GetGLName()) + ")";
    EXPECT_EQ(gl_.state().Count(bindFirst), 0u);
    EXPECT_EQ(gl_.state().Count(bindSecond), 1u);
    EXPECT_EQ(gl_.state().Count("DrawArrays(4,0,3)"), 1u);
    EXPECT_EQ(gl_.state().Count("DrawArrays(5,0,3)"), 1u);

    // A closed batch draws at once with the page's texture; without a page nothing.
    gl_.state().Clear();
    // The flush closed the batch, so from here on nothing is queued and a draw reaches GL inside
    // the call itself.
    DrawAtlasTriangles(tri, 3, nullptr, 0);
    EXPECT_EQ(gl_.state().Count("DrawArrays"), 0u);
    DrawAtlasTriangles(tri, 3, &page, 0);
    EXPECT_EQ(gl_.state().Count("DrawArrays(4,0,3)"), 1u);
    EXPECT_EQ(gl_.state().Count(bindSecond), 1u);
}

// Lists and quads whose alpha is 0 everywhere are drawn like any other.
TEST_F(SpriteBatchFake, ClearDrawsAreDrawn) {
    SmartPtr<Texture> t = MakeTexture(4, 4, true);
    std::vector<UIVertex> clear(4);
    for (UIVertex& v : clear) v.a = 0;
    // With this blend function a source alpha of 0 leaves the target's colour unchanged, yet the
    // draws must still be issued.
    RenderDevice::GetInstance().SetBlendFunc(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    batch().Begin();
    batch().Submit(t.Get(), clear.data(), 4, 5, 0, -1, -1);
    batch().AddSprite({.texture = t.Get(), .width = 4, .height = 4, .colour = Colour(255, 255, 255, 0)});
    gl_.state().Clear();
    batch().Flush(0, nullptr);
    // The vertex list arrives as a fan (6) and the sprite as a strip (5), so the two counts tell
    // them apart.
    EXPECT_EQ(gl_.state().Count("DrawArrays(6,0,4)"), 1u);
    EXPECT_EQ(gl_.state().Count("DrawArrays(5,0,4)"), 1u);
}

}  // namespace
