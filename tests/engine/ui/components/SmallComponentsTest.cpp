/*
 * Checks the small widgets one by one: the sprite's sheet cells, the quad's vertices, the
 * trigger's listener order and the model's matrix and drawing. Results are read from the component
 * itself or from the recording sprite batch and GL log, so no picture is compared. The second half
 * tests redrawing: it changes a tree that has settled and compares the frames that follow with
 * those of a tree newly built with the same change. That order matters, since the settled tree is
 * the one that may have kept old vertices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"
#include "engine/ui/animation/UIAnimation.h"
#include "engine/ui/components/ComponentSprite.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/render/TextureFixtures.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;

namespace {

// Tests that call Start set the UI up again with their own settings and then make a new screen,
// replacing the pointer SetUp stored.
class SmallComponentsTest : public WidgetTest::TexturedFixture {
protected:
    void SetUp() override {
        TexturedFixture::SetUp();
        screen = tree.Add("ComponentScreen", "screen");
    }
    Component* screen = nullptr;
};

// Both listeners write to one list, so the order of its entries is the order in which they were
// called.
struct TriggerLog {
    std::vector<std::string> calls;
    void Local(Component* c) {
        // The cast holds because this listener is attached to a trigger's own event and to nothing
        // else.
        calls.push_back("local:" + static_cast<ComponentTrigger*>(c)->GetPacket().ToStdString());
    }
    void Global(Component*) { calls.push_back("global"); }
};

}  // namespace

// The frame is first reduced by the frame count, or by columns times rows when the count is -1;
// the remainder by the columns then gives the column and the quotient the row. Frame 7 of 4 by 2
// cells is column 3, row 1, so u 0.75 and v 0.5. Without columns or frames there is nothing to
// divide by, and the whole rectangle is shown.
TEST_F(SmallComponentsTest, SpriteSheetCells) {
    auto* sprite = tree.Add<ComponentSprite>("ComponentSprite", "s", screen);
    tree.Load();
    // Taken before any property is set: values still at their defaults are left out of the dump,
    // so the id alone appears.
    EXPECT_EQ(sprite->DumpTree(), "ComponentSprite\n{\n  id: \"s\",\n}");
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
    // In the last case -2147483648 is within 2^32 - 1 and keeps its value. Divided by 65535
    // columns it leaves -32768 as the column and gives -32768 as the row, so both coordinates are
    // negative. A 32-bit product of the cell counts would be 0 for 65536 by 65536 and end in a
    // division by zero.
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
    // The sheet now fills the right half of the texture. Four columns share a width of 0.5, so a
    // cell is 0.125 wide and frame 1 starts at 0.5 + 0.125.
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
    // Vertex colours keep the 0 to 255 scale of the property; they are not divided down to 0 to 1.
    EXPECT_FLOAT_EQ(c.vertices[0].g, 20);
    EXPECT_FLOAT_EQ(c.vertices[0].v, 1);  // reversed: bottom-left first
    EXPECT_EQ(quad->GetDrawList().size(), 4u);
}

TEST_F(SmallComponentsTest, TriggerListenersBeforeTheGlobalOnes) {
    auto* trigger = tree.Add<ComponentTrigger>("ComponentTrigger", "t", screen, {{"triggerPacket", "bonus"}});
    EXPECT_GE(trigger->GetTypeInfo().typeId, kFirstCountedComponentTypeId);
    TriggerLog log;
    // The global listener is added first on purpose, so the expected order can't come from the
    // order of registration.
    ui().triggerFired.AddListener(&log, &TriggerLog::Global);
    trigger->OnTrigger.AddListener(&log, &TriggerLog::Local);
    EXPECT_NE(trigger->FindEvent("OnTrigger"), nullptr);
    trigger->Fire();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"local:bonus", "global"}));
    // The UI manager is shared between tests and outlives the log on this stack, so its listener
    // has to go.
    ui().triggerFired.RemoveListener(&log, &TriggerLog::Global);
}

TEST_F(SmallComponentsTest, ModelWithoutAModelDrawsNothing) {
    auto* model = tree.Add<ComponentModel>("ComponentModel", "m", screen);
    tree.Load();
    tree.Frame(0);
    EXPECT_FALSE(model->HasModel());
    EXPECT_TRUE(batch.calls.empty());
}

// A screen file may give any float as a model's rotation: a huge angle turns
// by its 16-bit turn units, one that is not a number does not turn at all.
TEST_F(SmallComponentsTest, ModelRotationsOfAnySizeGiveAMatrix) {
    auto* model = tree.Add<ComponentModel>("ComponentModel", "m", screen);
    tree.Load();
    // The matrix with no rotation set, which the angles that are not finite must reproduce
    // exactly, element by element.
    const Matrix4 still = model->BuildModelMatrix();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting such values straight to an integer is undefined in C++ when they do not fit, so
    // each has to be dealt with before the conversion. The finite ones need only give finite
    // elements here; the exact turn is checked below.
    for (const float angle : {nan, inf, -inf, 1e30f, -3e9f, 2e7f}) {
        model->SetProperty<Rotation>("rotation", Rotation{angle, angle, angle});
        const Matrix4 turned = model->BuildModelMatrix();
        for (int i = 0; i < 16; ++i) ASSERT_TRUE(std::isfinite(turned.m[i])) << angle << " " << i;
        if (!std::isfinite(angle))
            for (int i = 0; i < 16; ++i) EXPECT_EQ(turned.m[i], still.m[i]) << angle << " " << i;
    }
    // 2e7 degrees are 3640000000 turn units, 65024 of them past whole turns
    // of 65536: the turn of the angle whose units are 65024.
    model->SetProperty<Rotation>("rotation", Rotation{0.0f, 0.0f, 2e7f});
    const Matrix4 far = model->BuildModelMatrix();
    // A degree is 182 units here, and 2e7 * 182 = 3640000000 is already past the signed 32-bit
    // range. The extra half unit keeps float rounding in the division from landing just below
    // 65024, which cutting to a whole number would turn into 65023.
    model->SetProperty<Rotation>("rotation", Rotation{0.0f, 0.0f, 65024.5f / 182.0f});
    const Matrix4 near = model->BuildModelMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(far.m[i], near.m[i]) << i;
}

// Builds its model file in memory, loads it through the model property and reads the order of the
// GL calls from the log.
TEST_F(SmallComponentsTest, ModelDrawsWithDepthAndRestoresIt) {
    // One triangle in a ".binmodel", drawn with the sample data's unlit shader.
    for (const char* ext : {".vs", ".fs"}) {
        // The shader pair is copied into the test's own directory, under the same relative path as
        // in the sample data.
        std::filesystem::create_directories(dir + "/shaders/gles2/common");
        std::filesystem::copy_file(
            std::string(TUNEMOOR_SOURCE_DIR) + "/data/shaders/gles2/common/gles1_vertex_unlit" + ext,
            dir + "/shaders/gles2/common/gles1_vertex_unlit" + ext);
    }
    std::vector<uint8_t> bytes;
    // Appends the four bytes as they lie in memory, so the file has the byte order of the machine
    // running the test; f does the same for floats.
    auto u32 = [&](uint32_t v) { bytes.insert(bytes.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    auto f = [&](float v) { bytes.insert(bytes.end(), (uint8_t*)&v, (uint8_t*)&v + 4); };
    // A string is its length, its characters and a closing zero that the length does not count.
    auto text = [&](const std::string& s) {
        u32(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    };
    text("Version"), f(1), text("MeshCount"), u32(1), text("Name"), text("tri");
    text("faces"), f(1), f(0), f(1), f(2), f(0), text("verts"), f(3), f(0);
    // Twelve floats for each vertex: the first is the vertex number and the others are 1. The
    // checks look at the draw call, not at the shape.
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 12; ++k) f(k == 0 ? float(v) : 1);
    u32(0);
    RenderTest::WriteFile(dir + "/models/tri.binmodel", bytes);

    auto* model = tree.Add<ComponentModel>("ComponentModel", "m", screen);
    tree.Load();
    // Written with capitals although the file above is all lower case: the lookup must find it
    // either way.
    model->SetProperty<AsciiString>("model", AsciiString("Models/Tri.binmodel"));
    ASSERT_TRUE(model->HasModel());
    // Starts with the depth test off, so that Draw has something to switch on and to put back.
    // Clearing the log afterwards leaves just the calls made by Draw.
    RenderDevice::GetInstance().SetDepthTestEnabled(0);
    gl.state().Clear();
    model->Draw();
    const int on = gl.state().Find("Enable(2929)");
    const int draw = gl.state().Find("DrawElements(4,3,");
    // Searched from the draw call onwards, so an earlier disable can't pass for the restoring one.
    // A draw that was not found gives a negative index, which would become a huge size_t, hence
    // the max.
    const int off = gl.state().Find("Disable(2929)", size_t(std::max(draw, 0)));
    EXPECT_GE(on, 0);
    EXPECT_GT(draw, on);
    EXPECT_GT(off, draw) << "depth test goes back off";
    // The device's own record must agree with the GL calls, or later code relying on it would skip
    // a switch it needs.
    EXPECT_EQ(RenderDevice::GetInstance().IsDepthTestEnabled(), 0);

    model->SetProperty<AsciiString>("model", AsciiString(""));
    EXPECT_FALSE(model->HasModel());
}

namespace {

// A quad in a panel on a screen, drawn through the UI manager's own walk.
class QuadRedrawTest : public WidgetTest::TexturedFixture {
protected:
    // Pointers into the tree one Build made. They are handed to a change before the next Build
    // starts the UI again.
    struct Tree {
        Component* screen;
        ComponentVisual* panel;
        ComponentVisual* other;
        ComponentQuad* quad;
    };

    Tree Build() {
        UISettings settings;
        Start(960, 640, settings, true);
        // Set on every build, because the case that shrinks the viewport leaves the shared render
        // device at 250 by 200.
        RenderDevice::GetInstance().SetViewSize(960, 640);
        Tree t;
        t.screen = tree.Add("ComponentScreen", "screen");
        // The panel reaches from x 100 to 300 and the quad from 290 to 310, so half of the quad is
        // cut off. Widening the panel to 300 shows all of it, which is how that case becomes
        // visible.
        t.panel = tree.Add<ComponentVisual>("ComponentVisual", "panel", t.screen,
                                            {{"position", "100,50,0"}, {"width", "200"}, {"height", "100"}});
        // Stands apart from the panel as the source for bindings and as the quad's second parent;
        // its red differs from the quad's colour, so a binding shows.
        t.other = tree.Add<ComponentVisual>(
            "ComponentVisual", "other", t.screen,
            {{"position", "400,300,0"}, {"width", "100"}, {"height", "100"}, {"colour", "255,0,0,255"}});
        // Past the panel's right edge: clipped by it.
        t.quad = tree.Add<ComponentQuad>("ComponentQuad", "q", t.panel,
                                         {{"position", "190,10,0"}, {"width", "20"}, {"height", "20"}});
        tree.Load();
        return t;
    }

    // One frame; what was submitted, layer by layer.
    std::string Frame() {
        // The recorder gathers calls across frames, so it is emptied to leave this frame's alone
        // in the text.
        batch.calls.clear();
        ui().Update(1.0f / 60.0f);
        std::string out;
        // The cases use layers 1 and 2 besides 0. A quad that changes layer appears under another
        // heading, so the text differs even if its vertices do not.
        for (int layer : {0, 1, 2}) {
            // Marks where this layer's calls begin in the shared list. Numbers are written with
            // six decimals, so a smaller difference between two frames does not show.
            const size_t before = batch.calls.size();
            ui().Draw(layer, 0, 0, 1);
            for (size_t i = before; i < batch.calls.size(); ++i) {
                out += "layer " + std::to_string(layer) + ":";
                for (const UIVertex& v : batch.calls[i].vertices)
                    out += " (" + std::to_string(v.x) + "," + std::to_string(v.y) + "," +
                           std::to_string(v.u) + "," + std::to_string(v.v) + " " + std::to_string(v.r) + "," +
                           std::to_string(v.g) + "," + std::to_string(v.b) + "," + std::to_string(v.a) + ")";
                out += "\n";
            }
        }
        return out;
    }
};

}  // namespace

// Each change that moves, recolours, clips, hides or re-layers the quad is
// drawn the frame after it is made, as a tree built with it from the start
// draws it: nothing the frame skips because it seemed unchanged is stale.
TEST_F(QuadRedrawTest, EveryChangeIsDrawnAsAFreshTreeDrawsIt) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing: what a change needs comes from
        // the tree passed in or from the singletons. The same change can thus run on the settled
        // and on the fresh tree.
        void (*change)(Tree&);
    } cases[] = {
        {"own colour", [](Tree& t) { Testing::SetPropertyText(t.quad, "colour", "200,100,50,128"); }},
        {"parent colour fades",
         [](Tree& t) { Testing::SetPropertyText(t.panel, "colour", "128,128,128,64"); }},
        {"parent moves", [](Tree& t) { Testing::SetPropertyText(t.panel, "position", "120,70,0"); }},
        {"parent scales", [](Tree& t) { Testing::SetPropertyText(t.panel, "scale", "2,1.5,1"); }},
        {"parent turns", [](Tree& t) { Testing::SetPropertyText(t.panel, "rotation", "0,0,30"); }},
        {"parent widens, unclipping", [](Tree& t) { Testing::SetPropertyText(t.panel, "width", "300"); }},
        {"own size", [](Tree& t) { Testing::SetPropertyText(t.quad, "height", "35"); }},
        {"own origin", [](Tree& t) { Testing::SetPropertyText(t.quad, "originFromCenter", "true"); }},
        {"parent disabled", [](Tree& t) { t.panel->SetEnabled(false); }},
        {"own layer", [](Tree& t) { t.quad->SetLayer(2); }},
        {"parent layer", [](Tree& t) { t.panel->SetLayer(1); }},
        {"moved to another parent", [](Tree& t) { t.other->AddChild(t.quad); }},
        {"colour bound to another's",
         [](Tree& t) { t.quad->BindProperty<Colour>("colour", t.other, "colour"); }},
        {"bound colour's source changes",
         [](Tree& t) {
             // The binding alone would show red. Changing the source afterwards checks that the
             // quad follows it without being touched itself.
             t.quad->BindProperty<Colour>("colour", t.other, "colour");
             Testing::SetPropertyText(t.other, "colour", "0,255,0,200");
         }},
        {"enabled bound to a disabled source",
         [](Tree& t) {
             t.other->SetEnabled(false);
             t.quad->BindProperty<bool>("enabled", t.other, "enabled");
         }},
        {"viewport shrinks past it", [](Tree&) { RenderDevice::GetInstance().SetViewSize(250, 200); }},
        // Frames after the first visit only what changed and its way down.
        {"screen's layer, two levels up", [](Tree& t) { t.screen->SetLayer(1); }},
        {"animation starts on it",
         [](Tree& t) {
             // Still at its own height when it starts: only the frame's step grows it.
             UIAnimation* a = t.quad->AddAnimation("grow", 0, AsciiString());
             // The test wants the two frames after the change to be alike, so the animation has to
             // reach its last keyframe within a single step of 1/60 s. A range longer than one
             // step would make the second frame differ.
             a->EnsureTrack<float>("height").keyframes = {{0, 0, 20.0f}, {10, 0, 35.0f}};
             a->ExtendTimeRange(10);
             t.quad->PlayAnimation("grow", false);
         }},
        {"animation fades the parent",
         [](Tree& t) {
             UIAnimation* a = t.panel->AddAnimation("fade", 0, AsciiString());
             // Ends at the colour the plain fade case sets directly, here reached through the
             // frame's animation step.
             a->EnsureTrack<Colour>("colour").keyframes = {{0, 0, Colour(255, 255, 255, 255)},
                                                           {10, 0, Colour(128, 128, 128, 64)}};
             a->ExtendTimeRange(10);
             t.panel->PlayAnimation("fade", false);
         }},
        {"changed while its parent was disabled for a frame",
         [](Tree& t) {
             // The update in between runs while the panel is off, and the quad changes during that
             // time. When the panel returns, the quad must be drawn in blue and not with what was
             // kept from before.
             t.panel->SetEnabled(false);
             UIManager::GetInstance().Update(1.0f / 60.0f);
             Testing::SetPropertyText(t.quad, "colour", "0,0,255,255");
             t.panel->SetEnabled(true);
         }},
        {"a second quad added to the parent",
         [](Tree& t) {
             // Created through the UI manager because the lambda can't reach the fixture's tree.
             // At (10, 60) and 30 by 10 it lies wholly inside the panel, so it is not clipped.
             Component* q = UIManager::GetInstance().CreateComponent("ComponentQuad");
             Testing::SetPropertyText(q, "position", "10,60,0");
             Testing::SetPropertyText(q, "width", "30");
             Testing::SetPropertyText(q, "height", "10");
             t.panel->AddChild(q);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changed after the tree settled.
        Tree settled = Build();
        // The first frame does the full work; the second, kept as the reference, is drawn with
        // nothing changed in between.
        Frame();
        const std::string before = Frame();
        c.change(settled);
        const std::string changed = Frame();
        // A second frame without further change catches an update that shows once and then falls
        // back to old vertices.
        const std::string next = Frame();
        // Built with the change.
        Tree fresh = Build();
        // Applied before the fresh tree has drawn a frame, so there are no earlier vertices it
        // could reuse.
        c.change(fresh);
        const std::string expected = Frame();
        // Without this a change that has no visible effect would pass the two comparisons below
        // and prove nothing.
        EXPECT_NE(before, expected) << "the change shows";
        EXPECT_EQ(changed, expected);
        EXPECT_EQ(next, expected);
    }
}
