// The frames the band, assign, award and solo screens name by code are drawn
// on a sheet the loading stages read, so none of those screens shows an empty
// texture for a badge, plate, booster or icon.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Source/App/LoadingSheets.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/Screens/AssignMusicians.h"
#include "Source/Game/Screens/AwardPopup.h"
#include "Source/Game/Screens/ChallengeScreen.h"
#include "Source/Game/Screens/HintTable.h"
#include "Source/Game/State/SongRecord.h"

namespace {

// Frame names of every sheet source, by the sheet it makes.
std::map<std::string, std::set<std::string>> FramesBySheet() {
    std::map<std::string, std::set<std::string>> sheets;
    for (const auto& entry : std::filesystem::directory_iterator(TUNEMOOR_SOURCE_DIR "/data/sheets")) {
        std::ifstream in(entry.path());
        std::string sheet;
        std::set<std::string> names;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string keyword, name;
            words >> keyword >> name;
            if (keyword == "sheet") sheet = name;
            if (keyword == "frame") names.insert(name);
        }
        sheets[sheet].insert(names.begin(), names.end());
    }
    return sheets;
}

// Frame names of the sheets a loading stage reads, and of the named extra
// sheet a screen loads for itself.
std::set<std::string> LoadedFrames(const std::string& extraSheet = "") {
    const auto sheets = FramesBySheet();
    std::set<std::string> frames;
    for (const auto& [sheet, names] : sheets) {
        bool loaded = !extraSheet.empty() && sheet == extraSheet;
        for (const char* stage : Tunemoor::kLoadingSpriteSheets) loaded = loaded || sheet == stage;
        if (loaded) frames.insert(names.begin(), names.end());
    }
    return frames;
}

TEST(BandScreenFrames, EveryFrameTheScreensNameIsOnALoadedSheet) {
    const std::set<std::string> frames = LoadedFrames();
    ASSERT_FALSE(frames.empty());
    auto expectDrawn = [&frames](const std::string& frame) { EXPECT_EQ(frames.count(frame), 1u) << frame; };

    for (uint32_t job = 1; job <= Tunemoor::AssignMusicians::kJobPolish; job <<= 1)
        expectDrawn("badge_" + Tunemoor::AssignMusicians::JobName(job) + ".png");
    for (uint32_t role = 2; role <= 0x100; role <<= 1) {
        const char* badge = Tunemoor::ChallengeScreen::BadgeFor(role);
        ASSERT_NE(badge, nullptr) << role;
        expectDrawn(badge);
    }
    for (const char* plate : {"lyrics", "creativity", "melody", "rythem", "polish", "neutral"})
        expectDrawn(std::string("rec_numberslot_") + plate + ".png");
    for (const char* key : {"boostfanletter", "boosttributevideo", "booststalkerfan", "boostmaginterview",
                            "boosttabloidscandal", "boostpaparazzi", "boostmemberinmovie", "boostcoverband"}) {
        const Tunemoor::AwardRow* row = Tunemoor::FindAwardRow(key);
        ASSERT_NE(row, nullptr) << key;
        expectDrawn(row->icon);
    }
    for (const char* frame : {"silhouette.png", "ss_awards_silhouette.png", "ss_awards_silver.png",
                              "ss_awards_gold.png", "icon_lyrics.png", "icon_creativity.png", "icon_melody.png",
                              "icon_rhythm.png", "icon_polish.png", "solo_sparkle_1.png", "solo_sparkle_2.png",
                              "solo_sparkle_3.png"})
        expectDrawn(frame);
}

}  // namespace

namespace {

// The training screen and the contextual menu load the training props sheet
// themselves; every other screen sees only what the loading stages read.
std::string ExtraSheetFor(const std::string& file) {
    for (const char* screen : {"TrainingScreen", "ContextualMenu"})
        if (file.rfind(screen, 0) == 0) return "props/trainingprops.plist";
    return "";
}

// Frame names are bare "*.png" values; "textures/..." values are whole textures.
bool IsFrameName(const std::string& value) {
    return value.size() > 4 && value.compare(value.size() - 4, 4, ".png") == 0 && value.find('/') == std::string::npos;
}

// Every screen source file, read, with its file name.
template <typename Visit>
void ForEachScreenFile(Visit visit) {
    for (const auto& entry : std::filesystem::directory_iterator(TUNEMOOR_SOURCE_DIR "/data/xml/ui/screens")) {
        if (entry.path().extension() != ".xml") continue;
        const std::string file = entry.path().filename().string();
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(entry.path().c_str())) << file;
        visit(file, doc);
    }
}

TEST(ScreenFrames, EveryFrameAScreenFileNamesIsOnTheSheetsItsScreenSees) {
    const auto sheets = FramesBySheet();
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        const std::set<std::string> frames = LoadedFrames(ExtraSheetFor(file));
        for (const pugi::xpath_node& hit : doc.select_nodes("//component")) {
            const pugi::xml_node component = hit.node();
            const std::string sheet = component.find_child_by_attribute("property", "name", "SpriteSheet")
                                          .attribute("value")
                                          .as_string();
            const auto own = sheets.find(sheet);
            for (const pugi::xml_node property : component.children("property")) {
                const std::string value = property.attribute("value").as_string();
                if (!IsFrameName(value)) continue;
                ++checked;
                EXPECT_EQ(frames.count(value), 1u) << file << ": " << value;
                if (!sheet.empty()) {
                    EXPECT_TRUE(own != sheets.end() && own->second.count(value) == 1)
                        << file << ": " << value << " not on " << sheet;
                }
            }
        }
    });
    EXPECT_GT(checked, 0);
}

// A texture component applies its frame only when it names a sheet as well:
// a frame name alone draws nothing (the hint's portrait of Billy did not).
TEST(ScreenFrames, EveryComponentThatNamesAFrameNamesItsSheet) {
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& hit : doc.select_nodes("//component")) {
            const pugi::xml_node component = hit.node();
            const std::string frame = component.find_child_by_attribute("property", "name", "SpriteFrameName")
                                          .attribute("value")
                                          .as_string();
            if (frame.empty()) continue;
            ++checked;
            EXPECT_FALSE(component.find_child_by_attribute("property", "name", "SpriteSheet").empty())
                << file << ": " << component.attribute("Id").as_string() << " names " << frame << " without a sheet";
        }
    });
    EXPECT_GT(checked, 100);
}

// Every whole frame name a screen controller spells out as a literal.
TEST(ScreenFrames, EveryFrameAScreenControllerSpellsOutIsOnALoadedSheet) {
    const std::regex literal("\"([A-Za-z0-9_]+\\.png)\"");
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TUNEMOOR_SOURCE_DIR "/Source/Game/Screens")) {
        const std::string file = entry.path().filename().string();
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::set<std::string> frames = LoadedFrames(ExtraSheetFor(file));
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it, ++checked)
            EXPECT_EQ(frames.count((*it)[1].str()), 1u) << file << ": " << (*it)[1].str();
    }
    EXPECT_GT(checked, 0);
}

// Frames put together from a word at run time.
TEST(ScreenFrames, EveryFrameTheChartScreensBuildIsOnALoadedSheet) {
    const std::set<std::string> frames = LoadedFrames();
    auto expectDrawn = [&frames](const std::string& frame) { EXPECT_EQ(frames.count(frame), 1u) << frame; };
    for (char chart : {'L', 'N', 'I', '?'}) expectDrawn(Tunemoor::ChartIconForType(chart));
    for (const char* word : {"local", "national", "global"}) expectDrawn(std::string("charts_bg_") + word + ".png");
    for (const char* word : {"local", "national", "global", "intergalactic"})
        expectDrawn(std::string("charts_songtitle_bucket_") + word + ".png");
    for (const char* word : {"local", "national", "international"}) {
        expectDrawn(std::string("charts_popup_") + word + ".png");
        expectDrawn(std::string("btn_charts_") + word + ".png");
    }
}

// The song settings' genre and theme icons and the match faces of the
// settings, results and sales screens are named from the song's words.
TEST(ScreenFrames, EveryFrameTheSongScreensBuildIsOnALoadedSheet) {
    const std::set<std::string> frames = LoadedFrames();
    auto expectDrawn = [&frames](const std::string& frame) { EXPECT_EQ(frames.count(frame), 1u) << frame; };
    for (int i = 0; i < Tunemoor::kGenreCount; ++i) expectDrawn(Tunemoor::GenreIconFileName(Tunemoor::GenreAt(i)->name));
    for (int i = 0; i < Tunemoor::kLyricalThemeCount; ++i) expectDrawn(Tunemoor::GenreIconFileName(Tunemoor::ThemeAt(i)));
    Tunemoor::SongRecord song;
    for (float match : {0.0f, 0.5f, 1.0f}) {
        song.genreStyleMatch = match;
        expectDrawn(Tunemoor::QualityFaceIcon(song));
    }
}

// The furniture list shows each spa and arcade by the icon named after its
// item, on the store icons' loading sheet.
TEST(ScreenFrames, EveryStudioMachineTheStoreSellsHasItsIconOnALoadedSheet) {
    const std::set<std::string> frames = LoadedFrames();
    const Tunemoor::StoreItemDef* rows = Tunemoor::StoreCatalogue::GetItemTable();
    int machines = 0;
    for (int i = 0; i < Tunemoor::StoreCatalogue::GetItemCount(); ++i) {
        if ((rows[i].categories & (Tunemoor::StoreCategory::HotTub | Tunemoor::StoreCategory::ArcadeMachine)) == 0)
            continue;
        ++machines;
        EXPECT_EQ(frames.count(rows[i].name + ".png"), 1u) << rows[i].name;
    }
    EXPECT_EQ(machines, 6) << "three spas and three arcades";
}

// The assistant's picture comes from the hint's mood (frame names fold case).
TEST(ScreenFrames, EveryHintPictureIsOnALoadedSheet) {
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::set<std::string> frames;
    for (const std::string& frame : LoadedFrames()) frames.insert(lower(frame));
    for (size_t i = 0; i < Tunemoor::GetHintCount(); ++i) {
        const Tunemoor::HintDefinition& hint = Tunemoor::GetHint(i);
        const std::string mood = hint.mood != nullptr ? hint.mood : "";
        if (mood.empty() || mood[0] == '{') continue;
        const std::string picture = mood.find(".png") != std::string::npos ? mood : "ass_" + mood + ".png";
        EXPECT_EQ(frames.count(lower(picture)), 1u) << hint.name << ": " << picture;
        if (hint.image != nullptr && IsFrameName(hint.image)) {
            EXPECT_EQ(frames.count(lower(hint.image)), 1u) << hint.name << ": " << hint.image;
        }
    }
}

}  // namespace

// A texture component without art draws nothing: on the hub's two screens
// every shown one names its frame, unless it only takes taps (clear, or a
// tap area listed here) or the sales tickers frame it when they show.
TEST(ScreenFrames, EveryTextureTheHubShowsNamesItsArt) {
    const std::set<std::string> tapAreas = {"ClickableArea", "ComponentButtonPush", "FanHintFilter"};
    // (parent, component): the ticker's chart icon and its event thumbs.
    const std::set<std::pair<std::string, std::string>> framedByTickers = [] {
        std::set<std::pair<std::string, std::string>> slots = {{"Contents", "Icon"}};
        for (int i = 0; i < 6; ++i) {
            slots.insert({"Good", "tex_event_good_" + std::to_string(i)});
            slots.insert({"Bad", "tex_event_bad_" + std::to_string(i)});
        }
        return slots;
    }();
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        if (file != "mainscreen.xml" && file != "PlayerAttributes.xml") return;
        for (const pugi::xpath_node& hit : doc.select_nodes("//component")) {
            const pugi::xml_node component = hit.node();
            const std::string type = component.attribute("type").as_string();
            const std::string id = component.attribute("Id").as_string();
            const std::string parent = component.parent().attribute("Id").as_string();
            if (type != "ComponentTexture" && type != "ComponentButtonPush") continue;
            auto property = [&](const char* name) {
                return std::string(
                    component.find_child_by_attribute("property", "name", name).attribute("value").as_string());
            };
            const std::string colour = property("colour");
            const bool clear = colour.size() >= 2 && colour.compare(colour.size() - 2, 2, ",0") == 0;
            if (clear || tapAreas.count(id) == 1 || framedByTickers.count({parent, id}) == 1) continue;
            ++checked;
            EXPECT_FALSE(property("SpriteFrameName").empty() && property("texture").empty())
                << file << ": " << parent << "." << id << " (" << type << ") has no art";
        }
    });
    EXPECT_GT(checked, 30);
}
