// Made-up song titles that fit a genre and a lyrical theme. Keys are lower
// case ("speed metal", "love"); words come from fixed noun and adjective
// tables keyed by genre or theme, drawn with the rules' random source.
#pragma once

#include <string>
#include <vector>

namespace Tunemoor {

// One word table entry. `weight` is the share the list takes in a draw; it
// may exceed the number of words, which are then reused in turn.
struct TitleWordList {
    const char* key;
    int weight;
    std::vector<const char*> words;
};

const TitleWordList* FindTitleNouns(const std::string& key);
const TitleWordList* FindTitleAdjectives(const std::string& key);
// Every list of each table, for checks over the whole content.
const std::vector<const TitleWordList*>& AllTitleNounLists();
const std::vector<const TitleWordList*>& AllTitleAdjectiveLists();

const char* PickTitleNoun(const std::string& genreKey, const std::string& themeKey);
const char* PickTitleAdjective(const std::string& genreKey, const std::string& themeKey);
// A title of 1 to 21 bytes.
std::string SongTitleGenerator(const std::string& genreKey, const std::string& themeKey);

}  // namespace Tunemoor
