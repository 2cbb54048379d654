/*
 * Drives a text input component through focus, typing and release, and checks what it shows,
 * stores and asks of its keyboard. Taking focus opens the installed keyboard, which then proposes
 * whole texts through the text-changed callback. The result is read from the field's typed text
 * and its "text" property, and from the keyboard's record. The first test installs the Linux
 * keyboard in place of the recording one. Time moves only when a test steps frames, so caret and
 * hand-back checks depend on how many steps come before them.
 */
#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

#include "engine/core/text/StringTable.h"
#include "engine/platform/input/Keyboard.h"
#include "engine/platform/input/Keyboard_Linux.h"
#include "engine/ui/components/ComponentSprite.h"
#include "engine/ui/components/ComponentTextInput.h"
#include "tests/engine/ui/components/ScrollingWidgetsSupport.h"
#include "tests/testing/FakeTextObjects.h"

using namespace Gantry;

namespace {

// Stands in for the platform keyboard: records what the field asks of it and
// proposes whole texts to the field's callback, as typing would.
class RecordingKeyboard : public Keyboard {
public:
    // Installs itself as the keyboard instance for as long as it lives; the destructor leaves no
    // instance behind.
    RecordingKeyboard() { SetInstanceForTests(this); }
    ~RecordingKeyboard() override { SetInstanceForTests(nullptr); }
    void Open(const char* t, int32_t atY) override {
        open = true;
        ++opens;
        text = t;
        y = atY;
    }
    void Close() override {
        open = false;
        ++closes;
    }
    void SetText(const char* t) override {
        text = t;
        handedBack.push_back(t);
    }
    bool IsOpen() const override { return open; }
    // The callback sees the proposed text first, and a false answer leaves the keyboard's own text
    // as it was. With no callback set the text is simply taken.
    void Type(const std::string& whole) {
        if (GetTextChangedCallback() && !GetTextChangedCallback().Invoke(whole.c_str())) return;
        text = whole;
    }

    bool open = false;
    int opens = 0, closes = 0;
    int32_t y = 0;
    std::string text;
    std::vector<std::string> handedBack;
};

class TextInput : public WidgetTest::ScrollingFixture {
protected:
    void SetUp() override {
        ScrollingFixture::SetUp();
        ui().SetDefaultFontPath("fontstruetype/default-font.ttf");
    }
    // Later properties are applied over the four basic ones, and both they and the optional caret
    // child are in place before Load runs. The box covers x 100 to 300 and y 100 to 140, which the
    // touch test relies on.
    ComponentTextInput* AddField(Testing::PropertyTexts properties = {}, bool withCaret = false) {
        field = tree.Add<ComponentTextInput>(
            "ComponentTextInput", "field", screen,
            {{"inputEnabled", "True"}, {"width", "200"}, {"height", "40"}, {"position", "100,100,0"}});
        for (auto& [name, text] : properties) Testing::SetPropertyText(field, name, text);
        if (withCaret) tree.Add("ComponentQuad", "caret", field, {{"width", "2"}});
        Load();
        return field;
    }
    // Reads the displayed text, which may be stars or the placeholder, unlike GetTypedText.
    std::string Shown() { return field->FindProperty<AsciiString>("text")->GetValue().CStr(); }
    Colour ColourOf() { return field->GetColour(); }

    Testing::FakeTextObjects text;
    RecordingKeyboard keyboard;
    ComponentTextInput* field = nullptr;
};

}  // namespace

// The game's own keyboard: opening it for a field changes no text, so the
// field tells nobody it was edited; the first typed text does.
TEST_F(TextInput, OpeningTheLinuxKeyboardIsNoEdit) {
    // Takes the place of the fixture's recording keyboard, which was installed when the fixture
    // was built.
    struct Installed : Keyboard_Linux {
        Installed() { SetInstanceForTests(this); }
        ~Installed() override { SetInstanceForTests(nullptr); }
    } platform;
    struct Counter {
        int edits = 0;
        void Edited(Component*) { ++edits; }
    } counter;
    ui().textInputEdited.AddListener(&counter, &Counter::Edited);
    AddField({{"text", "Band"}});
    field->RequestFocus();
    ASSERT_TRUE(platform.IsOpen());
    EXPECT_EQ(platform.GetText(), "Band");
    EXPECT_EQ(counter.edits, 0);
    platform.HandleTextInput("s");
    EXPECT_EQ(counter.edits, 1);
    EXPECT_EQ(field->GetTypedText(), "Bands");
    field->ReleaseFocus();
    // The listener points at a local, so it must be removed before the test returns.
    ui().textInputEdited.RemoveListener(&counter, &Counter::Edited);
}

TEST_F(TextInput, TheLimitKeepsWholeCodePointsWithinItsBytesAndHandsTheCutBack) {
    // The limit counts UTF-8 bytes. With 5, "abcd" and a two-byte letter make 6, so the whole
    // letter goes and 4 bytes stay; with 4, "a" and a three-byte sign just fit. A negative limit
    // keeps nothing.
    struct Case {
        const char* limit;
        std::string typed;
        std::string kept;
    } cases[] = {
        {"5", "abcdef", "abcde"},      {"-2", "abc", ""},
        {"5", "abcd\xC3\xA9", "abcd"}, {"4", "a\xE2\x82\xAC", "a\xE2\x82\xAC"},
        {"3", "a\xE2\x82\xAC", "a"},   {"6", "abc", "abc"},
    };
    for (const Case& c : cases) {
        AddField({{"charsLimitEnabled", "True"}, {"charsLimit", c.limit}});
        field->RequestFocus();
        ASSERT_TRUE(keyboard.open);
        keyboard.Type(c.typed);
        EXPECT_EQ(field->GetTypedText(), c.kept) << c.typed;
        // The field's own text is cut as soon as it is typed, but the keyboard's copy is checked
        // only after a frame.
        Step();
        EXPECT_EQ(keyboard.text, c.kept) << c.typed;
        field->ReleaseFocus();
        // Each case needs a fresh field, so the old one leaves the tree before it is deleted.
        field->RemoveFromParent();
        delete field;
    }
}

TEST_F(TextInput, RaisingTheLimitLaterCutsWhatIsThere) {
    AddField();
    field->RequestFocus();
    keyboard.Type("abcdefg");
    // A limit that is not enabled cuts nothing; enabling it cuts the existing text at once, with
    // no frame in between.
    Testing::SetPropertyText(field, "charsLimit", "3");
    EXPECT_EQ(field->GetTypedText(), "abcdefg");
    Testing::SetPropertyText(field, "charsLimitEnabled", "True");
    EXPECT_EQ(field->GetTypedText(), "abc");
    EXPECT_EQ(Shown(), "abc");
}

TEST_F(TextInput, AMaskShowsOneStarPerCodePoint) {
    AddField({{"maskText", "True"}});
    field->RequestFocus();
    // Nine bytes but six code points, hence six stars.
    keyboard.Type("h\xC3\xA9llo\xE2\x82\xAC");
    EXPECT_EQ(Shown(), "******");
}

TEST_F(TextInput, TheKeyboardKindIsReadWithoutRegardToCase) {
    struct Case {
        const char* preference;
        int32_t kind;
    } cases[] = {{"EMAILADDRESS", kKeyboardEmailAddress},
                 {"EmailAddress", kKeyboardEmailAddress},
                 {"url", kKeyboardUrl},
                 {"NumberPad", kKeyboardNumberPad},
                 {"phone", kKeyboardDefault},
                 {"", kKeyboardDefault}};
    for (const Case& c : cases) {
        AddField({{"KeyboardTypePreference", c.preference}});
        // Overwrites the kind left by the previous case, so the check passes only if taking focus
        // sets it again.
        keyboard.SetKind(-1);
        field->RequestFocus();
        EXPECT_EQ(keyboard.GetKind(), c.kind) << c.preference;
        field->ReleaseFocus();
        field->RemoveFromParent();
        delete field;
    }
}

TEST_F(TextInput, ThePlaceholderMakesWayWhileEditingAndComesBackWhenLeftEmpty) {
    AddField({{"defaultText", "Name"},
              {"useFocusColours", "True"},
              {"unfocusColour", "200,0,0,255"},
              {"focusColour", "0,200,0,255"},
              {"unfocusAlign", "left"}});
    const Colour red(200, 0, 0, 255), green(0, 200, 0, 255);
    EXPECT_EQ(Shown(), "Name");
    EXPECT_EQ(ColourOf(), red);
    field->RequestFocus();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(ColourOf(), green);
    // The keyboard starts from what was typed, not from the placeholder.
    EXPECT_EQ(keyboard.text, "");
    EXPECT_EQ(keyboard.y, 100);
    field->ReleaseFocus();
    EXPECT_EQ(Shown(), "Name");
    EXPECT_EQ(ColourOf(), red);
    EXPECT_EQ(field->FindProperty<AsciiString>("alignment")->GetValue(), "left");
    EXPECT_FALSE(keyboard.open);
    // Release must also drop the callback, or later typing would still reach a field without
    // focus.
    EXPECT_FALSE(keyboard.GetTextChangedCallback());

    int finished = 0;
    struct Count {
        int* n;
        void Finished(Component*) { ++*n; }
    } count{&finished};
    // Added after the first release, so only the second one is counted.
    ui().textInputFinished.AddListener(&count, &Count::Finished);
    field->RequestFocus();
    keyboard.Type("Bob");
    field->ReleaseFocus();
    EXPECT_EQ(Shown(), "Bob");
    // The unfocused colour goes with the placeholder; a field left with typed text keeps the focus
    // colour.
    EXPECT_EQ(ColourOf(), green);
    EXPECT_EQ(finished, 1);
    ui().textInputFinished.RemoveListener(&count, &Count::Finished);
}

TEST_F(TextInput, OnlyAPlaceholderIsLocalised) {
    ui().AddStringTable("empty", new StringTable(), true);
    ui().SetDefaultStringTable(ui().FindStringTable("empty"));
    AddField({{"defaultText", "hint"}, {"localiseText", "True"}});
    // The table has no entry for the key, so the lookup returns it with a star in front. The same
    // word typed by the user comes back bare, which shows that it was not looked up.
    EXPECT_EQ(field->GetDisplayText(), "*hint");
    field->RequestFocus();
    keyboard.Type("hint");
    EXPECT_EQ(field->GetDisplayText(), "hint");
    ui().SetDefaultStringTable(nullptr);
}

// The keyboard opens at the field's absolute y plus "scrollOffset", cut to
// whole pixels; a screen file's place past the int range gives its nearest end.
TEST_F(TextInput, TheKeyboardOpensAtTheFieldsHeightCutToWholePixels) {
    const struct {
        const char *position, *scrollOffset;
        // For example, 100 - 30.9 = 69.1 is cut to 69, while 3e9 lies above INT32_MAX and stops
        // there.
        int32_t atY;
    } cases[] = {{"100,100,0", "0", 100},
                 {"100,100,0", "-30.9", 69},
                 {"100,3e9,0", "0", INT32_MAX},
                 {"100,-3e9,0", "0", INT32_MIN},
                 {"100,100,0", "1e30", INT32_MAX}};
    AddField();
    for (const auto& c : cases) {
        Testing::SetPropertyText(field, "position", c.position);
        Testing::SetPropertyText(field, "scrollOffset", c.scrollOffset);
        // Brings the field's absolute place up to date, with no time passing, before focus reads
        // it.
        tree.Update(0);
        field->RequestFocus();
        EXPECT_EQ(keyboard.y, c.atY) << c.position << " + " << c.scrollOffset;
        field->ReleaseFocus();
    }
}

TEST_F(TextInput, FocusByCodeOpensAtOnceATouchOnRelease) {
    AddField();
    field->RequestFocus();
    EXPECT_EQ(keyboard.opens, 1);
    field->ReleaseFocus();
    EXPECT_EQ(keyboard.closes, 1);

    // Pressing inside the box gives focus but leaves the open count at 1; only the release raises
    // it to 2.
    Down(150, 110);
    EXPECT_EQ(ui().GetFocus(), field);
    EXPECT_EQ(keyboard.opens, 1);
    Up(150, 110);
    EXPECT_EQ(keyboard.opens, 2);
    EXPECT_TRUE(keyboard.open);
}

TEST_F(TextInput, TheCaretWaitsAfterAChangeThenBlinksHalfASecondOnAndOff) {
    AddField({}, true);
    ASSERT_NE(field->GetCaret(), nullptr);
    EXPECT_FALSE(field->GetCaret()->IsEnabled());
    field->RequestFocus();
    keyboard.Type("hi");
    // Frames at which the caret flips. At 60 frames a second, 4 frames bring 0.42 s to 0.487 and
    // the fifth to 0.503, the first past 0.5.
    std::vector<int> switches;
    bool on = field->GetCaret()->IsEnabled();
    EXPECT_FALSE(on);
    // Runs past the third flip but stops well short of a fourth, due near frame 95.
    for (int frame = 1; frame <= 70; ++frame) {
        Step();
        if (field->GetCaret()->IsEnabled() != on) {
            on = !on;
            switches.push_back(frame);
        }
    }
    // 0.42 s after a change: on at 0.5 (frame 5), off at 1.0 (35), on at 1.5 (65).
    EXPECT_EQ(switches, (std::vector<int>{5, 35, 65}));
    field->ReleaseFocus();
    Step();
    EXPECT_FALSE(field->GetCaret()->IsEnabled());
}

// A line advance past the int range (a huge font size in a screen file) takes
// its nearest end for the caret's height, as a whole number of pixels.
TEST_F(TextInput, TheCaretOfALineAdvancePastTheIntRangeStopsAtItsEnd) {
    AddField({}, true);
    field->RequestFocus();
    keyboard.Type("hi");
    ASSERT_NE(text.lastBlock, nullptr);
    const struct { float advance, whole; } cases[] = {{24.7f, 24}, {3e9f, float(INT32_MAX)}};
    for (const auto& c : cases) {
        text.lastBlock->lineAdvance = c.advance;
        // The checks fall 10 and 20 frames after typing, inside the caret's first lit stretch from
        // frame 5 to 34.
        for (int frame = 1; frame <= 10; ++frame) Step();
        ASSERT_TRUE(field->GetCaret()->IsEnabled());
        EXPECT_FLOAT_EQ(static_cast<ComponentVisual*>(field->GetCaret())->GetHeight(),
                        ComponentTextInput::kCaretHeightFactor * c.whole)
            << c.advance;
    }
}
