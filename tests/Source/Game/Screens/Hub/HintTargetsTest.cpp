// Every component a hint points at carries the "hint" animation the hint
// controller plays on it, in the shipped screen files.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Source/Game/Screens/Hub/HintTable.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

// The store renames its first item's buy button for the tutorial when it
// fills the list; the screen file holds the prototype's name.
constexpr const char* kRenamedBuyButton = "@BuyButtonTutorialTarget";
constexpr const char* kPrototypeBuyButton = "@BuyButton";

std::string ScreenOf(const std::string& path) {
    const size_t start = path.front() == '.' ? 1 : 0;
    const size_t end = path.find_first_of(".@", start);
    return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class HintTargetsTest : public ScreenHarness {};

TEST_F(HintTargetsTest, EveryHintTargetHasAHintAnimation) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    std::set<std::string> shown;
    size_t checked = 0;
    for (size_t i = 0; i < GetHintCount(); ++i) {
        const HintDefinition& hint = GetHint(i);
        if (hint.targetPath == nullptr || std::string(hint.targetPath) == kTargetGameLayer) continue;
        std::string path = hint.targetPath;
        SCOPED_TRACE(std::string(hint.name) + " -> " + path);
        const std::string screen = ScreenOf(path);
        if (shown.insert(screen).second) ui.DisplayScreen(screen.c_str());
        if (const size_t at = path.find(kRenamedBuyButton); at != std::string::npos)
            path.replace(at, std::string(kRenamedBuyButton).size(), kPrototypeBuyButton);
        Gantry::Component* target = Find(path);
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->HasAnimation("hint"));
        ++checked;
    }
    EXPECT_GE(checked, 5u);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
