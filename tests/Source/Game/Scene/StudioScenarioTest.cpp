// A headless session in the studio over the real model and rules back end on
// a manual clock: a starter band drops in, one member is dragged onto the
// practice pad and back, and a song goes through writing, recording and
// mixing while the studio shows the work, the barks and the crowd. Its last
// frame is drawn on the headless GL and held loosely against a golden image.
#include <algorithm>
#include <set>
#include <vector>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/MusicianLooks.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Scene/GameCamera.h"
#include "Source/Game/Scene/LabelNode.h"
#include "Source/Game/UI/GameUIStartup.h"
#include "StudioSceneFixture.h"
#include "engine/render/Font.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/components/WidgetDraw.h"
#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/testing/ManualClock.h"
#include "tests/testing/SystemFonts.h"

#include <filesystem>

namespace Tunemoor {
namespace {

struct SongStatus {
    int status = -1;
    void On(intptr_t, SongRecord*, BandModel*, int s) { status = s; }
};

// The design size; the picture is compared in blocks of kBlock x kBlock
// pixels averaged, so that edge pixels rasterised differently by another
// llvmpipe move a block by little, while a missing or moved sprite moves it
// by much more than the tolerance.
constexpr int kViewWidth = 960;
constexpr int kViewHeight = 640;
constexpr float kViewTop = -200.0f;
constexpr int kBlock = 8;
constexpr int kBlockTolerance = 16;
constexpr int kTextureSide = 64;

// The image moved right by `blocks` columns, the gap left black.
GLTest::Image Shifted(const GLTest::Image& image, int blocks) {
    GLTest::Image out = image;
    std::fill(out.rgba.begin(), out.rgba.end(), 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x + blocks < image.width; ++x)
            std::copy_n(image.At(x, y), 4, &out.rgba[(static_cast<size_t>(y) * out.width + x + blocks) * 4]);
    return out;
}

class StudioScenario : public StudioSceneTest {
protected:
    // Frames draw from one real texture, a gradient, so that a sprite drawn
    // mirrored or cut shows; without GL they keep the size-only stand-in.
    void SetUp() override {
        hasGL_ = GLTest::Context::MakeCurrent(kViewWidth, kViewHeight);
        if (hasGL_) {
            RenderTest::StartDevice(kViewWidth, kViewHeight);
            std::vector<uint8_t> pixels(kTextureSide * kTextureSide * 4);
            for (int y = 0; y < kTextureSide; ++y) {
                for (int x = 0; x < kTextureSide; ++x) {
                    uint8_t* p = &pixels[(static_cast<size_t>(y) * kTextureSide + x) * 4];
                    p[0] = 255;
                    p[1] = static_cast<uint8_t>(96 + y * 2);
                    p[2] = static_cast<uint8_t>(96 + x * 2);
                    p[3] = 255;
                }
            }
            Gantry::TextureFormat format;
            format.pixelFormat = Gantry::PixelFormats::kRGBA8888;
            format.width = format.height = kTextureSide;
            Gantry::SmartPtr<Gantry::TextureSource> source(
                new Gantry::MemoryBlockTextureSource(format, pixels.data(), pixels.size()));
            texture_ = Gantry::Texture2D::Create(source.Get(), 0, 1);
            UseTexture(texture_.Get());
        }
        StudioSceneTest::SetUp();
    }
    void TearDown() override {
        StudioSceneTest::TearDown();
        if (fontsStarted_) Gantry::FontManager::GetInstance().Shutdown();
        if (hasGL_) {
            texture_ = nullptr;
            Gantry::SpriteBatch::GetInstance().Shutdown();
            RenderTest::ResetRenderer();
        }
    }
    // The scene in one frame of the design size, read back top row first.
    GLTest::Image Draw() {
        // The batch as the game's UI start-up makes it.
        const int capacities[GameUIStartup::kSpriteBatchLayers] = {GameUIStartup::kSpriteBatchCapacity,
                                                                   GameUIStartup::kSpriteBatchCapacity};
        Gantry::SpriteBatch& batch = Gantry::SpriteBatch::GetInstance();
        batch.Init(GameUIStartup::kSpriteBatchLayers, capacities);
        // The game's camera for a phone of the design size: screen and room
        // points agree, y down; the view is lifted to the test room, whose
        // root sits above the screen's top. The frame is set up as the game
        // sets up its own: the camera applied, its view and projection as the
        // batch's first layer.
        GameCamera camera;
        camera.SetUpForDevice(false, kViewWidth, kViewHeight);
        camera.Follow(Gantry::Vector3{0.0f, kViewTop, 0.0f});
        Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
        device.BeginFrame();
        device.SetDepthTestEnabled(0);
        device.SetDepthWrite(0);
        camera.Apply();
        batch.Begin();
        Gantry::MatrixStack& stacks = Gantry::MatrixStack::GetInstance();
        float viewProjection[16];
        Gantry::Matrix4::Multiply(stacks.Current(Gantry::MatrixStack::kView),
                                  stacks.Current(Gantry::MatrixStack::kProjection), viewProjection);
        batch.SetLayerTransform(0, viewProjection);
        batch.SetCurrentLayer(0);
        scene->Draw();
        batch.Flush(Gantry::kFlushInSubmissionOrder, nullptr);
        device.FinishFrame();
        device.EndFrame();
        return GLTest::Context::ReadBack();
    }
    // The room's default and header fonts (the system's DejaVu pair) and the
    // bark's bubble frame, for the pictures with texts in them.
    void StartFontsAndBubble() {
        TUNEMOOR_REQUIRE_FONTS(Gantry::Testing::kDejaVuSans, Gantry::Testing::kDejaVuSansBold);
        RenderTest::MountData();
        const std::string fonts = RenderTest::MountScratch("base") + "/fontstruetype";
        std::filesystem::create_directories(fonts);
        std::filesystem::copy_file(Gantry::Testing::kDejaVuSans, fonts + "/default-font.ttf");
        std::filesystem::copy_file(Gantry::Testing::kDejaVuSansBold, fonts + "/header-font.ttf");
        ASSERT_TRUE(Gantry::FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
        fontsStarted_ = true;
        AddFrame("bubble_1.png", 300, 130);
    }
    // A picture with texts: the headless GL context, the fonts and the
    // bubble; false when the test goes no further (no GL where none is
    // allowed, fonts missing, or a failure starting them).
    bool StartPictureWithTexts() {
        if (!hasGL_) {
            EXPECT_TRUE(GLTest::NoGLAllowed()) << "no headless GL context for the studio's picture";
            return false;
        }
        StartFontsAndBubble();
        return !IsSkipped() && !HasFatalFailure();
    }

    bool hasGL_ = false;
    bool fontsStarted_ = false;
    Gantry::SmartPtr<Gantry::Texture> texture_;

    void Tick() {
        clock.AdvanceSeconds(kFrame);
        f.model->Tick(kFrame);
        Frame();
        ++frames;
        if (scene->GetSpeechBubble() != nullptr && scene->GetSpeechBubble()->GetLabel() != nullptr)
            bubblePositions.insert(scene->GetSpeechBubble()->GetPosition().x);
        if (!scene->GetBarkQueue().empty()) sawQueuedBark = true;
    }
    bool TickUntil(uint32_t phase) {
        for (int i = 0; i < 60 * 90 && f.model->GetPhase() != phase; ++i) Tick();
        return f.model->GetPhase() == phase;
    }
    void Record() {
        std::set<uint32_t> roles;
        f.model->GetPhaseRoles(roles);
        ASSERT_FALSE(roles.empty());
        std::vector<BandModel::Assignment> assignments;
        size_t next = 0;
        for (uint32_t role : roles)
            assignments.push_back({role, f.model->GetBand()[next++ % f.model->GetBand().size()]});
        SongStatus s;
        f.model->RecordSongPhases(assignments, BandModel::SongCompletion(&s, &SongStatus::On));
        ASSERT_EQ(s.status, kModelStatusOk);
    }

    Gantry::Testing::ScopedManualClock clock;
    int frames = 0;
    bool sawQueuedBark = false;
    std::set<float> bubblePositions;
};

TEST_F(StudioScenario, StarterBandDragAndASongThroughEveryWorkPhase) {
    // Every character's standing frame, so actors have a size to grab.
    for (int i = 0; i < MusicianLooks::kRowCount; ++i) {
        const MusicianLook& look = MusicianLooks::Row(i);
        AddFrame(std::string(look.spriteId) + "_" + look.idleAnim + ".0001.png", 60, 120);
    }
    // The starter band.
    f.model->RequestStarterCandidates();
    const auto& starters = f.model->GetStarterCandidates();
    ASSERT_GE(starters.size(), 3u);
    std::string args = "{";
    for (size_t i = 0; i < 4 && i < starters.size(); ++i)
        args += (i ? "," : "") + std::string("\"name") + std::to_string(i + 1) + "\":\"" + starters[i]->name +
                "\"";
    args += "}\n";
    ASSERT_TRUE(f.server->RunScript("choose_starter_band", args.c_str(), ScriptReplyTarget()));
    f.model->PollEnergy();
    const std::vector<MusicianHandle*> band = f.model->GetBand();
    ASSERT_GE(band.size(), 3u);
    EXPECT_EQ(scene->GetActors().size(), band.size());
    f.model->SetPhase(kPhaseIdle);
    for (MusicianHandle* h : band) f.model->SetMusicianState(h, kRoleIdle);
    for (int i = 0; i < 120; ++i) Tick();
    for (MusicianHandle* h : band) {
        const RoomLocation* place = room->GetSlots().FindHeldLocation(h);
        ASSERT_NE(place, nullptr) << h->name;
        EXPECT_EQ(scene->FindMusicianActor(h)->GetPosition().x, place->x) << h->name;
        EXPECT_EQ(scene->FindMusicianActor(h)->GetPosition().y, place->y) << h->name;
    }

    // Dragged onto the practice pad, then sent back to idle.
    // Members standing side by side overlap: the one drawn last is taken.
    const Gantry::Vector2 at = WorldOf(band[0]);
    const float rootY = scene->GetRoomRoot()->GetPosition().y;
    scene->OnPointerPressed(Touch(at.x, at.y - 60.0f));
    MusicianHandle* jammer = f.model->FindBandMemberById(scene->GetDraggedMusicianId());
    ASSERT_NE(jammer, nullptr);
    for (int i = 1; i <= 10; ++i) {
        const float k = i / 10.0f;
        scene->OnPointerMoved(Touch(at.x + (700.0f - at.x) * k,
                                    at.y - 60.0f + (300.0f + rootY + 75.0f - at.y + 60.0f) * k,
                                    (700.0f - at.x) / 10.0f));
        Tick();
    }
    EXPECT_TRUE(scene->IsDragging());
    scene->OnPointerReleased(Touch(700.0f, 300.0f + rootY + 75.0f));
    EXPECT_EQ(jammer->stateCode, static_cast<uint32_t>(kRolePractice | kRoleGuitar));
    for (int i = 0; i < 60; ++i) Tick();
    f.model->SetMusicianState(jammer, kRoleIdle);

    // One song: writing, recording and mixing, with the tutorial's barks.
    f.server->SetStat("tutorial", 3);
    SongStatus s;
    f.model->AddSong(BandModel::SongCompletion(&s, &SongStatus::On));
    ASSERT_EQ(s.status, kModelStatusOk);
    f.model->SetSongSettings("Idea", "Self publish", "Rock", ThemeAt(0),
                             BandModel::SongCompletion(&s, &SongStatus::On));
    ASSERT_EQ(f.model->GetPhase(), static_cast<uint32_t>(kPhaseAssignWriters));
    Record();
    EXPECT_TRUE(scene->AreBarksSuppressed());
    ASSERT_TRUE(TickUntil(kPhaseAssignRecording));
    Record();
    // Each player of the recording works on a place of his own, and the work
    // done there is his.
    ASSERT_TRUE(TickUntil(kPhaseRecording));
    std::set<const RoomLocation*> places;
    std::set<const MusicianHandle*> workers;
    for (const WorkRecord& record : scene->GetWorkRecords()) {
        ASSERT_NE(record.location, nullptr);
        EXPECT_TRUE(places.insert(record.location).second) << "two parts recorded at " << record.location->x;
        ASSERT_NE(record.location->occupant, nullptr) << record.location->x;
        EXPECT_TRUE(workers.insert(record.location->occupant).second)
            << record.location->occupant->name << " credited with two parts";
        EXPECT_EQ(room->GetSlots().FindHeldLocation(record.location->occupant), record.location);
    }
    EXPECT_GE(workers.size(), 4u);
    ASSERT_TRUE(TickUntil(kPhaseAssignPolisher));
    Record();
    ASSERT_TRUE(TickUntil(kPhaseSongFinished));
    EXPECT_GE(frames, 600);

    int32_t counted = 0;
    for (const auto& [attribute, amount] : hud.counters) counted += amount;
    EXPECT_GT(counted, 0);
    EXPECT_TRUE(sawQueuedBark);
    EXPECT_FALSE(bubblePositions.empty());
    EXPECT_FALSE(scene->AreBarksSuppressed());
    EXPECT_EQ(scene->GetCrowdLevel(), CrowdLevelForFame(f.server->GetStat("fame")));
    EXPECT_EQ(scene->GetGlowPoolSize(), static_cast<size_t>(kGlowPoolSize));
    EXPECT_NE(std::find(sound.played.begin(), sound.played.end(), std::string("score_reveal")),
              sound.played.end());
    // Every member is back on its feet somewhere in the room.
    for (int i = 0; i < 120; ++i) Tick();
    for (MusicianHandle* h : band) EXPECT_NE(scene->FindMusicianActor(h)->GetPosition().y, kUnplacedY);

    // The last frame's picture. Regenerate after an intended change:
    //   TUNEMOOR_UPDATE_GOLDENS=1 ctest -R StudioScenario
    if (!hasGL_) {
        ASSERT_TRUE(GLTest::NoGLAllowed()) << "no headless GL context for the studio's picture";
        return;
    }
    const GLTest::Image picture = GLTest::AverageBlocks(Draw(), kBlock);
    EXPECT_EQ(GLTest::CompareWithGolden(picture, "studio_scenario", kBlockTolerance), "");
    // The tolerance still tells a studio that draws nothing, or draws it
    // moved by two blocks, from the golden.
    GLTest::Image golden;
    ASSERT_TRUE(GLTest::ReadPam(TUNEMOOR_TEST_DATA_DIR "/render/studio_scenario.pam", &golden));
    GLTest::Image blank = golden;  // black, alpha as drawn
    for (size_t i = 0; i < blank.rgba.size(); ++i)
        if (i % 4 != 3) blank.rgba[i] = 0;
    EXPECT_NE(GLTest::Compare(blank, golden, kBlockTolerance), "");
    EXPECT_NE(GLTest::Compare(Shifted(golden, 2), golden, kBlockTolerance), "");
}

// The bounding box of the pixels that differ between two pictures inside
// `area` (x0, y0, x1, y1), in picture points; all -1 when none does.
struct ChangedBox {
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};
ChangedBox ChangedPixels(const GLTest::Image& a, const GLTest::Image& b, const ChangedBox& area) {
    ChangedBox box;
    for (int y = std::max(0, area.y0); y <= std::min(a.height - 1, area.y1); ++y) {
        for (int x = std::max(0, area.x0); x <= std::min(a.width - 1, area.x1); ++x) {
            if (std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y))) continue;
            if (box.x0 < 0) {
                box = {x, y, x, y};
                continue;
            }
            box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

// The first song's end: the mixer's tilted "+34" is drawn in the room, then
// the bark's bubble over it. The bubble is drawn where it stands, upright,
// not with the placement of the text drawn before it.
TEST_F(StudioScenario, BarkBubbleAfterATiltedScoreIsDrawnWhereItStands) {
    if (!StartPictureWithTexts()) return;

    MusicianHandle* mixer = PlacePolisher("Mara");
    scene->ShowPhaseScore(34, scene->FindMusicianActor(mixer), 0, true);
    for (int i = 0; i < 60; ++i) Tick();
    scene->ShowBark("First song complete! We're officially a band!", mixer);
    for (int i = 0; i < 30; ++i) Tick();
    SpeechBubbleNode* bubble = scene->GetSpeechBubble();
    ASSERT_NE(bubble, nullptr);
    ASSERT_EQ(bubble->GetOpacity(), 255);

    bubble->UpdateTransform();
    float bounds[4];
    bubble->GetQuadBounds(bounds);
    // Picture rows count from the view's top.
    const ChangedBox at{static_cast<int>(bounds[0]), static_cast<int>(bounds[1] - kViewTop),
                        static_cast<int>(bounds[2]), static_cast<int>(bounds[3] - kViewTop)};
    constexpr int kAround = 150;
    const ChangedBox around{at.x0 - kAround, at.y0 - kAround, at.x1 + kAround, at.y1 + kAround};
    // Frames in turn with the bubble shown, hidden and shown again: what a
    // text left behind spoils the draw after it, in its frame or the next.
    const GLTest::Image shownFirst = Draw();
    bubble->SetVisible(false);
    const GLTest::Image hidden = Draw();
    bubble->SetVisible(true);
    const GLTest::Image shownAgain = Draw();
    for (const GLTest::Image* shown : {&shownFirst, &shownAgain}) {
        SCOPED_TRACE(shown == &shownFirst ? "first frame" : "third frame");
        const ChangedBox changed = ChangedPixels(hidden, *shown, around);
        ASSERT_GE(changed.x0, 0) << "the bubble drew nothing near its place";
        constexpr int kEdge = 3;
        EXPECT_NEAR(changed.x0, at.x0, kEdge);
        EXPECT_NEAR(changed.y0, at.y0, kEdge);
        EXPECT_NEAR(changed.x1, at.x1, kEdge);
        EXPECT_NEAR(changed.y1, at.y1, kEdge);
        // Upright: the frame's gradient grows downwards, as the texture's rows do.
        const int midX = (at.x0 + at.x1) / 2;
        EXPECT_LT(shown->At(midX, at.y0 + 4)[1], shown->At(midX, at.y1 - 4)[1]);
    }
}

// How a bark's bubble is drawn, the room hidden behind it: its frame's way
// round and its words'. The test frame is the gradient (green grows down its
// rows, blue along its columns); the words "TTTT" are heaviest at their top.
struct BubbleLook {
    bool drawn = false, upright = false, mirrored = false, wordsUpright = false;
};

// A bubble is drawn mirrored for the tails on the far side (2 and 4), which
// puts the frame's tail on that side, and upright for every tail, its words
// reading the right way: while it pops in, stays and pops out, and while a
// press sends it away. (The press's shrink once took the bubble's height
// through nought from its mirrored width: a bather's "Energy? I've got
// loads!" was drawn upside down as the drink menu opened.)
TEST_F(StudioScenario, ABarksBubbleIsMirroredByItsTailAndNeverUpsideDown) {
    if (!StartPictureWithTexts()) return;
    AddFrame("bubble_2.png", 300, 130);
    MusicianHandle* speaker = PlacePolisher("Mara");
    scene->GetRoomRoot()->SetVisible(false);
    auto look = [&]() {
        BubbleLook seen;
        SpeechBubbleNode* bubble = scene->GetSpeechBubble();
        LabelNode* words = bubble->GetLabel();
        words->SetVisible(false);
        const GLTest::Image bare = Draw();
        words->SetVisible(true);
        const GLTest::Image picture = Draw();
        float b[4];
        bubble->GetQuadBounds(b);
        const int x0 = static_cast<int>(std::min(b[0], b[2])), x1 = static_cast<int>(std::max(b[0], b[2]));
        const int y0 = static_cast<int>(std::min(b[1], b[3]) - kViewTop),
                  y1 = static_cast<int>(std::max(b[1], b[3]) - kViewTop);
        if (bubble->GetOpacity() < 64 || x1 - x0 < 20 || y1 - y0 < 20) return seen;
        seen.drawn = true;
        auto at = [&](float fx, float fy) {
            return bare.At(x0 + static_cast<int>(fx * static_cast<float>(x1 - x0)),
                           y0 + static_cast<int>(fy * static_cast<float>(y1 - y0)));
        };
        // Near the edges, clear of the words.
        seen.upright = at(0.1f, 0.15f)[1] < at(0.1f, 0.85f)[1];
        seen.mirrored = at(0.15f, 0.85f)[2] > at(0.85f, 0.85f)[2];
        // The words' heaviest row lies in their upper half.
        const ChangedBox text = ChangedPixels(bare, picture, {x0, y0, x1, y1});
        if (text.x0 < 0) return seen;
        int heaviest = text.y0, most = -1;
        for (int y = text.y0; y <= text.y1; ++y) {
            int count = 0;
            for (int x = text.x0; x <= text.x1; ++x)
                if (!std::equal(bare.At(x, y), bare.At(x, y) + 3, picture.At(x, y))) ++count;
            if (count > most) most = count, heaviest = y;
        }
        seen.wordsUpright = 2 * heaviest < text.y0 + text.y1;
        return seen;
    };
    auto expectLook = [&](bool mirrored, const std::string& when) {
        const BubbleLook seen = look();
        ASSERT_TRUE(seen.drawn) << when << ": the bubble is not in view";
        EXPECT_TRUE(seen.upright) << when << ": the bubble is upside down";
        EXPECT_EQ(seen.mirrored, mirrored) << when;
        EXPECT_TRUE(seen.wordsUpright) << when << ": the words are upside down";
    };

    scene->ShowBark("TTTT", speaker);
    SpeechBubbleNode* bubble = scene->GetSpeechBubble();
    ASSERT_NE(bubble, nullptr);
    // Only the actions move on: no other bark comes between.
    auto step = [] { ActionManager::GetInstance().Update(kFrame); };
    // Every tail through the bubble's own pop-in, stay and pop-out.
    for (const auto& [tail, mirrored] : {std::pair{0, false}, std::pair{1, false}, std::pair{2, true},
                                         std::pair{4, true}, std::pair{8, false}}) {
        bubble->StopAllActions();
        bubble->SetPosition({480.0f, 100.0f});
        bubble->SetTailType(tail);
        bubble->Show();
        const std::string name = "tail " + std::to_string(tail);
        for (int frame = 1; frame <= 340; ++frame) {
            step();
            // Popping in, staying, popping out.
            if (frame == 8 || frame == 60 || frame == 323)
                expectLook(mirrored, name + ", frame " + std::to_string(frame));
        }
        EXPECT_EQ(bubble->GetPosition().x, 2000.0f) << name << ": the bubble is not parked";
    }

    // The bather's line at its fixed place, and a press sending it away.
    f.model->SetPhase(kPhaseIdle);
    speaker->stateCode = kRoleRecSpa;
    scene->ShowBark("TTTT", speaker);
    ASSERT_EQ(bubble->GetTailType(), 2);
    for (int i = 0; i < 30; ++i) step();
    expectLook(true, "shown");
    scene->HideBark();
    for (int frame = 1; frame <= 3; ++frame) {
        step();
        EXPECT_GT(bubble->GetScaleY(), 0.0f) << "hiding, frame " << frame;
        EXPECT_LT(bubble->GetScaleX(), 0.0f) << "hiding, frame " << frame;
        expectLook(true, "hiding, frame " + std::to_string(frame));
    }
    for (int i = 0; i < 12; ++i) step();
    EXPECT_EQ(bubble->GetPosition().x, 2000.0f);
    EXPECT_EQ(bubble->GetOpacity(), 0);
}

// The changed pixels of two pictures inside `area` and outside `except`.
int CountChangedOutside(const GLTest::Image& a, const GLTest::Image& b, const ChangedBox& area,
                        const ChangedBox& except) {
    int count = 0;
    for (int y = std::max(0, area.y0); y <= std::min(a.height - 1, area.y1); ++y)
        for (int x = std::max(0, area.x0); x <= std::min(a.width - 1, area.x1); ++x) {
            const bool excepted = x >= except.x0 && x <= except.x1 && y >= except.y0 && y <= except.y1;
            if (!excepted && !std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y))) ++count;
        }
    return count;
}

// The mixer's "+34" (the default font) and the bark's text (the header font)
// in the same frames: the score is drawn whether or not the bark is, the same
// pixels either way outside the bubble. The score's text carries a depth of
// its own on top of its place in the sprite batch; the game camera's depth
// range holds both.
TEST_F(StudioScenario, TheScoreIsDrawnInTheFramesTheBarksTextIs) {
    if (!StartPictureWithTexts()) return;

    MusicianHandle* mixer = PlacePolisher("Mara");
    SpriteNode* actor = scene->FindMusicianActor(mixer);
    ASSERT_NE(actor, nullptr);
    scene->ShowPhaseScore(34, actor, 0, true);
    for (int i = 0; i < 60; ++i) Tick();
    LabelNode* score = nullptr;
    for (const auto& child : actor->GetChildren())
        if (auto* label = dynamic_cast<LabelNode*>(child.Get())) score = label;
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->GetOpacity(), 255);

    // Without the bark: where the score draws.
    auto drawWithAndWithoutScore = [&](GLTest::Image& with, GLTest::Image& without) {
        score->SetVisible(true);
        with = Draw();
        score->SetVisible(false);
        without = Draw();
        score->SetVisible(true);
    };
    GLTest::Image alone, noScore;
    drawWithAndWithoutScore(alone, noScore);
    const ChangedBox everywhere{0, 0, kViewWidth - 1, kViewHeight - 1};
    const ChangedBox scoreBox = ChangedPixels(noScore, alone, everywhere);
    ASSERT_GE(scoreBox.x0, 0) << "the score drew nothing on its own";

    scene->ShowBark("First song complete! We're officially a band!", mixer);
    for (int i = 0; i < 30; ++i) Tick();
    SpeechBubbleNode* bubble = scene->GetSpeechBubble();
    ASSERT_NE(bubble, nullptr);
    ASSERT_EQ(bubble->GetOpacity(), 255);
    ASSERT_EQ(score->GetOpacity(), 255) << "the score is still up";
    bubble->UpdateTransform();
    float bounds[4];
    bubble->GetQuadBounds(bounds);
    const ChangedBox bubbleBox{static_cast<int>(bounds[0]) - 1, static_cast<int>(bounds[1] - kViewTop) - 1,
                               static_cast<int>(bounds[2]) + 1, static_cast<int>(bounds[3] - kViewTop) + 1};
    GLTest::Image withBark, withBarkNoScore;
    drawWithAndWithoutScore(withBark, withBarkNoScore);
    ASSERT_NE(ChangedPixels(alone, withBark, bubbleBox).x0, -1) << "the bark draws nothing";

    const int aloneCount = CountChangedOutside(noScore, alone, scoreBox, bubbleBox);
    const int withBarkCount = CountChangedOutside(withBarkNoScore, withBark, scoreBox, bubbleBox);
    ASSERT_GT(aloneCount, 50) << "the score lies under the bubble: the test sees nothing";
    // What lies under the score may have moved on a little in between.
    EXPECT_NEAR(withBarkCount, aloneCount, aloneCount / 10)
        << "the score draws otherwise beside the bark's text";
}

// A clipping marker (the hint screen's box between the HUD's counters and
// its buttons) cuts the speech bubble's words where it cuts the bubble: the
// words went through the glyph renderer past the marker's cut, drawn over
// the HUD. Only the words are toggled, so the pixels they change show where
// they are drawn.
TEST_F(StudioScenario, ABubblesWordsAreCutWhereTheMarkerCutsTheBubble) {
    if (!StartPictureWithTexts()) return;
    MusicianHandle* mixer = PlacePolisher("Mara");
    scene->ShowBark("First song complete! We're officially a band!", mixer);
    for (int i = 0; i < 30; ++i) Tick();
    SpeechBubbleNode* bubble = scene->GetSpeechBubble();
    ASSERT_NE(bubble, nullptr);
    LabelNode* words = bubble->GetLabel();
    ASSERT_NE(words, nullptr);
    Gantry::UIVertexList box;
    auto wordsChange = [&](bool clipped) {
        Gantry::ClippedWidgetDrawTarget clipper;
        if (clipped) clipper.Begin(box);
        words->SetVisible(false);
        const GLTest::Image without = Draw();
        words->SetVisible(true);
        const GLTest::Image with = Draw();
        clipper.End();
        return ChangedPixels(without, with, {0, 0, kViewWidth - 1, kViewHeight - 1});
    };
    const ChangedBox whole = wordsChange(false);
    ASSERT_GE(whole.x0, 0) << "the words drew nothing";
    ASSERT_GT(whole.y1 - whole.y0, 20) << "the words are too low for a cut through them";
    // The cut runs through the middle of the words, the box well around the rest.
    const int cutRow = (whole.y0 + whole.y1) / 2;
    constexpr float kMargin = 40.0f;
    const float left = static_cast<float>(whole.x0) - kMargin, right = static_cast<float>(whole.x1) + kMargin;
    const float top = static_cast<float>(whole.y0) - kMargin + kViewTop,
                cut = static_cast<float>(cutRow) + kViewTop;
    for (const auto& [x, y] :
         {std::pair{left, top}, std::pair{right, top}, std::pair{right, cut}, std::pair{left, cut}}) {
        Gantry::UIVertex corner = Gantry::kDefaultUIVertex;
        corner.x = x;
        corner.y = y;
        box.push_back(corner);
    }
    const ChangedBox clipped = wordsChange(true);
    ASSERT_GE(clipped.x0, 0) << "nothing of the words is drawn above the cut";
    EXPECT_LE(clipped.y1, cutRow) << "the words are drawn past the marker's cut";
    EXPECT_NEAR(clipped.y0, whole.y0, 1) << "the words' top half moved";
    // The renderer is the target again, and the words draw whole.
    const ChangedBox after = wordsChange(false);
    EXPECT_EQ(after.y1, whole.y1);
}

}  // namespace
}  // namespace Tunemoor
