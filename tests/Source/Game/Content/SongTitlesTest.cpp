/*
 * Checks the word lists for song titles and the generator that combines them. ReplayTitle and
 * ReplayWord build a title from the same random source by the expected rules, so a test can seed,
 * generate, seed again, replay, and compare both the text and the next number drawn. A changed
 * draw, limit or pattern in the generator therefore has to be mirrored in the replay. The other
 * tests pin list weights and word lengths and check which lists a word may come from.
 */
#include "Source/Game/Content/SongTitles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/RulesRandom.h"
#include "Source/Game/State/PlayerState.h"

namespace Tunemoor {

namespace {

std::set<std::string> WordsOf(const TitleWordList* list) {
    std::set<std::string> words;
    if (list != nullptr) words.insert(list->words.begin(), list->words.end());
    return words;
}

// An independent replay of the draws, telling which pattern and attempt made
// the title, so that seeded results can be checked word for word.
struct Replay {
    std::string title;
    int pattern = 0;
    int attempts = 0;
};

std::string ReplayWord(bool nouns, const std::string& g, const std::string& t) {
    auto find = [&](const std::string& key) {
        return nouns ? FindTitleNouns(key) : FindTitleAdjectives(key);
    };
    const TitleWordList* genre = nullptr;
    // The genre is used for 79 of 100 rolls. The number is drawn before any lookup, so a missing
    // list does not shift the sequence.
    if (Tunemoor::RulesRand() % 100 >= 21) {
        genre = find(g);
        // A genre without its own list borrows the one of its group: speed metal has no noun list
        // and takes metal's.
        if (!genre) genre = find(NameToKey(GetSuperGenre(g.c_str())));
    }
    // The theme has the same 79 in 100 chance, since > 20 and >= 21 cut at the same place. It is
    // rolled whether or not a genre list was found.
    const TitleWordList* theme = Tunemoor::RulesRand() % 100 > 20 ? find(t) : nullptr;
    if (!genre && !theme) genre = find("general");
    int gw = genre ? genre->weight : 0;
    int tw = theme ? theme->weight : 0;
    // One draw covers both lists in proportion to weight. With the rock nouns (188) and space (42)
    // the range is 0 to 229; 200 falls past 188, so it picks from space at 200 - 188 = 12. At
    // least one list is present by now and its weight is at least 1, so the divisor is not zero.
    int pick = Tunemoor::RulesRand() % (gw + tw);
    const TitleWordList* list = pick < gw ? genre : theme;
    if (pick >= gw) pick -= gw;
    // A weight can exceed the number of words, so the pick wraps round; words early in the list
    // may then come up more often.
    return list->words[pick % list->words.size()];
}

Replay ReplayTitle(const std::string& g, const std::string& t) {
    Replay out;
    while (out.title.empty() || out.title.size() > 21) {
        ++out.attempts;
        int r = Tunemoor::RulesRand() % 100;
        // From the third attempt on, the roll is still drawn but overruled by the pattern "The"
        // plus one noun. With nouns of at most 17 bytes this gives 4 + 17 = 21, so the loop ends
        // there.
        if (out.attempts >= 3) r = 99;
        auto n = [&] { return ReplayWord(true, g, t); };
        auto a = [&] { return ReplayWord(false, g, t); };
        if (r < 30) {
            out.pattern = 0;
            // The first word is drawn in a statement of its own because C++ does not fix which
            // operand of + is evaluated first, and swapped draws would give other words.
            std::string w = a();
            out.title = w + " " + n();
        } else if (r < 40) {
            out.pattern = 1;
            std::string w = n();
            out.title = "The " + w + " " + n();
        } else if (r < 50) {
            out.pattern = 2;
            std::string w = n();
            out.title = w + " " + n();
        } else if (r < 80) {
            out.pattern = 3;
            std::string w = a();
            out.title = "The " + w + " " + n();
        } else if (r < 90) {
            out.pattern = 4;
            std::string w = n();
            out.title = "The " + w + " of " + n();
        } else {
            out.pattern = 5;
            out.title = "The " + n();
        }
    }
    return out;
}

TEST(SongTitles, TablesHoldEveryKeyWithinItsLengthAndNeedNoEscaping) {
    const struct {
        const char* key;
        int weight;
    } nouns[] = {{"general", 238},   {"rock", 188}, {"girls names", 169}, {"worldmusic", 58},
                 {"beingtough", 33}, {"space", 42}, {"blues", 31},        {"life", 14}};
    for (const auto& row : nouns) {
        const TitleWordList* list = FindTitleNouns(row.key);
        ASSERT_NE(list, nullptr) << row.key;
        EXPECT_EQ(list->weight, row.weight) << row.key;
    }
    ASSERT_NE(FindTitleAdjectives("general"), nullptr);
    EXPECT_EQ(FindTitleAdjectives("general")->weight, 729);
    EXPECT_EQ(FindTitleAdjectives("world music")->weight, 46);
    EXPECT_EQ(FindTitleAdjectives("being tough")->weight, 17);
    EXPECT_EQ(FindTitleAdjectives("space"), nullptr);
    EXPECT_EQ(FindTitleNouns("world music"), nullptr);

    EXPECT_EQ(AllTitleNounLists().size(), 40u);
    EXPECT_EQ(AllTitleAdjectiveLists().size(), 30u);
    auto check = [](const std::vector<const TitleWordList*>& lists, size_t longest) {
        for (const TitleWordList* list : lists) {
            EXPECT_FALSE(list->words.empty()) << list->key;
            // Picks run from 0 to weight - 1, so a weight below the word count would leave the
            // last words out of reach.
            EXPECT_LE(static_cast<int>(list->words.size()), list->weight) << list->key;
            for (const char* word : list->words) {
                EXPECT_GE(std::strlen(word), 1u);
                EXPECT_LE(std::strlen(word), longest) << word;
                EXPECT_TRUE(word[0] >= 'A' && word[0] <= 'Z') << word;
                EXPECT_EQ(std::strpbrk(word, "\"&<>"), nullptr) << word;
            }
        }
    };
    // A longer noun would break the third-attempt fallback, which relies on this limit. Adjectives
    // may be longer because an oversized title is simply drawn again.
    check(AllTitleNounLists(), 17);
    check(AllTitleAdjectiveLists(), 21);
    EXPECT_EQ(FindTitleNouns("general")->words[0], std::string("Baboon"));
    EXPECT_EQ(FindTitleAdjectives("brit pop")->words[0], std::string("London"));
}

TEST(SongTitles, SeededTitlesFollowTheSixPatternsAndFitInTwentyOneBytes) {
    const std::pair<const char*, const char*> keys[] = {
        {"rock", "space"}, {"speed metal", "love"}, {"world music", "being tough"}, {"brit pop", "fun"}};
    std::set<std::string> allNouns;
    for (const TitleWordList* list : AllTitleNounLists())
        allNouns.insert(list->words.begin(), list->words.end());
    std::set<int> patterns;
    int thirdAttempts = 0;
    for (const auto& [g, t] : keys) {
        for (unsigned seed = 1; seed <= 1500; ++seed) {
            Tunemoor::SeedRulesRandom(seed);
            std::string title = SongTitleGenerator(g, t);
            // Taking one more number shows whether the generator used as many draws as the replay,
            // even when the titles agree.
            int after = Tunemoor::RulesRand();
            Tunemoor::SeedRulesRandom(seed);
            Replay replay = ReplayTitle(g, t);
            ASSERT_EQ(title, replay.title) << seed;
            ASSERT_EQ(after, Tunemoor::RulesRand()) << "draw count differs at seed " << seed;
            ASSERT_GE(title.size(), 1u);
            ASSERT_LE(title.size(), 21u);
            patterns.insert(replay.pattern);
            if (replay.attempts >= 3) {
                ++thirdAttempts;
                EXPECT_EQ(title.rfind("The ", 0), 0u);
                EXPECT_TRUE(allNouns.count(title.substr(4))) << title;
            }
        }
    }
    EXPECT_EQ(patterns.size(), 6u);
    EXPECT_GT(thirdAttempts, 0);
}

TEST(SongTitles, WordsComeFromTheGenreGroupThemeOrGeneralLists) {
    const std::set<std::string> general = WordsOf(FindTitleNouns("general"));
    const std::set<std::string> metal = WordsOf(FindTitleNouns("metal"));
    const std::set<std::string> rock = WordsOf(FindTitleNouns("rock"));
    const std::set<std::string> space = WordsOf(FindTitleNouns("space"));
    const std::set<std::string> rockAdj = WordsOf(FindTitleAdjectives("rock"));
    const std::set<std::string> generalAdj = WordsOf(FindTitleAdjectives("general"));
    const std::set<std::string> toughAdj = WordsOf(FindTitleAdjectives("being tough"));
    bool sawMetal = false, sawSpace = false, sawTough = false;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        Tunemoor::SeedRulesRandom(seed);
        std::string n = PickTitleNoun("speed metal", "no such theme");
        EXPECT_TRUE(metal.count(n) || general.count(n)) << n;
        sawMetal |= metal.count(n) > 0;

        n = PickTitleNoun("rock", "space");
        EXPECT_TRUE(rock.count(n) || space.count(n) || general.count(n)) << n;
        sawSpace |= space.count(n) > 0 && !rock.count(n);
        std::string a = PickTitleAdjective("rock", "space");
        // space has no adjective list, so the theme adds nothing here and the words come from rock
        // or general.
        EXPECT_TRUE(rockAdj.count(a) || generalAdj.count(a)) << a;

        // The noun keys are spelt without blanks, so these reach "general" only.
        n = PickTitleNoun("world music", "being tough");
        EXPECT_TRUE(general.count(n)) << n;
        a = PickTitleAdjective("world music", "being tough");
        sawTough |= toughAdj.count(a) > 0;
    }
    EXPECT_TRUE(sawMetal);
    EXPECT_TRUE(sawSpace);
    EXPECT_TRUE(sawTough);
}

}  // namespace

}  // namespace Tunemoor
