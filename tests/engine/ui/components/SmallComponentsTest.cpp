#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"
#include "engine/ui/components/ComponentSprite.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/render/TextureFixtures.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;

namespace {

class SmallComponentsTest : public WidgetTest::TexturedFixture {
protected:
    void SetUp() override {
        TexturedFixture::SetUp();
        screen = tree.Add("ComponentScreen", "screen");
    }
    Component* screen = nullptr;
};

struct TriggerLog {
    std::vector<std::string> calls;
    void Local(Component* c) {
        calls.push_back("local:" + static_cast<ComponentTrigger*>(c)->GetPacket().ToStdString());
    }
    void Global(Component*) { calls.push_back("global"); }
};

}  // namespace

TEST_F(SmallComponentsTest, SpriteSheetCells) {
    auto* sprite = tree.Add<ComponentSprite>("ComponentSprite", "s", screen);
    tree.Load();
    struct Case {
        int columns, rows, count, frame;
        float u, v, du, dv;
    } cases[] = {
        {4, 2, 6, 7, 0.25f, 0.0f, 0.25f, 0.5f},   // 7 mod 6: cell 1
        {4, 2, 6, 5, 0.25f, 0.5f, 0.25f, 0.5f},   // second row
        {4, 2, -1, 7, 0.75f, 0.5f, 0.25f, 0.5f},  // all eight cells
        {0, 2, 6, 3, 0.0f, 0.0f, 1.0f, 1.0f},     // no columns: the whole rectangle
        {4, 2, 0, 3, 0.0f, 0.0f, 1.0f, 1.0f},     // no frames
        // Cell counts past 32 bits: 2^32 cells, and 2^32 - 1 with the lowest
        // frame (a signed remainder, so a cell before the first).
        {65536, 65536, -1, 5, 5.0f / 65536, 0.0f, 1.0f / 65536, 1.0f / 65536},
        {65536, 65536, 6, 7, 1.0f / 65536, 0.0f, 1.0f / 65536, 1.0f / 65536},
        {65535, 65537, -1, INT32_MIN, -32768.0f / 65535, -32768.0f / 65537, 1.0f / 65535, 1.0f / 65537},
    };
    for (const Case& c : cases) {
        sprite->FindProperty<int32_t>("spriteSheetColumns")->SetValue(c.columns);
        sprite->FindProperty<int32_t>("spriteSheetRows")->SetValue(c.rows);
        sprite->FindProperty<int32_t>("spriteSheetFrameCount")->SetValue(c.count);
        sprite->FindProperty<int32_t>("spriteSheetCurrentFrame")->SetValue(c.frame);
        Vector2 p = sprite->GetTexCoordPos(), s = sprite->GetTexCoordSize();
        EXPECT_FLOAT_EQ(p.x, c.u) << c.columns << "x" << c.rows << " frame " << c.frame;
        EXPECT_FLOAT_EQ(p.y, c.v) << c.columns << "x" << c.rows << " frame " << c.frame;
        EXPECT_FLOAT_EQ(s.x, c.du);
        EXPECT_FLOAT_EQ(s.y, c.dv);
    }
    // The cell is cut out of the texture rectangle shown.
    sprite->FindProperty<int32_t>("spriteSheetColumns")->SetValue(4);
    sprite->FindProperty<int32_t>("spriteSheetRows")->SetValue(2);
    sprite->FindProperty<int32_t>("spriteSheetFrameCount")->SetValue(6);
    Testing::SetPropertyText(sprite, "texCoordPos", "0.5,0");
    Testing::SetPropertyText(sprite, "texCoordSize", "0.5,1");
    sprite->FindProperty<int32_t>("spriteSheetCurrentFrame")->SetValue(1);
    EXPECT_FLOAT_EQ(sprite->GetTexCoordPos().x, 0.5f + 0.125f);
}

TEST_F(SmallComponentsTest, QuadSubmitsItsTintedFan) {
    // The quad draws with the UI's blank texture.
    UISettings settings;
    Start(960, 640, settings, true);
    screen = tree.Add("ComponentScreen", "screen");
    ASSERT_TRUE(ui().GetDefaultTexture(kBlankTexture));
    auto* quad = tree.Add<ComponentQuad>("ComponentQuad", "q", screen, {{"colour", "10,20,30,0"}});
    tree.Load();
    tree.Frame(0);
    ASSERT_EQ(batch.calls.size(), 1u);
    const auto& c = batch.calls[0];
    EXPECT_EQ(c.kind, Testing::RecordingSpriteBatch::Kind::Submit);
    EXPECT_EQ(c.primitiveType, 5);
    EXPECT_EQ(c.blend, 0);
    ASSERT_EQ(c.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(c.vertices[0].a, 0);  // still submitted when transparent
    EXPECT_FLOAT_EQ(c.vertices[0].g, 20);
    EXPECT_FLOAT_EQ(c.vertices[0].v, 1);  // reversed: bottom-left first
    EXPECT_EQ(quad->GetDrawList().size(), 4u);
}

TEST_F(SmallComponentsTest, TriggerListenersBeforeTheGlobalOnes) {
    auto* trigger = tree.Add<ComponentTrigger>("ComponentTrigger", "t", screen, {{"triggerPacket", "bonus"}});
    EXPECT_GE(trigger->GetTypeInfo().typeId, kFirstCountedComponentTypeId);
    TriggerLog log;
    ui().triggerFired.AddListener(&log, &TriggerLog::Global);
    trigger->OnTrigger.AddListener(&log, &TriggerLog::Local);
    EXPECT_NE(trigger->FindEvent("OnTrigger"), nullptr);
    trigger->Fire();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"local:bonus", "global"}));
    ui().triggerFired.RemoveListener(&log, &TriggerLog::Global);
}

TEST_F(SmallComponentsTest, ModelWithoutAModelDrawsNothing) {
    auto* model = tree.Add<ComponentModel>("ComponentModel", "m", screen);
    tree.Load();
    tree.Frame(0);
    EXPECT_FALSE(model->HasModel());
    EXPECT_TRUE(batch.calls.empty());
}

TEST_F(SmallComponentsTest, ModelDrawsWithDepthAndRestoresIt) {
    // One triangle in a ".binmodel", drawn with the sample data's unlit shader.
    for (const char* ext : {".vs", ".fs"}) {
        std::filesystem::create_directories(dir + "/shaders/gles2/common");
        std::filesystem::copy_file(std::string(TUNEMOOR_SOURCE_DIR) + "/data/shaders/gles2/common/gles1_vertex_unlit" + ext,
                                   dir + "/shaders/gles2/common/gles1_vertex_unlit" + ext);
    }
    std::vector<uint8_t> bytes;
    auto u32 = [&](uint32_t v) { bytes.insert(bytes.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    auto f = [&](float v) { bytes.insert(bytes.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    auto text = [&](const std::string& s) {
        u32(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    };
    text("Version"), f(1), text("MeshCount"), u32(1), text("Name"), text("tri");
    text("faces"), f(1), f(0), f(1), f(2), f(0), text("verts"), f(3), f(0);
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 12; ++k) f(k == 0 ? float(v) : 1);
    u32(0);
    RenderTest::WriteFile(dir + "/models/tri.binmodel", bytes);

    auto* model = tree.Add<ComponentModel>("ComponentModel", "m", screen);
    tree.Load();
    model->SetProperty<AsciiString>("model", AsciiString("Models/Tri.binmodel"));
    ASSERT_TRUE(model->HasModel());
    RenderDevice::GetInstance().SetDepthTestEnabled(0);
    gl.state().Clear();
    model->Draw();
    const int on = gl.state().Find("Enable(2929)");
    const int draw = gl.state().Find("DrawElements(4,3,");
    const int off = gl.state().Find("Disable(2929)", size_t(std::max(draw, 0)));
    EXPECT_GE(on, 0);
    EXPECT_GT(draw, on);
    EXPECT_GT(off, draw) << "depth test goes back off";
    EXPECT_EQ(RenderDevice::GetInstance().IsDepthTestEnabled(), 0);

    model->SetProperty<AsciiString>("model", AsciiString(""));
    EXPECT_FALSE(model->HasModel());
}
