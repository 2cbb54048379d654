// Hands the widget library's component types to the UI manager, which then
// registers their factories at every start and gives texts the renderer's
// text objects. Call once before the UI starts.
#pragma once

#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

void RegisterWidgetComponents();

// Registers T's factory under `name`. The factory is built on the first call,
// which registers it itself; later calls (after a manager reset) register the
// same factory again.
template <typename T>
void RegisterComponentType(const char* name) {
    struct Factory : ComponentFactoryFor<T> {
        using ComponentFactoryFor<T>::ComponentFactoryFor;
    };
    static Factory* factory = nullptr;
    if (!factory)
        factory = new Factory(name);
    else
        UIManager::GetInstance().RegisterComponentFactory(name, factory);
}

}  // namespace Gantry
