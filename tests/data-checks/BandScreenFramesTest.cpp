// The frames the band, assign, award and solo screens name by code are drawn
// on a sheet the loading stages read, so none of those screens shows an empty
// texture for a badge, plate, booster or icon.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/Scene/SpeechBubbleNode.h"
#include "Source/Game/Screens/Band/AssignMusicians.h"
#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/FrontEnd/SaveSlotProfiles.h"
#include "Source/Game/Screens/Hub/AwardPopup.h"
#include "Source/Game/Screens/Hub/HintTable.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentBorderedBox.h"
#include "app/LoadingSheets.h"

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
    for (const char* key :
         {"boostfanletter", "boosttributevideo", "booststalkerfan", "boostmaginterview",
          "boosttabloidscandal", "boostpaparazzi", "boostmemberinmovie", "boostcoverband"}) {
        const Tunemoor::AwardRow* row = Tunemoor::FindAwardRow(key);
        ASSERT_NE(row, nullptr) << key;
        expectDrawn(row->icon);
    }
    for (const char* frame :
         {"silhouette.png", "ss_awards_silhouette.png", "ss_awards_silver.png", "ss_awards_gold.png",
          "icon_lyrics.png", "icon_creativity.png", "icon_melody.png", "icon_rhythm.png", "icon_polish.png",
          "solo_sparkle_1.png", "solo_sparkle_2.png", "solo_sparkle_3.png"})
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
    return value.size() > 4 && value.compare(value.size() - 4, 4, ".png") == 0 &&
           value.find('/') == std::string::npos;
}

// Every screen source file, read, with its file name.
template <typename Visit>
void ForEachScreenFile(Visit visit) {
    for (const auto& entry :
         std::filesystem::directory_iterator(TUNEMOOR_SOURCE_DIR "/data/xml/ui/screens")) {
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
                << file << ": " << component.attribute("Id").as_string() << " names " << frame
                << " without a sheet";
        }
    });
    EXPECT_GT(checked, 100);
}

// Every whole frame name a screen controller spells out as a literal.
TEST(ScreenFrames, EveryFrameAScreenControllerSpellsOutIsOnALoadedSheet) {
    static const std::set<std::string> kRootAtlasRegions = {"cnt_seg_01.png", "cnt_seg_02.png"};
    const std::regex literal("\"([A-Za-z0-9_]+\\.png)\"");
    int checked = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(TUNEMOOR_SOURCE_DIR "/Source/Game/Screens")) {
        if (!entry.is_regular_file()) continue;
        const std::string file = entry.path().filename().string();
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::set<std::string> frames = LoadedFrames(ExtraSheetFor(file));
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it, ++checked) {
            // A texture named without a folder is a region of the root
            // folder's atlas (data/CMakeLists.txt), not a sheet's frame.
            if (kRootAtlasRegions.count((*it)[1].str()) != 0) continue;
            EXPECT_EQ(frames.count((*it)[1].str()), 1u) << file << ": " << (*it)[1].str();
        }
    }
    // The screens sit in folders by family: a walk of the top folder alone finds almost none.
    EXPECT_GT(checked, 100);
}

// Frames put together from a word at run time.
TEST(ScreenFrames, EveryFrameTheChartScreensBuildIsOnALoadedSheet) {
    const std::set<std::string> frames = LoadedFrames();
    auto expectDrawn = [&frames](const std::string& frame) { EXPECT_EQ(frames.count(frame), 1u) << frame; };
    for (char chart : {'L', 'N', 'I', '?'}) expectDrawn(Tunemoor::ChartIconForType(chart));
    for (const char* word : {"local", "national", "global"})
        expectDrawn(std::string("charts_bg_") + word + ".png");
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
    // Each super-genre shows an icon of its own; the genres under it share it.
    std::map<std::string, std::string> superGenreByIcon;
    for (int i = 0; i < Tunemoor::kGenreCount; ++i) {
        const char* genre = Tunemoor::GenreAt(i)->name;
        const std::string icon = Tunemoor::GenreIconFileName(genre);
        expectDrawn(icon);
        EXPECT_NE(icon, "genre_icon.png") << genre << " shows the unknown genre's icon";
        const auto at = superGenreByIcon.emplace(icon, Tunemoor::GetSuperGenre(genre)).first;
        EXPECT_EQ(at->second, Tunemoor::GetSuperGenre(genre)) << genre << " shares " << icon;
    }
    EXPECT_EQ(superGenreByIcon.size(), 9u);
    for (int i = 0; i < Tunemoor::kLyricalThemeCount; ++i)
        expectDrawn(Tunemoor::GenreIconFileName(Tunemoor::ThemeAt(i)));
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
        if ((rows[i].categories &
             (Tunemoor::StoreCategory::HotTub | Tunemoor::StoreCategory::ArcadeMachine)) == 0)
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
                return std::string(component.find_child_by_attribute("property", "name", name)
                                       .attribute("value")
                                       .as_string());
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

// What a new player meets before the hub (the start screen, the sign-in and
// account popups, the new band and its reveal) draws every panel and button
// it shows: a plain visual draws nothing and tints all it holds, a texture
// or button without art draws nothing, so a coloured one of either shows
// nothing but its texts (the sign-in offer showed only "SKIP"). A sign-in
// button draws through its picture child.
TEST(ScreenFrames, EveryPanelAndButtonOfTheFrontEndDraws) {
    const std::set<std::string> frontEnd = {"StartScreen.xml", "Accounts.xml", "Login.xml"};
    const std::set<std::string> buttons = {"ComponentButtonPush", "ComponentPostToFaceBookButton"};
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        if (frontEnd.count(file) == 0) return;
        for (const pugi::xpath_node& hit : doc.select_nodes("//component")) {
            const pugi::xml_node component = hit.node();
            const std::string type = component.attribute("type").as_string();
            const std::string id = component.attribute("Id").as_string();
            auto property = [&](const char* name) {
                return std::string(component.find_child_by_attribute("property", "name", name)
                                       .attribute("value")
                                       .as_string());
            };
            std::string colour = property("colour");
            if (colour.empty()) colour = "255,255,255,255";
            const bool clear = colour.size() >= 2 && colour.compare(colour.size() - 2, 2, ",0") == 0;
            const bool white = colour == "255,255,255,255";
            const bool hasArt = !property("SpriteFrameName").empty() || !property("texture").empty();
            if (clear) continue;
            ++checked;
            if (buttons.count(type) == 1) {
                const pugi::xml_node picture =
                    component.find_child_by_attribute("component", "Id", "FacebookButtonDummy");
                const bool pictured = type == "ComponentPostToFaceBookButton" && picture &&
                                      *picture.find_child_by_attribute("property", "name", "SpriteFrameName")
                                              .attribute("value")
                                              .as_string() != '\0';
                EXPECT_TRUE(hasArt || pictured) << file << ": button " << id << " has no frame";
            }
            if (type == "ComponentTexture") {
                EXPECT_TRUE(white || hasArt)
                    << file << ": " << id << " is coloured " << colour << " but has no art";
            }
            if (type == "ComponentVisual") {
                EXPECT_TRUE(white) << file << ": " << id << " is coloured " << colour
                                   << ": a plain visual draws nothing and tints what it holds";
            }
        }
    });
    EXPECT_GT(checked, 50);
}

namespace {

using ScreenRgb = std::array<double, 3>;

// The colour each sheet source paints a frame, by frame name.
std::map<std::string, ScreenRgb> FrameColours() {
    std::map<std::string, ScreenRgb> colours;
    for (const auto& entry : std::filesystem::directory_iterator(TUNEMOOR_SOURCE_DIR "/data/sheets")) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string keyword, name, size, rgb;
            words >> keyword >> name >> size >> rgb;
            if (keyword != "frame" || rgb.size() != 6) continue;
            const unsigned long packed = std::stoul(rgb, nullptr, 16);
            colours[name] = {static_cast<double>((packed >> 16) & 0xFF),
                             static_cast<double>((packed >> 8) & 0xFF), static_cast<double>(packed & 0xFF)};
        }
    }
    return colours;
}

std::string ScreenProperty(const pugi::xml_node& component, const char* name) {
    return component.find_child_by_attribute("property", "name", name).attribute("value").as_string();
}

// "r,g,b,a" (white when absent).
std::array<double, 4> ScreenColour(const pugi::xml_node& component) {
    std::array<double, 4> rgba = {255, 255, 255, 255};
    std::istringstream in(ScreenProperty(component, "colour"));
    std::string part;
    for (size_t i = 0; i < rgba.size() && std::getline(in, part, ','); ++i) rgba[i] = std::stod(part);
    return rgba;
}

// x, y, width, height in the parent's space.
std::array<double, 4> ScreenBox(const pugi::xml_node& component) {
    std::array<double, 4> box = {0, 0, 0, 0};
    std::istringstream in(ScreenProperty(component, "position"));
    std::string part;
    for (size_t i = 0; i < 2 && std::getline(in, part, ','); ++i) box[i] = std::stod(part);
    const std::string width = ScreenProperty(component, "width"),
                      height = ScreenProperty(component, "height");
    box[2] = width.empty() ? 0.0 : std::stod(width);
    box[3] = height.empty() ? 0.0 : std::stod(height);
    return box;
}

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double ScreenLuminance(const ScreenRgb& rgb) {
    double sum = 0.0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (size_t i = 0; i < 3; ++i) {
        const double c = rgb[i] / 255.0;
        sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double ScreenContrast(const ScreenRgb& a, const ScreenRgb& b) {
    const double la = ScreenLuminance(a), lb = ScreenLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a component draws as its own flat colour: a quad its colour, a texture
// or button its frame's placeholder colour tinted by its colour; nothing for
// a component without art or too faint to hide what lies under it.
std::optional<ScreenRgb> ScreenFill(const pugi::xml_node& component,
                                    const std::map<std::string, ScreenRgb>& frames) {
    // Under this alpha what lies below still shows through.
    static constexpr double kOpaqueEnough = 200.0;
    const std::string type = component.attribute("type").as_string();
    const std::array<double, 4> tint = ScreenColour(component);
    if (tint[3] < kOpaqueEnough) return std::nullopt;
    if (type == "ComponentQuad") return ScreenRgb{tint[0], tint[1], tint[2]};
    const auto frame = frames.find(ScreenProperty(component, "SpriteFrameName"));
    if (frame == frames.end()) return std::nullopt;
    return ScreenRgb{frame->second[0] * tint[0] / 255.0, frame->second[1] * tint[1] / 255.0,
                     frame->second[2] * tint[2] / 255.0};
}

// The flat colour drawn under a component's middle: the nearest earlier
// sibling, or a parent's, that covers it, or the parent itself when it is
// the art and covers it (a button's caption); nothing when only plain
// visuals lie under it.
std::optional<ScreenRgb> ScreenArtUnder(const pugi::xml_node& component,
                                        const std::map<std::string, ScreenRgb>& frames,
                                        std::array<double, 4>* artBox = nullptr) {
    const std::array<double, 4> box = ScreenBox(component);
    // The middle, carried up the tree into each parent's space.
    double x = box[0] + box[2] * 0.5, y = box[1] + box[3] * 0.5;
    std::optional<ScreenRgb> under;
    for (pugi::xml_node at = component;
         !under && at.parent() && std::string(at.parent().name()) == "component"; at = at.parent()) {
        for (pugi::xml_node sibling = at.previous_sibling("component"); sibling && !under;
             sibling = sibling.previous_sibling("component")) {
            const std::array<double, 4> art = ScreenBox(sibling);
            if (x >= art[0] && y >= art[1] && x <= art[0] + art[2] && y <= art[1] + art[3]) {
                under = ScreenFill(sibling, frames);
                if (under && artBox != nullptr) *artBox = art;
            }
        }
        const std::array<double, 4> parent = ScreenBox(at.parent());
        // A parent is the art under the middle only where it draws: a level
        // beside its icon does not lie on the icon. A parent placed by its
        // middle spans half its size either side of its position.
        const bool centred = ScreenProperty(at.parent(), "originFromCenter") == "True";
        const double left = centred ? -parent[2] / 2 : 0.0, top = centred ? -parent[3] / 2 : 0.0;
        if (!under && x >= left && y >= top && x <= left + parent[2] && y <= top + parent[3]) {
            under = ScreenFill(at.parent(), frames);
            if (under && artBox != nullptr) *artBox = parent;
        }
        x += parent[0];
        y += parent[1];
    }
    return under;
}

}  // namespace

// Every text a screen file lays over art of its own reads on it: the text's
// colour against the flat colour of the frame or quad drawn under its middle
// (the nearest earlier sibling, or a parent's, that covers it; the parent
// itself when it is the art, as a button's caption) differs at least as much
// as large text needs. White captions on beige rows did not.
TEST(ScreenFrames, EveryTextReadsOnTheArtUnderIt) {
    // Large text's least contrast ratio (the web's accessibility guideline).
    static constexpr double kLeastContrast = 3.0;
    const std::map<std::string, ScreenRgb> frames = FrameColours();
    ASSERT_FALSE(frames.empty());
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& hit :
             doc.select_nodes("//component[@type='ComponentText' or @type='ComponentTextInput']")) {
            const pugi::xml_node text = hit.node();
            const std::array<double, 4> ink = ScreenColour(text);
            if (ink[3] == 0.0) continue;
            const std::optional<ScreenRgb> under = ScreenArtUnder(text, frames);
            if (!under) continue;
            ++checked;
            const double contrast = ScreenContrast({ink[0], ink[1], ink[2]}, *under);
            EXPECT_GE(contrast, kLeastContrast)
                << file << ": " << text.parent().attribute("Id").as_string() << "."
                << text.attribute("Id").as_string() << " (" << ScreenProperty(text, "text") << ") reads "
                << contrast << ":1 on what lies under it";
        }
    });
    EXPECT_GT(checked, 30);
}

// A musician's bark in the studio reads on both of its bubbles: white text
// on the light bubble the placeholder sheet painted could not be read.
TEST(ScreenFrames, TheBarkReadsOnItsBubbles) {
    static constexpr double kLeastContrast = 3.0;
    const std::map<std::string, ScreenRgb> frames = FrameColours();
    const uint8_t* ink = Tunemoor::SpeechBubbleNode::kTextColour;
    for (const char* bubble :
         {Tunemoor::SpeechBubbleNode::kLowerFrame, Tunemoor::SpeechBubbleNode::kUpperFrame}) {
        const auto frame = frames.find(bubble);
        ASSERT_NE(frame, frames.end()) << bubble;
        EXPECT_GE(ScreenContrast(
                      {static_cast<double>(ink[0]), static_cast<double>(ink[1]), static_cast<double>(ink[2])},
                      frame->second),
                  kLeastContrast)
            << bubble;
    }
}

// The bubbles' art carries no frame name: the name read as part of the bark.
TEST(ScreenFrames, TheBarkBubblesAreDrawnPlain) {
    for (const char* bubble :
         {Tunemoor::SpeechBubbleNode::kLowerFrame, Tunemoor::SpeechBubbleNode::kUpperFrame}) {
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(TUNEMOOR_SOURCE_DIR "/data/sheets")) {
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                std::istringstream words(line);
                std::string keyword, name;
                words >> keyword >> name;
                if (keyword != "frame" || name != bubble) continue;
                found = true;
                EXPECT_NE(line.find(" plain"), std::string::npos) << entry.path() << ": " << line;
            }
        }
        EXPECT_TRUE(found) << bubble;
    }
}

namespace {

// The frames each sheet source draws without their names.
std::set<std::string> PlainFrames() {
    std::set<std::string> plain;
    for (const auto& entry : std::filesystem::directory_iterator(TUNEMOOR_SOURCE_DIR "/data/sheets")) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string keyword, name, word;
            words >> keyword >> name;
            if (keyword != "frame") continue;
            while (words >> word)
                if (word == "plain") plain.insert(name);
        }
    }
    return plain;
}

}  // namespace

// The band's screens write each button's label over the button's face, so the
// face carries no frame name of its own: "btn_blue_off.png" read as the hurry
// button's label, "btn_back.png" as Back's. A shadow carries no words either.
TEST(ScreenFrames, TheBandScreensButtonFacesAndEveryShadowAreDrawnPlain) {
    const std::set<std::string> bandScreens = {"BandManager.xml",         "TrainingScreen.xml",
                                               "ContextualMenu.xml",      "ChallengeScreen.xml",
                                               "ChallengeGameScreen.xml", "AssignMusicians.xml"};
    const std::set<std::string> plain = PlainFrames();
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        if (bandScreens.count(file) == 0) return;
        for (const pugi::xpath_node& hit : doc.select_nodes("//component[contains(@type, 'Button')]")) {
            const pugi::xml_node button = hit.node();
            if (!button.find_child_by_attribute("component", "type", "ComponentText")) continue;
            std::vector<std::string> faces = {ScreenProperty(button, "SpriteFrameName")};
            for (const pugi::xml_node child : button.children("component"))
                if (std::string(child.attribute("type").as_string()) == "ComponentCappedSprite")
                    faces.push_back(ScreenProperty(child, "SpriteFrameName"));
            for (const std::string& face : faces) {
                if (face.empty()) continue;
                ++checked;
                EXPECT_EQ(plain.count(face), 1u) << file << ": " << button.attribute("Id").as_string()
                                                 << "'s label is written over the name of " << face;
            }
        }
    });
    EXPECT_GE(checked, 20);
    const std::regex shadow("(^|_)shadow[_.0-9]", std::regex::icase);
    int shadows = 0;
    for (const auto& [sheet, names] : FramesBySheet())
        for (const std::string& name : names)
            if (std::regex_search(name, shadow)) {
                ++shadows;
                EXPECT_EQ(plain.count(name), 1u) << sheet << ": " << name;
            }
    EXPECT_GE(shadows, 6);
}

namespace {

// The first text drawn with its middle inside the box (in the space that
// holds the component), from the component itself or its subtree: the
// component sits at origin + its position. Empty when none.
std::string ScreenTextOn(const pugi::xml_node& component, double originX, double originY,
                         const std::array<double, 4>& box) {
    static const std::set<std::string> kTexts = {"ComponentText", "ComponentRollingText",
                                                 "ComponentTextInput", "ComponentTimer"};
    const std::array<double, 4> at = ScreenBox(component);
    const double x = originX + at[0], y = originY + at[1];
    if (kTexts.count(component.attribute("type").as_string()) == 1) {
        const double midX = x + at[2] * 0.5, midY = y + at[3] * 0.5;
        if (midX >= box[0] && midY >= box[1] && midX <= box[0] + box[2] && midY <= box[1] + box[3])
            return component.attribute("Id").as_string();
    }
    for (const pugi::xml_node child : component.children("component")) {
        const std::string text = ScreenTextOn(child, x, y, box);
        if (!text.empty()) return text;
    }
    return "";
}

}  // namespace

// A frame a screen writes a text on carries no name of its own: the name
// read as part of the label (PLAY over "hs_btn_play.png", the band choice's
// OK over "intro_ok.png", a counter's figure on its capsule, a number on its
// plate). The text is the art's own child, or lies in a later sibling's
// subtree, drawn after the art, its middle on the art. Faces the screens'
// code names are checked where the code publishes them.
TEST(ScreenFrames, EveryFrameUnderATextIsDrawnPlain) {
    const std::set<std::string> plain = PlainFrames();
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& hit : doc.select_nodes("//component")) {
            const pugi::xml_node art = hit.node();
            const std::string frame = ScreenProperty(art, "SpriteFrameName");
            if (frame.empty()) continue;
            const std::array<double, 4> box = ScreenBox(art);
            std::string text;
            for (pugi::xml_node child = art.child("component"); child && text.empty();
                 child = child.next_sibling("component"))
                text = ScreenTextOn(child, box[0], box[1], box);
            for (pugi::xml_node sibling = art.next_sibling("component"); sibling && text.empty();
                 sibling = sibling.next_sibling("component"))
                text = ScreenTextOn(sibling, 0.0, 0.0, box);
            if (text.empty()) continue;
            ++checked;
            EXPECT_EQ(plain.count(frame), 1u) << file << ": " << art.attribute("Id").as_string() << "'s text "
                                              << text << " is written over the name of " << frame;
        }
    });
    // The start screen's, sign-in's, HUD's, menu's, store's and assign screen's faces among them.
    EXPECT_GE(checked, 120);
    for (const char* frame :
         {Tunemoor::SaveSlotProfiles::kEmptySlotFrame, Tunemoor::SaveSlotProfiles::kLoadedSlotFrame,
          Tunemoor::ChartIconForType('L'), Tunemoor::ChartIconForType('N'), Tunemoor::ChartIconForType('I')})
        EXPECT_EQ(plain.count(frame), 1u) << frame << " has a name or a number written over it";
}

// Every labelled button of every screen draws a frame, its own or a child's:
// a bare one showed only its word ("NEXT", "HIRE", "OK") on the panel, or
// nothing at all, and no screen's code frames a button it finds bare.
TEST(ScreenFrames, EveryLabelledButtonIsFramed) {
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& hit : doc.select_nodes("//component[contains(@type, 'Button')]")) {
            const pugi::xml_node button = hit.node();
            if (!button.find_child_by_attribute("component", "type", "ComponentText")) continue;
            ++checked;
            bool framed = !ScreenProperty(button, "SpriteFrameName").empty();
            for (const pugi::xml_node child : button.children("component"))
                framed = framed || !ScreenProperty(child, "SpriteFrameName").empty();
            EXPECT_TRUE(framed) << file << ": button " << button.attribute("Id").as_string()
                                << " has no frame";
        }
    });
    // Far more than the song and progress screens' handful: the walk reaches every screen.
    EXPECT_GE(checked, 60);
}

// The chart's name and icons stand clear of the rows, which rest centred on
// the row prototype's x and pass from the top of the screen to its bottom:
// a title in their way was covered by the top row, and the debut's position
// by the row passing over the debut icon.
TEST(ScreenFrames, TheChartsNameAndIconsStandClearOfTheRows) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(TUNEMOOR_SOURCE_DIR "/data/xml/ui/screens/SongCharts.xml"));
    const pugi::xml_node anchor = doc.select_node("//component[@Id='ScreenAnchor']").node();
    const pugi::xml_node row = doc.select_node("//component[@Id='SongChartEntryPrototype']").node();
    ASSERT_TRUE(anchor && row);
    ASSERT_EQ(row.parent(), anchor);
    ASSERT_EQ(ScreenProperty(row, "originFromCenter"), "True") << "the rows rest by their middle";
    const std::array<double, 4> rest = ScreenBox(row);
    const double rowLeft = rest[0] - rest[2] / 2, rowRight = rest[0] + rest[2] / 2;
    for (const char* id : {"MainTitle", "ChartsIcon", "ChartsIcon2"}) {
        const pugi::xml_node part = anchor.find_child_by_attribute("component", "Id", id);
        ASSERT_TRUE(part) << id << " is not one of the anchor's own parts";
        std::array<double, 4> box = ScreenBox(part);
        // The debut icon's position and title hang below it.
        for (const pugi::xml_node child : part.children("component")) {
            const std::array<double, 4> inner = ScreenBox(child);
            box[2] = std::max(box[2], inner[0] + inner[2]);
        }
        EXPECT_TRUE(box[0] + box[2] <= rowLeft || box[0] >= rowRight)
            << id << " reaches under the rows (" << box[0] << " to " << box[0] + box[2] << ")";
    }
}

// Every text field a screen file lays out is drawn on a field of its own,
// art that hugs it rather than the panel it lies on: a bare one showed
// nothing where the player was to click and type (the song's name on its
// results).
TEST(ScreenFrames, EveryTextFieldLiesOnAField) {
    // A field's art is at most this many times the field's own area.
    static constexpr double kFieldArea = 3.0;
    const std::map<std::string, ScreenRgb> frames = FrameColours();
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& hit : doc.select_nodes("//component[@type='ComponentTextInput']")) {
            ++checked;
            const std::array<double, 4> field = ScreenBox(hit.node());
            std::array<double, 4> art = {0, 0, 0, 0};
            const bool drawn = ScreenArtUnder(hit.node(), frames, &art).has_value();
            EXPECT_TRUE(drawn && art[2] * art[3] <= kFieldArea * field[2] * field[3])
                << file << ": text field " << hit.node().attribute("Id").as_string()
                << " has no field of its own under it";
        }
    });
    EXPECT_GE(checked, 2);
}

namespace {

// Each frame's size in pixels, by frame name.
std::map<std::string, std::array<double, 2>> FrameSizes() {
    std::map<std::string, std::array<double, 2>> sizes;
    for (const auto& entry : std::filesystem::directory_iterator(TUNEMOOR_SOURCE_DIR "/data/sheets")) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string keyword, name, size;
            words >> keyword >> name >> size;
            const size_t x = size.find('x');
            if (keyword != "frame" || x == std::string::npos) continue;
            sizes[name] = {std::stod(size.substr(0, x)), std::stod(size.substr(x + 1))};
        }
    }
    return sizes;
}

std::array<double, 2> ScreenPair(const pugi::xml_node& component, const char* name) {
    std::array<double, 2> pair = {0, 0};
    std::istringstream in(ScreenProperty(component, name));
    std::string part;
    for (size_t i = 0; i < 2 && std::getline(in, part, ','); ++i) pair[i] = std::stod(part);
    return pair;
}

// Where a component draws in its parent: its box placed by its origin (the
// point its position gives, its middle with "originFromCenter") and drawn at
// its scale around that point.
std::array<double, 4> DrawnBox(const pugi::xml_node& component) {
    std::array<double, 4> box = ScreenBox(component);
    std::array<double, 2> origin = ScreenPair(component, "origin");
    if (ScreenProperty(component, "originFromCenter") == "True") {
        origin[0] += box[2] / 2;
        origin[1] += box[3] / 2;
    }
    std::array<double, 2> scale = {1, 1};
    if (!ScreenProperty(component, "scale").empty()) scale = ScreenPair(component, "scale");
    return {box[0] - origin[0] * scale[0], box[1] - origin[1] * scale[1], box[2] * scale[0],
            box[3] * scale[1]};
}

}  // namespace

// A list lays its entries one under the other at the entry's own height: a
// part of an entry template below (or beside) the template's box is drawn
// over the next entry (the training list's price over the next name) or cut.
TEST(ScreenFrames, EveryListEntryHoldsItsParts) {
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& hit :
             doc.select_nodes("//component[@type='ComponentVEKList']/component")) {
            const pugi::xml_node entry = hit.node();
            if (std::string(entry.attribute("Id").as_string()).find("Prototype") == std::string::npos)
                continue;
            const std::array<double, 4> box = ScreenBox(entry);
            for (const pugi::xml_node part : entry.children("component")) {
                ++checked;
                const std::array<double, 4> at = DrawnBox(part);
                EXPECT_TRUE(at[0] >= 0 && at[1] >= 0 && at[0] + at[2] <= box[2] && at[1] + at[3] <= box[3])
                    << file << ": " << entry.attribute("Id").as_string() << "."
                    << part.attribute("Id").as_string() << " at " << at[0] << "," << at[1] << " (" << at[2]
                    << "x" << at[3] << ") leaves its " << box[2] << "x" << box[3] << " entry";
            }
        }
    });
    EXPECT_GE(checked, 10);
}

// A bordered box draws its pieces tinted by its colour and nothing else: one
// given a colour but no piece shows nothing (the training entries' boxes and
// the training's bars did not draw).
TEST(ScreenFrames, EveryColouredBorderedBoxNamesAPiece) {
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& hit : doc.select_nodes("//component[@type='ComponentBorderedBox']")) {
            const pugi::xml_node box = hit.node();
            if (ScreenProperty(box, "boxColor").empty()) continue;
            ++checked;
            bool named = false;
            for (int piece = 0; piece < Tunemoor::ComponentBorderedBox::kPieceCount; ++piece)
                named = named ||
                        !ScreenProperty(box, Tunemoor::ComponentBorderedBox::PieceName(
                                                 static_cast<Tunemoor::ComponentBorderedBox::Piece>(piece)))
                             .empty();
            EXPECT_TRUE(named) << file << ": " << box.attribute("Id").as_string()
                               << " has a colour but no piece";
        }
    });
    EXPECT_GE(checked, 4);
}

// A capped sprite stretches its frame between the caps it names; without
// caps it draws the frame at the frame's own size in its box's bottom-right
// corner (the training's TRAIN! showed a small grey frame in a corner of
// its box). Only a box of the frame's own size needs none.
TEST(ScreenFrames, EveryCappedSpriteNamesItsCaps) {
    const auto sizes = FrameSizes();
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& hit : doc.select_nodes("//component[@type='ComponentCappedSprite']")) {
            const pugi::xml_node sprite = hit.node();
            const auto frame = sizes.find(ScreenProperty(sprite, "SpriteFrameName"));
            if (frame == sizes.end()) continue;
            ++checked;
            const std::array<double, 4> box = ScreenBox(sprite);
            const bool ownSize = box[2] == frame->second[0] && box[3] == frame->second[1];
            EXPECT_TRUE(ownSize || (!ScreenProperty(sprite, "topLeft").empty() &&
                                    !ScreenProperty(sprite, "bottomRight").empty()))
                << file << ": " << sprite.parent().attribute("Id").as_string() << "."
                << sprite.attribute("Id").as_string() << " draws " << frame->first << " in a " << box[2]
                << "x" << box[3] << " box without caps";
        }
    });
    EXPECT_GE(checked, 20);
}

// A nine-slice stretches its frame's middle at most twice each way: the
// placeholder sheets label every frame in its middle, and the audition cards,
// button frames blown up to cards, drew the frame's name large behind the
// campaigns' names and prices.
TEST(ScreenFrames, NoNineSliceBlowsUpTheMiddleOfItsFrame) {
    static constexpr double kMostStretch = 2.0;
    const auto sizes = FrameSizes();
    int checked = 0;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& hit : doc.select_nodes("//component[@type='ComponentCappedSprite']")) {
            const pugi::xml_node sprite = hit.node();
            const auto frame = sizes.find(ScreenProperty(sprite, "SpriteFrameName"));
            if (frame == sizes.end() || ScreenProperty(sprite, "bottomRight").empty()) continue;
            ++checked;
            const std::array<double, 4> box = ScreenBox(sprite);
            const std::array<double, 2> topLeft = ScreenPair(sprite, "topLeft");
            const std::array<double, 2> bottomRight = ScreenPair(sprite, "bottomRight");
            for (size_t axis = 0; axis < 2; ++axis) {
                const double middle = bottomRight[axis] - topLeft[axis];
                const double caps = frame->second[axis] - middle;
                // No middle of its own: the slice repeats one column or row, no label.
                if (middle <= 0.0) continue;
                EXPECT_LE((box[2 + axis] - caps) / middle, kMostStretch)
                    << file << ": " << sprite.parent().attribute("Id").as_string() << " stretches "
                    << frame->first << (axis == 0 ? " across" : " down");
            }
        }
    });
    EXPECT_GT(checked, 30);
}

// Every button a screen of the game shows draws something the player can
// find: a frame of its own or a child's, a quad, or the picture the code puts
// in it (a musician's portrait or figure). The band panel's VIP, AUDITIONS and
// CONTACTS, every BACK, the quests' HIRE and info buttons and the drinks' plus
// were bare, so they could not be seen. A button that only takes taps draws
// nothing by design: a clear one, one over the whole screen (behind a popup)
// or a tap area laid over art its screen draws beside it.
TEST(ScreenFrames, EveryButtonOfEveryScreenDraws) {
    // The engine's own sample and debugging screens; the game never shows them.
    const std::set<std::string> engineScreens = {"samplemenu.xml", "widgetgallery.xml", "uidebugger.xml"};
    // Children whose picture the code sets: a musician's portrait or silhouette.
    const std::set<std::string> framedByCode = {"Image", "MusicianImage"};
    // (parent, button): the ticker's tap area, the tap catcher that hides the
    // tickers, the fans hint's tap area and the taps on the musician cards the
    // drinks lesson lights up.
    const std::set<std::pair<std::string, std::string>> tapAreas = [] {
        std::set<std::pair<std::string, std::string>> areas = {{"Contents", "ClickableArea"},
                                                               {"HideTickersHack", "ComponentButtonPush"},
                                                               {"FameButton", "FanHintFilter"}};
        for (int i = 0; i < 6; ++i) areas.insert({"DrinksHighlight", std::to_string(i)});
        return areas;
    }();
    std::function<bool(const pugi::xml_node&)> draws = [&](const pugi::xml_node& c) {
        if (!ScreenProperty(c, "SpriteFrameName").empty() || !ScreenProperty(c, "texture").empty())
            return true;
        const std::string type = c.attribute("type").as_string();
        if (type == "ComponentQuad" || type == "ComponentGameLayerSprite") return true;
        if (framedByCode.count(c.attribute("Id").as_string()) == 1) return true;
        for (const pugi::xml_node child : c.children("component"))
            if (draws(child)) return true;
        return false;
    };
    int checked = 0;
    std::set<std::string> files;
    ForEachScreenFile([&](const std::string& file, const pugi::xml_document& doc) {
        if (engineScreens.count(file) == 1) return;
        for (const pugi::xpath_node& hit : doc.select_nodes("//component[contains(@type, 'Button')]")) {
            const pugi::xml_node button = hit.node();
            const std::string id = button.attribute("Id").as_string();
            const std::string colour = ScreenProperty(button, "colour");
            const bool clear = colour.size() >= 2 && colour.compare(colour.size() - 2, 2, ",0") == 0;
            const std::array<double, 4> box = ScreenBox(button);
            const bool wholeScreen = box[2] >= 960 && box[3] >= 640;
            if (clear || wholeScreen ||
                tapAreas.count({button.parent().attribute("Id").as_string(), id}) == 1)
                continue;
            ++checked;
            files.insert(file);
            EXPECT_TRUE(draws(button)) << file << ": button " << button.parent().attribute("Id").as_string()
                                       << "." << id << " draws nothing";
        }
    });
    EXPECT_GE(checked, 120);
    // The walk reaches the band, solo, quests, song and hub screens, not one or two.
    EXPECT_GE(files.size(), 15u);
}

// The solo panel's five attribute badges show the icon of the attribute
// whose level they number, in the order the training rows show them, beside
// the number rather than under it; its inspirado count shows the inspirado.
// The badges showed bare numbers.
TEST(ScreenFrames, TheSoloBadgesShowTheirAttributesIcons) {
    pugi::xml_document training, solo;
    ASSERT_TRUE(training.load_file(TUNEMOOR_SOURCE_DIR "/data/xml/ui/screens/TrainingScreen.xml"));
    ASSERT_TRUE(solo.load_file(TUNEMOOR_SOURCE_DIR "/data/xml/ui/screens/ChallengeScreen.xml"));
    const std::set<std::string> frames = LoadedFrames();
    for (int i = 0; i < Tunemoor::ChallengeScreen::kSoloOptions; ++i) {
        const std::string n = std::to_string(i);
        const std::string icon =
            ScreenProperty(training
                               .select_node(("//component[@Id='AttributeLabels']/component[@Id='Att_" + n +
                                             "']/component[@Id='Icon']")
                                                .c_str())
                               .node(),
                           "SpriteFrameName");
        ASSERT_FALSE(icon.empty()) << "training row " << n;
        const pugi::xml_node badge =
            solo.select_node(("//component[@Id='AttributeLabels']/component[@Id='Att_" + n + "']").c_str())
                .node();
        ASSERT_TRUE(badge) << n;
        const pugi::xml_node picture = badge.find_child_by_attribute("component", "Id", "AttributeIcon");
        const pugi::xml_node number = badge.find_child_by_attribute("component", "Id", "Level");
        ASSERT_TRUE(picture && number) << n;
        EXPECT_EQ(ScreenProperty(picture, "SpriteFrameName"), icon) << n;
        EXPECT_EQ(frames.count(icon), 1u) << icon;
        const std::array<double, 4> at = ScreenBox(picture), text = ScreenBox(number), box = ScreenBox(badge);
        EXPECT_LE(at[0] + at[2], text[0]) << n << ": the icon lies under the number";
        EXPECT_LE(text[0] + text[2], box[2]) << n << ": the number leaves its badge";
        EXPECT_LE(at[3], box[3]) << n;
    }
    const pugi::xml_node inspirado =
        solo.select_node("//component[@Id='InspiradoArea']/component[@Id='Icon']").node();
    ASSERT_TRUE(inspirado);
    const std::string frame = ScreenProperty(inspirado, "SpriteFrameName");
    EXPECT_FALSE(frame.empty());
    EXPECT_EQ(frames.count(frame), 1u) << frame;
}

// A store row's drop-down arrow shows beside whichever of its buttons the row
// shows, never under one (a sliver of it showed past "GET COINS"), and inside
// the row.
TEST(ScreenFrames, TheStoreRowsArrowLiesClearOfItsButtons) {
    pugi::xml_document shop;
    ASSERT_TRUE(shop.load_file(TUNEMOOR_SOURCE_DIR "/data/xml/ui/screens/Shop.xml"));
    const pugi::xml_node row = shop.select_node("//component[@Id='ItemProto']").node();
    ASSERT_TRUE(row);
    const pugi::xml_node arrow = row.find_child_by_attribute("component", "Id", "ArrowTexture");
    ASSERT_TRUE(arrow);
    const std::array<double, 4> a = ScreenBox(arrow), r = ScreenBox(row);
    EXPECT_LE(a[0] + a[2], r[2]) << "the arrow leaves its row";
    for (const char* id : {"BuyButton", "EquipButton", "GetCoinButton", "RestoreButton"}) {
        const pugi::xml_node button = row.find_child_by_attribute("component", "Id", id);
        ASSERT_TRUE(button) << id;
        const std::array<double, 4> b = ScreenBox(button);
        const bool apart =
            b[0] + b[2] <= a[0] || a[0] + a[2] <= b[0] || b[1] + b[3] <= a[1] || a[1] + a[3] <= b[1];
        EXPECT_TRUE(apart) << id << " covers the arrow";
    }
}
