// Billy's hints in the shipped string table say what the screen under them
// lets the player do. Two did not: the store purchase's hint promised that
// OK puts the item in the studio, while OK leaves the player in the store
// (the next hint sends him back), and the band manager's hint asked for a
// share the band manager has no button for.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

std::map<std::string, std::string> Translations() {
    std::map<std::string, std::string> table;
    std::ifstream in(TUNEMOOR_SOURCE_DIR "/data/stringtables/translations.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key, language, text;
        if (std::getline(fields, key, '\t') && std::getline(fields, language, '\t') &&
            std::getline(fields, text))
            table[key] = text;
    }
    return table;
}

std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

TEST(HintTexts, EachHintPromisesOnlyWhatItsScreenDoes) {
    const auto table = Translations();
    const struct {
        const char* hint;
        const char* button;   // the label the hint sends the player to, or null
        const char* promise;  // what the screen does not do
    } hints[] = {
        {"StorePurchase", "OK", "ok to put it in your studio"},
        {"MyBandPost", nullptr, "share"},
    };
    for (const auto& h : hints) {
        SCOPED_TRACE(h.hint);
        const auto text = table.find(h.hint);
        ASSERT_NE(text, table.end());
        if (h.button != nullptr) EXPECT_NE(text->second.find(h.button), std::string::npos) << text->second;
        EXPECT_EQ(Lowered(text->second).find(h.promise), std::string::npos) << text->second;
    }
}
