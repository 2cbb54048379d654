/*
 * Drives the debugger console the way a user does: a line is put into the input field and
 * submitted, and the text added to the output is compared character for character. The fixture
 * builds a small tree for the commands to walk and remembers how much output it has already handed
 * out. Commands share the console's current path, so the order of lines within a test matters. The
 * last tests open the console through the UI's own debugger screen and switch the shared options
 * off again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/platform/input/Keyboard.h"
#include "engine/ui/components/ComponentDebugger.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTextInput.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;

namespace {

class Debugger : public WidgetTest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The watch belongs to the process and outlives a test, so it is reset here and again in
        // TearDown.
        GetDebuggerWatch() = DebuggerWatch();
        screen = tree.Add("ComponentScreen", "menu");
        tree.Add("ComponentVisual", "panel", screen);
        tree.Add("ComponentText", "title", screen->FindChild("panel"));
        debugger = tree.Add<ComponentDebugger>("ComponentDebugger", "uidebuggerComponent", screen);
        tree.Load();
        // A fatal failure in SetUp keeps the test body from running, and the bodies use the input
        // and output without checking them.
        ASSERT_NE(debugger->GetInput(), nullptr);
        ASSERT_NE(debugger->GetOutput(), nullptr);
        Output();  // forget what loading printed
    }
    void TearDown() override {
        GetDebuggerWatch() = DebuggerWatch();
        WidgetFixture::TearDown();
    }
    // Types the line, submits it and returns what it printed.
    std::string Type(const std::string& line) {
        debugger->GetInput()->SetTypedText(line);
        debugger->Submit();
        return Output();
    }
    // Returns what was printed since the last call and moves the mark to the end: with 20
    // characters seen and 26 present, the last 6 come back. The min keeps substr within range if
    // the output has become shorter. Once old lines are dropped from the front the mark no longer
    // fits, so the test that overflows the output reads the property itself.
    std::string Output() {
        std::string all = debugger->GetOutput()->FindProperty<AsciiString>("text")->GetValue().CStr();
        std::string fresh = all.substr(std::min(seen, all.size()));
        seen = all.size();
        return fresh;
    }

    Component* screen = nullptr;
    ComponentDebugger* debugger = nullptr;
    size_t seen = 0;
};

// The rows run in order on one console: "CD .." lands on the root because the row before it went
// to .menu. The echo repeats the line exactly as typed, double spaces included. A line of spaces
// is echoed and runs nothing.
TEST_F(Debugger, WordsSplitOnRunsOfSpacesAndCommandsIgnoreCase) {
    struct Case {
        const char* line;
        const char* printed;
    } cases[] = {
        {"cd  .menu", "user>cd  .menu\ncdir to .menu\n"},
        {"CD ..", "user>CD ..\nCurrent path: .\n"},
        {"   ", "user>   \n"},
        {"frobnicate now", "user>frobnicate now\nSorry, command not recognized: frobnicate\n"},
        {"help ls", "user>help ls\nSorry, the documentation for command 'ls' has not been written yet.\n"},
        {"profile",
         "user>profile\nSorry, profiling is not enabled on this build. Please enable profiling, and try "
         "again.\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Type(c.line), c.printed) << c.line;
    // An empty line is not even echoed, unlike the line of spaces above.
    EXPECT_EQ(Type(""), "");
}

// Stands in for the platform keyboard: a key proposes the keyboard's whole
// text with the key added, as the platform's does.
class TypingKeyboard : public Keyboard {
public:
    // The object registers itself as the keyboard for as long as it lives, so a test declares it
    // before editing begins.
    TypingKeyboard() { SetInstanceForTests(this); }
    ~TypingKeyboard() override { SetInstanceForTests(nullptr); }
    void Open(const char* t, int32_t) override {
        open = true;
        text = t;
    }
    void Close() override { open = false; }
    void SetText(const char* t) override { text = t; }
    bool IsOpen() const override { return open; }
    void Press(const std::string& keys) {
        const std::string whole = text + keys;
        // A callback that returns false refuses the proposed text, and the keyboard keeps its old
        // one. Without a callback the text is taken as it is.
        if (GetTextChangedCallback() && !GetTextChangedCallback().Invoke(whole.c_str())) return;
        text = whole;
    }

    bool open = false;
    std::string text;
};

TEST_F(Debugger, ASubmittedLineLeavesTheFieldAndTheKeyboardEmpty) {
    TypingKeyboard keyboard;
    ComponentTextInput* field = debugger->GetInput();
    field->BeginEdit();
    ASSERT_TRUE(keyboard.open);

    keyboard.Press("ls");
    debugger->Submit();
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // output begins with the echo and leaves the listing after it unchecked.
    EXPECT_EQ(Output().rfind("user>ls\n", 0), 0u);
    // The field and the keyboard are compared after an update, which gives the emptied text time
    // to reach both.
    ui().Update(1.0f / 60.0f);
    EXPECT_EQ(field->GetTypedText(), "");
    EXPECT_EQ(keyboard.text, "");
    EXPECT_EQ(field->FindProperty<AsciiString>("text")->GetValue(), AsciiString(""));

    // A key is added to the keyboard's whole text. Had "ls" stayed behind, this press would submit
    // "lsh" and the echo would differ.
    keyboard.Press("h");
    debugger->Submit();
    EXPECT_EQ(Output().rfind("user>h\n", 0), 0u);
}

TEST_F(Debugger, CdWalksTheTreeFromTheRoot) {
    EXPECT_EQ(Type("cd menu"), "user>cd menu\ncdir to .menu\n");
    EXPECT_EQ(Type("cd panel"), "user>cd panel\ncdir to .menu.panel\n");
    // A failed cd leaves the current path alone: the ".." that follows still starts from
    // .menu.panel and reaches .menu.
    EXPECT_EQ(Type("cd nowhere"), "user>cd nowhere\nSorry, path not found: .menu.panel.nowhere\n");
    EXPECT_EQ(Type("cd .."), "user>cd ..\nCurrent path: .menu\n");
    // The command holds a single backslash, which goes straight to the root.
    EXPECT_EQ(Type("cd \\"), "user>cd \\\nCurrent path: .\n");
    EXPECT_EQ(debugger->GetConsole().GetCurrentPath(), ".");
}

// Longer type names are cut and shorter ones padded to 14 characters: ComponentVisual has 15 and
// loses its last letter, while "root" gets ten spaces. The count at the end covers the two
// children and leaves out the "." and ".." entries; "title" is missing because it sits one level
// deeper.
TEST_F(Debugger, LsFitsTypeNamesInFourteenCharacters) {
    Type("cd .menu");
    std::string printed = Type("ls");
    EXPECT_EQ(printed,
              "user>ls\n"
              "Current path: .menu\n"
              "  <root          >   .\n"
              "  <parent        >  ..\n"
              "  <ComponentVisua>  panel\n"
              "  <ComponentDebug>  uidebuggerComponent\n"
              "Current path: .menu, child node count: 2\n");
}

TEST_F(Debugger, SetRefusesFontSizesThatAreNotPositiveNumbers) {
    // The refusals below end with this text, while a successful set prints none of it.
    const std::string usage =
        "usage: set <property> <value>\n       eg:\n       set fontSize 5        Sets the console font size "
        "to "
        "5.\n";
    EXPECT_EQ(Type("set fontsize 0"),
              "user>set fontsize 0\nset property fontsize to 0\nSorry, cannot set font size "
              "to 0. Value must be numeric and greater than zero.\n" +
                  usage);
    // The property name is matched without regard to case but printed back as it was typed.
    EXPECT_EQ(Type("set FONTSIZE big"),
              "user>set FONTSIZE big\nset property FONTSIZE to big\nSorry, cannot set font "
              "size to big. Value must be numeric and greater than zero.\n" +
                  usage);
    EXPECT_EQ(Type("set colour 3"),
              "user>set colour 3\nset property colour to 3\nSorry, unrecognized property "
              "'colour'.\nAvailable properties:\n  fontsize\n" +
                  usage);
    EXPECT_EQ(Type("set"), "user>set\nset command with no parameters.\n" + usage);
    EXPECT_EQ(Type("set fontSize 14"), "user>set fontSize 14\nset property fontSize to 14\n");
    // The size is applied to the output text component, so that is where it is read.
    EXPECT_FLOAT_EQ(debugger->GetOutput()->FindProperty<float>("fontSize")->GetValue(), 14.0f);
}

TEST_F(Debugger, WatchStoresAFoundPathAndOptionsIgnoreCase) {
    EXPECT_EQ(Type("WATCH menu.panel"), "user>WATCH menu.panel\nWatching component .menu.panel\n");
    // The stored path is the full one from the root, with its leading dot, although the command
    // left the dot out.
    EXPECT_EQ(GetDebuggerWatch().path, ".menu.panel");
    EXPECT_EQ(Type("watch missing"), "user>watch missing\nSorry, could not find component \".missing\"\n");
    EXPECT_EQ(Type("watch -ANIMATION pop"),
              "user>watch -ANIMATION pop\nwatch Animation mode. Animation: \"pop\"\n");
    EXPECT_EQ(debugger->GetConsole().GetWatchMode(), DebuggerWatch::kAnimation);
    EXPECT_EQ(Type("watch -NONE"), "user>watch -NONE\nwatch cleared.\n");
    EXPECT_TRUE(GetDebuggerWatch().path.IsEmpty());
}

// A path that is not found is reported as such at any length; only a found
// one of 1024 characters or more is refused for its length. A printed line
// stops at 2047 characters.
TEST_F(Debugger, WatchLooksForThePathBeforeMeasuringIt) {
    const std::string longName(1100, 'x');
    tree.Add("ComponentVisual", longName.c_str(), screen);
    // The path is 6 characters of ".menu." and 1100 of the name, the 1106 that the message
    // reports.
    const std::string found = ".menu." + longName;
    EXPECT_EQ(Type("watch " + found), "user>watch " + found +
                                          "\nSorry, the path exceeds the maximum number of characters. "
                                          "MaxLength: 1024, Length: 1106\nPathStr: \"" +
                                          found + "\"\n");
    EXPECT_TRUE(GetDebuggerWatch().path.IsEmpty());

    const std::string missing(3000, 'y');
    const std::string said = "Sorry, could not find component \"." + missing + "\"";
    // The cut applies to the message and takes its closing quote with it; the line break comes
    // after the 2047 characters. The echoed command is longer than that and is still expected
    // whole.
    EXPECT_EQ(Type("watch " + missing), "user>watch " + missing + "\n" + said.substr(0, 2047) + "\n");
}

// The watched path is the process's; how it is shown is each console's own,
// and a console opened again starts watching components.
TEST_F(Debugger, TheWatchModeIsTheConsolesOwn) {
    Type("watch -animation pop");
    // The second console is made after the first has changed its mode, so a mode kept in common
    // would show up in it.
    auto* other = tree.Add<ComponentDebugger>("ComponentDebugger", "second", screen);
    other->FinishLoading();
    EXPECT_EQ(other->GetConsole().GetWatchMode(), DebuggerWatch::kComponent);
    EXPECT_EQ(debugger->GetConsole().GetWatchMode(), DebuggerWatch::kAnimation);
}

// Only what was typed is submitted: a line shown in the field but not typed,
// or nothing at all, runs nothing.
TEST_F(Debugger, AnEmptyTypedLineRunsNothing) {
    debugger->GetInput()->SetProperty<AsciiString>("text", AsciiString("help"));
    debugger->Submit();
    EXPECT_EQ(Output(), "");
}

// The last index printed is 349, so the limit is 300 lines: 0 to 49 are dropped and 50 to 349
// stay. The final line must also be the end of the text, 9 characters with its line break.
TEST_F(Debugger, OutputKeepsOnlyItsLastLines) {
    for (size_t i = 0; i < ComponentDebugger::kMaxOutputLines + 50; ++i) debugger->PrintLine("line %zu", i);
    std::string all = debugger->GetOutput()->FindProperty<AsciiString>("text")->GetValue().CStr();
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'),
              static_cast<long>(ComponentDebugger::kMaxOutputLines));
    EXPECT_EQ(all.rfind("line 349\n"), all.size() - 9);
    EXPECT_EQ(all.find("line 49\n"), std::string::npos);
}

}  // namespace

namespace {

// It has a type id of its own and names the debugger's info as its parent, so a check that follows
// the parents finds a debugger while a plain comparison of ids does not.
class ConsoleOfOurOwn : public ComponentDebugger {
public:
    static const ComponentTypeInfo& StaticTypeInfo() {
        static const ComponentTypeInfo info{"ConsoleOfOurOwn", 99, &ComponentDebugger::StaticTypeInfo()};
        return info;
    }
    ConsoleOfOurOwn() : ComponentDebugger(StaticTypeInfo()) {}
};

// A console of a type derived from the debugger's is kept; anything else at
// its path gets a console beside it.
TEST_F(Debugger, ADerivedConsoleIsKept) {
    for (const bool derived : {true, false}) {
        Component* host = tree.Add("ComponentScreen", derived ? "derivedHost" : "plainHost");
        Component* existing = derived ? static_cast<Component*>(new ConsoleOfOurOwn()) : new Component();
        // Both kinds get the id the console is looked up by, so the type alone decides whether the
        // component is kept.
        existing->SetId("uidebuggerComponent");
        host->AddChild(existing);
        ui().SetupDebuggerScreen(host);
        int consoles = 0;
        // Children with the console's id are counted, the comparison adding 0 or 1: one when the
        // existing console was kept, two when a new one was put beside the plain component.
        for (Component* c = host->GetFirstChild(); c; c = c->GetNextSibling())
            consoles += c->GetId() == "uidebuggerComponent";
        EXPECT_EQ(consoles, derived ? 1 : 2) << derived;
    }
}

TEST_F(Debugger, TheDebuggerScreenGetsAWorkingConsole) {
    UIDebugOptions& options = GetUIDebugOptions();
    options.showDebugger = 1;
    ui().UpdateDebugger();
    Component* shown = ui().GetDebuggerScreen();
    ASSERT_NE(shown, nullptr);
    Component* console = shown->FindComponent("uidebuggerComponent");
    ASSERT_NE(console, nullptr);
    // The type is asserted before the static_cast, which checks nothing at run time.
    ASSERT_TRUE(console->IsA(kComponentDebuggerTypeId));
    auto* made = static_cast<ComponentDebugger*>(console);
    ASSERT_NE(made->GetInput(), nullptr);
    made->GetInput()->SetTypedText("help");
    made->Submit();
    std::string printed = made->GetOutput()->FindProperty<AsciiString>("text")->GetValue().CStr();
    EXPECT_NE(printed.find("Available commands:"), std::string::npos);
    // The console takes the viewport's width from the layout, so an update has to run before its
    // width is read.
    ui().Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(made->GetWidth(), ui().GetViewportSize().x);
    // The options are shared by the process, so the console is switched off, the update acts on
    // that, and the remembered state is set back to 0 for the next test.
    options.showDebugger = 0;
    ui().UpdateDebugger();
    options.previousShowDebugger = 0;
}

// Without a layer of its own the console goes on the highest layer drawn so
// far, which is none (-1) until a layer has been drawn.
TEST_F(Debugger, TheConsoleGoesOnTheHighestLayerDrawn) {
    UIDebugOptions& options = GetUIDebugOptions();
    options.showDebugger = 1;
    ui().UpdateDebugger();
    Component* shown = ui().GetDebuggerScreen();
    ASSERT_NE(shown, nullptr);
    // A screen's layer -1 draws on the default layer.
    EXPECT_EQ(shown->FindProperty<int32_t>("layer")->GetValue(), -1);
    // Moving the screen to layer 2 and drawing that layer raises the highest layer drawn from none
    // to 2. The update before the draw lays the tree out.
    screen->SetLayer(2);
    ui().Update(1.0f / 60.0f);
    ui().Draw(2, 0, 0, 1);
    ASSERT_EQ(ui().GetHighestLayerDrawn(), 2);
    // The layer is picked up when the debugger is updated, so a second call is needed after the
    // draw.
    ui().UpdateDebugger();
    EXPECT_EQ(shown->GetLayer(), 2);
    options.showDebugger = 0;
    ui().UpdateDebugger();
    options.previousShowDebugger = 0;
}

}  // namespace
