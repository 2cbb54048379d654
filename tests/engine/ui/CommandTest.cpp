/*
 * Checks how command lists run, how component events carry them, how target texts resolve to
 * components and how parameters are stored and counted. The Commands fixture registers four Step
 * commands that add their names to one shared log, so the path taken through a list can be read as
 * a string. In a list an answer of 0 goes on, 1 skips to "else" or "endif", and 2 ends the list.
 * An event runs its command list first and calls its listeners only if the list was not ended
 * early.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/ui/commands/UICommand.h"

using namespace Gantry;
using UITest::UIFixture;

namespace {

// Records its name and answers the result its first parameter names.
class Step : public UICommand {
public:
    // The log is borrowed, not owned: it belongs to the fixture and must stay alive as long as the
    // step can run.
    Step(const char* name, std::string* log) : UICommand(name, UICommandParameters()), log_(log) {}
    int32_t Execute(Component*, const CommandParameters& parameters) override {
        *log_ += name_.CStr();
        // With no parameter the answer is 0, which means go on. std::atoi also gives 0 for text
        // that does not start with a number.
        return parameters.empty() ? 0 : std::atoi(parameters[0].CStr());
    }

private:
    std::string* log_;
};

// A null parameter makes a command without parameters, which is not the same as a command with one
// empty parameter.
EventCommandList List(std::initializer_list<std::pair<const char*, const char*>> entries) {
    EventCommandList list;
    for (auto& [name, parameter] : entries) {
        EventCommand command{name, {}};
        if (parameter) command.parameters.emplace_back(parameter);
        list.push_back(command);
    }
    return list;
}

struct CommandCounter {
    int calls = 0;
    void On(Component*, bool&) { ++calls; }
};

class Commands : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        Start();
        for (const char* name : {"A", "B", "C", "D"}) ui().RegisterCommand(new Step(name, &log));
    }
    std::string log;
};

}  // namespace

// Each row gives a list, the steps that ran and the runner's result, which is 1 when the list
// reached its end and 0 when "exit" or an answer of 2 ended it. In the second row A answers 1, so
// B is skipped, "else" lets C run and D follows after "endif": "ACD". An "exit" inside a skipped
// branch has no effect, and a name that is not registered is passed over.
TEST_F(Commands, RunnerTable) {
    struct Case {
        EventCommandList list;
        const char* ran;
        int result;
    } cases[] = {
        {List({{"A", nullptr}, {"B", nullptr}}), "AB", 1},
        {List({{"A", "1"},
               {"B", nullptr},
               {"else", nullptr},
               {"C", nullptr},
               {"endif", nullptr},
               {"D", nullptr}}),
         "ACD", 1},
        {List({{"A", "0"}, {"B", nullptr}, {"else", nullptr}, {"C", nullptr}, {"endif", nullptr}}), "AB", 1},
        // A false condition inside a skipped branch: "else" turns skipping back on, "endif" ends it.
        {List(
             {{"A", "1"}, {"B", "1"}, {"else", nullptr}, {"C", nullptr}, {"endif", nullptr}, {"D", nullptr}}),
         "ACD", 1},
        {List({{"A", "1"}, {"exit", nullptr}, {"endif", nullptr}, {"B", nullptr}}), "AB", 1},
        {List({{"A", nullptr}, {"exit", nullptr}, {"B", nullptr}}), "A", 0},
        {List({{"A", "2"}, {"B", nullptr}}), "A", 0},
        {List({{"else", nullptr}, {"endif", nullptr}}), "", 1},
        {List({{"Unknown", "2"}, {"A", nullptr}}), "A", 1},
        {List({{"ELSE", nullptr}, {"A", nullptr}}), "A", 1},  // keywords are case-sensitive
        {List({}), "", 1},
    };
    for (const Case& c : cases) {
        // All rows write to the same log, so it must be emptied before each run.
        log.clear();
        EXPECT_EQ(RunCommandList(c.list, nullptr), c.result) << c.ran;
        EXPECT_EQ(log, c.ran);
    }
}

TEST_F(Commands, EventsRunCommandsBeforeListeners) {
    Component* button = ui().CreateComponent("Component");
    // An event nobody has used is not made, belongs to its component all the
    // same, and lets a firing go on.
    bool handled = false;
    EXPECT_EQ(button->OnResetEvent.Get(), nullptr);
    EXPECT_EQ(button->OnResetEvent.GetOwner(), button);
    // Firing returns true when nothing ended the command list, so an event with neither commands
    // nor listeners returns true as well.
    EXPECT_TRUE(button->OnResetEvent.Fire(button, handled));
    EXPECT_EQ(button->OnResetEvent.Get(), nullptr);

    CommandCounter counter;
    // The first listener brings the event into being, with the component as its owner.
    button->OnResetEvent.AddListener(&counter, &CommandCounter::On);
    ASSERT_NE(button->OnResetEvent.Get(), nullptr);
    EXPECT_EQ(button->OnResetEvent.Get()->GetOwner(), button);
    // Event names are found without regard to case, and this reaches the same event as the member
    // does.
    button->FindEvent("onresetevent")->AppendCommand({"A", {}});
    EXPECT_TRUE(button->OnResetEvent.Fire(button, handled));
    EXPECT_EQ(log, "A");
    EXPECT_EQ(counter.calls, 1);

    button->OnResetEvent.AppendCommand({"exit", {}});
    // The list is now "A" then "exit". The exit makes the firing return false, and the listener
    // count stays at 1.
    EXPECT_FALSE(button->OnResetEvent.Fire(button, handled));
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(button->FindEvent("OnTouchDraggedEvent"), nullptr);
    EXPECT_EQ(button->FindEvent("OnInputEvent"), nullptr);

    // A clone copies the commands, never the listeners.
    Component* clone = button->Clone();
    ASSERT_NE(clone, nullptr);
    // The two commands are "A" and "exit", both appended above.
    EXPECT_EQ(clone->OnResetEvent.GetCommands().size(), 2u);
    EXPECT_EQ(clone->OnResetEvent.GetListenerCount(), 0u);
    EXPECT_EQ(clone->OnResetEvent.GetOwner(), clone);
    // Cloning does not create events that the source has not used.
    EXPECT_EQ(clone->OnFocusLostEvent.Get(), nullptr);
    delete clone;
    delete button;
}

// The outer firing calls the juggler, which adds one listener, removes another and fires again.
// The nested firing reaches the juggler a second time and the new listener once. Back in the outer
// firing, the new listener is not called again and the removed one is skipped.
TEST_F(Commands, ListenersAddedAndRemovedDuringAFiring) {
    Component* c = ui().CreateComponent("Component");
    struct Juggler {
        Component* c;
        CommandCounter late, removed;
        int calls = 0;
        void On(Component*, bool&) {
            // Only the first call changes the listeners and fires again; without this check the
            // nested firing would recurse without end.
            if (++calls == 1) {
                c->OnFocusLostEvent.AddListener(&late, &CommandCounter::On);
                c->OnFocusLostEvent.RemoveListener(&removed, &CommandCounter::On);
                bool handled = false;
                c->OnFocusLostEvent.Fire(c, handled);  // nested: reaches the new one
            }
        }
    } j{c, {}, {}};
    c->OnFocusLostEvent.AddListener(&j, &Juggler::On);
    c->OnFocusLostEvent.AddListener(&j.removed, &CommandCounter::On);
    bool handled = false;
    c->OnFocusLostEvent.Fire(c, handled);
    EXPECT_EQ(j.calls, 2);
    EXPECT_EQ(j.late.calls, 1);
    EXPECT_EQ(j.removed.calls, 0);
    // The juggler and the late listener remain.
    EXPECT_EQ(c->OnFocusLostEvent.GetListenerCount(), 2u);
    delete c;
}

// A second record adds to an event instead of replacing its commands. The names differ in case but
// mean the same event, so one firing runs A, then B.
TEST_F(Commands, DefinitionNodesAppendTheirCommands) {
    ComponentDefinition first, second;
    first.typeName = second.typeName = "Component";
    first.events.push_back({"OnResetEvent", {{"A", {}}}});
    second.events.push_back({"onResetEvent", {{"B", {}}}});
    // Built without a parent, so the test deletes the component itself.
    Component* c = ui().BuildComponent(nullptr, first);
    c->ApplyDefinitionRecord(second);
    bool handled = false;
    c->OnResetEvent.Fire(c, handled);
    EXPECT_EQ(log, "AB");
    delete c;
}

// The tree is Main > Panel > Button > a > b, with x beside Panel, and thisButton and Loose
// directly below the root. Keywords ignore case and count only as a whole first part: "thisButton"
// is looked up as an id. Both "." and ":" separate the parts, and a doubled dot is tolerated, but
// "this." with nothing after it resolves to null. "parentscreen" needs a screen above the context,
// which Loose lacks.
TEST_F(Commands, ResolveTargetTable) {
    Component* root = ui().GetRoot();
    Component* screen = ui().CreateComponent("ComponentScreen");
    screen->SetId("Main");
    root->AddChild(screen);
    auto make = [this](Component* parent, const char* id) {
        Component* c = ui().CreateComponent("Component");
        c->SetId(id);
        parent->AddChild(c);
        return c;
    };
    Component* panel = make(screen, "Panel");
    Component* button = make(panel, "Button");
    Component* a = make(button, "a");
    Component* b = make(a, "b");
    Component* x = make(screen, "x");
    // The id starts with a keyword on purpose, to show that a prefix is not enough to match it.
    Component* rootChild = make(root, "thisButton");
    Component* loose = make(root, "Loose");

    struct Case {
        Component* context;
        const char* path;
        Component* expected;
    } cases[] = {
        {button, "this", button},
        {button, "THIS", button},
        {button, "This.a.b", b},
        {button, "this..a.b", b},
        {button, "this.", nullptr},
        {button, "thisButton", rootChild},
        {button, "parent", panel},
        {button, "parent.Button", button},
        {button, "parent:x", x},
        {button, "parentscreen", screen},
        {button, "PARENTSCREEN.x", x},
        {loose, "parentscreen", nullptr},
        {loose, "parentscreen.x", nullptr},
        {button, "", nullptr},
        {button, ".Main.Panel", panel},
        {nullptr, "parent.x", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(UICommand::ResolveTarget(c.context, c.path), c.expected) << c.path;
    // "this" gives the screen that holds the context, though the button itself is no screen. A
    // path has to name a screen directly, so Panel gives null below.
    EXPECT_EQ(UICommand::ResolveScreen(button, "this"), screen);
    EXPECT_EQ(UICommand::ResolveScreen(button, ".Main"), screen);
    EXPECT_EQ(UICommand::ResolveScreen(button, ".Main.Panel"), nullptr);
}

// Parameter lists hold two inline and move to one vector past that: order and
// contents must survive the move, copies, moves and a cleared list refilled.
TEST(CommandParameters, ListsPastTheInlineRoom) {
    // The texts include an empty one and one too long for a string's inline room, so both kinds of
    // string take part in the moves.
    const std::vector<std::string> texts = {"first", "", "third",
                                            "a text longer than the inline room of a string", "5"};
    // Counts 0 to 5 cover the lists that fit inline (up to 2) and those that have moved to the
    // vector (3 and more).
    for (size_t count = 0; count <= texts.size(); ++count) {
        for (bool reserved : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (reserved ? " reserved" : ""));
            CommandParameters list;
            if (reserved) list.reserve(count);
            for (size_t i = 0; i < count; ++i) list.emplace_back(texts[i]);
            // A failed ASSERT_EQ leaves only this lambda, so the test itself goes on with its next
            // step.
            auto expect = [&](const CommandParameters& l) {
                ASSERT_EQ(l.size(), count);
                EXPECT_EQ(l.empty(), count == 0);
                size_t i = 0;
                for (const AsciiString& p : l) EXPECT_EQ(p.View(), texts[i++]);
            };
            expect(list);
            CommandParameters copy = list;
            expect(copy);
            EXPECT_EQ(copy, list);
            CommandParameters moved = std::move(copy);
            expect(moved);
            EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
            // Assigns to the list that was just moved from, which must be usable again.
            copy = moved;
            // With a count of 2 this third entry takes the copy past the inline room, while the
            // list it is compared with still fits inline.
            copy.emplace_back("extra");
            EXPECT_FALSE(copy == moved);
            moved = std::move(copy);
            EXPECT_EQ(moved.size(), count + 1);
            EXPECT_EQ(moved[count].View(), "extra");

            list.clear();
            EXPECT_TRUE(list.empty());
            // After a count of 3 or more, the cleared list has already used its vector. It must
            // still compare equal to a fresh list that holds its one entry inline.
            list.push_back(AsciiString("again"));
            ASSERT_EQ(list.size(), 1u);
            EXPECT_EQ(list[0].View(), "again");
            EXPECT_EQ(list, (CommandParameters{"again"}));
        }
    }
}

TEST(UICommandParameters, Records) {
    // A required count without labels is dropped, leaving an empty record.
    UICommandParameters cleared(1);
    EXPECT_EQ(cleared.required, 0);
    EXPECT_EQ(cleared.optional, 0);
    EXPECT_TRUE(cleared.labels.empty());

    // The smallest command that can be created, used here to reach the parameter checks of the
    // base class.
    struct Probe : UICommand {
        using UICommand::UICommand;
        int32_t Execute(Component*, const CommandParameters&) override { return 0; }
    };
    Probe any("Any", cleared);
    // A range of 0 stands for no limit at all, not for no parameters, so five are accepted below.
    EXPECT_EQ(any.GetParameterCountRange(), 0u);
    EXPECT_TRUE(any.ValidateParameterCount(CommandParameters{"a", "b", "c", "d", "e"}));

    // Labels are taken up to the first empty one, so "Ignored" does not count. One required and
    // one optional parameter give a range of 1 to 2, packed as 1 | (2 << 16).
    Probe two("Two", UICommandParameters(1, "String", "String", "", "Ignored"));
    EXPECT_EQ(two.GetParameterCountRange(), 1u | (2u << 16));
    int32_t count = 0;
    EXPECT_NE(two.GetParameterDefinitions(count), nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(two.ValidateParameterCount({}));
    EXPECT_TRUE(two.ValidateParameterCount({"a"}));
    EXPECT_TRUE(two.ValidateParameterCount({"a", "b"}));
    EXPECT_FALSE(two.ValidateParameterCount({"a", "b", "c"}));
    EXPECT_STREQ(GetValueParameterLabel(kPropertyTypeRotation), "Vector");
}

TEST_F(Commands, DelegateCommandsResolveTheirArgument) {
    Component* screen = ui().CreateComponent("ComponentScreen");
    screen->SetId("Main");
    ui().GetRoot()->AddChild(screen);
    // Static because the handlers below are plain function pointers, made from lambdas with the
    // unary plus, and those cannot capture local variables.
    static Component* seen = nullptr;
    static bool given = false;
    static std::string text;
    auto* byComponent = new UIDelegateCommand<UIDelegateCommandKind::Component>(
        "Target", UIComponentCommandHandler(+[](Component*, Component* target) {
            seen = target;
            return 0;
        }));
    // This handler gets a flag besides the screen, so it can tell a missing parameter from one
    // that was given.
    auto* byScreen = new UIDelegateCommand<UIDelegateCommandKind::OptionalScreen>(
        "Screen", UIScreenCommandHandler(+[](Component*, bool g, Component* s) {
            given = g;
            seen = s;
            return 0;
        }));
    auto* byText = new UIDelegateCommand<UIDelegateCommandKind::Text>(
        "Say", UITextCommandHandler(+[](Component*, const AsciiString& t) {
            text = t.CStr();
            return 0;
        }));
    ui().RegisterCommand(byComponent);
    ui().RegisterCommand(byScreen);
    ui().RegisterCommand(byText);
    ExecuteUICommand(screen, "Target", {"this"});
    EXPECT_EQ(seen, screen);
    ExecuteUICommand(screen, "Screen", {});
    EXPECT_FALSE(given);
    // The target of the previous command was the screen, so the null shows that the handler did
    // run without a parameter.
    EXPECT_EQ(seen, nullptr);
    // The id is "Main", so ids in paths ignore case.
    ExecuteUICommand(screen, "Screen", {".main"});
    EXPECT_TRUE(given);
    EXPECT_EQ(seen, screen);
    // A text command has nothing to resolve and works without a context.
    ExecuteUICommand(nullptr, "Say", {"hello"});
    EXPECT_EQ(text, "hello");
    // Emptied first, so that the refused call below cannot be hidden by the old text.
    text.clear();
    ExecuteUICommand(nullptr, "Say", {"a", "b"});  // too many: refused
    EXPECT_EQ(text, "");
}
