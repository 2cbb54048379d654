/*
 * Connects the UI manager to the concrete widget classes through plain function pointers: one
 * registers the component types, the others act on a screen or trigger known only as a Component.
 * RegisterWidgetComponents just installs these pointers; the types are registered when the manager
 * runs the installed callback. Each operation checks the component's type before it casts, so a
 * component of another type is left alone. When an outward transition started through
 * TransitionOut finishes, the screen is passed back to the manager singleton.
 */
#include "engine/ui/components/WidgetRegistration.h"

#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentButton.h"
#include "engine/ui/components/ComponentCredits.h"
#include "engine/ui/components/ComponentDebugger.h"
#include "engine/ui/components/ComponentScreen.h"
#include "engine/ui/components/ComponentSprite.h"
#include "engine/ui/components/ComponentSwipie.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTextInput.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentTimer.h"
#include "engine/ui/components/ComponentVisual.h"
#include "engine/ui/components/ComponentWindow.h"
#include "engine/ui/components/TextObjectsRenderer.h"

namespace Gantry {

namespace {

// "ComponentScreen" must keep this exact spelling: the definition code compares type names with it
// to decide whether a node is a screen.
void RegisterAll() {
    RegisterComponentType<ComponentVisual>("ComponentVisual");
    RegisterComponentType<ComponentTexture>("ComponentTexture");
    RegisterComponentType<ComponentSprite>("ComponentSprite");
    RegisterComponentType<ComponentWindow>("ComponentWindow");
    RegisterComponentType<ComponentText>("ComponentText");
    RegisterComponentType<ComponentButton>("ComponentButton");
    RegisterComponentType<ComponentButtonToggle>("ComponentButtonToggle");
    RegisterComponentType<ComponentButtonRadio>("ComponentButtonRadio");
    RegisterComponentType<ComponentGenericScrollingPane>("ComponentGenericScrollingPane");
    RegisterComponentType<ComponentScrollableSpace>("ComponentScrollableSpace");
    RegisterComponentType<ComponentSwipie>("ComponentSwipie");
    RegisterComponentType<ComponentSwipiePage>("ComponentSwipiePage");
    RegisterComponentType<ComponentCredits>("ComponentCredits");
    RegisterComponentType<ComponentModel>("ComponentModel");
    RegisterComponentType<ComponentQuad>("ComponentQuad");
    RegisterComponentType<ComponentTextInput>("ComponentTextInput");
    RegisterComponentType<ComponentScreen>("ComponentScreen");
    RegisterComponentType<ComponentExpandingItem>("ComponentExpandingItem");
    RegisterComponentType<ComponentDebugger>("ComponentDebugger");
    RegisterComponentType<ComponentTimer>("ComponentTimer");
    RegisterComponentType<ComponentTrigger>("ComponentTrigger");
    // Texts draw with the renderer's text blocks unless something else
    // (a test's stand-in) was installed first.
    if (!GetTextObjectFactory()) SetTextObjectFactory(&RendererTextObjects::GetInstance());
}

// Passes no callback, so unlike TransitionOut nothing here tells the manager when the transition
// ends. The pointer must not be null, since its type is asked first.
void HideScreen(Component* screen) {
    if (screen->IsA(kComponentScreenTypeId)) static_cast<ComponentScreen*>(screen)->BeginTransitionOut();
}

void TransitionFinished(ComponentScreen* screen) {
    UIManager::GetInstance().CompleteScreenTransition(screen);
}

// The manager is told only once the screen calls back, not when this returns.
void TransitionOut(Component* screen) {
    if (screen->IsA(kComponentScreenTypeId))
        static_cast<ComponentScreen*>(screen)->BeginTransitionOut(
            ComponentScreen::Callback(&TransitionFinished));
}

// The cast is valid only because of the type check before it.
void FireTrigger(Component* component) {
    if (component->IsA(ComponentTrigger::StaticTypeInfo().typeId))
        static_cast<ComponentTrigger*>(component)->Fire();
}

}  // namespace

// Both setters are static, so this needs no manager instance and can run before the manager is set
// up.
void RegisterWidgetComponents() {
    UIManager::SetWidgetRegistration(&RegisterAll);
    UIManager::WidgetOperations operations;
    operations.hideScreen = &HideScreen;
    operations.transitionOut = &TransitionOut;
    operations.fireTrigger = &FireTrigger;
    UIManager::SetWidgetOperations(operations);
}

}  // namespace Gantry
