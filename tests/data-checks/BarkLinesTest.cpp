// The studio's bark lines in the shipped string table: each bark key's ten
// variants read as lines a musician says. Stand-in lines carried their
// variant number in brackets ("Rolling (10)!") and a player read it as a
// counter.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Source/Game/Scene/BarkTexts.h"

namespace {

// Every "bark..._N" entry of the table, by key and variant.
std::map<std::string, std::map<int, std::string>> BarkLinesByKey() {
    std::map<std::string, std::map<int, std::string>> lines;
    std::ifstream in(TUNEMOOR_SOURCE_DIR "/data/stringtables/translations.txt");
    const std::regex entry(R"(^(bark[A-Za-z]+)_([0-9]+)\t[^\t]+\t(.*)$)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, entry)) lines[m[1]][std::stoi(m[2])] = m[3];
    }
    return lines;
}

}  // namespace

TEST(BarkLines, EveryKeysTenVariantsAreDistinctLinesWithoutCounters) {
    const auto lines = BarkLinesByKey();
    ASSERT_GE(lines.size(), 26u);
    const std::regex counter(R"(\([0-9]+\))");
    for (const auto& [key, variants] : lines) {
        SCOPED_TRACE(key);
        EXPECT_EQ(variants.size(), static_cast<size_t>(Tunemoor::BarkTexts::kVariants));
        std::set<std::string> distinct;
        for (const auto& [variant, text] : variants) {
            EXPECT_GE(variant, 1);
            EXPECT_LE(variant, Tunemoor::BarkTexts::kVariants);
            EXPECT_FALSE(text.empty()) << variant;
            EXPECT_FALSE(std::regex_search(text, counter)) << variant << ": " << text;
            distinct.insert(text);
        }
        EXPECT_EQ(distinct.size(), variants.size()) << "a line repeats among the variants";
    }
}

// Every bark key the game's code names has its lines in the table: its ten
// variants, or, for a line said whole, the key itself. The model asked for
// "barkEnergyFull", which the table lacked, and a musician said
// "*barkEnergyFull_3".
TEST(BarkLines, EveryBarkKeyTheCodeNamesHasItsLines) {
    const auto lines = BarkLinesByKey();
    std::set<std::string> wholeKeys;
    {
        std::ifstream in(TUNEMOOR_SOURCE_DIR "/data/stringtables/translations.txt");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("bark", 0) == 0) wholeKeys.insert(line.substr(0, line.find('\t')));
    }
    std::map<std::string, std::string> asked;  // key -> the first file naming it
    for (const auto& file :
         std::filesystem::recursive_directory_iterator(TUNEMOOR_SOURCE_DIR "/Source/Game")) {
        const std::string ext = file.path().extension().string();
        if (!file.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(file.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each quoted "bark..." word, a key as the code hands it on.
        for (size_t at = text.find("\"bark"); at != std::string::npos; at = text.find("\"bark", at + 1)) {
            size_t end = at + 5;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
            if (end < text.size() && text[end] == '"')
                asked.emplace(text.substr(at + 1, end - at - 1), file.path().filename().string());
        }
    }
    ASSERT_GE(asked.size(), 20u);
    for (const auto& [key, where] : asked) {
        SCOPED_TRACE(key + " (named in " + where + ")");
        if (wholeKeys.count(key) != 0) continue;
        const auto variants = lines.find(key);
        ASSERT_NE(variants, lines.end()) << "the table has no lines for it";
        for (int variant = 1; variant <= Tunemoor::BarkTexts::kVariants; ++variant)
            EXPECT_EQ(variants->second.count(variant), 1u) << "variant " << variant;
    }
}

// A timed sale names its item in Billy's offer through the string table: a
// key without an entry showed as "INAP_DRINKS_01".
TEST(BarkLines, EveryTimedSaleItemHasAShopName) {
    std::ifstream in(TUNEMOOR_SOURCE_DIR "/data/stringtables/translations.txt");
    std::map<std::string, std::string> table;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key, language, text;
        if (std::getline(fields, key, '\t') && std::getline(fields, language, '\t') &&
            std::getline(fields, text))
            table[key] = text;
    }
    for (const char* item : {"inap_drinks_01"}) {
        const auto name = table.find(item);
        ASSERT_NE(name, table.end()) << item;
        EXPECT_FALSE(name->second.empty()) << item;
    }
}
