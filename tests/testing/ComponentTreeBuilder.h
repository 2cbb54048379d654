// Builds trees of UI components in code and steps them as the UI manager's
// frame does: UpdateLayout on every active component, depth first, with a
// hand-set time step, then Draw in the same order.
#pragma once

#include <initializer_list>
#include <utility>

#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Gantry::Testing {

// Sets a property the component has from its text form; false when it has none.
inline bool SetPropertyText(Component* component, const char* name, const char* text) {
    for (int32_t i = 0, n = component->GetPropertyCount(); i < n; ++i) {
        BindablePropertyBase* p = component->GetPropertyAt(i);
        if (p->GetName() == name) {
            p->SetValueFromText(text);
            return true;
        }
    }
    return false;
}

using PropertyTexts = std::initializer_list<std::pair<const char*, const char*>>;

class ComponentTreeBuilder {
public:
    // Components go under `root`, by default the UI manager's root of the moment.
    explicit ComponentTreeBuilder(Component* root = nullptr) : root_(root) {}

    // A component of a registered type, made through the UI manager's factory.
    Component* Add(const char* type, const char* id, Component* parent = nullptr,
                   PropertyTexts properties = {}) {
        Component* c = UIManager::GetInstance().CreateComponent(type);
        if (!c) return nullptr;
        c->SetId(id);
        for (auto& [name, text] : properties) SetPropertyText(c, name, text);
        (parent ? parent : Root())->AddChild(c);
        return c;
    }
    template <typename T>
    T* Add(const char* type, const char* id, Component* parent = nullptr, PropertyTexts properties = {}) {
        return static_cast<T*>(Add(type, id, parent, properties));
    }

    // Marks the tree loaded, as a screen is once it is built.
    void Load() {
        for (Component* c = Root()->GetFirstChild(); c; c = c->GetNextSibling()) c->FinishLoading();
        Root()->FinishLoading();
    }

    void Update(float dt) {
        Walk(Root(), [dt](Component* c) { c->UpdateLayout(dt); });
    }
    void Draw() {
        Walk(Root(), [](Component* c) { c->Draw(); });
    }
    void Frame(float dt) {
        Update(dt);
        Draw();
    }

    Component* Root() const { return root_ ? root_ : UIManager::GetInstance().GetRoot(); }

private:
    template <typename F>
    static void Walk(Component* c, const F& f) {
        if (!c->IsActive()) return;
        f(c);
        for (Component* child = c->GetFirstChild(); child; child = child->GetNextSibling()) Walk(child, f);
    }

    Component* root_;
};

}  // namespace Gantry::Testing
