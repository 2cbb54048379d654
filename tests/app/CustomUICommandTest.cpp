/*
 * Starts the game UI's translations, which registers the "Custom" command as well, and checks that
 * executing the command hands the argument count and two texts to its listeners.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CustomUICommand.h"
#include "app/UIManagerGameUI.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

struct Listener {
    void On(int32_t count, const char* first, const char* second) {
        calls.push_back(std::to_string(count) + ":" + first + "|" + second);
    }
    std::vector<std::string> calls;
};

TEST(CustomUICommand, RegisteredOnceAtStartAndHandsItsTextsOn) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    ui.ResetForTests();
    UIManagerGameUI gameUI;
    gameUI.StartTranslations();
    gameUI.StartTranslations();  // a second start registers nothing new
    ASSERT_NE(ui.FindCommand("Custom"), nullptr);
    int32_t count = 0;
    const Gantry::AsciiString* types = ui.FindCommand("Custom")->GetParameterDefinitions(count);
    // Fatal on purpose, as the next check reads the second entry.
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(types[1].CStr(), "String");

    Listener listener;
    CustomUICommand::OnExecuted().AddListener(&listener, &Listener::On);
    EXPECT_EQ(ui.ExecuteCommand("Custom", nullptr, {"openStore", "drums"}), 1);
    // The missing second text arrives as an empty string, giving "1:only|".
    ui.ExecuteCommand("Custom", nullptr, {"only"});
    // The listener is a local object while the event is reached through the class, so it is
    // removed before it goes out of scope.
    CustomUICommand::OnExecuted().RemoveListener(&listener, &Listener::On);
    const std::vector<std::string> expected = {"2:openStore|drums", "1:only|"};
    EXPECT_EQ(listener.calls, expected);
    ui.ResetForTests();
}

}  // namespace

}  // namespace Tunemoor
