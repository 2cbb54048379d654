// The sample screen compiled by the screen compiler reads back into the
// definition tree that the XML reader makes from its source, node by node.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DefinitionCompare.h"
#include "UITestSupport.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/definitions/UIScreenFile.h"
#include "tests/engine/ui/ScreenFileSupport.h"

using namespace Gantry;
using UITest::ExpectSameTree;

namespace {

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
        Start(UITest::CompilerUISettings(), "~iPhone");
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
    // As screens load: straight from the bytes, no records kept.
    ComponentDefinition loaded(1u);
    BinaryReader again(compiled.GetData(), compiled.GetSize(), kEndianSwapped);
    loaded.ReadScreenFile(again);
    EXPECT_EQ(ExpectSameTree(fromFile, loaded), 6);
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

    // A reset brings back the values the file gave, as loading left them,
    // not those the types start with; through an alias too.
    Component* title = screen->FindComponent("title");
    ASSERT_NE(title, nullptr);
    title->FindProperty<AsciiString>("text")->SetValue("Changed");
    screen->FindProperty<int32_t>("screenPriority")->SetValue(9);
    caption->FindProperty<AsciiString>("text")->SetValue("Quit");
    screen->Reset();
    EXPECT_EQ(title->FindProperty<AsciiString>("text")->GetValue(), "TUNEMOOR");
    EXPECT_EQ(screen->FindProperty<int32_t>("screenPriority")->GetValue(), 2);
    EXPECT_EQ(caption->FindProperty<AsciiString>("text")->GetValue(), "Play");
    EXPECT_EQ(screen->FindComponent("panel.play")->FindProperty<AsciiString>("text")->GetValue(), "Play");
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
