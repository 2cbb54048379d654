#include "engine/ui/components/WidgetRegistration.h"

#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentScreen.h"
#include "engine/ui/components/ComponentSprite.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"
#include "engine/ui/components/ComponentWindow.h"

namespace Gantry {

namespace {

template <typename T>
void Register(const char* name) {
    // Built without registering itself: the manager may have been reset since.
    struct Factory : ComponentFactoryFor<T> {
        using ComponentFactoryFor<T>::ComponentFactoryFor;
    };
    static Factory* factory = nullptr;
    if (!factory)
        factory = new Factory(name);
    else
        UIManager::Instance().RegisterComponentFactory(name, factory);
}

void RegisterAll() {
    Register<ComponentVisual>("ComponentVisual");
    Register<ComponentTexture>("ComponentTexture");
    Register<ComponentSprite>("ComponentSprite");
    Register<ComponentWindow>("ComponentWindow");
    Register<ComponentText>("ComponentText");
    Register<ComponentModel>("ComponentModel");
    Register<ComponentQuad>("ComponentQuad");
    Register<ComponentScreen>("ComponentScreen");
    Register<ComponentTrigger>("ComponentTrigger");
}

}  // namespace

void RegisterWidgetComponents() {
    UIManager::SetWidgetRegistration(&RegisterAll);
}

}  // namespace Gantry
