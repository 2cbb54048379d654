// A fresh UI manager with two screens made from compiled screen files.
#pragma once

#include <string>

#include "engine/ui/ScreenFileSupport.h"
#include "engine/ui/UIFileSupport.h"
#include "engine/ui/UITestSupport.h"

namespace Tunemoor {

class GameUIFixture : public UITest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        files = &UITest::MemoryFiles::Mount();
        // Lies below the project folder set next, and gives the two screen properties their types,
        // int and bool.
        files->Put("xml/ui/components/componentscreen.xml",
                   "<componentDefinition><propertyDefinition name='screenPriority' type='int'/>"
                   "<propertyDefinition name='enabled' type='bool'/></componentDefinition>");
        Gantry::UISettings settings;
        settings.projectFolder = "xml/ui";
        settings.baseSku = "~iPhone";
        settings.skus["~iPhone"] = Gantry::SkuEntry{"~iPhone", "~iPhone", 960, 640};
        Start(settings, "~iPhone");
        PutScreen("Shop",
                  "<screen Id='Shop'><component type='Component' Id='Panel'>"
                  "<component type='Component' Id='Buy'/></component></screen>");
        PutScreen("AssignMusicians",
                  "<screen Id='AssignMusicians'><component type='Component' Id='List'/></screen>");
    }
    void TearDown() override {
        // The base is torn down first, while the files are still mounted, so SetUp is undone in
        // reverse order.
        UIFixture::TearDown();
        UITest::MemoryFiles::Unmount(*files);
    }
    // Stores the compiled form under the project folder, so Shop becomes
    // xml/ui/screens/Shop.uiscreen, the name being used as it stands.
    void PutScreen(const char* name, const std::string& xml) {
        std::string bytes = UITest::CompileScreenXml(xml);
        // A failed assertion leaves this helper alone and stores nothing; the caller carries on
        // unless it checks for a fatal failure.
        ASSERT_FALSE(bytes.empty()) << xml;
        files->Put(std::string("xml/ui/screens/") + name + ".uiscreen", bytes);
    }
    UITest::MemoryFiles* files = nullptr;
};

}  // namespace Tunemoor
