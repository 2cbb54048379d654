/*
 * Checks how animations are loaded from XML text, looked up, played on sprite nodes and turned
 * into vertices. The fixture fills the shared frame cache first and then loads props.xml into the
 * animation manager, because animation frames are resolved by sprite name during loading. Tests
 * advance nodes with explicit Update calls and compare the shown frame with the fixture's
 * pointers. Sounds and debug text are recorded instead of being played or printed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "RecordingSoundOutput.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "engine/core/Debug.h"
#include "engine/core/DebugLogging.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/text/HashName.h"

namespace Tunemoor {

using Gantry::SmartPtr;
using Gantry::SpriteFrame;

namespace {

// A file that cannot be opened gives an empty string, so a wrong path shows up as failed
// expectations about the content, not as an error here.
std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(TUNEMOOR_TEST_DATA_DIR "/animations/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The debug sink is a plain function pointer and cannot carry state, so the captured lines go into
// a global, which the test clears before each load.
std::vector<std::string> g_spriteDebug;
void CaptureSpriteDebug(const char* text) {
    g_spriteDebug.emplace_back(text);
}

class SpriteNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& cache = Gantry::SpriteFrameCache::GetInstance();
        cache.Clear();
        for (int i = 1; i <= 3; ++i) {
            SmartPtr<SpriteFrame> frame(new SpriteFrame());
            frame->fullSize[0] = 10.0f * i;
            frame->fullSize[1] = 20;
            // The quad tests rely on this size: 64 x 64 puts the unrotated corners 32 from the
            // centre, whatever fullSize says.
            frame->textureSize[0] = 64, frame->textureSize[1] = 64;
            frame->name = ("f" + std::to_string(i) + ".png").c_str();
            // These are plain pointers for comparing; the cache's smart pointers keep the frames
            // alive until it is cleared.
            frames[i - 1] = frame.Get();
            cache.frames[Gantry::HashName(frame->name.CStr())] = frame;
        }
        AnimationManager::GetInstance().Clear();
        tag =
            AnimationManager::GetInstance().LoadText("anims/props.xml", "", ReadFixture("props.xml").c_str());
    }
    void TearDown() override {
        AnimationManager::GetInstance().Clear();
        Gantry::SpriteFrameCache::GetInstance().Clear();
    }
    SpriteFrame* frames[3] = {};
    uint32_t tag = 0;
};

TEST_F(SpriteNodeTest, LoadsTheFixtureUnderItsNamesAndTagsIt) {
    EXPECT_EQ(tag, Gantry::HashName("anims/props.xml"));
    // Loaded as "spin" and found as "SPIN": the lookup ignores case.
    auto spin = AnimationManager::GetInstance().FindAnimation("SPIN");
    ASSERT_TRUE(spin);
    EXPECT_TRUE(spin->loop);
    EXPECT_FALSE(AnimationManager::GetInstance().FindAnimation("once")->loop);
    EXPECT_EQ(spin->frames.size(), 3u);
    EXPECT_FLOAT_EQ(spin->TotalDuration(), 0.3f);
    // The unknown frame is left out, the others keep their end times.
    auto mirrored = AnimationManager::GetInstance().FindAnimation("mirrored");
    ASSERT_EQ(mirrored->frames.size(), 2u);
    EXPECT_FLOAT_EQ(mirrored->frames[1].endTime, 0.3f);
    EXPECT_NE(mirrored->frames[0].spriteFrame.Get(), frames[0]);  // the flipped copy

    AnimationManager::GetInstance().RemoveAnimationsWithTag(tag);
    EXPECT_EQ(AnimationManager::GetInstance().GetCount(), 0u);
    EXPECT_EQ(AnimationManager::GetInstance().LoadFile("anims/not-there.xml", ""), 0u);
}

TEST_F(SpriteNodeTest, LoadingSaysWhichFileOnlyWhileDebugLogging) {
    // The pass with logging off comes last, which also leaves the switch off for the tests that
    // follow.
    for (const bool logging : {true, false}) {
        Gantry::SetDebugLogging(logging);
        testing::internal::CaptureStdout();
        AnimationManager::GetInstance().LoadFile("anims/not-there.xml", "");
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, logging ? "AnimationManager::LoadFile anim=anims/not-there.xml\n" : "");
    }
}

TEST_F(SpriteNodeTest, LoopingAndEndingAnimationsStepTheirFrames) {
    RecordingSoundOutput sound;
    SmartPtr<SpriteNode> looping(new SpriteNode()), once(new SpriteNode());
    ASSERT_TRUE(looping->PlayAnimation("spin"));
    ASSERT_TRUE(once->PlayAnimation("once"));
    looping->GetAnimation()->SetFrameSound(0, 37, false);
    EXPECT_EQ(looping->GetSpriteFrame(), frames[0]);
    EXPECT_TRUE(sound.played.empty());  // the sound was set after the first frame showed

    looping->Update(0.25f);
    once->Update(0.25f);
    EXPECT_EQ(looping->GetSpriteFrame(), frames[2]);
    EXPECT_EQ(once->GetSpriteFrame(), frames[2]);

    // Both nodes reach 0.35 s of a 0.3 s animation. The looping one wraps to 0.05 s and enters
    // frame 0 again, which now plays its sound. The other drops its animation and resets its time,
    // but keeps showing the last frame.
    looping->Update(0.1f);
    once->Update(0.1f);
    EXPECT_NEAR(looping->GetAnimationTime(), 0.05f, 1e-5);
    EXPECT_EQ(looping->GetSpriteFrame(), frames[0]);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"collect-coin"}));
    EXPECT_EQ(once->GetAnimation(), nullptr);
    EXPECT_EQ(once->GetSpriteFrame(), frames[2]);
    EXPECT_EQ(once->GetAnimationTime(), 0.0f);
}

TEST_F(SpriteNodeTest, OneFrameNeverAdvancesOrSounds) {
    RecordingSoundOutput sound;
    auto still = AnimationManager::GetInstance().FindAnimation("still");
    // Set before the animation is given to the node, unlike in the looping test, so the silence
    // below covers both the first showing and the update.
    still->SetFrameSound(0, 5, false);
    SmartPtr<SpriteNode> node(new SpriteNode());
    node->SetAnimation(still.Get());
    node->Update(3.0f);
    EXPECT_EQ(node->GetSpriteFrame(), frames[0]);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(node->GetAnimationTime(), 0.0f);
}

// Only the parent is updated; the prop is reached as its child. The steps add up to 0.15, 0.25 and
// 0.35 s. At the last one "once" on its own would have ended, while the parent has wrapped to
// frame 0, so the indices agree only if the prop takes its time from the parent.
TEST_F(SpriteNodeTest, SyncedPropFollowsItsParentsTime) {
    SmartPtr<SpriteNode> parent(new SpriteNode());
    SpriteNode* prop = new SpriteNode();
    parent->AddChild(prop);
    parent->PlayAnimation("spin");
    prop->PlayAnimation("once");
    prop->SetSyncToParent(true);
    for (float dt : {0.15f, 0.1f, 0.1f}) {
        parent->Update(dt);
        EXPECT_EQ(prop->GetFrameIndex(), parent->GetFrameIndex()) << dt;
    }
}

TEST_F(SpriteNodeTest, UnloadingAFileLeavesPlayingSpritesValid) {
    SmartPtr<SpriteNode> node(new SpriteNode());
    node->PlayAnimation("spin");
    // The manager gives up its reference here, so the node must hold one of its own for the
    // animation to survive and go on stepping.
    AnimationManager::GetInstance().RemoveAnimationsWithTag(tag);
    ASSERT_NE(node->GetAnimation(), nullptr);
    node->Update(0.15f);
    EXPECT_EQ(node->GetSpriteFrame(), frames[1]);
}

TEST_F(SpriteNodeTest, QuadTurnsBy90AndTakesTheParentsOpacity) {
    SmartPtr<SceneNode> parent(new SceneNode());
    SpriteNode* sprite = new SpriteNode();
    parent->AddChild(sprite);
    sprite->SetSpriteFrame(frames[0]);
    sprite->SetRotation(90);
    sprite->SetColour(10, 20, 30, 255);
    sprite->SetOpacity(128);
    parent->SetOpacity(128);
    // The quad is built from the transform, so the transform has to be brought up to date first.
    sprite->UpdateTransform();
    sprite->UpdateQuad();
    const Gantry::UIVertex* v = sprite->GetVertices();
    // 90 * -182 = -16380 -> 49156: nearly, not exactly, a quarter turn.
    const float s = Gantry::SinAngle16(49156), c = Gantry::CosAngle16(49156);
    EXPECT_FLOAT_EQ(v[0].x, -32 * c + -32 * s);
    EXPECT_FLOAT_EQ(v[0].y, 32 * s + -32 * c);
    // Opacities multiply down the tree: 128 of 255 taken twice leaves about a quarter, 64. The
    // colour bytes are blue, green, red, which is why the 30 passed third comes out as r and the
    // 10 passed first as b.
    EXPECT_FLOAT_EQ(v[0].a, 64);
    EXPECT_FLOAT_EQ(v[0].r, 30);
    EXPECT_FLOAT_EQ(v[0].b, 10);
}

// A room file's rotation is any whole number and actions add to it: the turn
// is the low 16 bits of the truncated degrees x -182, and one that is not
// finite does not turn.
TEST_F(SpriteNodeTest, QuadTurnsByTheLow16BitsOfAnyRotation) {
    const float inf = std::numeric_limits<float>::infinity();
    // 2e7 x -182 is -3640000000, past the 32-bit range, and its low 16 bits are 512. The value for
    // 1e9 depends on multiplying in float: near 1.82e11 floats lie 16384 apart, so the product
    // rounds to -11108398 x 16384, whose low 16 bits are 32768. Exact whole-number arithmetic
    // would give 25600, so changing the type of the product breaks this case.
    const struct {
        float degrees;
        int32_t angle;
    } cases[] = {{90.0f, 49156}, {2e7f, 512}, {-2e7f, 65024},
                 {1e9f, 32768},  {inf, 0},    {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SmartPtr<SpriteNode> sprite(new SpriteNode());
        sprite->SetSpriteFrame(frames[0]);
        sprite->SetRotation(c.degrees);
        sprite->UpdateTransform();
        sprite->UpdateQuad();
        const Gantry::UIVertex* v = sprite->GetVertices();
        const float s = Gantry::SinAngle16(c.angle), co = Gantry::CosAngle16(c.angle);
        EXPECT_FLOAT_EQ(v[0].x, -32 * co + -32 * s) << c.degrees;
        EXPECT_FLOAT_EQ(v[0].y, 32 * s + -32 * co) << c.degrees;
    }
}

TEST_F(SpriteNodeTest, FrameLookupGuards) {
    Animation empty;
    float time = 0.5f;
    // An animation without frames has no valid index, whether the search starts at 0 or past the
    // end.
    EXPECT_EQ(empty.FrameIndexAt(0, time), Animation::kNoFrame);
    EXPECT_EQ(empty.FrameIndexAt(3, time), Animation::kNoFrame);

    // Random sounds: an empty list changes nothing; a list cycles.
    RecordingSoundOutput sound;
    auto spin = AnimationManager::GetInstance().FindAnimation("spin");
    spin->SetFrameRandomSounds(1, {});
    EXPECT_FALSE(spin->frames[1].randomSound);
    // Nothing may be recorded by this call, since the list compared at the end starts with the
    // first sound of {5, 6}. Despite the name, the sounds are taken in list order and start over
    // after the last.
    spin->PlayFrameSound(1);
    spin->SetFrameRandomSounds(1, {5, 6});
    spin->PlayFrameSound(1);
    spin->PlayFrameSound(1);
    spin->PlayFrameSound(1);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"click-1", "critical-hit", "click-1"}));
}

TEST_F(SpriteNodeTest, BadFilesLoadWhatTheyCanAndSaySo) {
    struct {
        const char* file;
        const char* message;  // a piece of the debug text
    } cases[] = {{"bad-no-frames.xml", "has no frames"},
                 {"bad-zero-loop.xml", "loops but ends at 0"},
                 {"bad-attributes.xml", "has no name"},
                 {"bad-not-xml.xml", "cannot read"}};
    for (auto c : cases) {
        g_spriteDebug.clear();
        auto previous = Gantry::SetDebugSink(&CaptureSpriteDebug);
        AnimationManager::GetInstance().LoadText(c.file, "", ReadFixture(c.file).c_str());
        // Restored inside the loop, before anything is checked, so later output does not go to the
        // capturing function. The animations of all four files stay loaded for the checks below.
        Gantry::SetDebugSink(previous);
        std::string all;
        for (auto& line : g_spriteDebug) all += line;
        EXPECT_NE(all.find(c.message), std::string::npos) << c.file << ": " << all;
    }
    // Missing attributes read as empty: the nameless animation is named by
    // the prefix alone; a frame without a sprite names no frame and is left
    // out, one without a time ends at 0.
    auto nameless = AnimationManager::GetInstance().FindAnimation("");
    ASSERT_TRUE(nameless);
    EXPECT_EQ(nameless->frames.size(), 1u);
    auto partial = AnimationManager::GetInstance().FindAnimation("partial");
    ASSERT_TRUE(partial);
    ASSERT_EQ(partial->frames.size(), 2u);
    EXPECT_EQ(partial->frames[0].spriteFrame.Get(), frames[1]);
    EXPECT_FLOAT_EQ(partial->frames[0].endTime, 0.0f);
    EXPECT_FLOAT_EQ(partial->frames[1].endTime, 0.3f);

    // The zero-length loop plays without hanging.
    SmartPtr<SpriteNode> node(new SpriteNode());
    ASSERT_TRUE(node->PlayAnimation("zero"));
    // Wrapping the time by taking off a length of 0 again and again would never finish, so this
    // update needs a guard in the node or the animation.
    node->Update(1.0f);
    node->Update(1.0f);
    EXPECT_EQ(node->GetFrameIndex(), 0);
    SmartPtr<SpriteNode> other(new SpriteNode());
    // An animation without frames still counts as found and played; the node simply has no frame
    // to show.
    EXPECT_TRUE(other->PlayAnimation("empty"));
    other->Update(0.5f);
    EXPECT_EQ(other->GetSpriteFrame(), nullptr);
}

}  // namespace

}  // namespace Tunemoor
