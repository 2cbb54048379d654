/*
 * Checks what a visual component derives from its ancestors: bounds, origin, rotation, scale, clip
 * polygon and colour. Tests hang components under a screen or the UI root, finish loading them,
 * then run an update before reading world values, since layout and transforms are read as the
 * update leaves them. The screen class here replaces a real one so that a test can choose an
 * uneven scale or flip a stretch flag.
 */
#include <gtest/gtest.h>

#include "engine/ui/components/ComponentVisual.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;

namespace {

// A screen whose scale the test sets: what the visual base reads of a screen
// is its transform, its clip polygon and its two stretch flags.
class ScaledScreen : public Component {
public:
    // The info carries the screen's type id with Component as its parent, so a lookup by that id
    // takes this class for a screen.
    static const ComponentTypeInfo& StaticTypeInfo() {
        static const ComponentTypeInfo info{"ScaledScreen", kComponentScreenTypeId,
                                            &Component::StaticTypeInfo()};
        return info;
    }
    // The scale goes into the matrix alone. The clip quad stays 960 x 640 whatever sx and sy are,
    // its corners running round the rectangle: x is set on corners 1 and 2, y on corners 2 and 3.
    ScaledScreen(float sx, float sy) : Component(StaticTypeInfo()) {
        matrix = Matrix4::Compose({0, 0, 0}, 0, {sx, sy, 1});
        quad.assign(4, kDefaultUIVertex);
        quad[1].x = quad[2].x = 960;
        quad[2].y = quad[3].y = 640;
        // Both flags must exist before a test looks one up with FindProperty and sets it through
        // the returned pointer.
        GetOrCreateProperty<bool>("maintainViewportHeight", false);
        GetOrCreateProperty<bool>("maintainViewportWidth", false);
    }
    Matrix4 GetLocalTransform() override { return matrix; }
    Matrix4 GetWorldTransform() override { return matrix; }
    const UIVertexList& GetClipPolygon() override { return quad; }

    Matrix4 matrix;
    UIVertexList quad;
};

class VisualTest : public WidgetTest::WidgetFixture {
protected:
    ScaledScreen* Screen(float sx = 1, float sy = 1) {
        auto* s = new ScaledScreen(sx, sy);
        s->SetId("screen");
        ui().GetRoot()->AddChild(s);
        return s;
    }
    // A null parent hangs the component under the root, with no screen above it. Two tests depend
    // on that.
    ComponentVisual* Visual(const char* id, Component* parent, Testing::PropertyTexts properties = {}) {
        return tree.Add<ComponentVisual>("ComponentVisual", id, parent, properties);
    }
};

// The tolerance of 1e-3 absorbs the rounding of floats that have passed through several matrices.
void ExpectBox(const UIRect& r, float x0, float y0, float x1, float y1) {
    EXPECT_NEAR(r.x0, x0, 1e-3);
    EXPECT_NEAR(r.y0, y0, 1e-3);
    EXPECT_NEAR(r.x1, x1, 1e-3);
    EXPECT_NEAR(r.y1, y1, 1e-3);
}

}  // namespace

// The default size is 100 x 100. With originFromCenter the position names the middle of the box,
// so 200,100 gives 200 - 50 = 150 to 250 across and 100 - 50 = 50 to 150 down.
TEST_F(VisualTest, DefaultBoxesAndOriginFromCentre) {
    Component* screen = Screen();
    ComponentVisual* plain = Visual("plain", screen);
    ComponentVisual* centred =
        Visual("centred", screen, {{"position", "200,100,0"}, {"originFromCenter", "true"}});
    ComponentVisual* inner =
        Visual("inner", centred, {{"position", "10,0,0"}, {"width", "20"}, {"height", "10"}});
    tree.Load();
    tree.Update(0);
    ExpectBox(plain->GetBoundsInParent(), 0, 0, 100, 100);
    ExpectBox(plain->GetWorldBounds(), 0, 0, 100, 100);
    ExpectBox(centred->GetWorldBounds(), 150, 50, 250, 150);
    // The child's position is measured from the parent's origin, the centre.
    ExpectBox(inner->GetWorldBounds(), 210, 100, 230, 110);
    // The absolute position is the origin in world space: the parent's 200 plus the child's own
    // 10.
    EXPECT_FLOAT_EQ(inner->GetAbsolutePosition().x, 210);
    // A box wholly inside the screen keeps its four corners through clipping.
    EXPECT_EQ(plain->GetClipPolygon().size(), 4u);

    // A parent moved after the first frame carries its child at the next one.
    centred->SetPosition({300, 100, 0});
    tree.Update(0);
    ExpectBox(inner->GetWorldBounds(), 310, 100, 330, 110);
}

TEST_F(VisualTest, WorldRotationIsTheNegatedAngle) {
    Component* screen = Screen();
    struct Case {
        const char* rotation;
        float world;
    } cases[] = {{"0,0,90", -90}, {"0,0,-90", 90}, {"0,0,45", -45}, {"0,0,0", 0}};
    for (const Case& c : cases) {
        ComponentVisual* v = Visual("turned", screen, {{"rotation", c.rotation}, {"position", "1,1,0"}});
        // The component is added inside the loop, so it is loaded by itself rather than with the
        // whole tree.
        v->FinishLoading();
        tree.Update(0);
        EXPECT_NEAR(v->GetWorldRotation(), c.world, 1e-3) << c.rotation;
        Component* doomed = v;
        // Destroying the component ends the case, so the next one can use the id "turned" under
        // the same screen.
        ui().DestroyComponent(doomed);
    }
    ComponentVisual* flat = Visual("flat", screen, {{"position", "5,0,0"}});
    flat->FinishLoading();
    tree.Update(0);
    // With no rotation or scale the matrix is marked as a pure translation, and the world rotation
    // is exactly 0, hence the comparison without a tolerance.
    EXPECT_EQ(flat->GetLocalTransform().kind, kMatrixTranslation);
    EXPECT_EQ(flat->GetWorldRotation(), 0.0f);
}

// The screen scales by 2 across and 1 down. An axis that may not stretch is brought back to the
// smaller of the two, so x drops from 2 to 1. The y scale is already the smaller, so it reads 1 in
// the four rows whatever its flag says.
TEST_F(VisualTest, StretchCompensationOnAnUnevenScreen) {
    Component* screen = Screen(2, 1);
    struct Case {
        const char* stretchX;
        const char* stretchY;
        float sx, sy;
    } cases[] = {
        {"false", "false", 1, 1}, {"true", "false", 2, 1}, {"false", "true", 1, 1}, {"true", "true", 2, 1}};
    for (const Case& c : cases) {
        ComponentVisual* v =
            Visual("v", screen, {{"allowStretchX", c.stretchX}, {"allowStretchY", c.stretchY}});
        v->FinishLoading();
        tree.Update(0);
        Matrix4 w = v->GetWorldTransform();
        EXPECT_NEAR(w.GetScale().x, c.sx, 1e-4) << c.stretchX << c.stretchY;
        EXPECT_NEAR(w.GetScale().y, c.sy, 1e-4) << c.stretchX << c.stretchY;
        Component* doomed = v;
        ui().DestroyComponent(doomed);
    }
    // The flag is set after the loop because the screen is shared: the four rows above need it
    // false. With it true the vertical scale is the reference, which on this screen is again 1.
    screen->FindProperty<bool>("maintainViewportHeight")->SetValue(true);
    ComponentVisual* tall = Visual("tall", screen, {{"allowStretchX", "false"}, {"allowStretchY", "false"}});
    tall->FinishLoading();
    tree.Update(0);
    EXPECT_NEAR(tall->GetWorldTransform().GetScale().x, 1, 1e-4);  // m = py = 1, not enlarged
}

// The factor to undo comes from a screen above the component, not from an ordinary parent. The
// child forbids stretching on both axes and still inherits its parent's 2 and 1.
TEST_F(VisualTest, WithoutAScreenNoStretchIsCompensated) {
    ComponentVisual* wide = Visual("wide", nullptr, {{"scale", "2,1,1"}});
    ComponentVisual* child = Visual("child", wide, {{"allowStretchX", "false"}, {"allowStretchY", "false"}});
    tree.Load();
    tree.Update(0);
    EXPECT_NEAR(child->GetWorldTransform().GetScale().x, 2, 1e-4);
    EXPECT_NEAR(child->GetWorldTransform().GetScale().y, 1, 1e-4);
}

// An unrecognised dock name is replaced by "Invalid" and reads as -1. The component is then placed
// by its own position and size, and takes no room from its docked sibling: the filler covers the
// full 100 x 100 of the box, ignoring its own 1 x 1.
TEST_F(VisualTest, UnknownDockReadsInvalidAndIsNotDocked) {
    Component* screen = Screen();
    ComponentVisual* box = Visual("box", screen);
    ComponentVisual* odd = Visual("odd", box, {{"dock", "Sideways"}, {"width", "30"}, {"height", "30"}});
    ComponentVisual* filler = Visual("filler", box, {{"dock", "Fill"}, {"width", "1"}, {"height", "1"}});
    tree.Load();
    tree.Update(0);
    EXPECT_EQ(odd->FindProperty<AsciiString>("dock")->GetValue(), "Invalid");
    EXPECT_EQ(odd->GetDock(), -1);
    ExpectBox(odd->GetBoundsInParent(), 0, 0, 30, 30);
    ExpectBox(filler->GetBoundsInParent(), 0, 0, 100, 100);
}

TEST_F(VisualTest, EmptyClipPolygons) {
    Component* screen = Screen();
    // Half a unit wide is too thin to give a polygon, although the box lies on the screen.
    ComponentVisual* thin = Visual("thin", screen, {{"width", "0.5"}});
    // This box spans -500 to -400, wholly left of the screen's edge at 0.
    ComponentVisual* away = Visual("away", screen, {{"position", "-500,0,0"}});
    ComponentVisual* shown = Visual("shown", screen, {{"position", "900,600,0"}});
    ComponentVisual* orphan = Visual("orphan", nullptr);  // under the root: no clip polygon above it
    tree.Load();
    tree.Update(0);
    EXPECT_TRUE(thin->GetClipPolygon().empty());
    EXPECT_FALSE(away->IsOnScreen());
    EXPECT_TRUE(away->GetClipPolygon().empty());
    // Clipped by the screen to its 60 x 40 visible corner.
    ASSERT_GE(shown->GetClipPolygon().size(), 3u);
    // The box starts inside out so that the first vertex sets its four sides. Taking the extremes
    // leaves the test independent of where the clipper starts and how many vertices it makes.
    UIRect seen{1e9, 1e9, -1e9, -1e9};
    for (const UIVertex& v : shown->GetClipPolygon()) {
        seen.x0 = std::min(seen.x0, v.x), seen.y0 = std::min(seen.y0, v.y);
        seen.x1 = std::max(seen.x1, v.x), seen.y1 = std::max(seen.y1, v.y);
    }
    ExpectBox(seen, 900, 600, 960, 640);
    EXPECT_TRUE(orphan->GetClipPolygon().empty());
}

// Channels multiply as fractions of 255, in the order red, green, blue, alpha. Red is 255 x 128 /
// 255 = 128, green is 128 x 255 / 255 = 128, and the parent's blue of 0 wipes out the child's 255.
TEST_F(VisualTest, WorldColourMultipliesDownTheTree) {
    Component* screen = Screen();
    ComponentVisual* parent = Visual("parent", screen, {{"colour", "255,128,0,255"}});
    ComponentVisual* child = Visual("child", parent, {{"colour", "128,255,255,128"}});
    tree.Load();
    tree.Update(0);
    Colour c = child->GetWorldColour();
    EXPECT_EQ(c.r, 128);
    EXPECT_EQ(c.g, 128);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 128);
}
