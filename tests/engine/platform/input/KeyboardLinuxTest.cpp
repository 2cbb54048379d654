/*
 * Drives the Linux keyboard's text editing through its handlers, with no window. An edit is worked
 * out as a complete new text, offered to the callback, and kept only if the callback returns true.
 * Veto plays that callback with an adjustable length limit and records what it was offered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/input/Keyboard_Linux.h"

namespace {

// Counts calls to Close and still closes through the base class, which lets a test tell an
// explicit Close from editing that ended another way.
class CountingKeyboard : public Gantry::Keyboard_Linux {
public:
    void Close() override {
        ++closes;
        Keyboard_Linux::Close();
    }
    int closes = 0;
};

struct Veto {
    bool Check(const char* proposed) {
        seen.push_back(proposed);
        // The limit is in bytes, not characters: in UTF-8 "Band Ü" is 7 bytes long. Refused texts
        // are recorded too, because the push comes first.
        return std::string(proposed).size() <= limit;
    }
    size_t limit = 100;
    std::vector<std::string> seen;
};

TEST(KeyboardLinux, EditsAreProposedWholeAndAppliedOnlyWhenAccepted) {
    CountingKeyboard keyboard;
    Veto veto;
    keyboard.SetTextChangedCallback(Gantry::Keyboard_Linux::TextChangedCallback(&veto, &Veto::Check));
    keyboard.Open("Band", 120);
    ASSERT_TRUE(keyboard.IsOpen());
    struct Step {
        const char* name;
        void (*edit)(Gantry::Keyboard_Linux&);
        size_t limit;
        const char* text;
    };
    // The steps build on each other's text, so their order matters. "Band is very long" has 17
    // bytes and fails the limit of 8, "Band X" has 6 and passes, and a limit of 0 refuses even the
    // shorter text a backspace would leave.
    const Step steps[] = {
        {"typed", [](Gantry::Keyboard_Linux& k) { k.HandleTextInput(" Ü"); }, 100, "Band Ü"},
        {"backspace drops a whole code point", [](Gantry::Keyboard_Linux& k) { k.HandleBackspace(); }, 100,
         "Band "},
        {"vetoed paste", [](Gantry::Keyboard_Linux& k) { k.Paste("is very long"); }, 8, "Band "},
        {"accepted paste", [](Gantry::Keyboard_Linux& k) { k.Paste("X"); }, 8, "Band X"},
        {"vetoed backspace", [](Gantry::Keyboard_Linux& k) { k.HandleBackspace(); }, 0, "Band X"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        veto.limit = s.limit;
        s.edit(keyboard);
        EXPECT_EQ(keyboard.GetText(), s.text);
    }
    EXPECT_EQ(veto.seen.front(), "Band Ü");  // opening proposes nothing
    EXPECT_EQ(veto.seen[1], "Band ");
    EXPECT_EQ(veto.seen[2], "Band is very long");

    keyboard.HandleReturn();
    EXPECT_FALSE(keyboard.IsOpen());
    EXPECT_EQ(keyboard.closes, 0);     // Return ends editing without Close
    keyboard.HandleTextInput("late");  // closed: nothing is proposed
    EXPECT_EQ(keyboard.GetText(), "Band X");
}

TEST(KeyboardLinux, WithoutACallbackEveryEditIsAccepted) {
    Gantry::Keyboard_Linux keyboard;
    keyboard.Open("", 0);
    keyboard.HandleTextInput("ab");
    keyboard.HandleBackspace();
    keyboard.HandleBackspace();
    keyboard.HandleBackspace();  // nothing left to remove
    EXPECT_EQ(keyboard.GetText(), "");
    keyboard.Close();
    EXPECT_FALSE(keyboard.IsOpen());
}

}  // namespace
