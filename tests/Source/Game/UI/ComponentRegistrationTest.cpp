// The UI manager keeps the first factory registered under a type name: the
// game's types register early, and a later registration of the same name
// (the game object's own, after a reset) must not replace them.
#include <gtest/gtest.h>

#include "GameUIFixture.h"
#include "engine/ui/components/WidgetRegistration.h"

namespace Tunemoor {
namespace {

// Stand-ins for one game widget type made by two different factories.
class FirstTab : public Gantry::Component {};
class SecondTab : public Gantry::Component {};

class ComponentRegistrationTest : public GameUIFixture {};

TEST_F(ComponentRegistrationTest, ASecondComponentTabRegistrationKeepsTheFirst) {
    Gantry::ComponentFactoryFor<FirstTab> first("ComponentTab");
    Gantry::ComponentFactoryFor<SecondTab> second("ComponentTab");
    EXPECT_EQ(ui().FindFactory("ComponentTab"), &first);

    // A screen naming the type gets the first factory's component.
    files->Put("xml/ui/components/componenttab.xml", "<componentDefinition/>");
    PutScreen("Tabs", "<screen Id='Tabs'><component type='ComponentTab' Id='Tab'/></screen>");
    ASSERT_NE(ui().DisplayScreen("Tabs"), nullptr);
    Gantry::Component* tab = ui().FindComponent("Tabs.Tab");
    ASSERT_NE(tab, nullptr);
    EXPECT_NE(dynamic_cast<FirstTab*>(tab), nullptr);
    ui().RemoveScreen("Tabs");
}

}  // namespace
}  // namespace Tunemoor
