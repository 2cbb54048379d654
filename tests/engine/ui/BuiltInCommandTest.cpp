/*
 * Runs the built-in UI commands by name through ExecuteUICommand and checks both the answer and
 * the effect on components, message listeners and the sound manager. The fixture builds a screen
 * "Menu" below the root with a child "Play", and that child is the context unless a test passes
 * another. An answer of 0 does not show that a command did something: a missing target or a wrong
 * parameter count gives 0 too, so the tests also read the state afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/audio/SoundManager.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/commands/UICommand.h"

using namespace Gantry;
using UITest::UIFixture;

namespace {

// A visual component only as far as the layout command asks.
class VisualStandIn : public Component {
public:
    // The base constructor is given this record, so the object presents itself under the visual
    // type id although it derives straight from Component.
    static const ComponentTypeInfo& StaticTypeInfo() {
        static const ComponentTypeInfo info{"ComponentVisual", kComponentVisualTypeId,
                                            &Component::StaticTypeInfo()};
        return info;
    }
    VisualStandIn() : Component(StaticTypeInfo()) {}
    void InvalidateLayout() override { ++invalidated; }
    int invalidated = 0;
};

// Keeps a copy of each message beside the printed form of its data, and hands back a status the
// test can choose.
struct CommandRecorder {
    std::vector<UIMessage> messages;
    std::vector<std::string> texts;
    int32_t answer = 0;
    void On(const UIMessage& message, int32_t& status, bool&) {
        messages.push_back(message);
        AsciiString text;
        // A message may come without data. Its text then stays empty but is still stored, so texts
        // and messages keep matching indexes.
        if (message.data) message.data->Print(text);
        texts.emplace_back(text.CStr());
        status = answer;
    }
};

class BuiltIns : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        Start();
        // Built below the root, the screen is known to the manager by name.
        Gantry::ComponentDefinition definition;
        definition.typeName = "ComponentScreen";
        definition.id = "Menu";
        screen = ui().BuildComponent(ui().GetRoot(), definition);
        button = new Component();
        button->SetId("Play");
        screen->AddChild(button);
    }
    void TearDown() override {
        // The group is a member of the fixture, so it must be unregistered before the fixture goes
        // away. This also runs after tests that did not add it.
        RemoveUIMessageListenerGroup(&group);
        UIFixture::TearDown();
    }
    // A null context falls back to the button, so this helper cannot run a command without a
    // context.
    int32_t Run(const char* name, const CommandParameters& parameters, Component* context = nullptr) {
        return ExecuteUICommand(context ? context : button, name, parameters);
    }
    Component* screen = nullptr;
    Component* button = nullptr;
    UIMessageListenerGroup group;
};

}  // namespace

TEST_F(BuiltIns, AllTwentyThreeAreRegisteredWithTheirRanges) {
    struct Case {
        const char* name;
        uint32_t min, max;
    } cases[] = {{"SetProperty_bool", 3, 3}, {"SetProperty_colour", 3, 3},
                 {"PlayAnimation", 2, 3},    {"PlayAnimationDelayed", 3, 4},
                 {"StopAnimation", 2, 3},    {"IsAnimFinished", 2, 2},
                 {"DisplayScreen", 1, 1},    {"LoadScreen", 1, 1},
                 {"HideScreen", 0, 1},       {"TransitionToScreen", 2, 2},
                 {"RemoveScreen", 1, 1},     {"SendMessage", 1, 2},
                 {"PlaySound", 1, 1},        {"PlayMusic", 1, 2},
                 {"InvalidateLayout", 0, 1}, {"InvokeTrigger", 1, 1},
                 {"ResetComponent", 1, 1}};
    for (const Case& c : cases) {
        IUICommand* command = ui().FindCommand(c.name);
        ASSERT_NE(command, nullptr) << c.name;
        // The range packs the minimum into the low 16 bits and the maximum above them: 2 to 3
        // parameters give 2 | (3 << 16) = 196610.
        EXPECT_EQ(command->GetParameterCountRange(), c.min | (c.max << 16)) << c.name;
    }
    int32_t count = 0;
    const AsciiString* labels = ui().FindCommand("PlayAnimationDelayed")->GetParameterDefinitions(count);
    // Stops the test here if there are fewer labels, as index 3 is read next.
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(labels[3].CStr(), "Value");
}

TEST_F(BuiltIns, SetPropertyParsesItsTypeAndSetsOnlyExistingProperties) {
    button->GetOrCreateProperty<int32_t>("Score", 7);
    button->GetOrCreateProperty<Colour>("Tint", Colour(1, 2, 3, 4));
    // "score" finds "Score", so property names ignore case. The empty text parses as 0 and
    // replaces the 7.
    EXPECT_EQ(Run("SetProperty_int", {"this", "score", ""}), 0);
    EXPECT_EQ(button->FindProperty<int32_t>("Score")->GetValue(), 0);
    EXPECT_EQ(Run("SetProperty_int", {"this", "Missing", "5"}), 0);
    EXPECT_EQ(button->FindProperty<int32_t>("Missing"), nullptr);
    // A path with a leading dot starts at the root and names the screen first. The four numbers
    // fill the colour in the order of its constructor.
    EXPECT_EQ(Run("SetProperty_colour", {".Menu.Play", "Tint", "255,0,0,128"}), 0);
    Colour tint = button->FindProperty<Colour>("Tint")->GetValue();
    EXPECT_EQ(tint, Colour(255, 0, 0, 128));
    EXPECT_EQ(Run("SetProperty_bool", {"this", "enabled", "TRUE"}), 0);
    // "parent" is the screen here, and "no" reads as false.
    EXPECT_EQ(Run("SetProperty_bool", {"parent", "enabled", "no"}), 0);
    EXPECT_FALSE(screen->IsEnabled());
    // Parameters from a screen file outside the range do nothing.
    EXPECT_EQ(Run("SetProperty_int", {"this", "Score"}), 0);
    EXPECT_EQ(Run("SetProperty_int", {"this", "Score", "3", "4"}), 0);
    // Still the 0 set at the start: neither the call with two parameters nor the one with four
    // reached the property.
    EXPECT_EQ(button->FindProperty<int32_t>("Score")->GetValue(), 0);
    EXPECT_EQ(Run("SetProperty_int", {".Nowhere", "Score", "3"}), 0);
}

TEST_F(BuiltIns, IsAnimFinishedComparesTheAnnouncedAnimation) {
    // An answer of 2 ends a command list, so commands placed after this one run only when the
    // named animation has finished.
    EXPECT_EQ(Run("IsAnimFinished", {"this", "show"}), 2);
    button->SetFinishedAnimationName("show");
    EXPECT_EQ(Run("IsAnimFinished", {"this", "show"}), 0);
    // Animation names are compared by exact case here, unlike the property names above.
    EXPECT_EQ(Run("IsAnimFinished", {"this", "Show"}), 2);
    EXPECT_EQ(Run("IsAnimFinished", {".Nowhere", "show"}), 2);
    // One parameter is below the minimum of two, so no comparison takes place and the answer is 0,
    // not 2.
    EXPECT_EQ(Run("IsAnimFinished", {"this"}), 0);
}

TEST_F(BuiltIns, SendMessageBroadcastsTheKnownTypesWithTheContext) {
    CommandRecorder recorder;
    // With all bits set the group hears every category.
    group.categoryMask = 0xFFFFFFFFu;
    group.listeners.AddListener(&recorder, &CommandRecorder::On);
    AddUIMessageListenerGroup(&group);

    EXPECT_EQ(Run("SendMessage", {"custom", "x"}), 0);
    EXPECT_EQ(Run("SendMessage", {"None"}), 0);
    EXPECT_TRUE(recorder.messages.empty());

    EXPECT_EQ(Run("SendMessage", {"Command", "go"}), 0);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].type, 9u);
    // The context travels in the message twice: as the hash of its id and as its address.
    EXPECT_EQ(recorder.messages[0].word1, HashName("Play"));
    EXPECT_EQ(recorder.messages[0].word2, reinterpret_cast<uintptr_t>(button));
    EXPECT_EQ(recorder.texts[0], "go");

    // The status a listener writes becomes the command's own answer, so a listener can end the
    // command list that sent the message.
    recorder.answer = 2;
    EXPECT_EQ(Run("SendMessage", {"Update"}), 2);
    EXPECT_EQ(recorder.texts.back(), "");
}

TEST_F(BuiltIns, InvalidateLayoutReachesVisualComponentsOnly) {
    auto* visual = new VisualStandIn();
    visual->SetId("Panel");
    screen->AddChild(visual);
    EXPECT_EQ(Run("InvalidateLayout", {}, visual), 0);
    EXPECT_EQ(Run("InvalidateLayout", {""}, visual), 0);
    EXPECT_EQ(Run("InvalidateLayout", {".Menu.Panel"}), 0);
    // The context is now the plain button, which is not visual. The answer is still 0 and the
    // count below stays at three.
    EXPECT_EQ(Run("InvalidateLayout", {}), 0);
    EXPECT_EQ(visual->invalidated, 3);
}

// The command shows screens of files; one built in code is not among them
// (the screens' own tests show a loaded one enabled).
TEST_F(BuiltIns, DisplayScreenLeavesAScreenBuiltInCodeAlone) {
    // Disabled beforehand, so that a command that did show the screen would be noticed.
    screen->SetEnabled(false);
    EXPECT_EQ(Run("DisplayScreen", {"menu"}), 0);
    EXPECT_FALSE(screen->IsEnabled());
}

TEST_F(BuiltIns, MusicGoesToTheSoundManager) {
    SoundManager& sound = SoundManager::GetInstance();
    EXPECT_EQ(Run("PlayMusic", {"theme"}), 0);
    EXPECT_EQ(sound.GetMusicHash(), HashName("theme"));
    EXPECT_EQ(Run("PlayMusic", {"battle", "2.5"}), 0);
    EXPECT_EQ(sound.GetMusicHash(), HashName("battle"));
    EXPECT_EQ(Run("PlaySound", {"click"}), 0);
    // The sound manager is a single shared instance, so music left playing would carry over into
    // later tests.
    sound.StopMusic();
}
