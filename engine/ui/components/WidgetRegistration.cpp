#include "engine/ui/components/WidgetRegistration.h"

#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentButton.h"
#include "engine/ui/components/ComponentScreen.h"
#include "engine/ui/components/ComponentSprite.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"
#include "engine/ui/components/ComponentWindow.h"
#include "engine/ui/components/TextObjectsRenderer.h"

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
    Register<ComponentButton>("ComponentButton");
    Register<ComponentButtonToggle>("ComponentButtonToggle");
    Register<ComponentButtonRadio>("ComponentButtonRadio");
    Register<ComponentModel>("ComponentModel");
    Register<ComponentQuad>("ComponentQuad");
    Register<ComponentScreen>("ComponentScreen");
    Register<ComponentExpandingItem>("ComponentExpandingItem");
    Register<ComponentTrigger>("ComponentTrigger");
    // Texts draw with the renderer's text blocks unless something else
    // (a test's stand-in) was installed first.
    if (!GetTextObjectFactory()) SetTextObjectFactory(&RendererTextObjects::Instance());
}

void HideScreen(Component* screen) {
    if (screen->IsA(kComponentScreenTypeId)) static_cast<ComponentScreen*>(screen)->BeginTransitionOut();
}

void TransitionFinished(ComponentScreen* screen) {
    UIManager::Instance().CompleteScreenTransition(screen);
}

void TransitionOut(Component* screen) {
    if (screen->IsA(kComponentScreenTypeId))
        static_cast<ComponentScreen*>(screen)->BeginTransitionOut(
            ComponentScreen::Callback(&TransitionFinished));
}

void FireTrigger(Component* component) {
    if (component->IsA(ComponentTrigger::StaticTypeInfo().typeId))
        static_cast<ComponentTrigger*>(component)->Fire();
}

}  // namespace

void RegisterWidgetComponents() {
    UIManager::SetWidgetRegistration(&RegisterAll);
    UIManager::WidgetOperations operations;
    operations.hideScreen = &HideScreen;
    operations.transitionOut = &TransitionOut;
    operations.fireTrigger = &FireTrigger;
    UIManager::SetWidgetOperations(operations);
}

}  // namespace Gantry
