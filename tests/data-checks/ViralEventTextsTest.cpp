// The good and bad events' stories and the viral hit's offer, as the viral
// events popup shows them: with the longest names the game can put in, each
// lays out at its label's own size within the lines the label may show, so
// the text component never shrinks it. A label of one line shrank the
// critics' and fans' stories to about half the royalties popup's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "BundleSupport.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/UI/GameUIStartup.h"
#include "engine/core/text/StringTable.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"

using namespace Gantry;

// Its own namespace: the data checks build as one unit.
namespace ViralEventTextsCheck {
namespace {

class ViralEventTexts : public DataChecks::HeadlessUITest {};

const ComponentDefinition* FindPath(const ComponentDefinition& node, const std::vector<std::string>& ids,
                                    size_t at = 0) {
    if (at == ids.size()) return &node;
    for (const auto& child : node.children)
        if (ids[at] == child->id.CStr()) return FindPath(*child, ids, at + 1);
    return nullptr;
}

using DataChecks::FirstValue;

using DataChecks::TableText;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void ReplaceAll(std::string& text, const std::string& token, const std::string& with) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + with.size()))
        text.replace(at, token.size(), with);
}

// Tokens filled with the widest names: capitals, the longest musician and
// genre of the tables, and long song and band names.
std::string Filled(std::string text) {
    std::string musician, genre;
    for (int i = 0; i < Tunemoor::kMusicianCount; ++i)
        if (Tunemoor::GetMusicianTable()[i].name.size() > musician.size())
            musician = Tunemoor::GetMusicianTable()[i].name;
    for (int i = 0; i < Tunemoor::GetGenreCount(); ++i)
        if (std::string(Tunemoor::GetGenreTable()[i].name).size() > genre.size())
            genre = Tunemoor::GetGenreTable()[i].name;
    ReplaceAll(text, "[MUSO]", Upper(musician));
    ReplaceAll(text, "[GENRE]", Upper(genre));
    ReplaceAll(text, "[SONGNAME]", "'MIDNIGHT GARAGE SESSIONS'");
    ReplaceAll(text, "[SONG NAME]", "MIDNIGHT GARAGE SESSIONS");
    ReplaceAll(text, "[BANDNAME]", "THE ROTTEN CASSETTES");
    return text;
}

}  // namespace

TEST_F(ViralEventTexts, EveryStoryReadsAtItsLabelsFullSize) {
    StringTable table;
    ASSERT_TRUE(table.Load("stringtables", "translations", "english_us", "english_us"));
    std::unique_ptr<ComponentDefinition> screen = DataChecks::LoadScreenDefinition("ViralEvents");
    ASSERT_TRUE(screen != nullptr);
    ASSERT_TRUE(FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
    Font* font = FontManager::GetInstance().GetOrCreateFont(Tunemoor::GameUIStartup::kDefaultFont);
    ASSERT_TRUE(font != nullptr && font->IsLoaded());

    struct Panel {
        const char* id;
        std::vector<std::string> keys;
    };
    std::vector<Panel> panels = {{"ViralEventPopupPanel", {}}, {"ViralHitEventPopupPanel", {"HitSongText"}}};
    for (int i = 1; i <= 21; ++i) panels[0].keys.push_back("good_event_" + std::to_string(i));
    for (int i = 1; i <= 14; ++i) panels[0].keys.push_back("bad_event_" + std::to_string(i));

    for (const Panel& panel : panels) {
        SCOPED_TRACE(panel.id);
        const ComponentDefinition* label =
            FindPath(*screen, {"ViralEventPopup", panel.id, "ViralEventLabel"});
        ASSERT_TRUE(label != nullptr);
        const float size = FirstValue<float>(*label, "fontSize", 0.0f);
        const float width = FirstValue<float>(*label, "width", 0.0f);
        const int32_t maxLines = std::max(FirstValue<int32_t>(*label, "maxLines", 1), 1);
        // The royalties popup's message is 24; a story as small as the hub's
        // small print does not read across the room.
        EXPECT_GE(size, 22.0f);
        for (const std::string& key : panel.keys) {
            const std::string text = TableText(table, key);
            ASSERT_FALSE(text.empty()) << key;
            const std::string shown = Filled(text);
            std::vector<AsciiString> lines;
            std::vector<int> starts;
            const bool cut = WrapText(*font, size, shown.c_str(), 1, width, lines, starts);
            EXPECT_FALSE(cut) << key << ": \"" << shown << "\" cuts a word";
            EXPECT_LE(lines.size(), size_t(maxLines))
                << key << ": \"" << shown << "\" needs " << lines.size() << " lines at " << size;
        }
    }
    FontManager::GetInstance().Shutdown();
}

}  // namespace ViralEventTextsCheck
