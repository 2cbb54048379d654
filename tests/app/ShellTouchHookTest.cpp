// The game's shell hands every touch event to the matchmaking overlay's
// hook (which asks whether the overlay shows) for as long as the game runs.
#include <gtest/gtest.h>

#include "PlayThrough.h"
#include "engine/core/Debug.h"
#include "engine/platform/events/MatchmakingUI.h"
#include "engine/platform/os/MailComposer.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/services/UpdateCheck.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor::PlayThrough {

namespace {

// Its own suite, so that the road runs in a process of its own.
class ShellTouchHook : public GamePlayThrough {};

TEST_F(ShellTouchHook, TheShellHooksTheMatchmakingOverlayIntoTouchesWhileOpen) {
    Gantry::MatchmakingUI& overlay = Gantry::MatchmakingUI::GetInstance();
    ASSERT_FALSE(overlay.IsTouchHookInstalled());
    OpenGame();
    EXPECT_TRUE(overlay.IsTouchHookInstalled());
    session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchBegan, 10.0f, 10.0f);
    session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchEnded, 10.0f, 10.0f);
    EXPECT_EQ(overlay.GetTouchesTaken(), 0) << "a hidden overlay takes no touch";
    CloseGame();
    EXPECT_FALSE(overlay.IsTouchHookInstalled());
}

// The launch sequence asks the game's local-notification handler: a launch
// from no reminder says so in the log.
TEST_F(ShellTouchHook, APlainLaunchIsLoggedAsSuch) {
    static std::string printed;
    printed.clear();
    const Gantry::DebugSink previous = Gantry::SetDebugSink([](const char* text) { printed += text; });
    OpenGame();
    Gantry::SetDebugSink(previous);
    EXPECT_NE(printed.find("application Launched normally\n"), std::string::npos) << printed;
    CloseGame();
}

// The support mail opens as a mailto link through the desktop's URL opener.
TEST_F(ShellTouchHook, MailLinksOpenThroughTheDesktop) {
    static std::vector<std::string> opened;
    opened.clear();
    const Gantry::ExternalUrlOpener previous = Gantry::SetExternalUrlOpener([](const char* url) {
        opened.emplace_back(url);
        return true;
    });
    OpenGame();
    EXPECT_TRUE(Gantry::OpenMailComposer("help@example.com", "Hi", "Band"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "mailto:help@example.com?subject=Hi&body=Band");
    CloseGame();
    Gantry::SetExternalUrlOpener(previous);
}

// The update check finds its "orbwire" texts among the UI's loaded tables
// while the game runs; without that table it keeps its built-in texts.
TEST_F(ShellTouchHook, TheUpdateCheckLooksItsTableUpInTheUI) {
    OpenGame();
    const Gantry::StringTableFinder finder = Gantry::UpdateCheckService::SetStringTableFinder(nullptr);
    Gantry::UpdateCheckService::SetStringTableFinder(finder);
    ASSERT_NE(finder, nullptr);
    Gantry::StringTable* loaded = nullptr;
    ASSERT_GE(Gantry::UIManager::GetInstance().LoadStringTable("translations", &loaded), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(finder("translations"), loaded);
    EXPECT_EQ(finder("orbwire"), nullptr);
    CloseGame();
    EXPECT_EQ(Gantry::UpdateCheckService::SetStringTableFinder(nullptr), nullptr);
}

}  // namespace

}  // namespace Tunemoor::PlayThrough
