// The challenges' texts in the shipped string table, as the quests screen
// shows them: every challenge has a description and a hint, neither is a
// stand-in made from the challenge's definition ("Goliath Hairjaw, challenge
// 2 of 3: train."), a description reads on its row's one line and a hint
// fits its box at full size.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "BundleSupport.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Screens/Progress/QuestsScreen.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/UI/GameUIStartup.h"
#include "engine/core/text/StringTable.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"

using namespace Gantry;

namespace {

class ChallengeTexts : public DataChecks::HeadlessUITest {};

const ComponentDefinition* FindById(const ComponentDefinition& node, const char* id) {
    if (std::string(node.id.CStr()) == id) return &node;
    for (const auto& child : node.children)
        if (const ComponentDefinition* found = FindById(*child, id)) return found;
    return nullptr;
}

using DataChecks::FirstValue;

// A text box as the quests screen lays its text out.
struct TextBox {
    float width = 0.0f;
    float size = 0.0f;
    int32_t maxLines = 1;
};

TextBox BoxOf(const ComponentDefinition& text, float width) {
    return {width, FirstValue<float>(text, "fontSize", 0.0f),
            std::max(FirstValue<int32_t>(text, "maxLines", 1), 1)};
}

bool FitsAt(Font& font, const TextBox& box, float size, const std::string& text) {
    std::vector<AsciiString> lines;
    std::vector<int> starts;
    const bool cut = WrapText(font, size, text.c_str(), 1, box.width, lines, starts);
    return !cut && static_cast<int32_t>(lines.size()) <= box.maxLines;
}

// The size the text component shrinks the text to so that it fits its box.
float FittingSize(Font& font, const TextBox& box, const std::string& text) {
    float size = box.size;
    while (size > 1.0f && !FitsAt(font, box, size, text)) size -= 1.0f;
    return size;
}

// A challenge's row shrinks a long description; below the screens' small
// print it no longer reads.
constexpr float kSmallestRowSize = 16.0f;

using DataChecks::TableText;

// Every challenge the game can hand out, general and per musician.
std::vector<const Tunemoor::QuestRecord*> AllChallenges() {
    Tunemoor::BuildChallengeTable();
    std::vector<const Tunemoor::QuestRecord*> all;
    for (int i = 0; i < Tunemoor::kChallengeQuestCount; ++i)
        all.push_back(&Tunemoor::GetChallengeQuestTable()[i]);
    for (int i = 0; i < Tunemoor::kMusicianCount; ++i)
        for (const Tunemoor::QuestRecord& q : Tunemoor::GetMusicianTable()[i].challenges) all.push_back(&q);
    return all;
}

}  // namespace

TEST_F(ChallengeTexts, EveryChallengeHasARealDescriptionAndHintThatFitTheirBoxes) {
    StringTable table;
    ASSERT_TRUE(table.Load("stringtables", "translations", "english_us", "english_us"));
    std::unique_ptr<ComponentDefinition> screen = DataChecks::LoadScreenDefinition("QuestsScreen");
    ASSERT_TRUE(screen != nullptr);
    const ComponentDefinition* rowText = FindById(*screen, "QuestText");
    const ComponentDefinition* hintText = FindById(*screen, "ChallengeHintText");
    ASSERT_TRUE(rowText != nullptr && hintText != nullptr);
    // A challenge's row has the screen file's width (each opening loads the
    // file anew; only an empty slot sets a width of its own).
    const TextBox row = BoxOf(*rowText, FirstValue<float>(*rowText, "width", 0.0f));
    const TextBox hint = BoxOf(*hintText, FirstValue<float>(*hintText, "width", 0.0f));
    ASSERT_GT(row.size, 0.0f);
    ASSERT_GT(hint.size, 0.0f);
    ASSERT_TRUE(FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
    Font* font = FontManager::GetInstance().GetOrCreateFont(Tunemoor::GameUIStartup::kDefaultFont);
    ASSERT_TRUE(font != nullptr && font->IsLoaded());

    const std::regex generated(R"(challenge [0-9]+ of [0-9]+)");
    const std::vector<const Tunemoor::QuestRecord*> challenges = AllChallenges();
    ASSERT_EQ(challenges.size(),
              static_cast<size_t>(Tunemoor::kChallengeQuestCount + 3 * Tunemoor::kMusicianCount));
    for (const Tunemoor::QuestRecord* quest : challenges) {
        SCOPED_TRACE(quest->key);
        ASSERT_FALSE(quest->key.empty());
        const std::string description = TableText(table, quest->key + "_desc");
        const std::string advice = TableText(table, quest->key + "_hint");
        EXPECT_FALSE(description.empty()) << "no description";
        EXPECT_FALSE(advice.empty()) << "no hint";
        EXPECT_FALSE(std::regex_search(description, generated)) << description;
        if (quest->owner != nullptr) {
            EXPECT_NE(description.rfind(quest->owner->name + ",", 0), 0u) << description;
            EXPECT_NE(advice, quest->owner->name + " has to be in the band for this one.");
        }
        const float size = FittingSize(*font, row, description);
        EXPECT_GE(size, kSmallestRowSize) << "\"" << description << "\" shrinks to " << size << " in its row";
        EXPECT_TRUE(FitsAt(*font, hint, hint.size, advice)) << "\"" << advice << "\" overflows the hint box";
    }
    FontManager::GetInstance().Shutdown();
}
