/*
 * Checks textured quads from the property text to the recorded draw call. A texture name may lead
 * to a plain file, a region in an atlas, a sprite frame or an SVG image, and the tests write small
 * files of each sort into the fixture's directory before naming them. After a load and a frame
 * they compare the component's state with the calls the batch recorded. Changing a property and
 * drawing another frame shows what is reloaded, kept or dropped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include "engine/core/io/FileSystem.h"

#include "engine/render/Matrix4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/VectorImageQuad.h"
#include "engine/ui/components/ComponentScreen.h"
#include "engine/ui/components/ComponentTexture.h"
#include "tests/engine/render/TextureFixtures.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"
#include "tests/testing/SpriteSheetBytes.h"

using namespace Gantry;
using Gantry::Testing::RecordingSpriteBatch;

namespace {

// Builds the smallest useful file: 2 x 2 pixels of one byte each, hence a block of four bytes. The
// value fills them all, so two files can be given different contents.
std::vector<uint8_t> SmallTextureTex(uint8_t value = 1) {
    TextureFixtures::TexLayout layout;
    layout.format = PixelFormats::kA8;
    layout.width = layout.height = 2;
    layout.blocks = {{value, value, value, value}};
    return TextureFixtures::WriteTex(layout);
}

class TextureTest : public WidgetTest::TexturedFixture {
protected:
    void SetUp() override {
        // The base set-up comes first: it provides the directory that the file is written to and
        // the UI that the screen is added to.
        TexturedFixture::SetUp();
        RenderTest::WriteFile(dir + "/textures/a.tex", SmallTextureTex());
        screen = tree.Add("ComponentScreen", "screen");
    }
    // Each component made here is named "t" and hangs under the fixture's screen, not yet loaded.
    // Within the tests this method hides the class of the same name.
    ComponentTexture* Texture(Testing::PropertyTexts properties) {
        return tree.Add<ComponentTexture>("ComponentTexture", "t", screen, properties);
    }
    Component* screen = nullptr;
};

}  // namespace

TEST_F(TextureTest, TextureCoordinatesFromPixelUnits) {
    // With a range of 256 the coordinates are pixels: 64 / 256 = 0.25 is the left edge and (64 +
    // 64) / 256 = 0.5 the right one, while the bottom is 64 / 256 = 0.25.
    ComponentTexture* t = Texture({{"texture", "textures/a.tex"},
                                   {"texCoordRange", "256,256"},
                                   {"texCoordPos", "64,0"},
                                   {"texCoordSize", "64,64"}});
    tree.Load();
    tree.Frame(0);
    ASSERT_TRUE(t->GetTexture());
    ASSERT_EQ(batch.calls.size(), 1u);
    const RecordingSpriteBatch::Call& c = batch.calls[0];
    EXPECT_EQ(c.kind, RecordingSpriteBatch::Kind::DrawPrimitives);
    EXPECT_EQ(c.primitiveType, 5);
    EXPECT_EQ(c.texture, t->GetTexture());
    ASSERT_EQ(c.vertices.size(), 4u);
    // Reversed corners: bottom-left, bottom-right, top-right, top-left.
    EXPECT_FLOAT_EQ(c.vertices[3].u, 0.25f);
    EXPECT_FLOAT_EQ(c.vertices[3].v, 0.0f);
    EXPECT_FLOAT_EQ(c.vertices[1].u, 0.5f);
    EXPECT_FLOAT_EQ(c.vertices[1].v, 0.25f);
    // No size was given, so the bottom-right corner shows the default of 100 x 100.
    EXPECT_FLOAT_EQ(c.vertices[1].x, 100.0f);
    EXPECT_FLOAT_EQ(c.vertices[1].y, 100.0f);
}

TEST_F(TextureTest, SpriteFramesAndFlips) {
    ComponentTexture* t = Texture({{"flipHorizontal", "true"}});
    tree.Load();
    SmartPtr<SpriteFrame> frame(new SpriteFrame());
    // Left, top, right and bottom of the frame within its texture, as shares of the texture's
    // size.
    frame->texCoords[0] = 0.2f, frame->texCoords[1] = 0.1f, frame->texCoords[2] = 0.4f,
    frame->texCoords[3] = 0.3f;
    frame->fullSize[0] = 30, frame->fullSize[1] = 12;
    frame->offset[0] = 3, frame->offset[1] = 4;
    // Both switches have to be on before the frame is set, because setting it is what copies the
    // frame's size and offset into the component.
    t->GetOrCreateProperty<bool>("respectSpriteFrameSize", true);
    t->GetOrCreateProperty<bool>("useSpriteFrameOffset", true);
    t->SetSpriteFrame(frame.Get());
    Vector2 pos = t->FindProperty<Vector2>("texCoordPos")->GetValue();
    Vector2 size = t->FindProperty<Vector2>("texCoordSize")->GetValue();
    // The flip starts at the right edge, 0.4, and runs back by 0.2 - 0.4 = -0.2. The vertical pair
    // stays as it is, from 0.1 over 0.2.
    EXPECT_FLOAT_EQ(pos.x, 0.4f);
    EXPECT_FLOAT_EQ(size.x, -0.2f);
    EXPECT_FLOAT_EQ(pos.y, 0.1f);
    EXPECT_NEAR(size.y, 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(t->GetWidth(), 30);
    EXPECT_FLOAT_EQ(t->GetHeight(), 12);
    Vector3 origin = t->FindProperty<Vector3>("origin")->GetValue();
    // The horizontal offset changes its sign on the way into the origin, the vertical one keeps
    // it.
    EXPECT_FLOAT_EQ(origin.x, -3);
    EXPECT_FLOAT_EQ(origin.y, 4);
    t->SetSpriteFrame(nullptr);
    EXPECT_FALSE(t->GetTexture());
}

TEST_F(TextureTest, SpriteSheetPropertiesShowACachedFrame) {
    Testing::SpriteSheetBytes s;
    s.Header("textures/a.tex", 256, 128);
    // The frame covers 64 to 128 of 256 pixels across and 0 to 32 of 128 down, which gives the
    // 0.25 start and the 0.25 height checked below.
    s.Frame({"coin.png", {64, 0, 128, 32}, {0, 0}, 0, {0, 0, 64, 32}, {64, 32}});
    s.End();
    RenderTest::WriteFile(dir + "/binaries/ui.bin", s.bytes);
    ComponentTexture* t = Texture({});
    tree.Load();
    t->FindProperty<AsciiString>("SpriteFrameName")->SetValue("coin.png");
    // The frame name alone shows nothing yet; giving the sheet completes the pair. The sheet is
    // named as a .plist, yet it is read from the .bin file written under binaries.
    t->FindProperty<AsciiString>("SpriteSheet")->SetValue("ui.plist");
    ASSERT_TRUE(t->GetTexture());
    EXPECT_FLOAT_EQ(t->GetTexCoordPos().x, 0.25f);
    EXPECT_FLOAT_EQ(t->GetTexCoordSize().y, 0.25f);
    tree.Frame(0);  // the empty "texture" text does not undo the frame
    EXPECT_TRUE(t->GetTexture());
    // A name that the sheet does not hold drops the frame shown before instead of leaving it on
    // screen.
    t->FindProperty<AsciiString>("SpriteFrameName")->SetValue("missing.png");
    EXPECT_FALSE(t->GetTexture());
}

TEST_F(TextureTest, AtlasNamesDerivedFromTexturePaths) {
    struct Case {
        const char* path;
        const char* atlas;
    } cases[] = {
        {"dir/sub/name.png", "dir/sub/sub.atlas#name"},
        {"icons/a.png", "icons/icons.atlas#a"},
        {"a/b/c/d.x.png", "a/b/c/c.atlas#d"},
        {"plain.png", ".atlas#plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(ComponentTexture::DeriveAtlasName(c.path), c.atlas) << c.path;
}

TEST_F(TextureTest, NamesAreTrimmedAndMissingFilesDrawNothing) {
    ComponentTexture* t = Texture({{"texture", " \ttextures/a.tex  "}});
    tree.Load();
    tree.Frame(0);
    ASSERT_TRUE(t->GetTexture());
    EXPECT_EQ(t->GetLoadedTextureName(), "textures/a.tex");
    // The qualified name is needed because the fixture's Texture() method hides the class inside a
    // test.
    Gantry::Texture* first = t->GetTexture();
    t->FindProperty<AsciiString>("texture")->SetValue("textures/a.tex");
    // Once trimmed this is the name already loaded, so the texture object must be the same one.
    EXPECT_EQ(t->GetTexture(), first);
    // Drops the calls of the earlier frame, so that an empty list proves that the missing file
    // drew nothing.
    batch.Clear();
    t->FindProperty<AsciiString>("texture")->SetValue("textures/missing.tex");
    tree.Frame(0);
    EXPECT_FALSE(t->GetTexture());
    EXPECT_TRUE(batch.calls.empty());
}

TEST_F(TextureTest, AlphaDecidesDrawingAndBlending) {
    ComponentTexture* t = Texture({{"texture", "textures/a.tex"}});
    tree.Load();
    struct Case {
        const char* colour;
        const char* blend;
        int calls, flag;
    } cases[] = {
        {"255,255,255,0", "true", 0, 0},
        {"255,255,255,128", "false", 1, 0},
        {"255,255,255,128", "true", 1, 1},
        {"255,255,255,255", "true", 1, 0},
    };
    for (const Case& c : cases) {
        Testing::SetPropertyText(t, "colour", c.colour);
        Testing::SetPropertyText(t, "alphaBlendEnabled", c.blend);
        batch.Clear();
        tree.Frame(0);
        ASSERT_EQ(static_cast<int>(batch.calls.size()), c.calls) << c.colour << " " << c.blend;
        // With no call recorded there is no entry to look into.
        if (c.calls) {
            EXPECT_EQ(batch.calls[0].blend, c.flag) << c.colour << " " << c.blend;
            EXPECT_FLOAT_EQ(batch.calls[0].vertices[0].a, t->GetWorldColour().a);
        }
    }
}

TEST_F(TextureTest, ClearTextureOnDisableReloadsWhenShownAgain) {
    ComponentTexture* t = Texture({{"texture", "textures/a.tex"}, {"clearTextureOnDisable", "true"}});
    tree.Load();
    tree.Frame(0);
    ASSERT_TRUE(t->GetTexture());
    t->SetEnabled(false);
    EXPECT_FALSE(t->GetTexture());
    t->SetEnabled(true);
    // Enabling by itself does not load; the texture comes back with the next frame.
    EXPECT_FALSE(t->GetTexture());
    tree.Frame(0);
    EXPECT_TRUE(t->GetTexture());

    // The same texture without the option, to show that a disabled component normally keeps what
    // it has loaded.
    ComponentTexture* keep =
        tree.Add<ComponentTexture>("ComponentTexture", "keep", screen, {{"texture", "textures/a.tex"}});
    keep->FinishLoading();
    tree.Frame(0);
    keep->SetEnabled(false);
    EXPECT_TRUE(keep->GetTexture());
}

TEST_F(TextureTest, AtlasRegionBeforeTheFile) {
    // An atlas of one 64 x 64 page with region "a" at its top-left 16 x 16.
    {
        SmartPtr<TextureAtlas> made(new TextureAtlas(64, 64, 0, 2, false));
        std::vector<uint8_t> pixels(16 * 16 * 4, 200);
        ASSERT_TRUE(made->AddImage(pixels.data(), 16, 16, AtlasKey::FromName("a")));
        File out("icons/icons.atlas", kFileModeWrite);
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(WriteTextureAtlasFile(out, *made, nullptr));
        ASSERT_TRUE(out.Close());
    }
    RenderTest::WriteFile(dir + "/icons/b.tex", SmallTextureTex(7));
    struct Case {
        // Whether an atlas region is in use, and whether there is a texture to draw from at all.
        const char* texture;
        bool region, drawn;
    } cases[] = {
        {"icons/a.png", true, true},                  // the implicit atlas's region
        {"icons/b.tex", false, true},                 // no region b: the file
        {"icons/icons.atlas#A", true, true},          // region names ignore case
        {"icons/icons.atlas#missing", false, false},  // explicit region, absent: nothing
        {"nowhere/none.atlas#a", false, false},       // no atlas: the texture stays as it was (none)
    };
    for (const Case& c : cases) {
        ComponentTexture* t =
            Texture({{"texture", c.texture}, {"texCoordPos", "0.5,0"}, {"texCoordSize", "0.5,1"}});
        t->FinishLoading();
        EXPECT_EQ(t->HasAtlasRegion(), c.region) << c.texture;
        EXPECT_EQ(t->GetTexture() != nullptr, c.drawn) << c.texture;
        if (c.region) {
            const float* r = t->GetAtlasRegion().texCoords;
            // The region is 16 of the page's 64 pixels wide, thus 0.25.
            EXPECT_FLOAT_EQ(r[2] - r[0], 0.25f) << c.texture;
            EXPECT_EQ(t->GetAtlasRegion().width, 16);
            // The shown part is cut out of the region: its right half.
            UIVertexList quad;
            t->BuildQuad(quad);
            // Half of 0.25 puts the left edge 0.125 past the region's start, and the right edge
            // falls on the region's end.
            EXPECT_FLOAT_EQ(quad[0].u, r[0] + 0.5f * (r[2] - r[0])) << c.texture;
            EXPECT_FLOAT_EQ(quad[1].u, r[2]) << c.texture;
        }
        Component* doomed = t;
        ui().DestroyComponent(doomed);
    }

    // A shown quad that turns from the file to the region draws the region's coordinates.
    ComponentTexture* t =
        Texture({{"texture", "icons/b.tex"}, {"texCoordPos", "0.5,0"}, {"texCoordSize", "0.5,1"}});
    tree.Load();
    // Two frames let the quad come to rest, so the new coordinates cannot come from a rebuild that
    // the transition caused anyway.
    tree.Frame(0.1f);  // the screen's transition in ends
    tree.Frame(0.1f);
    // The size and place of the quad stay the same here; the change of source alone has to renew
    // its vertices.
    t->SetProperty<AsciiString>("texture", "icons/a.png");
    batch.calls.clear();
    tree.Frame(0.1f);
    ASSERT_TRUE(t->HasAtlasRegion());
    ASSERT_EQ(batch.calls.size(), 1u);
    ASSERT_EQ(batch.calls[0].vertices.size(), 4u);
    const float* r = t->GetAtlasRegion().texCoords;
    // The recorded vertices come in reversed corner order, so the top-left is entry 3 here and not
    // entry 0 as in BuildQuad.
    EXPECT_FLOAT_EQ(batch.calls[0].vertices[3].u, r[0] + 0.5f * (r[2] - r[0]));  // top-left
    EXPECT_FLOAT_EQ(batch.calls[0].vertices[1].u, r[2]);
}

TEST_F(TextureTest, SvgSourcesRasteriseAtTheirSizeOnScreen) {
    RenderTest::WriteFile(dir + "/art/badge.svg",
                          std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 2'>"
                                      "<rect x='0' y='0' width='2' height='1' fill='red'/>"
                                      "<rect x='0' y='1' width='2' height='1' fill='blue'/></svg>"));
    // Cut off inside a tag, so the file exists but cannot be parsed.
    RenderTest::WriteFile(dir + "/art/broken.svg", std::string("<svg><rect"));
    ui().SetViewportSize(960, 640);
    ComponentTexture* t =
        Texture({{"texture", "art/badge.svg"}, {"position", "10,20,0"}, {"width", "100"}, {"height", "50"}});
    tree.Load();
    tree.Frame(0);
    EXPECT_FALSE(t->GetTexture());
    ASSERT_TRUE(t->GetVectorImage());
    EXPECT_TRUE(batch.calls.empty());  // drawn by the quad, not as a vertex list of ours
    // The image's own view box is 2 x 2; the raster takes the component's 100 x 50 instead, so the
    // shapes are drawn sharp and not stretched from a small picture.
    const VectorImageParams& raster = t->GetVectorImage()->GetRasterParameters();
    EXPECT_EQ(raster.width, 100u);
    EXPECT_EQ(raster.height, 50u);
    EXPECT_TRUE(t->GetVectorImage()->GetTexture());
    float identity[16];
    Matrix4::Identity(identity);
    // Drawing at (10, 20) must leave the world matrix as it was, or whatever is drawn next would
    // be shifted.
    EXPECT_TRUE(std::equal(identity, identity + 16, MatrixStack::GetInstance().Current(MatrixStack::kWorld)));

    t->SetSize(60, 30);  // a new size gets a new raster
    // The raster is renewed as part of a frame, so the new size is not to be expected before this
    // call.
    tree.Frame(0);
    EXPECT_EQ(t->GetVectorImage()->GetRasterParameters().width, 60u);
    EXPECT_EQ(t->GetVectorImage()->GetRasterParameters().height, 30u);

    // A missing or unreadable file leaves nothing to draw, and so does a
    // plain texture name; the engine's debug output, which prints nothing,
    // takes the note of a missing file.
    for (const char* name : {"art/missing.svg", "art/broken.svg", "textures/a.tex"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        t->SetProperty<AsciiString>("texture", name);
        tree.Frame(0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(t->HasVectorImage());
        EXPECT_FALSE(t->GetVectorImage());
    }
    EXPECT_TRUE(t->GetTexture());
    const std::string dump = t->DumpTree().ToStdString();
    // The match is exact down to the spacing: the texture line stands without indentation between
    // two parts of the dump, and it reads true because a.tex is loaded.
    EXPECT_NE(dump.find("\",\nTexture Object Loaded: true,\n  AbsolutePosition: "), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\n  AbsoluteColour: "), std::string::npos) << dump;
}
