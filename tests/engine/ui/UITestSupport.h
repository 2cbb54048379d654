// Stand-ins for widget classes the UI tests need before the widget library
// has them, and a fixture that gives every test a fresh UI manager.
#pragma once

#include <gtest/gtest.h>

#include "engine/render/RenderDevice.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace UITest {

// Only what the framework asks of a screen: its type id, its priority and
// string table, the removal event, and the load notification.
class ComponentScreen : public Gantry::Component {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo() {
        static const Gantry::ComponentTypeInfo info{"ComponentScreen", Gantry::kComponentScreenTypeId,
                                                    &Gantry::Component::StaticTypeInfo()};
        return info;
    }
    ComponentScreen() : Gantry::Component(StaticTypeInfo()) {
        GetOrCreateProperty<int32_t>("screenPriority", 0);
        GetOrCreateProperty<Gantry::AsciiString>("stringtable", Gantry::AsciiString());
        OnScreenRemoved.SetOwner(this);
        events_.emplace("OnScreenRemoved", &OnScreenRemoved);
    }
    void BindData() override {
        Gantry::Component::BindData();
        Gantry::UIManager::GetInstance().screenLoaded.Raise(this);
    }
    Gantry::UIEvent<Gantry::Component*> OnScreenRemoved;
};

class UIFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Gantry::UIManager::GetInstance().ResetForTests();
        Gantry::RenderDevice::GetInstance().SetViewSize(960, 640);
    }
    void TearDown() override { Gantry::UIManager::GetInstance().ResetForTests(); }

    // Starts the UI with the stand-in screen type registered.
    void Start(Gantry::UISettings settings = Gantry::UISettings(), const char* activeSku = "~base") {
        settings.loadDefaultTextures = 0;
        Start(settings, activeSku, true);
    }
    void Start(const Gantry::UISettings& settings, const char* activeSku, bool) {
        static Gantry::ComponentFactoryFor<ComponentScreen>* screenFactory = nullptr;
        delete screenFactory;
        screenFactory = new Gantry::ComponentFactoryFor<ComponentScreen>("ComponentScreen");
        Gantry::UIManager::GetInstance().Init(settings, activeSku);
    }
    Gantry::UIManager& ui() { return Gantry::UIManager::GetInstance(); }
};

}  // namespace UITest
