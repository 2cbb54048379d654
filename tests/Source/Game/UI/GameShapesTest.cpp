/*
 * Checks the sizes, pieces and placement that the game's drawn components work out for themselves,
 * reading them back as child widths, slice and tile vertices, or quads caught by a recording
 * batch. A test usually puts named frames into the sprite frame cache, adds a component, loads the
 * screen, changes properties and then has the component lay out or draw. The cache is shared by
 * all tests, so the base fixture empties it after each one. Two derived fixtures add the textures
 * and helpers for bordered boxes and for textured shapes. Tests that loop over cases destroy their
 * component before the next is built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Source/Game/UI/ComponentAbilityRating.h"
#include "Source/Game/UI/ComponentBorderedBox.h"
#include "Source/Game/UI/ComponentCappedSprite.h"
#include "Source/Game/UI/ComponentParticleEmitter.h"
#include "Source/Game/UI/ComponentSpinner.h"
#include "Source/Game/UI/ComponentVEKProgressBar2.h"
#include "Source/Game/UI/GameUIDraw.h"
#include "tests/Source/Game/UI/GameUITestSupport.h"
#include "tests/Source/Game/UI/GameWidgetFixture.h"

namespace Tunemoor {

using Gantry::AsciiString;
using Gantry::Component;
using Gantry::ComponentVisual;
using Gantry::SmartPtr;
using Gantry::Vector2;
using Recording = Gantry::Testing::RecordingSpriteBatch;

namespace {

class GameShapes : public GameWidgetFixture {
protected:
    void TearDown() override {
        Gantry::SpriteFrameCache::GetInstance().Clear();
        GameWidgetFixture::TearDown();
    }
    // Takes the pointer by value, so the caller's own pointer keeps its old address and must not
    // be used again until it is assigned.
    void Destroy(Component* c) { ui().DestroyComponent(c); }
};

// The foreground is the background's width less 4, times the progress, and at least 22: (204 - 4)
// × 0.5 = 100, while 0.1 would give 20 and becomes 22. The background itself drops fractions, so
// 100.9 gives 100 and a full bar of 96.
TEST_F(GameShapes, ProgressBarSizesItsTwoBars) {
    struct Case {
        const char* width;
        const char* progress;
        float background;
        // Only a progress of exactly 0 turns the foreground off here; negative values, even huge
        // ones, keep it on at the minimum of 22.
        bool shown;
        float foreground;
    } cases[] = {
        {"204", "0.5", 204, true, 100}, {"204", "0.1", 204, true, 22},  {"204", "0", 204, false, 0},
        {"100.9", "1", 100, true, 96},  {"204", "-0.5", 204, true, 22}, {"204", "-1e30", 204, true, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " " + c.progress);
        auto* bar = Add<ComponentVEKProgressBar2>("ComponentVEKProgressBar2", "bar", 0, 0, 10, 20);
        auto* back = tree.Add<ComponentVisual>("ComponentVisual", "BackgroundBar", bar);
        auto* front = tree.Add<ComponentVisual>("ComponentVisual", "ForegroundBar", back);
        Load();
        Gantry::Testing::SetPropertyText(bar, "width", c.width);
        Gantry::Testing::SetPropertyText(bar, "completionProgress", c.progress);
        EXPECT_FLOAT_EQ(back->GetWidth(), c.background);
        EXPECT_EQ(front->IsEnabled(), c.shown);
        // The width of a bar that is off is not part of the contract, so it is left unchecked.
        if (c.shown) {
            EXPECT_FLOAT_EQ(front->GetWidth(), c.foreground);
        }
        Destroy(bar);
    }
}

TEST_F(GameShapes, ProgressBarWithoutItsBarsChangesNothing) {
    auto* bar = Add<ComponentVEKProgressBar2>("ComponentVEKProgressBar2", "bar", 0, 0, 10, 20);
    // The name is right but the type is not ComponentVisual, and there is no ForegroundBar at all.
    // The bar must get through a progress change without either.
    tree.Add<Component>("Component", "BackgroundBar", bar);
    Load();
    Gantry::Testing::SetPropertyText(bar, "completionProgress", "0.5");
    EXPECT_FLOAT_EQ(bar->GetWidth(), 10.0f);
}

TEST_F(GameShapes, AbilityBadgeShowsLevelAndSquare) {
    // Two separate textures, so that comparing addresses tells which square the badge picked.
    SmartPtr<FakeTexture> lyrics(new FakeTexture(8, 8)), rythem(new FakeTexture(8, 8));
    PutFrame("square_lyrics.png", 8, 8, lyrics.Get());
    PutFrame("square_rythem.png", 8, 8, rythem.Get());
    struct Case {
        const char* ability;
        // Ten rating points make a level, rounded up and kept within 1 to 20: 10 gives 1, 11 gives
        // 2, 0 is raised to 1 and 5000 is held at 20.
        const char* rating;
        // Null where the ability matches no square. Case counts: "rhythm" finds one and "Rhythm"
        // does not, yet the level is still written.
        Gantry::Texture* texture;
        const char* level;
    } cases[] = {
        {"writer", "10", lyrics.Get(), "1"},   {"writer", "11", lyrics.Get(), "2"},
        {"lyrics", "200", lyrics.Get(), "20"}, {"write", "5000", lyrics.Get(), "20"},
        {"rhythm", "0", rythem.Get(), "1"},    {"Rhythm", "15", nullptr, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ability) + " " + c.rating);
        auto* badge = Add<ComponentAbilityRating>("ComponentAbilityRating", "badge", 0, 0, 40, 40);
        Component* label = tree.Add("ComponentText", "ValueLabel", badge);
        Load();
        Gantry::Testing::SetPropertyText(badge, "ability", c.ability);
        Gantry::Testing::SetPropertyText(badge, "rating", c.rating);
        EXPECT_EQ(badge->GetTexture(), c.texture);
        EXPECT_STREQ(PropertyOf<AsciiString>(label, "text").CStr(), c.level);
        // The badge passes its width on to the label, which would otherwise keep its old one.
        Gantry::Testing::SetPropertyText(badge, "width", "64");
        EXPECT_FLOAT_EQ(PropertyOf<float>(label, "width"), 64.0f);
        Destroy(badge);
    }
}

class GameBorderedBox : public GameShapes {
protected:
    // Centre pieces 10 x 10, bottom pieces 10 x 4; each its own texture.
    void SetUp() override {
        GameShapes::SetUp();
        // The index is what the tests use to name a piece: 0 centre, 1 alternate centre, 2 bottom,
        // 3 alternate bottom.
        for (int i = 0; i < 4; ++i) textures.emplace_back(new FakeTexture(16, 16));
        PutFrame("c.png", 10, 10, textures[0].Get());
        PutFrame("ca.png", 10, 10, textures[1].Get());
        PutFrame("b.png", 10, 4, textures[2].Get());
        PutFrame("ba.png", 10, 4, textures[3].Get());
        // Shares the centre's texture and differs only in size, so a box that draws nothing with
        // it does so because of the zero size and not for want of a texture.
        PutFrame("empty.png", 0, 0, textures[0].Get());
    }
    // Each pair is a property name and a frame name. They are set before Load, so the box already
    // has its pieces when the screen loads.
    ComponentBorderedBox* Box(float height,
                              std::initializer_list<std::pair<const char*, const char*>> pieces) {
        auto* box = Add<ComponentBorderedBox>("ComponentBorderedBox", "box", 0, 0, 40, height);
        for (auto& [name, frame] : pieces) box->SetProperty<AsciiString>(name, AsciiString(frame));
        Load();
        return box;
    }
    std::vector<SmartPtr<FakeTexture>> textures;
};

TEST_F(GameBorderedBox, StripedCentreChoosesTheBottomByRowParity) {
    struct Case {
        // The rows fill what the bottom's 4 leaves: 29 - 4 = 25 is 2.5 rows and 34 - 4 = 30 is 3.
        // Both need three centre pieces, so only the whole number of rows, 2 or 3, decides which
        // bottom follows.
        float height;
        std::vector<int> pieces;  // textures in draw order
    } cases[] = {
        {29.0f, {0, 1, 0, 3}},  // 2.5 rows: parity even, the alternate bottom
        {34.0f, {0, 1, 0, 2}},  // 3 rows: the plain bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        auto* box = Box(
            c.height,
            {{"center", "c.png"}, {"center_alt", "ca.png"}, {"bottom", "b.png"}, {"bottom_alt", "ba.png"}});
        Recording batch;
        box->Draw();
        ASSERT_EQ(batch.calls.size(), c.pieces.size());
        for (size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(batch.calls[i].texture, textures[static_cast<size_t>(c.pieces[i])].Get()) << i;
        // The second row runs from 10 to 20, so its middle is at 15 in both cases.
        EXPECT_FLOAT_EQ(batch.calls[1].centreY, 15.0f);
        Destroy(box);
    }
}

// A scaled box shrinks as a whole: size, pieces and rows by the world scale once.
TEST_F(GameBorderedBox, ScaledBoxScalesItsPiecesOnce) {
    auto* box = Box(34.0f, {{"center", "c.png"}, {"center_alt", "ca.png"}, {"bottom", "b.png"}});
    box->SetProperty<Gantry::Vector3>("scale", Gantry::Vector3{0.5f, 0.5f, 1.0f});
    // An update of no time brings the world transform up to date with the new scale without moving
    // anything on.
    ui().Update(0.0f);
    Recording batch;
    box->Draw();
    ASSERT_EQ(batch.calls.size(), 4u);
    struct Expect {
        // At half scale a row is 5 high, so the middles are 2.5, 7.5 and 12.5, and the bottom runs
        // from 15 to 17 with its middle at 16. Scaling twice would make the pieces 10 wide and not
        // 20. Heights are recorded as negative.
        float y, w, h;
    } expected[] = {{2.5f, 20, -5}, {7.5f, 20, -5}, {12.5f, 20, -5}, {16.0f, 20, -2}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(batch.calls[i].centreX, 10.0f);
        EXPECT_FLOAT_EQ(batch.calls[i].centreY, expected[i].y);
        EXPECT_FLOAT_EQ(batch.calls[i].width, expected[i].w);
        EXPECT_FLOAT_EQ(batch.calls[i].height, expected[i].h);
    }
}

TEST_F(GameBorderedBox, LoneCentreStretchesAndEmptyFramesDrawNothing) {
    // With neither an alternate centre nor edges, the 10 x 10 piece is stretched over the full 40
    // x 50 as one quad instead of being repeated.
    auto* box = Box(50, {{"center", "c.png"}});
    box->GetOrCreateProperty<Gantry::Colour>("boxColor", Gantry::Colour(255, 255, 255, 255))
        ->SetValue(Gantry::Colour(255, 255, 255, 128));
    Recording batch;
    box->Draw();
    ASSERT_EQ(batch.calls.size(), 1u);
    EXPECT_FLOAT_EQ(batch.calls[0].width, 40.0f);
    EXPECT_FLOAT_EQ(batch.calls[0].height, -50.0f);
    EXPECT_EQ(batch.calls[0].colour.a, 128);
    Destroy(box);

    // A zero-size centre, striped or not, and zero-size edges draw nothing and end.
    box = Box(50, {{"center", "empty.png"},
                   {"center_alt", "ca.png"},
                   {"left", "empty.png"},
                   {"left_alt", "empty.png"},
                   {"bottom", "empty.png"}});
    // The batch is still recording and holds the quad of the first box, which would spoil the
    // check for emptiness.
    batch.calls.clear();
    // Rows of height 0 would never reach the bottom of the box if they were simply stepped, so it
    // matters that this call returns at all.
    box->Draw();
    EXPECT_TRUE(batch.calls.empty());
}

// The box has no clip of its own: inside a frame that clips (a list's
// window), a box reaching past the frame or wholly outside it still draws
// its piece whole, as one quad (the screen file covers what must not show).
TEST_F(GameBorderedBox, ABoxDrawsWholeWithoutAClipOfItsOwn) {
    auto* frame = Add<ComponentVisual>("ComponentVisual", "frame", 0, 100, 40, 40);
    // The frame covers y 100 to 140. The boxes cover 70 to 120, over its top; 105 to 155, past its
    // bottom; and 160 to 210, wholly below it.
    for (float y : {-30.0f, 5.0f, 60.0f}) {
        SCOPED_TRACE(y);
        auto* box = Add<ComponentBorderedBox>("ComponentBorderedBox", "box", 0, y, 40, 50, frame);
        box->SetProperty<AsciiString>("center", AsciiString("c.png"));
        Load();
        Recording batch;
        box->Draw();
        ASSERT_EQ(batch.calls.size(), 1u);
        EXPECT_EQ(batch.calls[0].kind, Recording::Kind::AddQuad);
        EXPECT_FLOAT_EQ(std::fabs(batch.calls[0].height), 50.0f);
        EXPECT_FLOAT_EQ(batch.calls[0].centreY, 100.0f + y + 25.0f);
        Destroy(box);
    }
}

class GameTextureShapes : public GameShapes {
protected:
    void SetUp() override {
        GameShapes::SetUp();
        texture = new FakeTexture(64, 64);
        PutFrame("whole.png", 64, 64, texture.Get());
    }
    template <typename T>
    T* Textured(const char* type, float w, float h) {
        auto* c = Add<T>(type, "t", 0, 0, w, h);
        Load();
        // The frame is handed over directly after loading, so these tests need no texture
        // property, and the update of no time then lets the component take it in.
        c->SetSpriteFrame(Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame("whole.png").Get());
        ui().Update(0.0f);
        return c;
    }
    // An empty list gives 1e9, which no expected position equals, so a piece that is missing fails
    // the comparison and does not pass as 0.
    static float MinX(const Gantry::UIVertexList& list) {
        float x = 1e9f;
        for (auto& v : list) x = std::min(x, v.x);
        return x;
    }
    SmartPtr<FakeTexture> texture;
};

TEST_F(GameTextureShapes, CappedSpriteNarrowerThanItsCapsOverlapsThem) {
    auto* sprite = Textured<ComponentCappedSprite>("ComponentCappedSprite", 30, 64);
    // On the 64 wide texture these corners leave caps of 20 on the left and 64 - 44 = 20 on the
    // right. Together they need 40 of a width of 30, so the right cap starts at 30 - 20 = 10, on
    // top of the left one.
    sprite->SetProperty<Vector2>("topLeft", Vector2{20, 20});
    sprite->SetProperty<Vector2>("bottomRight", Vector2{44, 44});
    // The corners were set after loading, so the slices are rebuilt by hand before they are read;
    // the same holds after each later change.
    sprite->BuildSlices();
    EXPECT_FLOAT_EQ(MinX(sprite->GetSlice(ComponentCappedSprite::kLeft)), 0.0f);
    EXPECT_FLOAT_EQ(MinX(sprite->GetSlice(ComponentCappedSprite::kRight)), 10.0f);
    EXPECT_FLOAT_EQ(MinX(sprite->GetSlice(ComponentCappedSprite::kTopRight)), 10.0f);

    sprite->SetProperty<bool>("drawOnlyEdges", true);
    sprite->BuildSlices();
    EXPECT_TRUE(sprite->GetSlice(ComponentCappedSprite::kCentre).empty());
    Recording batch;
    sprite->Draw();
    // The remaining slices go out together as one triangle list, not one call for each slice.
    ASSERT_EQ(batch.calls.size(), 1u);
    EXPECT_EQ(batch.calls[0].primitiveType, static_cast<int>(PrimitiveKind::TriangleList));

    // A region of no pixels gives nothing to draw.
    sprite->SetProperty<Vector2>("texCoordSize", Vector2{0, 0});
    sprite->BuildSlices();
    EXPECT_TRUE(sprite->GetTriangles().empty());
}

TEST_F(GameTextureShapes, TilesStepBySizeAndSpacing) {
    auto* tiles = Textured<ComponentTilingTexture>("ComponentTilingTexture", 100, 64);
    // Half of the 64 pixel texture makes a tile 32 wide, and the spacing of 4 makes the step 36.
    // The full height of 64 fills the component, so there is just one row.
    tiles->SetProperty<Vector2>("texCoordSize", Vector2{0.5f, 1.0f});
    tiles->SetProperty<int32_t>("spacingX", 4);
    tiles->BuildTiles();
    // Four columns of 32 wide: at 0, 36, 72 and one at 108, clipped away.
    ASSERT_EQ(tiles->GetTiles().size(), 4u);
    EXPECT_FLOAT_EQ(MinX(tiles->GetTiles()[0]), 0.0f);
    EXPECT_FLOAT_EQ(MinX(tiles->GetTiles()[1]), 36.0f);
    EXPECT_FLOAT_EQ(MinX(tiles->GetTiles()[2]), 72.0f);
    // A tile that is clipped away keeps its entry as an empty list, so there are four entries but
    // only three draw calls.
    EXPECT_TRUE(tiles->GetTiles()[3].empty());
    Recording batch;
    tiles->Draw();
    EXPECT_EQ(batch.calls.size(), 3u);

    // A tile of no width gives no step to cover the component with, so the list ends up empty.
    tiles->SetProperty<Vector2>("texCoordSize", Vector2{0.0f, 1.0f});
    tiles->BuildTiles();
    EXPECT_TRUE(tiles->GetTiles().empty());
}

// The world transform scales the tiles once: at half size the columns step by
// 18 and each tile is 16 wide, not a quarter of its size.
TEST_F(GameTextureShapes, ScaledTilesAreScaledOnce) {
    auto* tiles = Textured<ComponentTilingTexture>("ComponentTilingTexture", 100, 64);
    tiles->SetProperty<Vector2>("texCoordSize", Vector2{0.5f, 1.0f});
    tiles->SetProperty<int32_t>("spacingX", 4);
    tiles->SetProperty<Gantry::Vector3>("scale", Gantry::Vector3{0.5f, 0.5f, 1.0f});
    // The update rebuilds the tiles by itself here; BuildTiles is not called.
    ui().Update(0.0f);
    ASSERT_EQ(tiles->GetTiles().size(), 4u);
    // The step of 36 is halved to 18. The fourth tile is left out because it would start at 54,
    // past the scaled width of 50, and has no vertices to compare.
    const std::vector<float> starts = {0.0f, 18.0f, 36.0f};
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_FLOAT_EQ(MinX(tiles->GetTiles()[i]), starts[i]) << i;
    float right = -1e9f;
    for (auto& v : tiles->GetTiles()[0]) right = std::max(right, v.x);
    EXPECT_FLOAT_EQ(right, 16.0f);
}

TEST_F(GameShapes, SpinnerStopsWithItsStopElementCentred) {
    auto* spinner = Add<ComponentSpinner>("ComponentSpinner", "reel", 0, 0, 100, 200);
    std::vector<ComponentVisual*> elements;
    // The elements stand 100 apart from 0 up to -400, so a wrap distance of 5 × 100 = 500 keeps
    // the spacing even when one goes round.
    for (int i = 0; i < 5; ++i)
        elements.push_back(Add<ComponentVisual>("ComponentVisual", "e", 0, -100.0f * i, 100, 50, spinner));
    Load();
    for (ComponentVisual* e : elements) spinner->AddElement(e);
    spinner->SetWrapDistance(500);
    spinner->SetSpeed(300);
    spinner->SetProperty<float>("SpinningSpeed", 300.0f);
    // Half a second at 300 would be a move of 150, so a position of 0 shows that the speed has no
    // effect while spinning is off.
    spinner->UpdateLayout(0.5f);
    EXPECT_FLOAT_EQ(elements[0]->GetPosition().y, 0.0f);  // not spinning yet

    spinner->SetProperty<bool>("SpinningEnabled", true);
    spinner->SetStopElement(elements[0]);
    int frames = 0;
    // The spinner ends the loop by switching SpinningEnabled off itself once the stop element is
    // in place; the limit keeps the test from running for ever if it never does.
    while (PropertyOf<bool>(spinner, "SpinningEnabled") && frames < 2000) {
        spinner->UpdateLayout(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_LT(frames, 2000);
    EXPECT_EQ(spinner->GetStopElement(), nullptr);
    // An element 50 high is centred in the 200 high spinner at (200 - 50) / 2 = 75. The tolerance
    // is one frame's travel, 300 / 60 = 5.
    EXPECT_NEAR(elements[0]->GetPosition().y, 75.0f, 5.0f);
    // Elements wholly above the top are off.
    for (ComponentVisual* e : elements) EXPECT_EQ(e->IsEnabled(), e->GetPosition().y > -50.0f);
}

TEST_F(GameShapes, ParticleEmitterOnlyCarriesItsData) {
    auto* emitter = tree.Add<ComponentParticleEmitter>("ComponentParticleEmitter", "fx", screen);
    // Before any property is set, the name reads as empty and the layer as 0.
    EXPECT_TRUE(emitter->GetEmitterName().IsEmpty());
    EXPECT_EQ(emitter->GetParticleLayer(), 0);
    EXPECT_GE(emitter->GetTypeInfo().typeId, Gantry::kFirstCountedComponentTypeId);
    Gantry::Testing::SetPropertyText(emitter, "particleEmitterName", "sparks");
    EXPECT_STREQ(emitter->GetEmitterName().CStr(), "sparks");
}

}  // namespace
}  // namespace Tunemoor
