/*
 * Builds a text console and a watch window out of child components and stretches them over the
 * viewport. The parts are looked up or created once, by whichever of InvalidateLayout, BindData or
 * UpdateLayout runs first, and the rest of the code works on the stored pointers, which may be
 * null. A typed line goes from the input through Submit to the DebuggerConsole, which prints back
 * through Print. DockChildren sets the static layout, while UpdateLayout moves the output text and
 * refreshes the watched state on each update.
 */
#include "engine/ui/components/ComponentDebugger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentButton.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTextInput.h"
#include "engine/ui/components/TextObjects.h"

namespace Gantry {

namespace {

constexpr size_t kMaxPrintLength = 2047;
const Colour kConsoleShade(0, 0, 0, 75);
const Colour kStroke(0, 0, 0, 255);
// The smallest input row, and its height in lines of the input's font.
constexpr float kMinRowFraction = 0.15f;
constexpr float kRowLines = 1.25f;
constexpr float kRowWithoutText = 50.0f;

// Null is accepted because a part that could not be built leaves its pointer null.
void Place(Component* c, float x, float y, float w, float h) {
    if (!c) return;
    c->SetProperty<Vector3>("position", Vector3{x, y, 0.0f});
    c->SetProperty<float>("width", w);
    c->SetProperty<float>("height", h);
}

void Stroke(Component* c) {
    if (!c) return;
    c->SetProperty<float>("strokeSize", 1.0f);
    c->SetProperty<Colour>("strokeColour", kStroke);
}

// Keeps the last `maxLines` lines of the text.
std::string LastLines(const std::string& text, size_t maxLines) {
    size_t lines = 0;
    // Scans backwards, so the cost depends on the lines kept and not on the whole text.
    for (size_t at = text.size(); at-- > 0;) {
        // A newline at the very end closes the last line instead of opening another. With "a\nb\n"
        // and maxLines 1, the newline at index 3 is skipped, the one at index 1 counts, and "b\n"
        // is returned.
        if (text[at] != '\n' || at + 1 == text.size()) continue;
        if (++lines == maxLines) return text.substr(at + 1);
    }
    return text;
}

}  // namespace

const ComponentTypeInfo& ComponentDebugger::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentDebugger", kComponentDebuggerTypeId,
                                        &ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentDebugger::ComponentDebugger() : ComponentDebugger(StaticTypeInfo()) {}

ComponentDebugger::ComponentDebugger(const ComponentTypeInfo& typeInfo) : ComponentVisual(typeInfo) {
    fontName_ = stringProperties_.GetOrCreate("fontName", AsciiString());
    fontSize_ = floatProperties_.GetOrCreate("fontSize", 10.0f);
    // The console reaches this component only through these two callbacks, so it needs no
    // knowledge of the text parts. It is owned here, and the callbacks point back at this object.
    console_ = std::make_unique<DebuggerConsole>(
        DebuggerConsole::Sink(this, &ComponentDebugger::Print),
        DebuggerConsole::FontSizeSetter(this, &ComponentDebugger::SetFontSize));
}

ComponentDebugger::~ComponentDebugger() = default;

// A child that already has the id and the right type is reused, so a layout can supply its own
// part. Otherwise the template is instantiated under the parent. A null parent gives null, which
// passes a missing panel on to the parts that belong inside it.
Component* ComponentDebugger::FindOrMake(Component* parent, const char* id, const char* type,
                                         uint32_t typeId) {
    if (!parent) return nullptr;
    Component* found = parent->FindChild(id);
    if (found && found->IsA(typeId)) return found;
    return UIManager::GetInstance().InstantiateTemplate(parent, type, id);
}

void ComponentDebugger::BuildParts() {
    auto visual = [](Component* c) {
        return c && c->IsA(kComponentVisualTypeId) ? static_cast<ComponentVisual*>(c) : nullptr;
    };
    auto text = [](Component* c) {
        return c && c->IsA(kComponentTextTypeId) ? static_cast<ComponentText*>(c) : nullptr;
    };
    // The panel has to come first, as the parent of the background, output, input and button. The
    // watch text hangs directly under this component instead.
    consolePanel_ = visual(FindOrMake(this, "console", "ComponentVisual", kComponentVisualTypeId));
    consoleBg_ = visual(FindOrMake(consolePanel_, "consoleBg", "ComponentVisual", kComponentVisualTypeId));
    output_ = text(FindOrMake(consolePanel_, "consoleOutput", "ComponentText", kComponentTextTypeId));
    inputBg_ = visual(FindOrMake(consolePanel_, "consoleInputBg", "ComponentVisual", kComponentVisualTypeId));
    // A "consoleInput" that is not a text input counts as missing.
    Component* input =
        FindOrMake(consolePanel_, "consoleInput", "ComponentTextInput", kComponentTextInputTypeId);
    input_ =
        input && input->IsA(kComponentTextInputTypeId) ? static_cast<ComponentTextInput*>(input) : nullptr;
    Component* enter =
        FindOrMake(consolePanel_, "consoleEnterBtn", "ComponentButton", kComponentButtonTypeId);
    enterButton_ =
        enter && enter->IsA(kComponentButtonTypeId) ? static_cast<ComponentButton*>(enter) : nullptr;
    watchText_ = text(FindOrMake(this, "debugTextComponent", "ComponentText", kComponentTextTypeId));

    for (Component* shade : {static_cast<Component*>(consoleBg_), static_cast<Component*>(inputBg_)})
        if (shade) shade->SetProperty<Colour>("colour", kConsoleShade);
    for (ComponentText* part : {output_, watchText_}) {
        if (!part) continue;
        part->SetProperty<bool>("localiseText", false);
        part->SetProperty<AsciiString>("alignment", AsciiString("topLeft"));
    }
    if (input_) {
        input_->SetProperty<bool>("localiseText", false);
        // The listeners are attached during the build, so partsBuilt_ also keeps them from being
        // added a second time.
        input_->OnInputEvent.AddListener(this, &ComponentDebugger::OnInputKey);
    }
    if (enterButton_) {
        enterButton_->SetProperty<AsciiString>("text", AsciiString("enter"));
        enterButton_->SetProperty<AsciiString>("texture", AsciiString("placeholder"));
        enterButton_->OnButtonPressed.AddListener(this, &ComponentDebugger::OnEnterPressed);
    }
    CopyFont();
    // Set even if some parts came out null. Building is not tried again, and the other methods
    // test each pointer before use.
    partsBuilt_ = true;
}

void ComponentDebugger::InvalidateLayout() {
    ComponentVisual::InvalidateLayout();
    if (!partsBuilt_) BuildParts();
}

void ComponentDebugger::FitToViewport() {
    Vector2 viewport = UIManager::GetInstance().GetViewportSize();
    SetPosition(Vector3{});
    SetSize(viewport.x, viewport.y);
}

void ComponentDebugger::CopyFont() {
    // The input is cast to its text base so that one loop can serve all three parts.
    for (ComponentText* part : {output_, static_cast<ComponentText*>(input_), watchText_}) {
        if (!part) continue;
        part->SetProperty<AsciiString>("fontName", fontName_->GetValue());
        part->SetProperty<float>("fontSize", fontSize_->GetValue());
    }
}

// Only the property is written here; OnPropertyChanged then hands the new size to the parts
// through CopyFont.
void ComponentDebugger::SetFontSize(float size) {
    fontSize_->SetValue(size);
}

void ComponentDebugger::BindData() {
    ComponentVisual::BindData();
    if (!partsBuilt_) BuildParts();
    FitToViewport();
    if (input_) input_->RequestFocus();
    // OnPropertyChanged ignores font changes made before loading, so the values bound by then are
    // copied here.
    CopyFont();
}

void ComponentDebugger::OnPropertyChanged(BindablePropertyBase& property) {
    ComponentVisual::OnPropertyChanged(property);
    if (!IsLoaded()) return;
    // The children are sized from this component's width and height, so a change of either needs a
    // new docking pass.
    if (&property == m_pWidth || &property == m_pHeight) InvalidateDocking();
    if (&property == fontName_ || &property == fontSize_) CopyFont();
}

// Splits the area into a console and a watch half, or lets both use the full width in full-screen
// mode. At 800 x 600 with a 90 high row, the split console is 400 wide, its output 510 high, the
// input 325 wide, and the button takes the last 75.
void ComponentDebugger::DockChildren() {
    const float w = GetWidth(), h = GetHeight();
    const bool full = console_->IsFullScreen();
    ITextBlock* inputBlock = input_ ? input_->GetTextBlock() : nullptr;
    // The row grows with the font but never falls below its share of the height. At h = 600 and a
    // line advance of 20 it is max(90, 25) = 90; an advance of 100 would make it 125.
    const float row = std::max(kMinRowFraction * h,
                               inputBlock ? kRowLines * inputBlock->GetLineAdvance() : kRowWithoutText);
    if (full)
        Place(watchText_, 0, 0, w, h - row);
    else
        Place(watchText_, w / 2, 0, w / 2, h);
    Stroke(watchText_);
    const float consoleWidth = full ? w : w / 2;
    for (Component* panel : {static_cast<Component*>(consolePanel_), static_cast<Component*>(consoleBg_)})
        Place(panel, 0, 0, consoleWidth, h);
    for (Component* blocker : {static_cast<Component*>(watchText_), static_cast<Component*>(consolePanel_)})
        if (blocker) blocker->SetProperty<bool>("blocksinputfromgame", true);
    const float outputHeight = h - row;
    Place(output_, 0, 0, consoleWidth, outputHeight);
    Stroke(output_);
    // In full-screen mode the watch text covers the same rectangle as the output, so only one of
    // them is shown.
    if (output_) output_->SetEnabled(!full);
    Place(input_, 0, outputHeight, consoleWidth - kEnterButtonWidth, row);
    Stroke(input_);
    Place(inputBg_, 0, outputHeight, consoleWidth - kEnterButtonWidth, row);
    Place(enterButton_, consoleWidth - kEnterButtonWidth, outputHeight, kEnterButtonWidth, row);
}

void ComponentDebugger::UpdateLayout(float dt) {
    ComponentVisual::UpdateLayout(dt);
    // While the debugger is switched off, neither building nor refreshing costs anything beyond
    // the base update.
    if (!GetUIDebugOptions().showDebugger) return;
    if (!partsBuilt_) BuildParts();
    // Repeated on each update so that the console follows a change of viewport size.
    FitToViewport();
    if (output_ && input_) {
        if (ITextBlock* block = output_->GetTextBlock()) {
            UIRect bounds = block->GetBounds();
            float consoleHeight = consolePanel_ ? consolePanel_->GetHeight() : GetHeight();
            // Replaces the y of 0 from DockChildren so that the text's last line rests on the
            // input row. With a 600 high panel, a 90 high input and 700 of text, y is -190 and the
            // oldest lines run off the top; 200 of text gives y = 310.
            output_->SetPosition(
                Vector3{0.0f, consoleHeight - input_->GetHeight() - (bounds.y1 - bounds.y0), 0.0f});
        }
    }
    const DebuggerWatch& watch = GetDebuggerWatch();
    if (!watchText_ || watch.path.IsEmpty() || watch.path.Length() >= DebuggerWatch::kMaxPathLength) return;
    Component* watched = UIManager::GetInstance().FindComponent(watch.path.CStr());
    // A path that matches no component leaves the last shown state in place.
    if (!watched) return;
    AsciiString state = console_->GetWatchMode() == DebuggerWatch::kAnimation
                            ? watched->DescribeAnimations(console_->GetWatchAnimation().CStr())
                            : watched->DumpState();
    watchText_->SetProperty<AsciiString>("text", state);
}

// The text property itself is the history: it is read back, extended and trimmed to
// kMaxOutputLines. Without an output part the text is dropped.
void ComponentDebugger::Print(const std::string& text) {
    if (!output_) return;
    std::string all = output_->FindProperty<AsciiString>("text")
                          ? std::string(output_->FindProperty<AsciiString>("text")->GetValue().CStr())
                          : std::string();
    all += text;
    output_->SetProperty<AsciiString>("text", AsciiString(LastLines(all, kMaxOutputLines).c_str()));
    InvalidateDocking();
}

void ComponentDebugger::PrintLine(const char* format, ...) {
    char buffer[kMaxPrintLength + 1];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer output to kMaxPrintLength characters and still terminates it. The
    // newline is added afterwards, so a cut line ends properly too.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Print(std::string(buffer) + "\n");
}

void ComponentDebugger::Submit() {
    if (!input_) return;
    // This is a copy, so the command can change the input while it runs without altering the line.
    const std::string line = input_->GetTypedText();
    if (line.empty()) return;
    console_->RunLine(line);
    input_->SetProperty<AsciiString>("text", AsciiString());
    // Emptied here too, or the keyboard keeps the old line and the next key
    // is typed after it; the field hands the empty text to the keyboard.
    input_->SetTypedText(std::string());
    InvalidateDocking();
}

// Only the submit key, pressed while the input has focus, is marked handled; other keys pass on
// untouched.
void ComponentDebugger::OnInputKey(Component*, uint16_t& inputCode, bool& handled) {
    if (inputCode != kSubmitInputCode || !input_ || !input_->HasFocus()) return;
    Submit();
    handled = true;
}

void ComponentDebugger::OnEnterPressed(Component*, bool&) {
    Submit();
}

}  // namespace Gantry
