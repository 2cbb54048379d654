// The sample screen compiled by the screen compiler reads back into the
// definition tree that the XML reader makes from its source, node by node.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "UITestSupport.h"
#include "engine/core/BinaryStream.h"
#include "engine/core/FileSystem.h"
#include "engine/core/StdioFileSource.h"
#include "engine/core/XmlDocument.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/definitions/UIScreenFile.h"

using namespace Gantry;

namespace {

std::string Describe(const ComponentDefinition& node) {
    std::string path;
    for (const ComponentDefinition* n = &node; n; n = n->parent)
        path = "/" + std::string(n->id.CStr()) + path;
    return path;
}

template <typename T>
void ExpectSameHolder(const SkuValueHolderBase& a, const SkuValueHolderBase& b, const std::string& where) {
    const auto& x = static_cast<const SkuValueHolder<T>&>(a);
    const auto& y = static_cast<const SkuValueHolder<T>&>(b);
    ASSERT_EQ(x.GetValueCount(), y.GetValueCount()) << where;
    x.ForEachValue([&](const SkuEntry* sku, const T& value) {
        const T* other = y.Find(sku);
        ASSERT_NE(other, nullptr) << where << " " << sku->name.CStr();
        EXPECT_TRUE(PropertyTraits<T>::Equal(value, *other)) << where << " " << sku->name.CStr();
    });
}

void ExpectSameValues(const SkuValueHolderBase& a, const SkuValueHolderBase& b, const std::string& where) {
    ASSERT_EQ(a.GetTypeNumber(), b.GetTypeNumber()) << where;
    switch (a.GetTypeNumber()) {
        case kPropertyTypeBool:
            ExpectSameHolder<bool>(a, b, where);
            break;
        case kPropertyTypeString:
            ExpectSameHolder<AsciiString>(a, b, where);
            break;
        case kPropertyTypeVector3:
            ExpectSameHolder<Vector3>(a, b, where);
            break;
        case kPropertyTypeVector2:
            ExpectSameHolder<Vector2>(a, b, where);
            break;
        case kPropertyTypeFloat:
            ExpectSameHolder<float>(a, b, where);
            break;
        case kPropertyTypeRotation:
            ExpectSameHolder<Rotation>(a, b, where);
            break;
        case kPropertyTypeInt:
            ExpectSameHolder<int32_t>(a, b, where);
            break;
        case kPropertyTypeColour:
            ExpectSameHolder<Colour>(a, b, where);
            break;
        default:
            ADD_FAILURE() << where;
    }
}

template <typename T>
void ExpectSameTracks(const UIAnimationDefinition& a, const UIAnimationDefinition& b,
                      const std::string& where) {
    const auto& x = a.GetTracks<T>();
    const auto& y = b.GetTracks<T>();
    ASSERT_EQ(x.size(), y.size()) << where;
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i].propertyName, y[i].propertyName) << where;
        EXPECT_EQ(x[i].ghostInterpolation, y[i].ghostInterpolation) << where;
        ASSERT_EQ(x[i].keyframes.size(), y[i].keyframes.size()) << where;
        for (size_t k = 0; k < x[i].keyframes.size(); ++k) {
            EXPECT_EQ(x[i].keyframes[k].timeMs, y[i].keyframes[k].timeMs) << where;
            EXPECT_EQ(x[i].keyframes[k].interpolation, y[i].keyframes[k].interpolation) << where;
            EXPECT_TRUE(PropertyTraits<T>::Equal(x[i].keyframes[k].value, y[i].keyframes[k].value)) << where;
        }
    }
}

void ExpectSameCommands(const EventCommandList& a, const EventCommandList& b,
                        const std::string& where) {
    ASSERT_EQ(a.size(), b.size()) << where;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name) << where;
        EXPECT_EQ(a[i].parameters, b[i].parameters) << where;
    }
}

void ExpectSameAnimation(const UIAnimationDefinition& a, const UIAnimationDefinition& b,
                         const std::string& where) {
    EXPECT_EQ(a.name, b.name) << where;
    EXPECT_EQ(a.skuName, b.skuName) << where;
    EXPECT_EQ(a.loopCount, b.loopCount) << where;
    EXPECT_EQ(a.nextAnimation, b.nextAnimation) << where;
    EXPECT_EQ(a.hasGhostFrame, b.hasGhostFrame) << where;
    EXPECT_EQ(a.ownerType, b.ownerType) << where;
    ExpectSameTracks<bool>(a, b, where);
    ExpectSameTracks<AsciiString>(a, b, where);
    ExpectSameTracks<Vector3>(a, b, where);
    ExpectSameTracks<Vector2>(a, b, where);
    ExpectSameTracks<float>(a, b, where);
    ExpectSameTracks<Rotation>(a, b, where);
    ExpectSameTracks<int32_t>(a, b, where);
    ExpectSameTracks<Colour>(a, b, where);
    ASSERT_EQ(a.eventKeyframes.size(), b.eventKeyframes.size()) << where;
    for (size_t i = 0; i < a.eventKeyframes.size(); ++i) {
        EXPECT_EQ(a.eventKeyframes[i].timeMs, b.eventKeyframes[i].timeMs) << where;
        ExpectSameCommands(a.eventKeyframes[i].commands, b.eventKeyframes[i].commands, where);
    }
}

int ExpectSameTree(const ComponentDefinition& a, const ComponentDefinition& b) {
    const std::string where = Describe(a);
    EXPECT_EQ(a.typeName, b.typeName) << where;
    EXPECT_EQ(a.typeDefinition, b.typeDefinition) << where;
    EXPECT_EQ(a.id, b.id) << where;
    EXPECT_EQ(a.instanceFlag, b.instanceFlag) << where;
    EXPECT_EQ(a.isScreen, b.isScreen) << where;
    if (a.isScreen) {
        EXPECT_EQ(a.version, b.version) << where;
    }
    EXPECT_EQ(a.properties.size(), b.properties.size()) << where;
    for (const PropertyEntry& entry : a.properties) {
        const SkuValueHolderBase* other = b.FindValues(entry.name.CStr(), entry.holder->GetTypeNumber());
        if (!other) {
            ADD_FAILURE() << where << " lost " << entry.name.CStr();
            continue;
        }
        ExpectSameValues(*entry.holder, *other, where + "." + entry.name.CStr());
    }
    EXPECT_EQ(a.animations.size(), b.animations.size()) << where;
    for (size_t i = 0; i < std::min(a.animations.size(), b.animations.size()); ++i) {
        EXPECT_EQ(a.animations[i].first, b.animations[i].first) << where;
        EXPECT_EQ(a.animations[i].second.size(), b.animations[i].second.size()) << where;
        for (size_t v = 0; v < std::min(a.animations[i].second.size(), b.animations[i].second.size()); ++v)
            ExpectSameAnimation(a.animations[i].second[v], b.animations[i].second[v], where);
    }
    EXPECT_EQ(a.events.size(), b.events.size()) << where;
    for (size_t i = 0; i < std::min(a.events.size(), b.events.size()); ++i) {
        EXPECT_EQ(a.events[i].first, b.events[i].first) << where;
        ExpectSameCommands(a.events[i].second, b.events[i].second, where);
    }
    EXPECT_EQ(a.children.size(), b.children.size()) << where;
    int nodes = 1;
    for (size_t i = 0; i < std::min(a.children.size(), b.children.size()); ++i)
        nodes += ExpectSameTree(*a.children[i], *b.children[i]);
    return nodes;
}

class ScreenRoundTrip : public UITest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        for (const char* folder : {TUNEMOOR_SOURCE_DIR "/data", TUNEMOOR_BUNDLE_DIR}) {
            auto* source = new StdioFileSource();
            source->SetBasePath(folder, true);
            FileSystem::GetInstance().AddSource(source, 0, 900);
            mounts.push_back(source);
        }
        UISettings settings;
        settings.projectFolder = "xml/ui";
        settings.baseSku = "~iPhone";
        settings.skus["~iPhone"] = SkuEntry{"~iPhone", "~iPhone", 960, 640};
        settings.designWidth = 960;
        settings.designHeight = 640;
        Start(settings, "~iPhone");
    }
    void TearDown() override {
        UIFixture::TearDown();
        for (FileSource* source : mounts) FileSystem::GetInstance().RemoveSource(source);
    }
    std::vector<FileSource*> mounts;
};

TEST_F(ScreenRoundTrip, CompiledSampleReadsBackAsItsXml) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFile("xml/ui/screens/samplemenu.xml"));
    ComponentDefinition fromXml;
    ASSERT_TRUE(fromXml.ReadXml(doc.document_element(), 0));

    File compiled("xml/ui/screens/samplemenu.uiscreen");
    ASSERT_TRUE(compiled.ReadAll()) << "the build compiles the sample screens";
    UIScreenFile records;
    BinaryReader reader(compiled.GetData(), compiled.GetSize(), kEndianSwapped);
    records.Read(reader);
    ComponentDefinition fromFile(1u);
    fromFile.BuildFromScreenFile(records);

    EXPECT_EQ(ExpectSameTree(fromXml, fromFile), 6);
    // The things the sample exists to carry made it through.
    ASSERT_EQ(fromFile.FindAnimationSet("intro")->size(), 1u);
    EXPECT_NE(fromFile.FindAnimation("intro"), nullptr);
    EXPECT_EQ(fromFile.children[1]->children[0]->events.size(), 1u);
    EXPECT_EQ(fromFile.FindValues<float>("height")->GetValueCount(), 1u);

    // And the manager loads it as a screen whose buttons show their captions
    // through the caption child the button type declares.
    Component* screen = ui().LoadScreen("samplemenu");
    ASSERT_NE(screen, nullptr);
    Component* caption = screen->FindComponent("panel.play.btnText");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->FindProperty<AsciiString>("text")->GetValue(), "Play");
    EXPECT_EQ(screen->FindProperty<int32_t>("screenPriority")->GetValue(), 2);
    // Animations of the nodes are made on the components built from them.
    Component* logo = screen->FindComponent("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->HasAnimation("spin"));
    EXPECT_TRUE(screen->HasAnimation("intro"));
    screen->SetEnabled(true);
    EXPECT_GT(ui().PlayAnimationOnScreens("spin"), 1.9f);
    EXPECT_TRUE(logo->IsAnimationPlaying("spin", false));
    logo->Reset();
    EXPECT_FALSE(logo->IsAnimationPlaying("spin", false));
}

TEST_F(ScreenRoundTrip, ABareScreenCompilesToTheMinimalFile) {
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse("<screen/>"));
    ComponentDefinition root;
    ASSERT_TRUE(root.ReadXml(doc.document_element(), 0));
    UIScreenFile file;
    BuildScreenFile(root, file);
    BinaryWriter writer(kEndianSwapped);
    file.Write(writer);
    EXPECT_EQ(writer.GetSize(), 324u);
    UIScreenFile back;
    BinaryReader reader(writer.GetData(), writer.GetSize(), kEndianSwapped);
    back.Read(reader);
    ASSERT_EQ(back.components.size(), 1u);
    ASSERT_EQ(back.typeNames.size(), 1u);
    EXPECT_EQ(back.typeNames[0], "ComponentScreen");
}

}  // namespace
