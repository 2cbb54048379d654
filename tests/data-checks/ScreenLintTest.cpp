// Every component path and animation the game's code uses on a shipped
// screen exists there, of the type the code reads. The table grows with the
// screens: each controller's paths and animation names go in as they land.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "BundleSupport.h"
#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/Band/TrainingScreenUses.h"
#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/Screens/Hub/AwardPopup.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Progress/InfoScreen.h"
#include "Source/Game/Screens/Progress/QuestsScreen.h"
#include "Source/Game/Screens/Song/SongComplete.h"
#include "Source/Game/Screens/Song/SongSettings.h"
#include "Source/Game/Screens/Store/Shop.h"
#include "engine/core/io/FileSystem.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/animation/UIAnimationDefinition.h"

using namespace Gantry;

namespace {

// Checks compiled screen files against what the code expects of them, working on their definition
// trees and not on live components. For each use the tests load the screen, walk the path to a
// node with Resolve, then test that node's type and, where named, its float property and
// animation. Types and properties are looked up in UIManager's registered component types,
// following each type's chain of bases. The nodes found are plain pointers into the loaded tree,
// so the screen's unique_ptr has to outlive them.
struct PathUse {
    const char* screen;     // file below xml/ui/screens, without ".uiscreen"
    const char* path;       // as the code resolves it from the UI root
    const char* type;       // the class the code casts to (itself or a base)
    const char* property;   // a float property the code sets, or null
    const char* animation;  // an animation the code plays, or null
    // Looked at only where an animation is named; it then demands a loop count of -1 and a
    // keyframe later than 0 ms.
    bool loops = false;
};

// The game object's start-up: the loading bar and the connection screen.
const PathUse kUses[] = {
    {"loading", ".loading.ProgressBarContainer@ProgressBar", "ComponentVisual", "width", nullptr},
    {"ConnectionScreen", "Connectionscreen", "Component", nullptr, "spin", true},
};

// Ids match whatever their case, so a path may be spelled "Connectionscreen" while the screen's id
// has other capitals.
bool SameId(const AsciiString& id, const std::string& wanted) {
    return AsciiString::CompareNoCase(id, AsciiString(wanted.c_str())) == 0;
}

// Searches depth first: a child is tested before its own subtree, and that subtree before the next
// sibling. With duplicate ids, a deep match under an earlier child therefore wins over a later
// direct child. The starting node itself is never matched.
const ComponentDefinition* FindDescendant(const ComponentDefinition& node, const std::string& id) {
    for (const auto& child : node.children) {
        if (SameId(child->id, id)) return child.get();
        if (const ComponentDefinition* found = FindDescendant(*child, id)) return found;
    }
    return nullptr;
}

// The path walk of the UI ('.' or a bare id: a child; '@': any descendant),
// over one screen's definitions hanging below the root.
const ComponentDefinition* Resolve(const ComponentDefinition& screen, const std::string& path) {
    // Stays null when the path is empty, so an empty path finds nothing.
    const ComponentDefinition* at = nullptr;  // null: the UI root
    size_t i = 0;
    while (i < path.size()) {
        char step = path[i];
        if (step == '.' || step == '@')
            ++i;
        else
            step = '.';
        // The id runs up to the next separator. For ".loading.ProgressBarContainer@ProgressBar"
        // the turns read "loading", "ProgressBarContainer" and "ProgressBar", the last with step
        // '@'.
        const size_t end = path.find_first_of(".@:^", i);
        const std::string id = path.substr(i, end == std::string::npos ? std::string::npos : end - i);
        // Stops on the separator and not past it, because the next turn reads that character as
        // its step.
        i = end == std::string::npos ? path.size() : end;
        // The first id has to name the screen itself, whichever step leads to it; the screen's
        // children are reached only from the second id on.
        if (!at) {
            if (!SameId(screen.id, id)) return nullptr;
            at = &screen;
            continue;
        }
        const ComponentDefinition* next = nullptr;
        if (step == '@') {
            next = FindDescendant(*at, id);
        } else {
            // Looks one level down only. Among siblings with the same id the last is taken,
            // whereas '@' takes the first it meets.
            for (const auto& child : at->children)
                if (SameId(child->id, id)) next = child.get();
        }
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

// Compares the type's own name first, then each base's in turn. An unregistered type name skips
// the loop.
bool TypeIsA(const char* typeName, const char* wanted) {
    for (ComponentTypeDefinition* t = UIManager::GetInstance().GetComponentTypeDefinition(typeName); t;
         t = t->baseDefinition)
        if (t->GetName() == wanted) return true;
    // "Component" is accepted for every type name, registered or not, so a row asking for it
    // checks only that the path resolves.
    return std::string(wanted) == "Component";
}

// The declaration nearest the type decides: if a derived type declares the name with another value
// type, the answer is false even if a base has it as a float.
bool HasFloatProperty(const char* typeName, const char* property) {
    for (ComponentTypeDefinition* t = UIManager::GetInstance().GetComponentTypeDefinition(typeName); t;
         t = t->baseDefinition)
        for (uint32_t i = 0; i < t->GetPropertyDefinitionCount(); ++i)
            if (t->GetPropertyDefinition(i)->name == property)
                return t->GetPropertyDefinition(i)->type == PropertyTraits<float>::kType;
    return false;
}

uint32_t LastTime(const UIAnimationDefinition& animation) {
    uint32_t last = 0;
    // The tracks are a tuple of lists, one element type each, so the fold runs the same visit over
    // every list. Keyframes at 0 and 500 ms with an event at 800 give 800; an animation with no
    // keyframes gives 0.
    std::apply(
        [&](const auto&... lists) {
            auto visit = [&](const auto& list) {
                for (const auto& track : list)
                    for (const auto& k : track.keyframes) last = std::max(last, k.timeMs);
            };
            (visit(lists), ...);
        },
        animation.tracks);
    for (const auto& e : animation.eventKeyframes) last = std::max(last, e.timeMs);
    return last;
}

class ScreenLint : public DataChecks::HeadlessUITest {};

TEST_F(ScreenLint, PathsAndAnimationsTheCodeUsesExist) {
    for (const PathUse& use : kUses) {
        SCOPED_TRACE(std::string(use.screen) + " " + use.path);
        std::unique_ptr<ComponentDefinition> screen = DataChecks::LoadScreenDefinition(use.screen);
        // A failed ASSERT leaves the whole test, so later rows go unchecked until it passes; a
        // failed EXPECT lets the loop go on.
        ASSERT_NE(screen, nullptr) << "no compiled screen";
        const ComponentDefinition* node = Resolve(*screen, use.path);
        ASSERT_NE(node, nullptr) << "the path finds nothing";
        // A node without a type name is checked as a ComponentScreen.
        const char* type = node->typeName.IsEmpty() ? "ComponentScreen" : node->typeName.CStr();
        EXPECT_TRUE(TypeIsA(type, use.type)) << type << " is no " << use.type;
        if (use.property) {
            EXPECT_TRUE(HasFloatProperty(type, use.property)) << type << " has no float " << use.property;
        }
        if (use.animation) {
            const UIAnimationDefinition* animation = node->FindAnimation(use.animation);
            ASSERT_NE(animation, nullptr) << "no animation " << use.animation;
            // A looping animation with no length would run its loop forever in one frame.
            if (use.loops) {
                EXPECT_EQ(animation->loopCount, -1);
                // A lone keyframe at 0 ms fails here too, since it gives no length.
                EXPECT_GT(LastTime(*animation), 0u);
            }
        }
    }
}

// Each controller's own list of the paths, types and animations it uses.
TEST_F(ScreenLint, EveryControllerFindsEverythingItUses) {
    using UsesList = std::vector<Tunemoor::ScreenUse> (*)();
    const struct {
        const char* controller;
        UsesList uses;
    } kControllers[] = {
        {"main hub", &Tunemoor::GetMainGameScreenUses},
        {"hint controller", &Tunemoor::GetHintControllerUses},
        {"front end", &Tunemoor::GetFrontEndScreenUses},
        {"hub popups", &Tunemoor::GetHubPopupUses},
        {"contextual menu", &Tunemoor::GetContextualMenuUses},
        {"drink action", &Tunemoor::GetDrinkActionUses},
        {"accounts", &Tunemoor::GetAccountsUses},
        {"assign musicians", &Tunemoor::GetAssignMusiciansUses},
        {"award popup", &Tunemoor::GetAwardPopupUses},
        {"solo challenge", &Tunemoor::GetChallengeScreenUses},
        {"song settings", &Tunemoor::GetSongSettingsUses},
        {"song results", &Tunemoor::GetSongCompleteUses},
        {"store", &Tunemoor::GetShopUses},
        {"training screen", &Tunemoor::GetTrainingScreenUses},
        {"song charts", &Tunemoor::GetSongChartsUses},
        {"song sales complete", &Tunemoor::GetSongSalesCompleteUses},
        {"band manager", &Tunemoor::GetBandManagerUses},
        {"information", &Tunemoor::GetInfoScreenUses},
        {"quests", &Tunemoor::GetQuestsScreenUses},
    };
    for (const auto& controller : kControllers) {
        const std::vector<Tunemoor::ScreenUse> uses = controller.uses();
        // An empty list would otherwise pass without checking anything.
        EXPECT_FALSE(uses.empty()) << controller.controller;
        for (const Tunemoor::ScreenUse& use : uses) {
            // The trace names the controller and the use in each failure; a null animation becomes
            // "" because a std::string cannot be built from a null pointer.
            SCOPED_TRACE(std::string(controller.controller) + ": " + use.screen + " " + use.path + " " +
                         (use.animation ? use.animation : ""));
            std::unique_ptr<ComponentDefinition> screen = DataChecks::LoadScreenDefinition(use.screen);
            ASSERT_NE(screen, nullptr) << "no compiled screen";
            const ComponentDefinition* node = Resolve(*screen, use.path);
            ASSERT_NE(node, nullptr) << "the path finds nothing";
            const char* type = node->typeName.IsEmpty() ? "ComponentScreen" : node->typeName.CStr();
            EXPECT_TRUE(TypeIsA(type, use.type)) << type << " is no " << use.type;
            if (use.animation) {
                // Only the animation's presence is checked here, not its loop count or length.
                EXPECT_NE(node->FindAnimation(use.animation), nullptr) << "no animation";
            }
        }
    }
}

// The lint itself finds faults: a renamed component and a wrong type.
TEST_F(ScreenLint, ResolveRefusesWhatTheScreenLacks) {
    std::unique_ptr<ComponentDefinition> screen = DataChecks::LoadScreenDefinition("loading");
    ASSERT_NE(screen, nullptr);
    // ProgressBar does lie deeper in this screen, where the table's first row reaches it with '@'.
    EXPECT_EQ(Resolve(*screen, ".loading.ProgressBar"), nullptr);  // not a direct child
    // Refused at the first id, before any child is looked at.
    EXPECT_EQ(Resolve(*screen, ".other.ProgressBarContainer"), nullptr);
    const ComponentDefinition* container = Resolve(*screen, ".loading.ProgressBarContainer");
    ASSERT_NE(container, nullptr);
    // The wanted type must be something other than "Component", which would be accepted for any
    // node.
    EXPECT_FALSE(TypeIsA(container->typeName.CStr(), "ComponentText"));
}

}  // namespace
