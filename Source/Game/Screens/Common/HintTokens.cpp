/*
 * Fills the bracketed tokens of a text from the caller's values, the band's musician of the given
 * name, and the current song. ExpandHintTokens first gathers a table of token and replacement,
 * then runs the replacements over a copy of the text one token at a time. A token whose source is
 * absent gets no entry, which is what leaves it standing in the result. Most words pass through
 * the translation lookup and are then upper-cased.
 */
#include "Source/Game/Screens/Common/HintTokens.h"

#include <cctype>
#include <map>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/text/Format.h"

namespace Tunemoor {

namespace {

// Per byte, as the C library upper-cases.
std::string Upper(std::string text) {
    // The cast keeps bytes above 127 from reaching toupper as negative values, for which its
    // behaviour is undefined.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Tested in this order; a later attribute wins a tie.
const char* BestAttributeKey(const MusicianRecord& record) {
    // Some attribute is always at least as high as the others, so the result is never null. With
    // creativity and rhythm both 7 and the rest lower, both pass the test and "Rhythm", listed
    // later, is returned.
    struct Attribute {
        const char* key;
        int32_t value;
    };
    const Attribute attributes[] = {{"Lyrics", record.lyrics},
                                    {"Creativity", record.creativity},
                                    {"Rhythm", record.rhythm},
                                    {"Melody", record.melody},
                                    {"Polish", record.polish}};
    const char* best = nullptr;
    for (const Attribute& a : attributes) {
        bool highest = true;
        for (const Attribute& other : attributes) highest = highest && a.value >= other.value;
        if (highest) best = a.key;
    }
    return best;
}

std::string Quoted(const std::string& name) {
    std::string text;
    Gantry::FormatString(text, "'{0}'", Upper(name));
    return text;
}

// The token must not be empty, since an empty one matches at every position and the loop would not
// end.
void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
    size_t at = text.find(token);
    while (at != std::string::npos) {
        text.replace(at, token.size(), value);
        // Past the value, so a value holding its own token cannot loop.
        at = text.find(token, at + value.size());
    }
}

}  // namespace

// With no lookup installed the key "Rhythm" comes back as "*Rhythm", so a text still shows which
// key was wanted.
std::string TranslateHintText(const std::string& key) {
    ITextLookup* texts = BandModel::GetInstance()->GetSeams().texts;
    return texts != nullptr ? texts->Translate(key) : "*" + key;
}

MusicianHandle* FindBandMusician(const std::string& name) {
    MusicianHandle* found = nullptr;
    for (MusicianHandle* member : BandModel::GetInstance()->GetBand()) {
        const MusicianRecord* record = member != nullptr ? member->GetRecord() : nullptr;
        if (record != nullptr && record->name == name) found = member;
    }
    return found;
}

std::string ExpandHintTokens(const std::string& text, HintTokenValues& values) {
    BandModel* model = BandModel::GetInstance();
    MusicianHandle* musician = FindBandMusician(values.musicianName);
    const MusicianRecord* record = musician != nullptr ? musician->GetRecord() : nullptr;
    const SongRecord* song = model->GetCurrentSong();
    const bool male = record != nullptr && record->gender == "M";

    // Done before the table is built, so "dj" reaches the text as "DECKS". The change stays in the
    // caller's values, and a second call with them finds nothing more to rewrite.
    if (values.role == "dj") values.role = "decks";
    if (values.role == "singer") values.role = "vocals";

    // Ordered by token text, the order the replacements run in.
    std::map<std::string, std::string> tokens;
    if (record != nullptr) {
        tokens["[MUSO]"] = Upper(TranslateHintText(record->name));
        tokens["[BESTATTR]"] = Upper(TranslateHintText(BestAttributeKey(*record)));
    }
    tokens["[BANDNAME]"] = Upper(GetPlayerBandName());
    tokens["[ROLE]"] = Upper(values.role);
    // Without a record, male is false and the female forms are used, so the pronoun tokens are
    // always replaced.
    tokens["[HESHE]"] = male ? "He" : "She";
    tokens["[HISHER]"] = male ? "his" : "her";
    tokens["[HIMHER]"] = male ? "him" : "her";
    tokens["[CHART NUMBER]"] = values.chartNumber;
    tokens["[ITEM]"] = Upper(TranslateHintText(values.itemName));
    std::string hours;
    Gantry::FormatString(hours, "{0}", values.hours);
    tokens["[HOURS]"] = hours;
    // A genre or song name given by the caller goes before the current song's; with neither, the
    // token is left out of the table.
    if (!values.genre.empty())
        tokens["[GENRE]"] = Upper(TranslateHintText(values.genre));
    else if (song != nullptr)
        tokens["[GENRE]"] = Upper(TranslateHintText(song->genre));
    if (song != nullptr) tokens["[LYRICS]"] = Upper(TranslateHintText(song->style));
    if (!values.songName.empty())
        tokens["[SONGNAME]"] = Quoted(values.songName);
    else if (song != nullptr)
        tokens["[SONGNAME]"] = Quoted(song->name);
    if (song != nullptr) {
        // The song's points so far: the sum of its five attribute totals.
        int32_t points = 0;
        for (int32_t total : song->attributeTotals) points += total;
        tokens["[PTS]"] = std::to_string(points);
    }
    tokens["[NRESTORED]"] = std::to_string(model->GetRestoreResult());

    std::string out = text;
    // Each pass works on the output of the one before, so a value may itself hold a token that
    // sorts later: an item text with "[MUSO]" in it is still filled, while one with "[BANDNAME]"
    // keeps it as written.
    for (const auto& [token, value] : tokens) ReplaceAll(out, token, value);
    return out;
}

}  // namespace Tunemoor
