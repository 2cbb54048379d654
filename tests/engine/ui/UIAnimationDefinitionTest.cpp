/*
 * Checks the two ways an animation definition is filled: from XML through UiAnimationLoader, and
 * from a binary screen record through ReadScreenRecord. The XML tests share a fixture whose
 * component type supplies the property types, which decide the typed track each keyframe value
 * lands in. Both routes end in the same structure, tracks grouped by value type plus a list of
 * event keyframes, and the tests read that structure directly. One further test covers sorting and
 * removing keyframes on a single track.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/io/XmlDocument.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/animation/InterpolationCurves.h"
#include "engine/ui/animation/UIAnimationDefinition.h"
#include "engine/ui/definitions/UIScreenFile.h"

using namespace Gantry;

namespace {

class AnimationXmlTest : public ::testing::Test {
protected:
    // The property "alpha" exists only on the base definition, so a float track can appear only if
    // the lookup follows baseDefinition.
    AnimationXmlTest() : base("Base"), type("Button") {
        base.AddPropertyDefinition<float>("alpha");
        type.baseDefinition = &base;
        type.AddPropertyDefinition<int32_t>("count");
        type.AddPropertyDefinition<Vector3>("position");
        type.AddPropertyDefinition<Colour>("colour");
    }

    // The XML document is destroyed on return, so the definition must not depend on its text
    // afterwards. The component type belongs to the fixture and outlives the result.
    UIAnimationDefinition Load(const char* xml) {
        XmlDocument doc;
        EXPECT_TRUE(doc.Parse(xml)) << xml;
        UIAnimationDefinition d(&type);
        d.name = "Anim";
        UiAnimationLoader(d, doc.child("animation"));
        return d;
    }

    // The order matters: type points at base, and members are destroyed in reverse, so base goes
    // last.
    ComponentTypeDefinition base, type;
};

TEST_F(AnimationXmlTest, LoopNextAndGhostAttributes) {
    struct Case {
        const char* xml;
        int32_t loop;
        const char* next;
        uint32_t ghost;
    } cases[] = {
        {"<animation/>", 0, "", 0},
        {"<animation loop='forever'/>", -1, "", 0},
        {"<animation loop='Forever'/>", 0, "", 0},
        {"<animation loop='3'/>", 3, "", 0},
        {"<animation loop='2x' nextAnimation='Idle' hasGhostFrame='TRUE'/>", 2, "Idle", 1},
        {"<animation nextAnimation='' hasGhostFrame='yes'/>", 0, "", 0},
    };
    // Only the exact lower-case 'forever' gives -1; 'Forever' is read as a number and gives 0,
    // while '2x' keeps its leading 2. The ghost flag accepts 'TRUE' but not 'yes'.
    for (const Case& c : cases) {
        UIAnimationDefinition d = Load(c.xml);
        EXPECT_EQ(d.loopCount, c.loop) << c.xml;
        EXPECT_STREQ(d.nextAnimation.CStr(), c.next) << c.xml;
        EXPECT_EQ(d.hasGhostFrame, c.ghost) << c.xml;
    }
}

TEST_F(AnimationXmlTest, KeyframeTimes) {
    struct Case {
        const char* attributes;
        uint32_t ms;
    } cases[] = {
        {"timeMillis='250' time='9'", 250},
        {"timeMillis='' time='0.25'", 250},
        {"time='0.0005'", 1},
        {"time='-2'", 0},
        {"", 0},
        {"time='1e30'", UINT32_MAX},
    };
    // A non-empty timeMillis wins over time, which is in seconds: 0.25 becomes 250. Half a
    // millisecond rounds up to 1, negative times clamp to 0 and 1e30 saturates at the largest
    // uint32_t.
    for (const Case& c : cases) {
        // The time is read back through a track, so the keyframe needs one value of a known
        // property.
        std::string xml = std::string("<animation><keyframe ") + c.attributes +
                          "><keyframeValue property='alpha' value='1'/></keyframe></animation>";
        UIAnimationDefinition d = Load(xml.c_str());
        ASSERT_EQ(d.GetTracks<float>().size(), 1u) << xml;
        EXPECT_EQ(d.GetTracks<float>()[0].keyframes[0].timeMs, c.ms) << xml;
    }
}

TEST_F(AnimationXmlTest, KeyframeValuesFindTheirTypedTrack) {
    UIAnimationDefinition d = Load(R"(
<animation>
  <keyframe timeMillis='0'>
    <keyframeValue property='ALPHA' value='0.5' interpolation='EaseInQuad'/>
    <keyframeValue property='count'/>
    <keyframeValue property='position' value='1,2,3' interpolation='easeInQuad'/>
    <keyframeValue property='missing' value='1'/>
    <ghostKeyframe property='colour' interpolation='Snap'/>
    <other property='alpha'/>
  </keyframe>
  <keyframe timeMillis='100'>
    <keyframeValue property='ALPHA' value='1'/>
  </keyframe>
  <unknown/>
</animation>)");
    // Base-type properties count; the name keeps the text written.
    ASSERT_EQ(d.GetTracks<float>().size(), 1u);
    // The count of two below also shows that the <other> element added no keyframe, although it
    // names the same property.
    const auto& alpha = d.GetTracks<float>()[0];
    EXPECT_STREQ(alpha.propertyName.CStr(), "ALPHA");
    ASSERT_EQ(alpha.GetKeyframeCount(), 2u);
    // Curve names are stored as indices: 'EaseInQuad' is 14, and a keyframe without an
    // interpolation attribute gets 0.
    EXPECT_EQ(alpha.keyframes[0].interpolation, 14u);
    EXPECT_EQ(alpha.keyframes[0].value, 0.5f);
    EXPECT_EQ(alpha.keyframes[1].interpolation, 0u);
    EXPECT_EQ(alpha.keyframes[1].timeMs, 100u);

    ASSERT_EQ(d.GetTracks<int32_t>().size(), 1u);
    // A missing value attribute still makes a keyframe, filled with the default for the property's
    // type.
    EXPECT_EQ(d.GetTracks<int32_t>()[0].keyframes[0].value, GetDefaultIntPropertyValue());

    ASSERT_EQ(d.GetTracks<Vector3>().size(), 1u);
    const auto& pos = d.GetTracks<Vector3>()[0].keyframes[0];
    EXPECT_EQ(pos.interpolation, 0xFFFFFFFFu);  // curve names are case-sensitive
    // An unknown curve index behaves as linear, returning its input unchanged.
    EXPECT_EQ(Interpolate(pos.interpolation, 0.3f), 0.3f);
    EXPECT_EQ(pos.value.y, 2.0f);

    ASSERT_EQ(d.GetTracks<Colour>().size(), 1u);
    // A ghostKeyframe creates the track and sets its ghost curve but adds no keyframe, so a track
    // with a count of 0 is valid here.
    EXPECT_EQ(d.GetTracks<Colour>()[0].GetGhostInterpolation(), 3u);
    EXPECT_EQ(d.GetTracks<Colour>()[0].GetKeyframeCount(), 0u);
    EXPECT_TRUE(d.GetTracks<bool>().empty());
}

TEST_F(AnimationXmlTest, EventKeyframesMergeByTimeInDocumentOrder) {
    UIAnimationDefinition d = Load(R"(
<animation>
  <keyframeEvent time='1' type='sound' param='click'/>
  <keyframeEvent timeMillis='500' type='music' param='theme'/>
  <keyframeEvent timeMillis='1000'>
    <command name='SetProperty'><parameter value='this'/><parameter/></command>
    <command/>
  </keyframeEvent>
  <keyframeEvent timeMillis='2000' type='' param='x'/>
</animation>)");
    // Four elements give three keyframes, because time='1' and timeMillis='1000' are the same
    // moment. Order follows first appearance, so 1000 stays ahead of 500.
    ASSERT_EQ(d.eventKeyframes.size(), 3u);
    const auto& first = d.eventKeyframes[0];
    EXPECT_EQ(first.timeMs, 1000u);
    // One command comes from the type and param shorthand, then two from the later element's
    // children, including the one without a name.
    ASSERT_EQ(first.commands.size(), 3u);
    EXPECT_STREQ(first.commands[0].name.CStr(), "PlaySound");
    ASSERT_EQ(first.commands[0].parameters.size(), 1u);
    EXPECT_STREQ(first.commands[0].parameters[0].CStr(), "click");
    EXPECT_STREQ(first.commands[1].name.CStr(), "SetProperty");
    ASSERT_EQ(first.commands[1].parameters.size(), 2u);
    EXPECT_STREQ(first.commands[1].parameters[0].CStr(), "this");
    // A parameter without a value stays as an empty string, so the positions of its neighbours do
    // not shift.
    EXPECT_TRUE(first.commands[1].parameters[1].IsEmpty());
    EXPECT_TRUE(first.commands[2].name.IsEmpty());

    EXPECT_EQ(d.eventKeyframes[1].timeMs, 500u);
    ASSERT_EQ(d.eventKeyframes[1].commands.size(), 1u);
    // The 'music' type still yields one command, but under this placeholder name instead of
    // "PlaySound".
    EXPECT_STREQ(d.eventKeyframes[1].commands[0].name.CStr(), "~EMPTY~");
    // Neither a usable type nor commands: a timed keyframe without commands.
    EXPECT_EQ(d.eventKeyframes[2].timeMs, 2000u);
    EXPECT_TRUE(d.eventKeyframes[2].commands.empty());
}

TEST(UIAnimationTrackDefinitionTest, SortAndRemoveKeyframes) {
    UIAnimationTrackDefinition<int32_t> track;
    EXPECT_EQ(track.typeCode, PropertyTraits<int32_t>::kType);
    // Each value equals its time, so a value read later tells which keyframe it came from.
    for (uint32_t t : {300u, 100u, 200u}) track.keyframes.emplace_back(t, 0u, static_cast<int32_t>(t));
    track.SortKeyframes();
    EXPECT_EQ(track.GetKeyframe(0)->timeMs, 100u);
    EXPECT_EQ(track.GetKeyframe(2)->timeMs, 300u);
    EXPECT_EQ(track.GetKeyframe(3), nullptr);
    track.RemoveKeyframe(0);
    // An index past the end changes nothing. Only the keyframe at 100 is gone, which leaves 200 in
    // front.
    track.RemoveKeyframe(7);
    ASSERT_EQ(track.GetKeyframeCount(), 2u);
    EXPECT_EQ(track.keyframes[0].value, 200);
}

// The length passed to Assign leaves out the terminating zero.
BinaryString AnimationStr(const char* text) {
    BinaryString s;
    s.Assign(text, static_cast<uint32_t>(std::strlen(text)));
    return s;
}

TEST(UIAnimationScreenRecordTest, TracksKeyframesAndEventsAreCopied) {
    UIAnimationRecord record;
    record.loopCount = 2;
    record.nextAnimation = AnimationStr("Next");
    record.hasGhostFrame = 5;
    UITrackRecord<float> a;
    a.propertyName = AnimationStr("alpha");
    a.ghostInterpolation = 4;
    a.keyframes.push_back({kScreenTagKeyframe, 0, 38, 0.0f});
    a.keyframes.push_back({kScreenTagKeyframe, 100, 39, 0.5f});
    // The copy keeps the name "alpha", which makes b a second track for the same property.
    UITrackRecord<float> b = a;
    b.ghostInterpolation = 9;
    b.keyframes = {{kScreenTagKeyframe, 200, 0xFFFFFFFFu, 1.0f}};
    UITrackRecord<float> empty;
    empty.propertyName = AnimationStr("scale");
    record.floatTracks = {a, empty, b};
    UITrackRecord<UIColourRecord> c;
    c.propertyName = AnimationStr("colour");
    c.keyframes.push_back({kScreenTagKeyframe, 0, 0, {255.9f, 256.0f, -1.0f, 1e30f}});
    record.colourTracks = {c};
    UITrackRecord<uint32_t> flag;
    flag.propertyName = AnimationStr("enabled");
    flag.keyframes.push_back({kScreenTagKeyframe, 0, 0, 7u});
    record.boolTracks = {flag};
    UIEventKeyframeRecord bare;
    bare.time = 950;
    record.eventTrack.keyframes.push_back(bare);

    // No component type is needed here, since the record already separates its tracks by value
    // type.
    UIAnimationDefinition d;
    d.ReadScreenRecord(record);
    EXPECT_EQ(d.loopCount, 2);
    EXPECT_STREQ(d.nextAnimation.CStr(), "Next");
    // The flag keeps its raw value 5 and is not reduced to 0 or 1.
    EXPECT_EQ(d.hasGhostFrame, 5u);
    // Same name twice: one track, keyframes of both in file order, the later
    // ghost curve; tracks without keyframes are dropped.
    ASSERT_EQ(d.GetTracks<float>().size(), 1u);
    const auto& alpha = d.GetTracks<float>()[0];
    EXPECT_EQ(alpha.GetGhostInterpolation(), 9u);
    ASSERT_EQ(alpha.keyframes.size(), 3u);
    EXPECT_EQ(alpha.keyframes[0].interpolation, 38u);
    // Index 38 passes through unchanged, but 39 turns into 0xFFFFFFFF, the value an unknown curve
    // name gets from XML.
    EXPECT_EQ(alpha.keyframes[1].interpolation, 0xFFFFFFFFu);
    EXPECT_EQ(alpha.keyframes[2].interpolation, 0xFFFFFFFFu);
    EXPECT_EQ(alpha.keyframes[2].timeMs, 200u);

    const Colour& colour = d.GetTracks<Colour>()[0].keyframes[0].value;
    // The fraction of 255.9 is cut off, and 256 keeps only its low 8 bits, which are 0.
    EXPECT_EQ(colour.r, 255);
    EXPECT_EQ(colour.g, 0);
    EXPECT_EQ(colour.b, 255);  // -1 keeps its low 8 bits
    EXPECT_EQ(colour.a, 0);    // out of range: no undefined conversion
    // Any non-zero stored number reads as true; here it is 7.
    EXPECT_TRUE(d.GetTracks<bool>()[0].keyframes[0].value);

    ASSERT_EQ(d.eventKeyframes.size(), 1u);
    EXPECT_EQ(d.eventKeyframes[0].timeMs, 950u);
    EXPECT_TRUE(d.eventKeyframes[0].commands.empty());
}

}  // namespace
