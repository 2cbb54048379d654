/*
 * Checks the path from vertex and index data in memory to GL draw calls, using a recording GL in
 * place of a device. Sources hold the raw bytes and announce changes; buffers listen to their
 * current source, repack or upload it and track whether they are dirty; a Geometry matches buffers
 * to the inputs its effects declare; and a MeshRenderable draws the result. The tests read the
 * recorded calls, clearing the record first where earlier calls would count. The renderer and the
 * extension lookup are shared state and are reset around their use.
 */
#include "engine/render/model/Geometry.h"
#include "engine/render/model/MeshBuffers.h"
#include "engine/render/model/VertexData.h"

#include "engine/render/RecordingGL.h"
#include "engine/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Gantry;

// Packed floats without gaps: 12 + 12 + 8 + 16 = 48 bytes a vertex, the stride the tests below
// count on.
VertexFormat BinaryLayout() {
    return {VertexElement(GetVertexSemanticName(kSemanticPosition), 3, kComponentFloat, 0),
            VertexElement(GetVertexSemanticName(kSemanticNormal), 3, kComponentFloat, 12),
            VertexElement(GetVertexSemanticName(kSemanticTexCoord0), 2, kComponentFloat, 24),
            VertexElement(GetVertexSemanticName(kSemanticDiffuse), 4, kComponentFloat, 32)};
}

// Copies rather than casts, so the byte vector needs no float alignment. Up to three bytes left
// over at the end are dropped: 28 bytes give 7 floats, and so do 30.
std::vector<float> Floats(const std::vector<uint8_t>& bytes) {
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

// The recorder is a member, so it exists before SetUp and outlasts TearDown, and GL calls made by
// either reset still reach it.
class MeshData : public ::testing::Test {
protected:
    void SetUp() override { RenderTest::ResetRenderer(); }
    void TearDown() override { RenderTest::ResetRenderer(); }
    RecordingGL::State& gl() { return gl_.state(); }
    RecordingGL::Scope gl_;
};

TEST_F(MeshData, StrideAndSizeOfInterleavedAndPlainData) {
    // The third argument hands the array over to the VertexData, so the test does not free it; a
    // later test passes false and deletes its own array. Two vertices of 48 bytes make the 96.
    SmartPtr<VertexData> interleaved(new VertexData(BinaryLayout(), new uint8_t[96](), true, 2, 0, true));
    SmartPtr<VertexData> plain(new VertexData(BinaryLayout(), new uint8_t[96](), true, 2, 0, false));
    EXPECT_EQ(interleaved->GetStride(), 48);
    // Data that is not interleaved reports a stride of 0, although its byte size is the same 96.
    EXPECT_EQ(plain->GetStride(), 0);
    EXPECT_EQ(interleaved->GetByteSize(), 96u);
    EXPECT_EQ(plain->GetByteSize(), 96u);

    std::vector<uint8_t> indices(12, 7), copy(12, 0);
    IndexData six(indices, 6, 2, kPrimitiveTriangles);
    // CopyTo is given no size, so the target must already have room for the 6 * 2 = 12 bytes.
    six.CopyTo(copy.data());
    EXPECT_EQ(copy, indices);
    NonIndexedBuffer strip(kPrimitiveTriangleStrip);
    EXPECT_EQ(strip.GetIndexCount(), 0);
    EXPECT_EQ(strip.GetPrimitiveType(), kPrimitiveTriangleStrip);
}

struct Counter {
    int calls = 0;
    void Hit(VertexSource*) { ++calls; }
};

TEST_F(MeshData, SetDataFiresOnceAndSkipsListenersAddedDuringTheFiring) {
    // A source may start with no data and no vertices; the layout alone is enough to build it.
    SmartPtr<VertexData> data(new VertexData(BinaryLayout(), nullptr, false, 0, 0, true));
    Counter first, late;
    struct Adder {
        VertexData* data;
        Counter* late;
        // Registers a listener while the event is walking its list. A walk that took in the
        // growing list would reach the new entry in the same firing, and late.calls would be 1.
        void Add(VertexSource*) { data->DataChangedEvent.AddListener(late, &Counter::Hit); }
    } adder{data.Get(), &late};
    data->DataChangedEvent.AddListener(&first, &Counter::Hit);
    data->DataChangedEvent.AddListener(&adder, &Adder::Add);
    data->SetData(new uint8_t[48](), true, 1, 0);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(late.calls, 0);
}

TEST_F(MeshData, VertexBufferRepacksWhatIsNotPackedFloat) {
    // Position 3 floats, Diffuse 4 bytes: 16 bytes per vertex in the source.
    VertexFormat bytes = {VertexElement(GetVertexSemanticName(kSemanticPosition), 3, kComponentFloat, 0),
                          VertexElement(GetVertexSemanticName(kSemanticDiffuse), 4, kComponentUByte, 12)};
    uint8_t* v = new uint8_t[16];
    const float p[3] = {1, 2, 3};
    std::memcpy(v, p, 12);
    v[12] = 255, v[13] = 0, v[14] = 128, v[15] = 1;
    SmartPtr<VertexData> source(new VertexData(bytes, v, true, 1, 0, true));
    SmartPtr<VertexDataBuffer> buffer(new VertexDataBuffer(source.Get()));
    EXPECT_TRUE(buffer->NeedsConversion());
    // Each component becomes a 4-byte float, so the four bytes of Diffuse grow to 16 and the
    // stride goes from 16 to 12 + 16 = 28.
    EXPECT_EQ(buffer->GetStride(), 28);
    ASSERT_EQ(buffer->GetLayout().size(), 2u);
    EXPECT_EQ(buffer->GetLayout()[1].offset, 12);
    // Bytes are converted by value and not scaled to 0..1: 255 becomes 255.0.
    EXPECT_EQ(Floats(buffer->GetConverted()), (std::vector<float>{1, 2, 3, 255, 0, 128, 1}));

    // A gap in a float layout (Normal at 16) is closed up.
    VertexFormat gapped = {VertexElement(GetVertexSemanticName(kSemanticPosition), 3, kComponentFloat, 0),
                           VertexElement(GetVertexSemanticName(kSemanticNormal), 3, kComponentFloat, 16)};
    // Normal's offset of 16 bytes is float 4, so it reads 4, 5, 6. The 99 lies in the gap and must
    // not turn up in the result.
    float* g = new float[7]{1, 2, 3, 99, 4, 5, 6};
    SmartPtr<VertexData> gappedSource(
        new VertexData(gapped, reinterpret_cast<uint8_t*>(g), false, 1, 0, true));
    buffer->SetSource(gappedSource.Get());
    EXPECT_EQ(buffer->GetLayout()[1].offset, 12);
    EXPECT_EQ(Floats(buffer->GetConverted()), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // The data still belongs to the test, so the order matters: the buffer lets go of the source,
    // the source goes away, and only then is the array freed.
    buffer->SetSource(nullptr);
    gappedSource = nullptr;
    delete[] g;

    // A type the repacking does not know leaves zeros, not old memory.
    VertexFormat odd = {VertexElement(GetVertexSemanticName(kSemanticPosition), 2, kComponentHalf, 0)};
    // Two halves are 4 bytes in the source and two floats, 8 bytes, in the result. The source
    // bytes are not zero, so copying them through would show.
    SmartPtr<VertexData> oddSource(new VertexData(odd, new uint8_t[4]{1, 2, 3, 4}, true, 1, 0, true));
    buffer->SetSource(oddSource.Get());
    EXPECT_EQ(Floats(buffer->GetConverted()), (std::vector<float>{0, 0}));

    // The binary-model layout goes up as it is.
    SmartPtr<VertexData> packed(new VertexData(BinaryLayout(), new uint8_t[48](), true, 1, 0, true));
    // The same buffer has just held repacked data, so this also shows that the need for conversion
    // is worked out anew for each source.
    buffer->SetSource(packed.Get());
    EXPECT_FALSE(buffer->NeedsConversion());
    EXPECT_EQ(buffer->GetStride(), 48);
}

TEST_F(MeshData, IndexUploadsOncePerChangeAndIgnoresOldSources) {
    SmartPtr<IndexData> indices(new IndexData(std::vector<uint8_t>(6, 0), 3, 2, kPrimitiveTriangles));
    SmartPtr<IndexDataBuffer> buffer(new IndexDataBuffer(indices.Get()));
    buffer->Upload();
    EXPECT_FALSE(buffer->IsDirty());
    buffer->SetSource(indices.Get());  // same source: still clean
    EXPECT_FALSE(buffer->IsDirty());
    gl().Clear();
    // Two notices before an upload only mark the buffer dirty, so they cost one transfer, and the
    // second Upload finds nothing to do.
    indices->NotifyChanged();
    indices->NotifyChanged();
    buffer->Upload();
    buffer->Upload();
    // Either call can carry the data, so the two are added together.
    EXPECT_EQ(gl().Count("BufferData") + gl().Count("BufferSubData"), 1u);

    // A format change of a source the vertex buffer no longer reads is ignored.
    SmartPtr<VertexData> old(new VertexData(BinaryLayout(), new uint8_t[48](), true, 1, 0, true));
    SmartPtr<VertexData> current(new VertexData(BinaryLayout(), new uint8_t[48](), true, 1, 0, true));
    SmartPtr<VertexDataBuffer> vertices(new VertexDataBuffer(old.Get()));
    vertices->SetSource(current.Get());
    // The new format would give a stride of 8, so a buffer still listening to its old source would
    // no longer report 48.
    old->SetFormat({VertexElement(GetVertexSemanticName(kSemanticPosition), 2, kComponentFloat, 0)});
    EXPECT_EQ(vertices->GetStride(), 48);
    current->SetFormat({VertexElement(GetVertexSemanticName(kSemanticPosition), 2, kComponentFloat, 0)});
    EXPECT_EQ(vertices->GetStride(), 8);
}

// An effect with fixed declarations and no program.
class DeclaredEffect : public Effect {
public:
    // The name is kept as a pointer and not copied, so it must outlive the effect; the tests pass
    // literals. Position is the one declared input, so it alone decides which buffer a geometry
    // binds.
    DeclaredEffect(const char* name, int32_t programId) : name_(name) {
        m_programId = programId;
        VertexDeclaration declaration;
        declaration.inputs[0].semantic = GetVertexSemanticName(kSemanticPosition);
        declaration.inputs[0].count = 3;
        m_declarations.push_back(declaration);
    }
    AsciiString GetName() const override { return AsciiString(name_); }

private:
    const char* name_;
};

// The local reference to the data ends on return, so the buffer has to hold its own to keep the
// source alive. The positions are all zero, as the tests look at draw calls and not at pixels.
SmartPtr<VertexDataBuffer> PositionBuffer(int32_t vertices) {
    SmartPtr<VertexData> data(
        new VertexData(BinaryLayout(), new uint8_t[size_t(vertices) * 48](), true, vertices, 0, true));
    return SmartPtr<VertexDataBuffer>(new VertexDataBuffer(data.Get()));
}

TEST_F(MeshData, GeometryBindingsAndTechniques) {
    SmartPtr<EffectGroup> group(new EffectGroup());
    group->AddEffect(new DeclaredEffect("a", 90));
    group->AddEffect(new DeclaredEffect("b", 91));
    SmartPtr<Geometry> geometry(new Geometry());
    geometry->SetEffectGroup(group.Get());
    // The vertex counts differ so that the count in the draw call tells which buffer was used.
    SmartPtr<VertexDataBuffer> first = PositionBuffer(3), second = PositionBuffer(5);
    geometry->AddVertexBuffer(first.Get());
    geometry->AddVertexBuffer(second.Get());
    geometry->AddVertexBuffer(first.Get());
    // Adding the first buffer again changes nothing: a buffer is listed once.
    EXPECT_EQ(geometry->GetVertexBuffers().size(), 2u);
    SmartPtr<NonIndexedBuffer> none(new NonIndexedBuffer(kPrimitiveTriangles));
    geometry->SetIndexBuffer(none.Get(), AsciiString());

    const auto& bindings = geometry->GetBindings();
    // One binding for each effect in the group, and the technique number picks between them.
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[0].streams[0].sources[0].buffer.Get(), first.Get());  // the first Position wins

    MeshRenderable renderable(geometry.Get(), nullptr);
    EXPECT_TRUE(renderable.SelectTechnique(1));
    // Two techniques are numbered 0 and 1, so 2 is refused and the earlier choice stays.
    EXPECT_FALSE(renderable.SelectTechnique(2));
    EXPECT_EQ(renderable.GetTechnique(), 1);

    gl().Clear();
    renderable.Draw();
    // The 4 is GL_TRIANGLES and the 3 is the first buffer's vertex count; the second buffer would
    // have given 5.
    EXPECT_TRUE(gl().Has("DrawArrays(4,0,3)")) << "zero indices draw the vertex array";
    EXPECT_EQ(gl().Count("DrawElements"), 0u);
}

// A geometry whose buffers offer no Position has nothing to draw: it must
// not draw its indices through whatever buffers the last draw left bound.
TEST_F(MeshData, AStreamWithoutAPositionBufferIsNotDrawn) {
    SmartPtr<EffectGroup> group(new EffectGroup());
    group->AddEffect(new DeclaredEffect("a", 90));
    SmartPtr<Geometry> geometry(new Geometry());
    geometry->SetEffectGroup(group.Get());
    VertexFormat normals = {VertexElement(GetVertexSemanticName(kSemanticNormal), 3, kComponentFloat, 0)};
    SmartPtr<VertexData> data(new VertexData(normals, new uint8_t[36](), true, 3, 0, true));
    SmartPtr<VertexDataBuffer> vertices(new VertexDataBuffer(data.Get()));
    geometry->AddVertexBuffer(vertices.Get());
    // Three valid indices, so the missing Position is the only thing that can hold the draw back.
    SmartPtr<IndexData> three(new IndexData(std::vector<uint8_t>(6, 0), 3, 2, kPrimitiveTriangles));
    SmartPtr<IndexDataBuffer> indices(new IndexDataBuffer(three.Get()));
    geometry->SetIndexBuffer(indices.Get(), AsciiString());
    ASSERT_EQ(geometry->GetBindings().size(), 1u);
    // The binding is still made, with an empty buffer in the place of the missing input, so
    // drawing has to check for null.
    EXPECT_EQ(geometry->GetBindings()[0].streams[0].sources[0].buffer.Get(), nullptr);

    MeshRenderable renderable(geometry.Get(), nullptr);
    gl().Clear();
    renderable.Draw();
    EXPECT_EQ(gl().Count("DrawElements"), 0u);
    EXPECT_EQ(gl().Count("DrawArrays"), 0u);
}

TEST_F(MeshData, WideIndicesNeedTheExtension) {
    SmartPtr<EffectGroup> group(new EffectGroup());
    group->AddEffect(new DeclaredEffect("a", 90));
    SmartPtr<Geometry> geometry(new Geometry());
    geometry->SetEffectGroup(group.Get());
    SmartPtr<VertexDataBuffer> vertices = PositionBuffer(3);
    geometry->AddVertexBuffer(vertices.Get());
    std::vector<uint8_t> bytes(12, 0);
    SmartPtr<IndexData> data(new IndexData(bytes, 3, 4, kPrimitiveTriangles));
    SmartPtr<IndexDataBuffer> indices(new IndexDataBuffer(data.Get()));
    geometry->SetIndexBuffer(indices.Get(), AsciiString());
    MeshRenderable renderable(geometry.Get(), nullptr);

    gl().extensions = "";
    // The lookup keeps its answer, so it must be reset after each change to the extension string
    // or the draw would go by the old one.
    GLExtensions::ResetForTests();
    renderable.Draw();
    EXPECT_EQ(gl().Count("DrawElements"), 0u) << "refused without GL_OES_element_index_uint";

    gl().extensions = "GL_OES_element_index_uint";
    GLExtensions::ResetForTests();
    renderable.Draw();
    // 5125 is GL_UNSIGNED_INT, the type of 4-byte indices. The text stops before the last
    // argument, an offset that the test leaves open.
    EXPECT_GE(gl().Find("DrawElements(4,3,5125,"), 0);
    // Drops the answer found here, so that a later test looks the extensions up for itself.
    GLExtensions::ResetForTests();
}

}  // namespace
