// The on-screen console for inspecting the live component tree: an output
// text, a one-line input with an "enter" button, and a watch window showing
// one watched component or animation, refreshed every frame. It builds its
// parts from child components and lays them out over the whole viewport.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/components/ComponentVisual.h"
#include "engine/ui/components/DebuggerConsole.h"

namespace Gantry {

class ComponentButton;
class ComponentText;
class ComponentTextInput;

class ComponentDebugger : public ComponentVisual {
public:
    // The input code of the key that submits a line.
    static constexpr uint16_t kSubmitInputCode = 29;
    // The output keeps this many of its last lines: it is laid out whole.
    static constexpr size_t kMaxOutputLines = 300;
    static constexpr float kEnterButtonWidth = 75.0f;

    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentDebugger();
    ~ComponentDebugger() override;

    void UpdateLayout(float dt) override;
    void InvalidateLayout() override;
    void BindData() override;
    void OnPropertyChanged(BindablePropertyBase& property) override;
    void DockChildren() override;

    void Print(const std::string& text);
    void PrintLine(const char* format, ...);
    // Runs the typed line.
    void Submit();

    const DebuggerConsole& GetConsole() const { return *console_; }
    ComponentText* GetOutput() const { return output_; }
    ComponentTextInput* GetInput() const { return input_; }
    ComponentText* GetWatchText() const { return watchText_; }

protected:
    // For consoles of types derived from this one.
    explicit ComponentDebugger(const ComponentTypeInfo& typeInfo);

private:
    void BuildParts();
    void FitToViewport();
    void CopyFont();
    void SetFontSize(float size);
    void OnInputKey(Component*, uint16_t& inputCode, bool& handled);
    void OnEnterPressed(Component*, bool& handled);
    Component* FindOrMake(Component* parent, const char* id, const char* type, uint32_t typeId);

    BindableProperty<AsciiString>* fontName_ = nullptr;
    BindableProperty<float>* fontSize_ = nullptr;
    std::unique_ptr<DebuggerConsole> console_;
    bool partsBuilt_ = false;

    ComponentVisual* consolePanel_ = nullptr;
    ComponentVisual* consoleBg_ = nullptr;
    ComponentText* output_ = nullptr;
    ComponentVisual* inputBg_ = nullptr;
    // A text input where the widget library has one, else a plain text.
    ComponentTextInput* input_ = nullptr;
    ComponentButton* enterButton_ = nullptr;
    ComponentText* watchText_ = nullptr;
};

}  // namespace Gantry
