/*
 * Holds the game's fixed content as literal tables and answers lookups by name, index or sprite
 * id. Musicians and challenge quests start as plain rows that the Tables constructor copies into
 * records once; tables such as genres and labels are handed out where they stand. Finders return a
 * row or a stored string, and the index functions turn names into row numbers and back. Genres are
 * listed in three different orders, so a row number from one list must not be used in another.
 * Ratings need a call first: until FillGenreThemeRatings has run, GetGenreThemeRating returns 0.
 */
#include "Source/Game/Content/ContentTables.h"

#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/text/CString.h"

namespace Tunemoor {

namespace {

// Literal form of a musician, made of plain pointers and integers so that the whole table is
// constant data, ready before any constructor runs. Rows are filled by position, and the five
// numbers share one type, so a swapped pair still compiles. Rhythm comes before melody here, while
// the weights in kGenres put melody before rhythm; numbers can't be carried between the two tables
// by column position.
struct MusicianRow {
    const char* name;
    const char* sprite;
    int32_t creativity, rhythm, melody, lyrics, polish;
    const char* genre;
    const char* gender;
};

// For Tiny Huge the numbers read creativity 10, rhythm 4, melody 8, lyrics 7, polish 3. The first
// 38 rows are the musicians named in the audition campaign lists, and the last 12 are those of the
// two character packs. Names are the link between these tables, so renaming a musician means
// renaming it there too. More rows than kMusicianCount fail to compile, but too few leave null
// pointers at the end, which the Tables constructor would then copy.
const MusicianRow kMusicianRows[kMusicianCount] = {
    {"Tiny Huge", "_001", 10, 4, 8, 7, 3, "Urban", "M"},
    {"Cherry Banshee", "_006", 7, 7, 12, 6, 7, "JPop", "F"},
    {"Fugu Tetsuo", "_007", 9, 11, 10, 10, 4, "Rock", "M"},
    {"Jean-Pierre St.Woof", "_008", 12, 6, 13, 6, 13, "Electronica", "M"},
    {"Mimi Shriek", "_013", 3, 3, 3, 3, 2, "Pop", "F"},
    {"Goliath Hairjaw", "_019", 2, 5, 2, 2, 3, "Metal", "M"},
    {"Zeke Zodiac", "_024", 2, 5, 4, 2, 1, "Metal", "M"},
    {"Saturn Cat", "_025", 5, 8, 5, 2, 3, "Dance", "F"},
    {"Spaceface Face-Face", "_027", 9, 5, 5, 3, 10, "Techno", "M"},
    {"Cookie Tempura", "_029", 2, 4, 2, 2, 4, "Drum and Bass", "F"},
    {"Cass Single", "_030", 2, 3, 2, 2, 5, "Dub", "M"},
    {"Con Kwest", "_033", 4, 2, 1, 5, 2, "Hip Hop", "M"},
    {"DJ Flirtbot", "_038", 12, 8, 4, 3, 12, "Trip Hop", "F"},
    {"Edgar Lewd", "_043", 7, 3, 3, 8, 2, "Punk", "M"},
    {"Buster T. Trendworthy", "_048", 4, 2, 6, 3, 8, "Trip Hop", "M"},
    {"Harriet Blaze", "_052", 10, 9, 13, 11, 7, "Soft Rock", "F"},
    {"Fingers McTango", "_054", 11, 8, 13, 3, 4, "Jazz", "M"},
    {"Tracey Sparrow", "_055", 4, 9, 4, 3, 3, "Death Metal", "F"},
    {"Goldy $ilver", "_060", 3, 2, 2, 4, 3, "RnB", "F"},
    {"Hope Littlemore", "_061", 2, 3, 4, 3, 2, "Pop", "F"},
    {"Plasma Scream", "_062", 7, 12, 5, 6, 9, "Speed Metal", "F"},
    {"Doobie Bowser MC", "_063", 6, 4, 8, 11, 3, "Reggae", "M"},
    {"Hunter Braintree", "_064", 11, 12, 12, 1, 3, "Death Metal", "M"},
    {"Senator Slap 'n' Pluck", "_065", 12, 14, 9, 10, 5, "Blues", "M"},
    {"Kiki Steelcap", "_074", 2, 5, 2, 2, 3, "Stadium Rock", "F"},
    {"Tiffany Twang", "_085", 2, 8, 8, 10, 4, "Country", "F"},
    {"Melanie Cholia", "_086", 6, 3, 7, 4, 3, "Emo", "F"},
    {"Inga Guttsinga", "_090", 7, 12, 9, 5, 11, "Dance", "F"},
    {"Wendy Wah", "_096", 10, 10, 9, 10, 11, "Electro Pop", "F"},
    {"Larry Truckmouth", "_097", 3, 5, 5, 6, 4, "Alt Metal", "M"},
    {"Hemlock Newheart", "_100", 8, 13, 10, 9, 4, "Emo", "M"},
    {"T-Bone Rambone", "_103", 3, 3, 1, 5, 1, "Brit Pop", "M"},
    {"Fumi Gato", "_104", 8, 10, 12, 5, 9, "JPop", "F"},
    {"Fax Feedback", "_106", 8, 12, 8, 6, 16, "Dub Step", "M"},
    {"Papa Brandnewbag", "_108", 8, 11, 14, 9, 8, "Funk", "M"},
    {"Tyler Tightslacks", "_111", 9, 6, 10, 12, 7, "Glam Rock", "M"},
    {"Yen Frangipani", "_114", 4, 7, 6, 8, 7, "Pop", "F"},
    {"Nora Dust", "_120", 8, 8, 10, 2, 4, "Jazz", "F"},
    {"Vlad the Inhaler", "_122", 8, 7, 8, 9, 5, "Emo", "M"},
    {"Funky Funkenstein", "_123", 8, 8, 12, 5, 4, "Funk", "M"},
    {"Tootin' Carmen", "_124", 9, 5, 8, 6, 9, "Jazz", "F"},
    {"One-eyed Willie", "_125", 4, 6, 9, 5, 13, "Electro Pop", "M"},
    {"Boney N", "_126", 7, 12, 7, 3, 8, "Death Metal", "F"},
    {"Yeti Vedder", "_128", 11, 6, 6, 12, 2, "Grunge", "M"},
    {"Jolene Jay", "_130", 5, 6, 10, 6, 10, "Ballad", "F"},
    {"Sweepy Brushtail", "_131", 12, 5, 4, 12, 4, "Stadium Rock", "F"},
    {"Sticky Wilkins", "_132", 11, 6, 7, 9, 4, "Punk", "M"},
    {"Screechy Diva", "_133", 5, 6, 8, 5, 13, "Soft Rock", "F"},
    {"Trashy Wortleberry", "_134", 4, 11, 6, 7, 9, "Metal", "M"},
    {"Amber Velvets", "_136", 5, 11, 10, 6, 5, "Pop", "F"},
};

// Weights per slot: creativity, melody, rhythm, lyrics, polish. The genre skill
// score reads the same numbers (it is a weighted mean, so column order does not
// matter there).
const GenreRecord kGenres[kGenreCount] = {
    {"Rock",
     {{"writing", 0.7f, 0.4f, 0.5f, 2.0f, 0.2f},
      {"polish", 0.4f, 0.3f, 0.4f, 0.4f, 0.7f},
      {"singer", 0.5f, 0.7f, 0.2f, 0.8f, 0.5f},
      {"guitar", 0.5f, 0.6f, 0.6f, 0.0f, 1.0f},
      {"bass", 0.7f, 0.4f, 0.8f, 0.0f, 0.4f},
      {"drums", 0.6f, 0.1f, 0.9f, 0.0f, 0.5f},
      {"guitar2", 0.8f, 0.6f, 0.6f, 0.0f, 0.5f},
      {"keys", 0.6f, 0.6f, 0.4f, 0.0f, 0.7f}}},
    {"Pop",
     {{"writing", 0.3f, 0.6f, 0.3f, 2.0f, 1.0f},
      {"polish", 0.3f, 0.5f, 0.1f, 0.5f, 0.9f},
      {"singer", 0.4f, 0.8f, 0.0f, 1.2f, 0.6f},
      {"keys", 0.3f, 0.7f, 0.3f, 0.0f, 0.7f},
      {"bass", 0.1f, 0.6f, 0.8f, 0.0f, 0.5f},
      {"drums", 0.4f, 0.1f, 0.9f, 0.0f, 0.6f},
      {"singer2", 0.4f, 0.5f, 0.1f, 0.7f, 0.6f},
      {"dj", 0.4f, 0.2f, 0.8f, 0.2f, 0.6f}}},
    {"Dance",
     {{"writing", 0.7f, 0.4f, 0.4f, 1.5f, 0.2f},
      {"polish", 0.3f, 0.4f, 0.3f, 0.3f, 0.9f},
      {"singer", 0.7f, 0.8f, 0.3f, 0.7f, 0.6f},
      {"keys", 0.8f, 0.5f, 0.6f, 0.0f, 0.9f},
      {"bass", 0.9f, 0.4f, 0.9f, 0.0f, 0.4f},
      {"dj", 0.6f, 0.1f, 0.8f, 0.2f, 0.6f},
      {"drums", 0.8f, 0.1f, 0.9f, 0.0f, 0.6f},
      {"rapper", 0.9f, 0.2f, 0.9f, 1.2f, 0.6f}}},
    {"Hip Hop",
     {{"writing", 0.7f, 0.4f, 0.5f, 2.0f, 0.4f},
      {"polish", 0.3f, 0.2f, 0.4f, 0.4f, 1.0f},
      {"rapper", 0.8f, 0.0f, 0.9f, 1.2f, 0.5f},
      {"bass", 0.7f, 0.4f, 0.9f, 0.0f, 0.5f},
      {"dj", 0.5f, 0.1f, 0.9f, 0.2f, 0.7f},
      {"drums", 0.6f, 0.0f, 1.0f, 0.0f, 0.5f},
      {"guitar", 0.6f, 0.6f, 0.9f, 0.0f, 1.0f},
      {"horns", 0.5f, 0.6f, 0.5f, 0.0f, 0.9f}}},
    {"RnB",
     {{"writing", 0.6f, 0.6f, 0.6f, 2.0f, 0.4f},
      {"polish", 0.4f, 0.5f, 0.5f, 0.5f, 0.8f},
      {"singer", 0.7f, 0.6f, 0.3f, 0.8f, 0.5f},
      {"bass", 0.6f, 0.4f, 1.0f, 0.0f, 0.5f},
      {"drums", 0.8f, 0.0f, 1.0f, 0.0f, 0.7f},
      {"dj", 0.7f, 0.2f, 0.9f, 0.2f, 0.7f},
      {"keys", 0.7f, 0.6f, 0.7f, 0.0f, 0.9f},
      {"singer2", 0.4f, 0.5f, 0.3f, 0.7f, 0.7f}}},
    {"Metal",
     {{"writing", 0.6f, 0.4f, 0.6f, 2.0f, 0.3f},
      {"polish", 0.3f, 0.2f, 0.3f, 0.3f, 0.7f},
      {"singer", 0.7f, 0.6f, 0.3f, 0.8f, 0.4f},
      {"guitar", 0.6f, 0.4f, 0.8f, 0.0f, 0.8f},
      {"bass", 0.8f, 0.3f, 1.0f, 0.0f, 0.2f},
      {"drums", 0.6f, 0.0f, 1.0f, 0.0f, 0.4f},
      {"guitar2", 1.0f, 0.4f, 0.8f, 0.0f, 0.4f},
      {"guitar3", 0.8f, 0.5f, 0.8f, 0.0f, 0.5f}}},
    {"Country",
     {{"writing", 0.6f, 0.6f, 0.4f, 2.0f, 0.2f},
      {"polish", 0.3f, 0.4f, 0.2f, 0.4f, 0.7f},
      {"singer", 0.5f, 0.8f, 0.2f, 0.8f, 0.5f},
      {"guitar", 0.4f, 0.9f, 0.6f, 0.0f, 1.0f},
      {"bass", 0.7f, 0.7f, 0.6f, 0.0f, 0.5f},
      {"drums", 0.7f, 0.4f, 0.9f, 0.0f, 0.4f},
      {"guitar2", 0.7f, 0.7f, 0.5f, 0.0f, 0.4f},
      {"singer3", 0.4f, 0.7f, 0.1f, 0.6f, 0.5f}}},
    {"Punk",
     {{"writing", 0.7f, 0.4f, 0.6f, 2.0f, 0.2f},
      {"polish", 0.2f, 0.2f, 0.3f, 0.4f, 0.7f},
      {"singer", 0.6f, 0.7f, 0.5f, 0.7f, 0.2f},
      {"guitar", 0.5f, 0.5f, 0.8f, 0.0f, 0.7f},
      {"bass", 0.7f, 0.2f, 1.0f, 0.0f, 0.2f},
      {"drums", 0.7f, 0.1f, 1.0f, 0.0f, 0.3f},
      {"guitar2", 1.0f, 0.5f, 0.9f, 0.0f, 0.2f},
      {"guitar3", 0.7f, 0.4f, 0.9f, 0.0f, 0.1f}}},
    {"Electronica",
     {{"writing", 0.6f, 0.4f, 0.6f, 1.0f, 0.4f},
      {"polish", 0.4f, 0.3f, 0.2f, 0.5f, 0.8f},
      {"singer", 0.8f, 0.7f, 0.2f, 0.9f, 0.5f},
      {"keys", 0.7f, 0.7f, 0.5f, 0.0f, 0.9f},
      {"bass", 0.9f, 0.5f, 0.9f, 0.0f, 0.6f},
      {"dj", 0.7f, 0.1f, 0.9f, 0.2f, 0.7f},
      {"drums", 0.9f, 0.0f, 1.0f, 0.0f, 0.7f},
      {"keys2", 1.0f, 0.4f, 0.6f, 0.0f, 0.8f}}},
    {"Jazz",
     {{"writing", 0.7f, 1.0f, 0.8f, 1.0f, 0.5f},
      {"polish", 0.2f, 0.5f, 0.4f, 0.4f, 1.0f},
      {"drums", 0.7f, 0.2f, 0.9f, 0.0f, 0.6f},
      {"horns", 0.5f, 0.8f, 0.4f, 0.0f, 0.7f},
      {"bass", 0.7f, 0.6f, 0.9f, 0.0f, 0.7f},
      {"singer", 0.5f, 0.6f, 0.4f, 0.7f, 0.5f},
      {"guitar", 0.8f, 0.8f, 0.4f, 0.0f, 0.5f},
      {"keys", 0.8f, 0.8f, 0.4f, 0.0f, 0.5f}}},
    {"Brit Pop",
     {{"writing", 0.6f, 0.5f, 0.5f, 2.0f, 0.4f},
      {"polish", 0.2f, 0.5f, 0.3f, 0.3f, 0.8f},
      {"singer", 0.3f, 1.0f, 0.2f, 0.8f, 0.7f},
      {"guitar", 0.3f, 0.8f, 0.7f, 0.0f, 1.0f},
      {"bass", 0.5f, 0.5f, 0.8f, 0.0f, 0.7f},
      {"drums", 0.6f, 0.4f, 0.9f, 0.0f, 0.7f},
      {"guitar2", 0.7f, 0.7f, 0.5f, 0.0f, 0.6f},
      {"keys", 0.4f, 0.8f, 0.5f, 0.0f, 1.0f}}},
    {"Techno",
     {{"writing", 0.6f, 0.6f, 0.4f, 2.0f, 0.2f},
      {"polish", 0.3f, 0.3f, 0.4f, 0.3f, 0.8f},
      {"keys", 0.9f, 0.5f, 0.6f, 0.0f, 0.9f},
      {"keys2", 1.0f, 0.6f, 0.6f, 0.0f, 0.7f},
      {"dj", 0.6f, 0.1f, 0.9f, 0.2f, 0.6f},
      {"singer", 0.7f, 0.6f, 0.2f, 0.7f, 0.5f},
      {"bass", 0.9f, 0.5f, 1.0f, 0.0f, 0.5f},
      {"drums", 0.7f, 0.1f, 1.0f, 0.0f, 0.6f}}},
    {"Alt Metal",
     {{"writing", 0.6f, 0.4f, 0.6f, 2.0f, 0.3f},
      {"polish", 0.4f, 0.5f, 0.4f, 0.5f, 0.7f},
      {"singer", 0.6f, 0.7f, 0.5f, 0.8f, 0.4f},
      {"guitar", 0.5f, 0.4f, 0.9f, 0.0f, 0.9f},
      {"bass", 0.7f, 0.3f, 0.9f, 0.0f, 0.3f},
      {"drums", 0.6f, 0.1f, 1.0f, 0.0f, 0.4f},
      {"guitar2", 0.8f, 0.6f, 0.8f, 0.0f, 0.5f},
      {"guitar3", 0.9f, 0.5f, 1.0f, 0.0f, 0.5f}}},
    {"Trip Hop",
     {{"writing", 0.6f, 0.6f, 0.6f, 2.0f, 0.4f},
      {"polish", 0.2f, 0.2f, 0.4f, 0.5f, 1.0f},
      {"rapper", 0.7f, 0.0f, 1.0f, 1.2f, 0.6f},
      {"bass", 0.6f, 0.2f, 1.0f, 0.0f, 0.5f},
      {"dj", 0.5f, 0.2f, 1.0f, 0.2f, 0.6f},
      {"drums", 0.6f, 0.1f, 1.0f, 0.0f, 0.7f},
      {"guitar", 0.5f, 0.5f, 0.9f, 0.0f, 1.0f},
      {"keys", 0.7f, 0.4f, 0.7f, 0.0f, 0.8f}}},
    {"Folk",
     {{"writing", 0.7f, 0.6f, 0.4f, 2.0f, 0.1f},
      {"polish", 0.2f, 0.5f, 0.3f, 0.5f, 0.7f},
      {"singer", 0.7f, 0.8f, 0.1f, 0.8f, 0.3f},
      {"guitar", 0.5f, 0.8f, 0.7f, 0.0f, 0.7f},
      {"bass", 0.6f, 0.5f, 0.7f, 0.0f, 0.4f},
      {"drums", 0.8f, 0.4f, 0.9f, 0.0f, 0.3f},
      {"singer2", 0.5f, 0.9f, 0.1f, 0.8f, 0.4f},
      {"horns", 0.6f, 1.0f, 0.5f, 0.0f, 0.5f}}},
    {"House",
     {{"writing", 0.6f, 0.5f, 0.6f, 1.5f, 0.4f},
      {"polish", 0.4f, 0.5f, 0.4f, 0.3f, 0.9f},
      {"singer", 0.7f, 0.7f, 0.4f, 0.7f, 0.6f},
      {"bass", 0.7f, 0.5f, 1.0f, 0.0f, 0.4f},
      {"drums", 0.7f, 0.0f, 1.0f, 0.0f, 0.5f},
      {"dj", 0.7f, 0.3f, 0.9f, 0.2f, 0.6f},
      {"keys", 0.7f, 0.5f, 0.6f, 0.0f, 0.7f},
      {"singer2", 0.6f, 0.7f, 0.3f, 0.6f, 0.6f}}},
    {"Soft Rock",
     {{"writing", 0.5f, 0.6f, 0.3f, 2.0f, 0.4f},
      {"polish", 0.2f, 0.3f, 0.4f, 0.3f, 0.7f},
      {"singer", 0.6f, 0.8f, 0.1f, 0.7f, 0.4f},
      {"guitar", 0.5f, 0.7f, 0.6f, 0.0f, 1.0f},
      {"bass", 0.6f, 0.5f, 0.7f, 0.0f, 0.3f},
      {"drums", 0.7f, 0.0f, 0.8f, 0.0f, 0.5f},
      {"guitar2", 0.7f, 0.5f, 0.5f, 0.0f, 0.6f},
      {"keys", 0.5f, 0.7f, 0.3f, 0.0f, 0.6f}}},
    {"Ballad",
     {{"writing", 0.5f, 0.6f, 0.5f, 2.0f, 0.5f},
      {"polish", 0.2f, 0.4f, 0.3f, 0.3f, 1.0f},
      {"singer", 0.5f, 1.0f, 0.3f, 0.9f, 0.8f},
      {"guitar", 0.5f, 0.8f, 0.6f, 0.0f, 1.0f},
      {"bass", 0.4f, 0.6f, 0.8f, 0.0f, 0.5f},
      {"drums", 0.4f, 0.2f, 1.0f, 0.0f, 0.8f},
      {"guitar2", 0.7f, 0.9f, 0.7f, 0.0f, 0.8f},
      {"keys", 0.4f, 0.8f, 0.3f, 0.0f, 0.8f}}},
    {"Bluegrass",
     {{"writing", 0.7f, 0.5f, 0.2f, 2.0f, 0.2f},
      {"polish", 0.4f, 0.6f, 0.1f, 0.3f, 0.8f},
      {"singer", 0.4f, 0.8f, 0.0f, 0.7f, 0.4f},
      {"guitar", 0.6f, 0.7f, 0.6f, 0.0f, 0.8f},
      {"bass", 0.5f, 0.7f, 0.8f, 0.0f, 0.4f},
      {"drums", 0.6f, 0.2f, 0.9f, 0.0f, 0.4f},
      {"singer2", 0.4f, 0.9f, 0.0f, 0.7f, 0.6f},
      {"horns3", 0.6f, 0.8f, 0.3f, 0.0f, 0.4f}}},
    {"Blues",
     {{"writing", 0.6f, 0.6f, 0.3f, 2.0f, 0.2f},
      {"polish", 0.2f, 0.6f, 0.2f, 0.3f, 0.8f},
      {"singer", 0.7f, 0.8f, 0.3f, 0.8f, 0.3f},
      {"guitar", 0.5f, 0.8f, 0.5f, 0.0f, 0.7f},
      {"bass", 0.8f, 0.7f, 0.9f, 0.0f, 0.3f},
      {"drums", 0.7f, 0.4f, 0.8f, 0.0f, 0.4f},
      {"guitar2", 0.9f, 0.7f, 0.6f, 0.0f, 0.4f},
      {"keys", 0.8f, 0.8f, 0.3f, 0.0f, 0.6f}}},
    {"Reggae",
     {{"writing", 0.6f, 0.6f, 0.5f, 2.0f, 0.2f},
      {"polish", 0.2f, 0.6f, 0.4f, 0.4f, 0.7f},
      {"singer", 0.5f, 0.9f, 0.1f, 0.7f, 0.4f},
      {"guitar", 0.5f, 0.8f, 0.7f, 0.0f, 0.8f},
      {"bass", 0.8f, 0.5f, 0.9f, 0.0f, 0.4f},
      {"drums", 0.6f, 0.4f, 1.0f, 0.0f, 0.5f},
      {"horns", 0.6f, 0.9f, 0.3f, 0.0f, 0.6f},
      {"keys", 0.8f, 0.8f, 0.4f, 0.0f, 0.5f}}},
    {"Ska",
     {{"writing", 0.6f, 0.3f, 0.6f, 2.0f, 0.2f},
      {"polish", 0.2f, 0.2f, 0.4f, 0.5f, 0.7f},
      {"singer", 0.5f, 0.5f, 0.4f, 0.7f, 0.3f},
      {"guitar", 0.7f, 0.5f, 0.7f, 0.0f, 0.5f},
      {"bass", 0.6f, 0.2f, 1.0f, 0.0f, 0.1f},
      {"drums", 0.7f, 0.1f, 1.0f, 0.0f, 0.3f},
      {"horns2", 0.6f, 0.6f, 0.6f, 0.0f, 0.3f},
      {"horns3", 0.5f, 0.5f, 0.8f, 0.0f, 0.1f}}},
    {"Soul",
     {{"writing", 0.6f, 0.6f, 0.4f, 2.0f, 0.2f},
      {"polish", 0.2f, 0.5f, 0.3f, 0.3f, 0.9f},
      {"singer", 0.5f, 0.6f, 0.4f, 0.9f, 0.7f},
      {"bass", 0.8f, 0.3f, 0.9f, 0.0f, 0.4f},
      {"guitar", 0.7f, 0.5f, 0.8f, 0.0f, 1.0f},
      {"drums", 0.6f, 0.1f, 1.0f, 0.0f, 0.7f},
      {"horns", 0.6f, 0.7f, 0.5f, 0.0f, 0.7f},
      {"singer2", 0.6f, 0.6f, 0.2f, 0.7f, 0.7f}}},
    {"Disco",
     {{"writing", 0.8f, 0.5f, 0.3f, 2.0f, 0.4f},
      {"polish", 0.4f, 0.4f, 0.4f, 0.4f, 0.9f},
      {"singer", 0.8f, 0.7f, 0.2f, 0.7f, 0.7f},
      {"drums", 0.7f, 0.1f, 0.9f, 0.0f, 0.5f},
      {"bass", 0.8f, 0.5f, 0.9f, 0.0f, 0.6f},
      {"keys", 0.9f, 0.6f, 0.5f, 0.0f, 0.9f},
      {"guitar", 0.6f, 0.7f, 0.7f, 0.0f, 0.9f},
      {"keys2", 0.8f, 0.5f, 0.4f, 0.0f, 0.7f}}},
    {"Dub",
     {{"writing", 0.7f, 0.7f, 0.4f, 2.0f, 0.2f},
      {"polish", 0.3f, 0.4f, 0.4f, 0.3f, 0.8f},
      {"dj", 0.7f, 0.4f, 0.7f, 0.2f, 0.5f},
      {"keys", 0.7f, 0.9f, 0.3f, 0.0f, 0.7f},
      {"keys2", 0.7f, 0.6f, 0.3f, 0.0f, 0.6f},
      {"drums", 0.6f, 0.3f, 0.9f, 0.0f, 0.5f},
      {"guitar", 0.6f, 0.7f, 0.5f, 0.0f, 0.9f},
      {"singer", 0.5f, 1.0f, 0.1f, 0.7f, 0.5f}}},
    {"Emo",
     {{"writing", 0.7f, 0.4f, 0.6f, 2.0f, 0.2f},
      {"polish", 0.4f, 0.5f, 0.4f, 0.4f, 0.6f},
      {"singer", 0.7f, 0.6f, 0.4f, 0.7f, 0.3f},
      {"guitar", 0.5f, 0.5f, 0.8f, 0.0f, 0.5f},
      {"bass", 0.6f, 0.2f, 1.0f, 0.0f, 0.2f},
      {"drums", 0.7f, 0.0f, 1.0f, 0.0f, 0.1f},
      {"guitar2", 0.9f, 0.4f, 0.7f, 0.0f, 0.2f},
      {"dj", 0.6f, 0.1f, 1.0f, 0.2f, 0.3f}}},
    {"Funk",
     {{"writing", 0.8f, 0.7f, 0.5f, 2.0f, 0.4f},
      {"polish", 0.3f, 0.5f, 0.3f, 0.4f, 0.8f},
      {"singer", 0.8f, 1.0f, 0.3f, 0.7f, 0.4f},
      {"bass", 0.9f, 0.7f, 0.9f, 0.0f, 0.4f},
      {"guitar", 0.7f, 0.8f, 0.7f, 0.0f, 0.9f},
      {"drums", 0.7f, 0.2f, 0.9f, 0.0f, 0.4f},
      {"keys", 0.8f, 0.7f, 0.3f, 0.0f, 0.8f},
      {"singer2", 0.6f, 0.9f, 0.1f, 0.7f, 0.5f}}},
    {"Grunge",
     {{"writing", 0.6f, 0.6f, 0.3f, 2.0f, 0.3f},
      {"polish", 0.3f, 0.4f, 0.4f, 0.4f, 0.9f},
      {"singer", 0.5f, 0.6f, 0.1f, 0.9f, 0.6f},
      {"guitar", 0.5f, 0.5f, 0.5f, 0.0f, 0.9f},
      {"bass", 0.6f, 0.4f, 0.7f, 0.0f, 0.4f},
      {"drums", 0.7f, 0.2f, 1.0f, 0.0f, 0.6f},
      {"guitar2", 0.8f, 0.5f, 0.6f, 0.0f, 0.6f},
      {"keys", 0.6f, 0.5f, 0.3f, 0.0f, 0.8f}}},
    {"Latin",
     {{"writing", 0.7f, 0.7f, 0.5f, 1.5f, 0.2f},
      {"polish", 0.4f, 0.6f, 0.4f, 0.5f, 0.7f},
      {"singer", 0.6f, 1.0f, 0.2f, 0.8f, 0.5f},
      {"horns", 0.7f, 1.0f, 0.3f, 0.0f, 0.5f},
      {"bass", 0.6f, 0.7f, 0.7f, 0.0f, 0.4f},
      {"drums", 0.8f, 0.4f, 0.8f, 0.0f, 0.4f},
      {"guitar", 0.6f, 0.8f, 0.7f, 0.0f, 0.8f},
      {"horns2", 0.8f, 0.9f, 0.5f, 0.0f, 0.4f}}},
    {"Math Rock",
     {{"writing", 0.7f, 0.4f, 0.3f, 2.0f, 0.2f},
      {"polish", 0.4f, 0.4f, 0.2f, 0.5f, 0.7f},
      {"singer", 0.4f, 0.8f, 0.1f, 0.9f, 0.4f},
      {"guitar", 0.6f, 0.5f, 0.6f, 0.0f, 1.0f},
      {"bass", 0.6f, 0.5f, 0.9f, 0.0f, 0.5f},
      {"drums", 0.7f, 0.0f, 0.8f, 0.0f, 0.6f},
      {"guitar2", 0.9f, 0.6f, 0.5f, 0.0f, 0.4f},
      {"keys", 0.5f, 0.5f, 0.3f, 0.0f, 0.6f}}},
    {"Rockabilly",
     {{"writing", 0.7f, 0.5f, 0.5f, 2.0f, 0.2f},
      {"polish", 0.4f, 0.4f, 0.1f, 0.3f, 0.9f},
      {"singer", 0.6f, 0.9f, 0.1f, 0.8f, 0.5f},
      {"bass", 0.7f, 0.5f, 0.8f, 0.0f, 0.4f},
      {"drums", 0.5f, 0.4f, 0.7f, 0.0f, 0.5f},
      {"guitar", 0.6f, 0.9f, 0.5f, 0.0f, 1.0f},
      {"guitar2", 0.7f, 0.7f, 0.6f, 0.0f, 0.4f},
      {"keys", 0.5f, 0.9f, 0.4f, 0.0f, 0.7f}}},
    {"Skate Punk",
     {{"writing", 0.7f, 0.3f, 0.5f, 2.0f, 0.0f},
      {"polish", 0.3f, 0.5f, 0.4f, 0.5f, 0.7f},
      {"singer", 0.6f, 0.5f, 0.4f, 0.8f, 0.1f},
      {"guitar", 0.5f, 0.6f, 0.7f, 0.0f, 0.7f},
      {"bass", 0.7f, 0.4f, 0.9f, 0.0f, 0.2f},
      {"drums", 0.8f, 0.0f, 1.0f, 0.0f, 0.2f},
      {"rapper", 0.8f, 0.1f, 1.0f, 1.2f, 0.1f},
      {"dj", 0.5f, 0.2f, 0.9f, 0.2f, 0.4f}}},
    {"Urban",
     {{"writing", 0.6f, 0.4f, 0.4f, 1.5f, 0.4f},
      {"polish", 0.4f, 0.2f, 0.5f, 0.5f, 0.8f},
      {"singer", 0.6f, 0.7f, 0.3f, 0.7f, 0.6f},
      {"bass", 1.0f, 0.4f, 1.0f, 0.0f, 0.7f},
      {"drums", 0.7f, 0.0f, 1.0f, 0.0f, 0.6f},
      {"dj", 0.7f, 0.2f, 0.9f, 0.2f, 0.7f},
      {"keys", 0.6f, 0.5f, 0.7f, 0.0f, 0.9f},
      {"singer2", 0.4f, 0.5f, 0.2f, 0.7f, 0.7f}}},
    {"Gangsta Rap",
     {{"writing", 0.7f, 0.3f, 0.4f, 2.0f, 0.3f},
      {"polish", 0.2f, 0.2f, 0.4f, 0.3f, 1.0f},
      {"rapper", 0.7f, 0.1f, 1.0f, 1.0f, 0.5f},
      {"bass", 0.6f, 0.4f, 1.0f, 0.0f, 0.5f},
      {"dj", 0.5f, 0.2f, 1.0f, 0.2f, 0.7f},
      {"drums", 0.8f, 0.0f, 1.0f, 0.0f, 0.7f},
      {"guitar", 0.6f, 0.5f, 0.9f, 0.0f, 1.0f},
      {"rapper2", 0.7f, 0.0f, 0.8f, 0.9f, 0.6f}}},
    {"Speed Metal",
     {{"writing", 0.7f, 0.6f, 0.5f, 1.5f, 0.1f},
      {"polish", 0.4f, 0.4f, 0.3f, 0.5f, 0.7f},
      {"singer", 0.5f, 0.5f, 0.5f, 0.9f, 0.4f},
      {"guitar", 0.6f, 0.5f, 0.9f, 0.0f, 0.9f},
      {"bass", 0.8f, 0.4f, 1.0f, 0.0f, 0.4f},
      {"drums", 0.7f, 0.0f, 1.0f, 0.0f, 0.3f},
      {"guitar2", 0.9f, 0.5f, 0.9f, 0.0f, 0.3f},
      {"guitar3", 0.7f, 0.3f, 0.9f, 0.0f, 0.5f}}},
    {"Death Metal",
     {{"writing", 0.7f, 0.6f, 0.4f, 1.5f, 0.3f},
      {"polish", 0.2f, 0.5f, 0.4f, 0.5f, 0.8f},
      {"singer", 0.6f, 0.7f, 0.4f, 0.7f, 0.3f},
      {"guitar", 0.5f, 0.6f, 0.8f, 0.0f, 0.8f},
      {"bass", 0.8f, 0.2f, 0.9f, 0.0f, 0.4f},
      {"drums", 0.6f, 0.0f, 1.0f, 0.0f, 0.4f},
      {"guitar2", 1.0f, 0.4f, 0.8f, 0.0f, 0.5f},
      {"guitar3", 0.9f, 0.5f, 0.9f, 0.0f, 0.5f}}},
    {"Drum and Bass",
     {{"writing", 0.6f, 0.6f, 0.6f, 1.0f, 0.3f},
      {"polish", 0.5f, 0.5f, 0.2f, 0.5f, 0.8f},
      {"drums", 0.9f, 0.0f, 1.0f, 0.0f, 0.6f},
      {"bass", 0.9f, 0.3f, 0.9f, 0.0f, 0.5f},
      {"dj", 0.8f, 0.3f, 0.8f, 0.2f, 0.6f},
      {"singer", 0.6f, 0.7f, 0.3f, 0.7f, 0.5f},
      {"guitar", 0.6f, 0.7f, 0.7f, 0.0f, 1.0f},
      {"horns", 0.6f, 0.7f, 0.4f, 0.0f, 0.8f}}},
    {"Stadium Rock",
     {{"writing", 0.5f, 0.4f, 0.5f, 2.0f, 0.2f},
      {"polish", 0.3f, 0.4f, 0.4f, 0.4f, 0.7f},
      {"singer", 0.4f, 0.8f, 0.2f, 2.0f, 0.7f},
      {"guitar", 0.5f, 0.6f, 0.5f, 0.0f, 0.8f},
      {"bass", 0.6f, 0.5f, 0.8f, 0.0f, 0.3f},
      {"drums", 0.6f, 0.1f, 0.8f, 0.0f, 0.4f},
      {"guitar2", 0.9f, 0.5f, 0.6f, 0.0f, 0.4f},
      {"keys", 0.6f, 0.6f, 0.3f, 0.0f, 0.8f}}},
    {"Glam Rock",
     {{"writing", 0.5f, 0.4f, 0.5f, 2.0f, 0.3f},
      {"polish", 0.4f, 0.5f, 0.4f, 0.3f, 0.9f},
      {"singer", 0.4f, 0.7f, 0.2f, 0.7f, 0.5f},
      {"guitar", 0.6f, 0.5f, 0.7f, 0.0f, 0.9f},
      {"bass", 0.5f, 0.5f, 0.8f, 0.0f, 0.4f},
      {"drums", 0.5f, 0.0f, 1.0f, 0.0f, 0.5f},
      {"guitar2", 0.8f, 0.5f, 0.6f, 0.0f, 0.5f},
      {"guitar3", 0.6f, 0.4f, 0.8f, 0.0f, 0.4f}}},
    {"KPop",
     {{"writing", 0.5f, 0.5f, 0.3f, 2.0f, 0.5f},
      {"polish", 0.3f, 0.5f, 0.4f, 0.5f, 0.8f},
      {"singer", 0.5f, 0.9f, 0.3f, 0.8f, 0.8f},
      {"keys", 0.5f, 0.7f, 0.5f, 0.0f, 0.9f},
      {"bass", 0.4f, 0.5f, 0.9f, 0.0f, 0.7f},
      {"drums", 0.5f, 0.3f, 0.9f, 0.0f, 0.6f},
      {"singer2", 0.3f, 0.8f, 0.0f, 0.6f, 0.7f},
      {"dj", 0.5f, 0.3f, 0.7f, 0.2f, 0.8f}}},
    {"JPop",
     {{"writing", 0.4f, 0.7f, 0.4f, 2.0f, 0.5f},
      {"polish", 0.1f, 0.5f, 0.3f, 0.5f, 0.9f},
      {"singer", 0.3f, 1.0f, 0.3f, 0.7f, 0.8f},
      {"keys", 0.4f, 0.9f, 0.4f, 0.0f, 0.8f},
      {"bass", 0.4f, 0.7f, 0.7f, 0.0f, 0.6f},
      {"drums", 0.5f, 0.3f, 1.0f, 0.0f, 0.7f},
      {"singer2", 0.2f, 0.7f, 0.0f, 0.6f, 0.7f},
      {"singer3", 0.3f, 0.6f, 0.2f, 0.5f, 0.8f}}},
    {"Electro Pop",
     {{"writing", 0.5f, 0.7f, 0.5f, 2.0f, 0.3f},
      {"polish", 0.1f, 0.6f, 0.4f, 0.3f, 1.0f},
      {"singer", 0.4f, 1.0f, 0.2f, 0.9f, 0.7f},
      {"keys", 0.6f, 0.9f, 0.5f, 0.0f, 0.8f},
      {"bass", 0.4f, 0.7f, 0.7f, 0.0f, 0.6f},
      {"dj", 0.4f, 0.5f, 0.7f, 0.2f, 0.9f},
      {"drums", 0.5f, 0.4f, 1.0f, 0.0f, 0.6f},
      {"keys2", 0.5f, 0.8f, 0.3f, 0.0f, 0.8f}}},
    {"Dub Step",
     {{"writing", 0.8f, 0.5f, 0.3f, 2.0f, 0.2f},
      {"polish", 0.5f, 0.5f, 0.4f, 0.5f, 0.8f},
      {"dj", 0.8f, 0.2f, 0.8f, 0.2f, 0.7f},
      {"keys", 0.8f, 0.6f, 0.4f, 0.0f, 0.8f},
      {"keys2", 0.9f, 0.5f, 0.5f, 0.0f, 0.8f},
      {"drums", 0.8f, 0.2f, 1.0f, 0.0f, 0.6f},
      {"guitar", 0.7f, 0.5f, 0.8f, 0.0f, 1.0f},
      {"singer", 0.7f, 0.8f, 0.3f, 0.7f, 0.6f}}},
    {"Cabaret",
     {{"writing", 0.6f, 0.5f, 0.4f, 2.0f, 0.2f},
      {"polish", 0.4f, 0.6f, 0.4f, 0.5f, 0.7f},
      {"drums", 0.8f, 0.4f, 1.0f, 0.0f, 0.4f},
      {"horns", 0.7f, 0.9f, 0.4f, 0.0f, 0.7f},
      {"bass", 0.8f, 0.6f, 0.8f, 0.0f, 0.5f},
      {"singer", 0.8f, 0.8f, 0.1f, 0.9f, 0.4f},
      {"guitar", 0.8f, 0.9f, 0.7f, 0.0f, 0.9f},
      {"keys", 0.8f, 0.9f, 0.4f, 0.0f, 0.8f}}},
    {"Hardcore Punk",
     {{"writing", 0.7f, 0.6f, 0.5f, 2.0f, 0.0f},
      {"polish", 0.2f, 0.2f, 0.4f, 0.3f, 0.7f},
      {"singer", 0.7f, 0.6f, 0.3f, 0.9f, 0.2f},
      {"guitar", 0.6f, 0.4f, 0.7f, 0.0f, 0.5f},
      {"bass", 0.6f, 0.3f, 0.9f, 0.0f, 0.2f},
      {"drums", 0.6f, 0.0f, 1.0f, 0.0f, 0.2f},
      {"guitar2", 1.0f, 0.6f, 0.7f, 0.0f, 0.3f},
      {"guitar3", 0.9f, 0.3f, 0.9f, 0.0f, 0.3f}}},
    {"Roots",
     {{"writing", 0.5f, 0.6f, 0.2f, 2.0f, 0.4f},
      {"polish", 0.2f, 0.5f, 0.1f, 0.4f, 0.8f},
      {"singer", 0.4f, 1.0f, 0.1f, 0.7f, 0.5f},
      {"guitar", 0.6f, 0.9f, 0.4f, 0.0f, 0.8f},
      {"bass", 0.6f, 0.5f, 0.6f, 0.0f, 0.3f},
      {"drums", 0.7f, 0.2f, 0.7f, 0.0f, 0.6f},
      {"guitar2", 0.7f, 0.7f, 0.6f, 0.0f, 0.4f},
      {"singer2", 0.3f, 0.7f, 0.0f, 0.7f, 0.4f}}},
    {"Bollywood",
     {{"writing", 0.6f, 0.6f, 0.4f, 2.0f, 0.3f},
      {"polish", 0.2f, 0.4f, 0.4f, 0.3f, 0.7f},
      {"singer", 0.5f, 0.8f, 0.3f, 0.8f, 0.5f},
      {"keys", 0.7f, 0.8f, 0.5f, 0.0f, 0.5f},
      {"bass", 0.6f, 0.6f, 0.7f, 0.0f, 0.2f},
      {"drums", 0.6f, 0.4f, 0.8f, 0.0f, 0.4f},
      {"guitar", 0.7f, 0.8f, 0.7f, 0.0f, 0.9f},
      {"keys2", 0.7f, 0.8f, 0.4f, 0.0f, 0.5f}}},
};

// A theme's position is its number: ThemeIndexOf returns it, ThemeAt reads it back from saved
// songs, and it is also the column in kRatingData. Reordering, or inserting in the middle, would
// give existing songs another theme and pair ratings with the wrong one. Love at 0 doubles as the
// answer for an unknown name or a bad index.
const char* const kLyricalThemes[kLyricalThemeCount] = {
    "Love",        "Shoes",   "Animals", "Politics",  "Partying",  "Fear",       "Crime",
    "Boasting",    "Dancing", "Flying",  "Rebellion", "Rainbows",  "Patriotism", "Girls Names",
    "Monsters",    "Life",    "Cars",    "Running",   "The Night", "Mysticism",  "Loss",
    "Being Tough", "Freedom", "Space",   "War",       "Scaring",   "Fun",        "Clothes"};

// Row 0 is both a real choice and the fallback for unknown names and bad indices, so it has to
// stay first. The second string of the other nine rows is "total_" plus a super-genre from
// kSuperGenres in lower case. "total_world music" keeps its space, so a key built with NameToKey,
// which would give "world_music", does not match it.
const LabelRecord kLabels[kLabelCount] = {
    {"Self publish", "None", 0},
    {"Split Lip Records", "total_punk", 7},
    {"Rock Monster Records", "total_rock", 7},
    {"Shadow Forged Metal", "total_metal", 7},
    {"Big Money Beats", "total_urban", 7},
    {"Sub-Subterranean Music", "total_electronica", 7},
    {"Six Billion Sounds", "total_world music", 7},
    {"Jelly Roll Jazz", "total_jazz", 7},
    {"Dusty Boot Tunes", "total_country", 7},
    {"Overfed Anthem Corp.", "total_pop", 7},
};

// Not const, because GetTrainingTable hands out a writable pointer to these very rows. A change
// made through it lasts until the process ends and is seen by later callers, since nothing here
// restores the literals. The first string differs in each row, but the second does not:
// _training_studying, for example, is used by five rows, so it can't serve to identify a training.
TrainingType g_trainings[kTrainingCount] = {
    {"Sing in the Shower", "_training_singing", 5000, 0, 0, 0, 1, 0, 3},
    {"Watch a Rockumentary", "_training_tv", 5000, 0, 1, 0, 0, 0, 3},
    {"Make a Mix Tape", "_training_mixing", 5000, 1, 0, 0, 0, 0, 3},
    {"Hit the Club", "_training_dancing", 5000, 0, 0, 0, 0, 1, 3},
    {"Go to a Festival", "_training_dancing", 5000, 0, 0, 1, 0, 0, 3},
    {"Street Performance", "_training_singing", 20000, 0, 0, 1, 2, 0, 4},
    {"Music Museum Tour", "_training_photography", 20000, 1, 2, 0, 0, 0, 4},
    {"View Magic Metronome", "_training_metronome", 20000, 0, 0, 2, 0, 1, 4},
    {"Music Management Game", "_training_gaming", 20000, 1, 0, 0, 0, 2, 4},
    {"Reading and Research", "_training_studying", 20000, 1, 1, 1, 0, 0, 4},
    {"Jamaican Holiday", "_training_travelling", 75000, 0, 1, 0, 2, 1, 5},
    {"Music Theory Lessons", "_training_studying", 75000, 1, 2, 0, 1, 0, 5},
    {"Dust off the Boom Box", "_training_mixing", 75000, 2, 0, 1, 0, 1, 5},
    {"Music Degree", "_training_studying", 75000, 0, 0, 1, 1, 2, 5},
    {"Meditate with the Guru", "_training_meditation", 125000, 3, 1, 0, 0, 1, 5},
    {"Write a Hit Musical", "_training_studying", 125000, 0, 0, 1, 3, 1, 5},
    {"PhD in Awesomeness", "_training_studying", 125000, 0, 3, 1, 0, 1, 5},
    {"Alien Experiments", "_training_alienExperiments", 250000, 1, 0, 3, 3, 0, 6},
    {"Travel into Space", "_training_travelling", 250000, 0, 3, 0, 1, 3, 6},
    {"Travel to the Future", "_training_travelling", 250000, 3, 0, 2, 0, 2, 6},
};

// Names in this list and the five after it must match kMusicianRows letter for letter, including
// case and punctuation, because FindMusicianTemplate makes no allowance for either. A misspelt
// name still compiles and shows up later as a null template. Together the six lists hold 38 names,
// none of them repeated and none of them from a character pack.
const char* const kFlierCandidates[] = {
    "Goliath Hairjaw", "Zeke Zodiac",    "Con Kwest",   "T-Bone Rambone",  "Cass Single",
    "Kiki Steelcap",   "Cookie Tempura", "Mimi Shriek", "Hope Littlemore", "Goldy $ilver"};
const char* const kMagazineCandidates[] = {"Edgar Lewd",     "Larry Truckmouth",      "Tracey Sparrow",
                                           "Melanie Cholia", "Buster T. Trendworthy", "Saturn Cat"};
const char* const kStuntCandidates[] = {"Tiny Huge",      "Doobie Bowser MC", "Spaceface Face-Face",
                                        "Yen Frangipani", "Tiffany Twang",    "Nora Dust"};
const char* const kTvCandidates[] = {"Fingers McTango", "Plasma Scream", "Hunter Braintree", "DJ Flirtbot",
                                     "Cherry Banshee"};
const char* const kAgentCandidates[] = {"Fugu Tetsuo", "Hemlock Newheart", "Inga Guttsinga", "Fumi Gato",
                                        "Tyler Tightslacks"};
const char* const kWorldwideCandidates[] = {"Fax Feedback",  "Papa Brandnewbag",    "Wendy Wah",
                                            "Harriet Blaze", "Jean-Pierre St.Woof", "Senator Slap 'n' Pluck"};

// Each row points at one of the lists above, and the number right after the pointer is that list's
// length: 10 for the fliers, 5 for the agents. A bare pointer carries no size, so adding or
// removing a candidate means changing that number by hand; one too large would send a reader past
// the end of the array. The lists are static, so the pointers stay valid for the whole run. The
// rows themselves can be written through GetAuditionCampaignTable.
AuditionCampaign g_campaigns[kAuditionCampaignCount] = {
    {"Flier With Phone Number", 5000, kFlierCandidates, 10, 0.4f, 300},
    {"Magazine Ad", 50000, kMagazineCandidates, 6, 0.2f, 3600},
    {"Media Stunt", 200000, kStuntCandidates, 6, 0.2f, 7200},
    {"Online and TV Ad", 400000, kTvCandidates, 5, 0.2f, 10800},
    {"Agent Scouting", 800000, kAgentCandidates, 5, 0.2f, 14400},
    {"Worldwide Campaign", 2000000, kWorldwideCandidates, 6, 0.2f, 28800},
};

// IsCharacterPackMusician reads kCharacterPackSize entries from each pack and passes them straight
// to strcmp. A pack with fewer names would leave null pointers in its last places, and comparing
// against those is undefined, so both packs must be full.
const char* const kMonsterPack[kCharacterPackSize] = {
    "Funky Funkenstein", "Tootin' Carmen", "Vlad the Inhaler", "Yeti Vedder", "One-eyed Willie", "Boney N"};
const char* const kCritterPack[kCharacterPackSize] = {"Amber Velvets",    "Jolene Jay",
                                                      "Sweepy Brushtail", "Sticky Wilkins",
                                                      "Screechy Diva",    "Trashy Wortleberry"};

// Ties a pack's string id to its names. The last string matches an entry of kLyricalThemes when
// case is ignored: FindLyricalTheme("scaring") gives "Scaring". ThemeIndexOf compares case too and
// would answer 0, which is Love, so the string has to go through FindLyricalTheme before it is
// turned into an index.
const CharacterPack kCharacterPacks[kCharacterPackCount] = {
    {"inap_char_monsters", kMonsterPack, "scaring"},
    {"inap_char_critters", kCritterPack, "rainbows"},
};

// Literal form of a challenge, kept to plain pointers and integers like MusicianRow. The Tables
// constructor hands the fields to QuestRecord in this same order. The last four numbers share one
// type and one line, so they are told apart by position alone: cash, fame, inspirado, drinks.
struct ChallengeRow {
    const char* key;
    const char* statistic;
    int32_t target;
    const char* unlock;
    int32_t cash, fame, inspirado, drinks;
};

// The number at the end of a key equals the row's position, from challenge1_0 to challenge1_53, so
// a new row belongs at the end with the next number. In the first row the target is 1, the unlock
// is Pop, and the reward is 90 inspirado with no cash, fame or drinks. The tail of an unlock
// string has the form NameToKey produces, as in "The Night" and "unlock_lyrics_the_night"; "None"
// fills the place where a row has no unlock.
const ChallengeRow kChallengeRows[kChallengeQuestCount] = {
    {"challenge1_0", "quest_num_songs", 1, "unlock_genre_pop", 0, 0, 90, 0},
    {"challenge1_1", "quest_num_solos", 1, "unlock_lyrics_crime", 10, 0, 90, 0},
    {"challenge1_2", "quest_buy_furniture", 1, "unlock_genre_punk", 0, 0, 0, 10},
    {"challenge1_3", "quest_rest_100", 1, "None", 10, 0, 0, 5},
    {"challenge1_4", "quest_billy_hire", 1, "unlock_genre_jazz", 0, 0, 60, 10},
    {"challenge1_5", "quest_solo_inspirado_30", 20, "unlock_lyrics_cars", 0, 0, 30, 5},
    {"challenge1_6", "quest_billy_upgrade", 1, "unlock_genre_metal", 7, 0, 0, 5},
    {"challenge1_7", "quest_practice_drums", 1, "None", 4, 0, 0, 3},
    {"challenge1_8", "quest_lyrics_rock", 1, "unlock_genre_soft_rock", 5, 0, 0, 1},
    {"challenge1_9", "quest_billy_polish", 1, "None", 0, 0, 30, 1},
    {"challenge1_10", "quest_billy_inspirado", 30, "unlock_lyrics_the_night", 5, 0, 0, 1},
    {"challenge1_11", "quest_song_lyrics_100", 100, "unlock_genre_urban", 7, 0, 0, 1},
    {"challenge1_12", "quest_billy_mega_train", 8, "unlock_lyrics_girls_names", 0, 0, 30, 1},
    {"challenge1_13", "quest_billy_auteur", 3, "unlock_genre_country", 8, 0, 0, 1},
    {"challenge1_14", "quest_perfect_row_3", 3, "unlock_genre_electro_pop", 10, 0, 0, 1},
    {"challenge1_15", "quest_song_lyrics_10", 1, "unlock_genre_folk", 0, 0, 30, 1},
    {"challenge1_16", "quest_num_solos2", 3, "unlock_genre_death_metal", 7, 0, 0, 1},
    {"challenge1_17", "quest_song_polish_10", 1, "unlock_genre_bollywood", 8, 0, 0, 1},
    {"challenge1_18", "quest_song_lyrics_50", 1, "unlock_genre_disco", 7, 0, 0, 1},
    {"challenge1_19", "quest_billy_meditate", 5, "unlock_lyrics_fear", 0, 0, 30, 1},
    {"challenge1_20", "quest_song_marathon", 3, "unlock_genre_grunge", 10, 0, 0, 1},
    {"challenge1_21", "quest_song_melody_nosolo", 1, "unlock_genre_reggae", 10, 0, 0, 1},
    {"challenge1_22", "quest_billy_top20", 1, "unlock_lyrics_shoes", 0, 0, 30, 1},
    {"challenge1_23", "quest_billy_jam", 120, "unlock_lyrics_running", 10, 0, 0, 1},
    {"challenge1_24", "quest_billy_upgrade_solo", 1, "unlock_genre_bluegrass", 0, 0, 30, 1},
    {"challenge1_25", "quest_perfect_row_5", 5, "unlock_genre_brit_pop", 10, 0, 0, 1},
    {"challenge1_26", "quest_billy_night_day", 1, "unlock_genre_funk", 8, 0, 0, 1},
    {"challenge1_27", "quest_song_polish_100", 1, "unlock_genre_trip_hop", 7, 0, 0, 1},
    {"challenge1_28", "quest_promote_viral", 1, "unlock_genre_latin", 0, 0, 30, 1},
    {"challenge1_29", "quest_billy_solopts", 1, "unlock_lyrics_space", 7, 0, 0, 1},
    {"challenge1_30", "quest_billy_drum_10", 1, "unlock_genre_ska", 7, 0, 0, 1},
    {"challenge1_31", "quest_song_marathon2", 2, "unlock_genre_gangsta_rap", 10, 0, 0, 1},
    {"challenge1_32", "quest_song_horns_solo", 50, "unlock_genre_ska", 0, 0, 30, 1},
    {"challenge1_33", "quest_billy_flags", 1, "unlock_lyrics_flying", 7, 0, 0, 1},
    {"challenge1_34", "quest_billy_solos4", 4, "unlock_lyrics_monsters", 8, 0, 0, 1},
    {"challenge1_35", "quest_billy_insp_jam", 250, "None", 8, 0, 0, 1},
    {"challenge1_36", "quest_song_guitar_solos", 6, "unlock_genre_alt_metal", 0, 0, 30, 1},
    {"challenge1_37", "quest_song_creativity_150", 1, "unlock_genre_speed_metal", 7, 0, 0, 1},
    {"challenge1_38", "quest_billy_solo_insp", 30, "unlock_lyrics_animals", 10, 0, 0, 1},
    {"challenge1_39", "quest_song_platinum", 1, "unlock_genre_rnb", 0, 0, 30, 1},
    {"challenge1_40", "quest_billy_fire", 1, "unlock_lyrics_war", 7, 0, 0, 1},
    {"challenge1_41", "quest_billy_arcade", 10, "unlock_lyrics_politics", 10, 0, 0, 1},
    {"challenge1_42", "quest_song_solos", 6, "unlock_genre_soul", 10, 0, 0, 1},
    {"challenge1_43", "quest_billy_duet", 2, "unlock_lyrics_mysticism", 0, 0, 30, 1},
    {"challenge1_44", "quest_song_melody_200", 1, "unlock_genre_math_rock", 10, 0, 0, 1},
    {"challenge1_45", "quest_song_sellout_platinum", 1, "unlock_genre_glam_rock", 0, 0, 30, 1},
    {"challenge1_46", "quest_billy_drum_solo", 4, "unlock_lyrics_clothes", 10, 0, 0, 1},
    {"challenge1_47", "quest_song_rhythm_250", 1, "unlock_genre_stadium_rock", 10, 0, 0, 1},
    {"challenge1_48", "quest_billy_rhythm_bass", 4, "None", 10, 0, 0, 1},
    {"challenge1_49", "quest_song_lyrics_2000", 1000, "unlock_genre_cabaret", 0, 0, 30, 1},
    {"challenge1_50", "quest_song_polish_solos", 4, "unlock_genre_techno", 10, 0, 0, 1},
    {"challenge1_51", "quest_song_love", 3, "unlock_genre_dub_step", 10, 0, 0, 1},
    {"challenge1_52", "quest_song_melody_2000", 2000, "unlock_genre_kpop", 0, 0, 30, 1},
    {"challenge1_53", "quest_song_labels", 5, "unlock_genre_bluegrass", 10, 0, 0, 1},
};

// The fourth string runs from "1001" to "1041" in row order and is different in each row, while
// the second string may repeat. Four rows use cash_earned with rising numbers, 50000, 500000,
// 1000000 and 10000000, so a search by that string has to go on after its first hit. The table is
// writable through GetAchievementTable, and a change stays in place for later callers.
AchievementRecord g_achievements[kAchievementCount] = {
    {"One hit wonder", "ac_local_number_one", 1, "1001", 0.0f},
    {"Agent", "ac_auditions", 6, "1002", 0.0f},
    {"Goldfish memory", "ac_open_challenge", 20, "1003", 0.0f},
    {"Ronny Wrinkleface", "ac_spa_time", 1800, "1004", 0.0f},
    {"Lazy fingers", "ac_lazy_fingers", 1, "1005", 0.0f},
    {"Coined up", "cash_earned", 50000, "1006", 0.0f},
    {"Sweet sugar", "cash_earned", 500000, "1007", 0.0f},
    {"Swimming in money", "cash_earned", 1000000, "1008", 0.0f},
    {"Pile o' dough", "cash_earned", 10000000, "1009", 0.0f},
    {"Trainiac", "ac_num_training", 1, "1010", 0.0f},
    {"Like a boss", "ac_hire", 1, "1011", 0.0f},
    {"Dance magic dance", "ac_num_dance", 5, "1012", 0.0f},
    {"Fans, I'm gonna live forever", "fame", 10000, "1013", 0.0f},
    {"He knows my name!", "fame", 1000000, "1014", 0.0f},
    {"Interstellar Mega Fans", "fame", 10000000, "1015", 0.0f},
    {"Cheeky monkey", "ac_monkey", 1, "1016", 0.0f},
    {"Cranking solos", "ac_six_solos", 1, "1017", 0.0f},
    {"Muse", "ac_inspirado_350", 350, "1018", 0.0f},
    {"Rocky VIII", "ac_training_types", 12, "1019", 0.0f},
    {"Shopkeep!", "ac_instrument", 1, "1020", 0.0f},
    {"One down...", "ac_char_challenge", 1, "1021", 0.0f},
    {"Online shopper", "ac_shop_categories", 8, "1022", 0.0f},
    {"Nothing doing", "ac_idle", 300, "1023", 0.0f},
    {"Quillan's heroes", "ac_num_days", 10, "1024", 0.0f},
    {"Ground control to Major Awesome", "ac_global_number_one", 1, "1025", 0.0f},
    {"Drill sergeant", "ac_train_all", 1, "1026", 0.0f},
    {"Dragon fruit", "ac_orchard_blade", 1, "1027", 0.0f},
    {"Big in Japan", "ac_num_jpop", 5, "1028", 0.0f},
    {"Harder better faster genre", "ac_max_genre", 20, "1029", 0.0f},
    {"PhD", "ac_char_challenges3", 1, "1030", 0.0f},
    {"Indecisive", "ac_random", 100, "1031", 0.0f},
    {"The distance", "ac_num_genres", 30, "1032", 0.0f},
    {"I've been everywhere", "ac_num_styles", 20, "1033", 0.0f},
    {"Royal flush", "ac_gold", 5, "1034", 0.0f},
    {"Coin splash", "cash_spent", 500000, "1035", 0.0f},
    {"Big spender", "cash_spent", 10000000, "1036", 0.0f},
    {"Perfect blend", "ac_num_perfect", 50, "1037", 0.0f},
    {"Riding solo", "ac_num_solos", 100, "1038", 0.0f},
    {"Juiced", "ac_num_drinks", 100, "1039", 0.0f},
    {"Networking", "ac_num_musos", 38, "1040", 0.0f},
    {"Legend", "ac_num_number_ones", 20, "1041", 0.0f},
};

// One genre with the name of the broader group it belongs to. Both are plain strings rather than
// indices, which lets this table keep an order of its own, independent of kGenres.
struct SuperGenreRow {
    const char* genre;
    const char* superGenre;
};

// The 47 genres fall into nine groups, and a group's own name also appears as a genre in eight of
// them; World Music is a group only. The order is close to that of kRatingGenres but not the same:
// JPop is row 18 here and row 19 there, so rows must be matched by name. A genre added to kGenres
// needs a row here as well, or GetSuperGenre answers "none" for it.
const SuperGenreRow kSuperGenres[kGenreCount] = {
    {"Metal", "Metal"},
    {"Alt Metal", "Metal"},
    {"Speed Metal", "Metal"},
    {"Death Metal", "Metal"},
    {"Hip Hop", "Urban"},
    {"RnB", "Urban"},
    {"Gangsta Rap", "Urban"},
    {"Urban", "Urban"},
    {"Soul", "Urban"},
    {"Trip Hop", "Urban"},
    {"Soft Rock", "Rock"},
    {"Math Rock", "Rock"},
    {"Stadium Rock", "Rock"},
    {"Grunge", "Rock"},
    {"Glam Rock", "Rock"},
    {"Rock", "Rock"},
    {"Brit Pop", "Pop"},
    {"KPop", "Pop"},
    {"JPop", "Pop"},
    {"Electro Pop", "Pop"},
    {"Pop", "Pop"},
    {"Ballad", "Pop"},
    {"Dance", "Electronica"},
    {"Disco", "Electronica"},
    {"Electronica", "Electronica"},
    {"House", "Electronica"},
    {"Techno", "Electronica"},
    {"Dub Step", "Electronica"},
    {"Drum and Bass", "Electronica"},
    {"Dub", "World Music"},
    {"Folk", "World Music"},
    {"Bollywood", "World Music"},
    {"Reggae", "World Music"},
    {"Blues", "World Music"},
    {"Latin", "World Music"},
    {"Jazz", "Jazz"},
    {"Cabaret", "Jazz"},
    {"Funk", "Jazz"},
    {"Emo", "Punk"},
    {"Skate Punk", "Punk"},
    {"Hardcore Punk", "Punk"},
    {"Ska", "Punk"},
    {"Punk", "Punk"},
    {"Country", "Country"},
    {"Bluegrass", "Country"},
    {"Roots", "Country"},
    {"Rockabilly", "Country"},
};

// The ratings' own genre order, grouped by super-genre.
const char* const kRatingGenres[kGenreCount] = {
    "Metal",        "Alt Metal", "Speed Metal", "Death Metal", "Hip Hop",    "RnB",
    "Gangsta Rap",  "Urban",     "Soul",        "Trip Hop",    "Soft Rock",  "Math Rock",
    "Stadium Rock", "Grunge",    "Glam Rock",   "Rock",        "Brit Pop",   "KPop",
    "Electro Pop",  "JPop",      "Pop",         "Ballad",      "Dance",      "Disco",
    "Electronica",  "House",     "Dub",         "Techno",      "Dub Step",   "Drum and Bass",
    "Jazz",         "Cabaret",   "Funk",        "Emo",         "Skate Punk", "Hardcore Punk",
    "Ska",          "Punk",      "Country",     "Bluegrass",   "Roots",      "Rockabilly",
    "Folk",         "Bollywood", "Reggae",      "Blues",       "Latin"};

// Theme order: Love, Shoes, Animals, Politics, Partying, Fear, Crime, Boasting,
// Dancing, Flying, Rebellion, Rainbows, Patriotism, Girls Names, Monsters, Life,
// Cars, Running, The Night, Mysticism, Loss, Being Tough, Freedom, Space, War,
// Scaring, Fun, Clothes.
const int32_t kRatingData[kGenreCount][kLyricalThemeCount] = {
    {0, 0, 2, 2, 0, 3, 2, 2, 0, 2, 3, 0, 2, 0, 3, 1, 1, 1, 2, 3, 2, 3, 2, 2, 3, 3, 0, 0},  // Metal
    {0, 0, 2, 3, 0, 3, 2, 2, 0, 2, 3, 0, 2, 0, 3, 2, 1, 1, 2, 3, 3, 3, 2, 2, 3, 3, 0, 0},  // Alt Metal
    {0, 0, 2, 2, 0, 3, 2, 2, 0, 3, 3, 0, 2, 0, 3, 1, 3, 3, 2, 2, 2, 3, 2, 2, 3, 3, 0, 0},  // Speed Metal
    {0, 0, 2, 2, 0, 3, 2, 2, 0, 2, 3, 0, 2, 0, 3, 1, 1, 1, 2, 3, 3, 3, 2, 2, 3, 3, 0, 0},  // Death Metal
    {3, 2, 0, 2, 3, 1, 3, 3, 2, 1, 2, 0, 1, 3, 0, 3, 3, 1, 3, 1, 2, 3, 2, 1, 1, 0, 2, 3},  // Hip Hop
    {3, 2, 0, 1, 3, 1, 1, 3, 3, 1, 2, 0, 1, 3, 0, 3, 3, 1, 3, 1, 2, 1, 2, 1, 1, 0, 2, 3},  // RnB
    {1, 2, 0, 2, 3, 1, 3, 3, 2, 1, 2, 0, 1, 3, 0, 3, 3, 1, 3, 1, 2, 3, 2, 1, 2, 0, 1, 3},  // Gangsta Rap
    {3, 2, 0, 2, 3, 1, 3, 3, 2, 1, 2, 0, 1, 3, 0, 3, 3, 1, 3, 1, 2, 3, 2, 1, 1, 0, 2, 3},  // Urban
    {3, 2, 0, 2, 3, 1, 1, 1, 2, 1, 2, 0, 1, 3, 0, 3, 1, 1, 3, 1, 3, 3, 3, 1, 1, 0, 2, 3},  // Soul
    {3, 2, 0, 2, 1, 1, 3, 1, 2, 1, 2, 0, 1, 3, 0, 3, 3, 1, 3, 3, 3, 3, 2, 2, 1, 0, 1, 3},  // Trip Hop
    {3, 1, 2, 2, 3, 2, 1, 2, 2, 3, 2, 1, 2, 3, 1, 3, 3, 2, 2, 2, 3, 1, 2, 2, 1, 1, 3, 2},  // Soft Rock
    {2, 1, 2, 2, 2, 3, 1, 2, 2, 3, 2, 1, 2, 1, 3, 2, 3, 2, 2, 3, 2, 3, 2, 3, 2, 2, 3, 2},  // Math Rock
    {3, 1, 2, 2, 3, 3, 1, 3, 2, 3, 2, 1, 3, 3, 3, 2, 3, 3, 2, 2, 2, 3, 3, 2, 2, 2, 3, 2},  // Stadium Rock
    {3, 1, 2, 2, 1, 3, 1, 2, 2, 3, 3, 0, 2, 3, 3, 3, 3, 2, 2, 2, 3, 3, 2, 2, 2, 2, 1, 1},  // Grunge
    {3, 3, 2, 2, 3, 3, 1, 3, 2, 3, 2, 1, 2, 3, 3, 2, 3, 2, 2, 2, 2, 3, 2, 3, 2, 2, 3, 3},  // Glam Rock
    {3, 1, 2, 2, 3, 3, 1, 2, 2, 3, 2, 1, 2, 3, 3, 2, 3, 2, 2, 2, 2, 3, 2, 2, 2, 2, 3, 2},  // Rock
    {3, 2, 2, 2, 3, 2, 1, 2, 3, 2, 2, 3, 3, 3, 0, 3, 1, 1, 2, 0, 3, 1, 2, 0, 1, 2, 3, 3},  // Brit Pop
    {3, 3, 2, 0, 3, 2, 0, 2, 3, 2, 0, 3, 1, 3, 0, 3, 1, 1, 2, 0, 3, 1, 2, 0, 0, 2, 3, 3},  // KPop
    {3, 2, 2, 1, 3, 2, 1, 2, 3, 2, 0, 3, 1, 3, 0, 3, 1, 1, 3, 0, 3, 1, 2, 3, 1, 2, 3, 3},  // Electro Pop
    {3, 2, 3, 0, 3, 2, 0, 2, 3, 2, 0, 3, 1, 3, 2, 3, 1, 1, 2, 0, 3, 1, 2, 0, 0, 2, 3, 3},  // JPop
    {3, 2, 2, 1, 3, 2, 1, 2, 3, 2, 0, 3, 1, 3, 0, 3, 1, 1, 2, 0, 3, 1, 2, 0, 1, 2, 3, 3},  // Pop
    {3, 2, 2, 1, 0, 2, 0, 0, 1, 2, 0, 3, 1, 3, 0, 3, 0, 1, 2, 0, 3, 1, 2, 0, 1, 2, 1, 3},  // Ballad
    {2, 1, 1, 0, 3, 1, 0, 1, 3, 3, 1, 2, 0, 1, 1, 2, 2, 2, 3, 2, 1, 0, 2, 3, 0, 1, 3, 2},  // Dance
    {3, 3, 1, 0, 3, 1, 0, 1, 3, 3, 1, 2, 0, 1, 1, 2, 2, 2, 3, 2, 1, 0, 2, 2, 0, 1, 3, 3},  // Disco
    {2, 1, 1, 0, 3, 1, 0, 1, 3, 3, 1, 2, 0, 1, 1, 2, 2, 2, 3, 3, 1, 0, 2, 3, 0, 1, 3, 2},  // Electronica
    {2, 1, 1, 0, 3, 1, 0, 1, 3, 3, 1, 2, 0, 1, 1, 2, 2, 2, 3, 2, 1, 0, 3, 3, 0, 1, 3, 2},  // House
    {3, 1, 2, 3, 2, 1, 1, 1, 2, 1, 2, 2, 2, 2, 1, 3, 0, 1, 3, 3, 2, 1, 3, 2, 1, 0, 2, 1},  // Dub
    {1, 1, 1, 0, 3, 1, 0, 1, 3, 3, 1, 2, 0, 1, 1, 2, 2, 3, 3, 2, 1, 0, 2, 3, 0, 1, 3, 2},  // Techno
    {1, 1, 1, 0, 3, 1, 0, 1, 3, 3, 1, 1, 0, 1, 3, 2, 2, 2, 3, 2, 1, 0, 2, 3, 2, 2, 3, 2},  // Dub Step
    {2, 1, 1, 0, 3, 1, 2, 1, 3, 3, 1, 2, 0, 1, 1, 2, 3, 3, 3, 2, 1, 0, 2, 2, 0, 1, 3, 2},  // Drum and Bass
    {3, 3, 2, 1, 2, 2, 3, 2, 3, 2, 1, 2, 1, 2, 0, 3, 2, 1, 2, 0, 3, 0, 3, 1, 1, 0, 2, 2},  // Jazz
    {3, 3, 2, 2, 3, 2, 2, 3, 3, 2, 1, 2, 1, 2, 0, 3, 2, 1, 2, 0, 3, 0, 3, 1, 1, 0, 2, 3},  // Cabaret
    {3, 3, 2, 1, 3, 2, 3, 3, 3, 2, 1, 2, 1, 2, 0, 3, 2, 1, 2, 0, 3, 0, 3, 2, 1, 0, 3, 3},  // Funk
    {3, 1, 1, 1, 1, 3, 2, 0, 1, 0, 3, 0, 2, 2, 2, 3, 2, 2, 2, 0, 3, 3, 3, 0, 3, 2, 0, 1},  // Emo
    {1, 3, 1, 2, 3, 2, 2, 1, 1, 0, 3, 0, 2, 2, 2, 2, 2, 2, 2, 0, 2, 3, 3, 0, 3, 2, 3, 1},  // Skate Punk
    {0, 1, 1, 3, 3, 2, 2, 1, 1, 0, 3, 0, 2, 2, 2, 2, 2, 2, 2, 0, 2, 3, 3, 0, 3, 2, 1, 1},  // Hardcore Punk
    {1, 1, 1, 2, 3, 2, 2, 1, 3, 0, 2, 0, 2, 2, 2, 2, 2, 2, 2, 0, 2, 3, 3, 0, 3, 2, 3, 2},  // Ska
    {1, 1, 1, 3, 3, 2, 2, 1, 1, 0, 3, 0, 2, 2, 2, 2, 2, 2, 2, 0, 2, 3, 3, 0, 3, 2, 2, 1},  // Punk
    {3, 2, 3, 1, 2, 0, 2, 1, 2, 0, 1, 1, 3, 3, 0, 3, 3, 2, 2, 0, 3, 2, 3, 0, 1, 0, 2, 1},  // Country
    {3, 2, 3, 1, 2, 0, 1, 1, 2, 0, 1, 1, 3, 3, 0, 3, 1, 3, 2, 0, 3, 2, 3, 0, 1, 0, 2, 1},  // Bluegrass
    {3, 2, 3, 2, 2, 0, 2, 1, 2, 0, 1, 1, 3, 3, 0, 3, 3, 2, 2, 1, 3, 2, 3, 0, 1, 0, 2, 1},  // Roots
    {3, 3, 3, 1, 2, 0, 2, 1, 3, 0, 1, 1, 3, 3, 0, 3, 3, 2, 2, 0, 3, 2, 3, 0, 1, 0, 2, 3},  // Rockabilly
    {3, 1, 3, 3, 2, 1, 1, 1, 3, 1, 2, 2, 2, 2, 1, 3, 1, 1, 2, 2, 2, 1, 3, 1, 2, 0, 2, 1},  // Folk
    {3, 1, 2, 2, 2, 1, 1, 1, 3, 1, 2, 2, 2, 3, 1, 3, 0, 1, 2, 3, 2, 1, 3, 1, 1, 0, 3, 3},  // Bollywood
    {3, 1, 2, 3, 2, 1, 1, 1, 3, 1, 3, 2, 2, 2, 1, 3, 0, 1, 2, 3, 2, 1, 3, 1, 1, 0, 2, 1},  // Reggae
    {3, 1, 2, 2, 2, 1, 2, 1, 1, 1, 2, 0, 2, 2, 1, 3, 2, 1, 3, 3, 3, 1, 3, 0, 1, 0, 2, 1},  // Blues
    {3, 1, 2, 2, 3, 1, 1, 1, 3, 1, 2, 2, 2, 3, 1, 3, 0, 1, 2, 3, 2, 1, 3, 1, 1, 0, 3, 1},  // Latin
};

// Owns the record versions of the two tables that are built at run time. Both arrays are
// default-constructed first and then filled in the constructor body, so the two record types need
// a default constructor. One instance exists, inside GetTables, and the pointers handed out by the
// getters lead into it.
struct Tables {
    MusicianRecord musicians[kMusicianCount];
    QuestRecord challenges[kChallengeQuestCount];

    // Reads the literal rows, which are constant data and therefore in place even when this runs
    // during static initialization. Both loops go by the declared counts and not by the number of
    // rows written out, so each literal table has to be filled to its full count.
    Tables() {
        for (int i = 0; i < kMusicianCount; ++i) {
            // Fields are copied by name, so the column order of MusicianRow need not agree with
            // the member order of MusicianRecord. A field added to the row has to be added to this
            // list too; nothing else carries it over.
            const MusicianRow& r = kMusicianRows[i];
            MusicianRecord& m = musicians[i];
            m.name = r.name;
            m.sprite = r.sprite;
            m.creativity = r.creativity;
            m.rhythm = r.rhythm;
            m.melody = r.melody;
            m.lyrics = r.lyrics;
            m.polish = r.polish;
            m.genre = r.genre;
            m.gender = r.gender;
        }
        for (int i = 0; i < kChallengeQuestCount; ++i) {
            const ChallengeRow& r = kChallengeRows[i];
            // The record is made in one call and assigned over the default one, which keeps
            // challenge i at row i of the literal table. Arguments go by position, with four
            // integers in a row at the end of the reward part, so a change to QuestRecord's
            // parameter order could still compile and mix up the rewards. The closing null and 0
            // are the same for all challenges.
            challenges[i] = QuestRecord(r.key, r.statistic, r.target, r.unlock, r.cash, r.fame, r.inspirado,
                                        r.drinks, nullptr, 0);
        }
    }
};

// The one way to reach the built records. Whoever calls first triggers the construction, and later
// calls return the same object, so a write through GetMusicianTable or GetChallengeQuestTable is
// visible to everyone else.
Tables& GetTables() {
    // A local static is constructed on the first pass through this line, exactly once even if
    // several threads arrive together. That makes the getters usable from the static initializers
    // of other source files, where the order between files is not fixed.
    static Tables tables;
    return tables;
}

// Built before the game starts, as the other content tables are.
[[maybe_unused]] const bool kTablesBuilt = (GetTables(), true);

}  // namespace

// Name test shared by the forgiving lookups: case is ignored, but the length must agree. A null on
// either side gives false, even when both are null, which is why FindGenre, FindLabel,
// FindLyricalTheme and GetSuperGenre can take a null name without checking it themselves.
bool EqualsNoCaseSameLength(const char* a, const char* b) {
    if (!a || !b) return false;
    // The lengths are compared first, so "Dub" can't match "Dub Step" however the comparison
    // treats a shared beginning. "hip hop" and "Hip Hop" have seven characters each and do match.
    return std::strlen(a) == std::strlen(b) && Gantry::CompareStringsNoCase(a, b) == 0;
}

// Returns the first of kMusicianCount records, in the order of kMusicianRows. These are the shared
// templates and not copies: changing one changes what FindMusicianTemplate, SpriteIdOfMusician and
// MusicianNameOfSpriteId see from then on. Code that needs a musician with its own numbers should
// copy the record.
MusicianRecord* GetMusicianTable() {
    return GetTables().musicians;
}
// Rows come in the order that GenreIndexOf and GenreAt use, kGenreCount of them. The pointer
// refers to static constant data, so it can be kept and must not be freed.
const GenreRecord* GetGenreTable() {
    return kGenres;
}
const LabelRecord* GetLabelTable() {
    return kLabels;
}
// Hands out the live rows for reading and writing, kAchievementCount of them. The pointer carries
// no length, so callers must take the bound from that constant.
AchievementRecord* GetAchievementTable() {
    return g_achievements;
}
TrainingType* GetTrainingTable() {
    return g_trainings;
}
// Rows are writable, but the candidate lists they point to are constant. The length stored in a
// row has to change together with the list pointer if either is replaced.
AuditionCampaign* GetAuditionCampaignTable() {
    return g_campaigns;
}
const CharacterPack* GetCharacterPackTable() {
    return kCharacterPacks;
}
// Gives the kLyricalThemeCount theme names in index order. The list has no null at its end, so a
// loop must stop at the count.
const char* const* GetLyricalThemes() {
    return kLyricalThemes;
}
// Returns the built records and not the literal rows, with challenge i in place i. They are shared
// and writable, so progress or other state written into one stays there until the process ends.
QuestRecord* GetChallengeQuestTable() {
    return GetTables().challenges;
}

// Walks the table from the start and returns a pointer into it, or null when the name is null or
// unknown. The test is a plain ==, so "tiny huge" does not find "Tiny Huge", unlike the lookups
// for genres, labels and themes, which ignore case. The result is the shared template itself, so
// writing through it alters the musician for later lookups.
MusicianRecord* FindMusicianTemplate(const char* name) {
    if (!name) return nullptr;
    MusicianRecord* rows = GetMusicianTable();
    for (int i = 0; i < kMusicianCount; ++i) {
        if (rows[i].name == name) return &rows[i];
    }
    return nullptr;
}

// Besides testing whether a theme exists, this turns any casing into the table's own spelling:
// "rainbows" comes back as "Rainbows", which ThemeIndexOf then places at 11. The returned pointer
// is the static string, not the caller's buffer, and stays valid for the whole run. Null or
// unknown names give null.
const char* FindLyricalTheme(const char* name) {
    for (int i = 0; i < kLyricalThemeCount; ++i) {
        if (EqualsNoCaseSameLength(kLyricalThemes[i], name)) return kLyricalThemes[i];
    }
    return nullptr;
}

// Ignores case and returns the static row, or null for a null or unknown name. Unlike GenreIndexOf
// it can tell an unknown genre from Rock, so it is the one to use when the name may be wrong.
const GenreRecord* FindGenre(const char* name) {
    for (int i = 0; i < kGenreCount; ++i) {
        if (EqualsNoCaseSameLength(kGenres[i].name, name)) return &kGenres[i];
    }
    return nullptr;
}

// Same matching as FindGenre, with null for a name that isn't a label. LabelIndexOf would report
// such a name as 0, the row of "Self publish".
const LabelRecord* FindLabel(const char* name) {
    for (int i = 0; i < kLabelCount; ++i) {
        if (EqualsNoCaseSameLength(kLabels[i].name, name)) return &kLabels[i];
    }
    return nullptr;
}

// Compares case as well, so the name should be spelt as in the table. A null or unknown name gives
// 0, the same number as Love: "Scaring" gives 25, but "scaring" gives 0. Callers that must notice
// a bad name should ask FindLyricalTheme first. For names in the table, ThemeAt reverses the
// result.
int ThemeIndexOf(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < kLyricalThemeCount; ++i) {
        if (std::strcmp(kLyricalThemes[i], name) == 0) return i;
    }
    return 0;
}

// The number is a row of kGenres and fits GenreAt, but not the rating or super-genre tables.
// Metal, for instance, is 5 here and row 0 in both of those. Matching is case-sensitive, and 0
// stands for Rock as well as for a null or unknown name.
int GenreIndexOf(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < kGenreCount; ++i) {
        if (std::strcmp(kGenres[i].name, name) == 0) return i;
    }
    return 0;
}

// Case-sensitive like the other two index functions. Falling back to 0 means that a null or
// unknown label is treated as "Self publish", the one row with "None" in its second column.
int LabelIndexOf(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < kLabelCount; ++i) {
        if (std::strcmp(kLabels[i].name, name) == 0) return i;
    }
    return 0;
}

// Indices come from saved songs; a damaged save must not read past a table.
// An index outside it gives row 0, as an unknown name does.
static int CheckedIndex(int index, int count, const char* table) {
    // The upper bound is exclusive: with 28 themes, 27 passes and 28 does not. Negative numbers
    // have to be tested separately because the index is signed. A valid index returns here without
    // printing, so a warning in the log means that the caller passed a number outside the table.
    if (index >= 0 && index < count) return index;
    Gantry::WarningPrint("Content: %s index %d out of range, using 0\n", table, index);
    return 0;
}

// The result is never null, since a bad index is replaced before the array is read. ThemeAt(28)
// logs a warning and returns "Love".
const char* ThemeAt(int index) {
    return kLyricalThemes[CheckedIndex(index, kLyricalThemeCount, "theme")];
}
// Returns the address of a static row, so callers can use it without a null check. A bad index
// yields Rock, which can't be told from a real Rock except by the warning in the log.
const GenreRecord* GenreAt(int index) {
    return &kGenres[CheckedIndex(index, kGenreCount, "genre")];
}
// Gives the name alone; for the rest of the row, pass the name to FindLabel. A bad index yields
// "Self publish".
const char* LabelAt(int index) {
    return kLabels[CheckedIndex(index, kLabelCount, "label")].name;
}

// Goes through FindMusicianTemplate, so the name must match exactly. An unknown or null name gives
// "_000", an id that no row of the literal table uses, so callers get a usable string instead of
// an empty one and must compare with "_000" to notice the miss.
std::string SpriteIdOfMusician(const char* name) {
    const MusicianRecord* row = FindMusicianTemplate(name);
    return row ? row->sprite : std::string("_000");
}

// The reverse of SpriteIdOfMusician: "_007" leads to "Fugu Tetsuo". It relies on sprite ids being
// unique, since the first match is returned; a new musician needs an id of its own. Null and
// unknown ids, "_000" among them, give an empty string.
std::string MusicianNameOfSpriteId(const char* spriteId) {
    if (!spriteId) return std::string();
    const MusicianRecord* rows = GetMusicianTable();
    for (int i = 0; i < kMusicianCount; ++i) {
        if (rows[i].sprite == spriteId) return rows[i].name;
    }
    return std::string();
}

// Makes the lower-case form used at the end of unlock strings: "Drum and Bass" becomes
// "drum_and_bass" and "KPop" becomes "kpop". Works on a copy, so the caller's string is left as it
// was. An empty name gives an empty key.
std::string NameToKey(const std::string& name) {
    std::string key = name;
    // At most two spaces are replaced, which covers the longest genre and theme names here, since
    // none has more than three words. A name with three spaces would keep the last: "A B C D"
    // becomes "a_b_c d". The search starts from the beginning each time and finds the next space
    // because the previous one is already an underscore.
    for (int replaced = 0; replaced < 2; ++replaced) {
        size_t space = key.find(' ');
        if (space == std::string::npos) break;
        key[space] = '_';
    }
    for (char& c : key) {
        // Lower-case letters lie 32 above upper-case ones in ASCII, so 'R' at 82 becomes 'r' at
        // 114. Testing the range by hand keeps the result independent of the current locale;
        // digits, punctuation and bytes outside A to Z pass through unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return key;
}

// Tells pack musicians from those found through auditions by searching both packs for the exact
// name, case included. The answer depends on the pack lists alone, so a name missing from
// kMusicianRows altogether also gives false, as does null.
bool IsCharacterPackMusician(const char* name) {
    if (!name) return false;
    for (int p = 0; p < kCharacterPackCount; ++p) {
        for (int i = 0; i < kCharacterPackSize; ++i) {
            if (std::strcmp(kCharacterPacks[p].musicians[i], name) == 0) return true;
        }
    }
    return false;
}

// Lets a caller walk the super-genre table without seeing its row type. A row outside the table
// gives null instead of falling back to row 0, so a loop can start at 0 and stop at the first
// null. Row numbers follow kSuperGenres and can't be exchanged with those of GenreIndexOf.
const char* SuperGenreTableGenre(int row) {
    return row >= 0 && row < kGenreCount ? kSuperGenres[row].genre : nullptr;
}
// Partner of SuperGenreTableGenre: the same row number gives the group of the genre returned
// there. Row 35 pairs "Jazz" with "Jazz", and row 36 pairs "Cabaret" with "Jazz". A group name is
// therefore repeated on consecutive rows, and callers that want it once have to skip the repeats.
const char* SuperGenreTableGroup(int row) {
    return row >= 0 && row < kGenreCount ? kSuperGenres[row].superGenre : nullptr;
}

// Finds the group of a genre with case ignored, so "dub step" gives "Electronica". A null or
// unknown name gives "none" in lower case, which is not one of the nine groups; the result can be
// compared or printed without a null check. The content tables write "None" with a capital, so a
// case-sensitive test has to use the right one.
const char* GetSuperGenre(const char* genreName) {
    for (const SuperGenreRow& row : kSuperGenres) {
        if (EqualsNoCaseSameLength(row.genre, genreName)) return row.superGenre;
    }
    return "none";
}

// Holds the single rating list behind a function, so it is constructed on first use. It starts out
// empty, and asking for it does not fill it. Callers receive a writable reference to the shared
// list, and whatever they change affects GetGenreThemeRating.
std::vector<GenreThemeRow>& GenreThemeRatings() {
    static std::vector<GenreThemeRow> ratings;
    return ratings;
}

// Copies kRatingData into the shared list and has to run before ratings are read. Calling it again
// is harmless, as it returns while the list has entries. For the same reason it does not restore
// values that were edited afterwards; the list would have to be cleared first.
void FillGenreThemeRatings() {
    std::vector<GenreThemeRow>& ratings = GenreThemeRatings();
    // Filled once per process; a second player state must not grow the list.
    if (!ratings.empty()) return;
    // The final size is known, so one allocation is enough and the rows are not moved while the
    // list grows.
    ratings.reserve(kGenreCount);
    for (const auto& data : kRatingData) {
        GenreThemeRow row;
        // Copied entry by entry because a plain array can't be assigned to the row type as a
        // whole. Column t keeps its meaning as the index into kLyricalThemes.
        for (int t = 0; t < kLyricalThemeCount; ++t) row[t] = data[t];
        // Rows are appended in the order of kRatingData, so row n of the list belongs to
        // kRatingGenres[n]. GetGenreThemeRating relies on this when it uses a position found in
        // that name list to index the ratings.
        ratings.push_back(row);
    }
}

// Looks up how well a theme suits a genre, as a value from 0 to 3 in the table supplied here.
// "metal" with "Fear" finds genre row 0 and theme column 5, which holds 3; "Metal" with "Love"
// holds a real 0. An unknown name, a null or an unfilled list also gives 0, so the result alone
// can't tell a poor match from a failed lookup.
int GetGenreThemeRating(const char* genreName, const char* themeName) {
    // Starting at -1 marks the name as not found. Zero would not do, since it is a valid position
    // for Metal and for Love.
    int genre = -1;
    int theme = -1;
    for (int i = 0; i < kGenreCount; ++i) {
        // Searches kRatingGenres and not kGenres, because the ratings follow that order. Using
        // GenreIndexOf instead would send Rock to row 0, the ratings of Metal, when its own are in
        // row 15. The loop runs on after a match, which changes nothing while the names are
        // distinct; with a duplicate the later row would win.
        if (EqualsNoCaseSameLength(kRatingGenres[i], genreName)) genre = i;
    }
    for (int i = 0; i < kLyricalThemeCount; ++i) {
        // The theme position needs no such separate list: the rating columns use the order of
        // kLyricalThemes directly.
        if (EqualsNoCaseSameLength(kLyricalThemes[i], themeName)) theme = i;
    }
    const std::vector<GenreThemeRow>& ratings = GenreThemeRatings();
    // The size test covers a call made before FillGenreThemeRatings, when the list is empty and
    // even row 0 would be out of bounds. The cast keeps the comparison between signed numbers, and
    // the negative checks come first, so the index below is valid for the list.
    if (genre < 0 || theme < 0 || genre >= static_cast<int>(ratings.size())) return 0;
    return ratings[genre][theme];
}

}  // namespace Tunemoor
