/*
 * Resolves a musician's name to its record and translates between the flags, names and activity
 * codes for what a musician does. The handle keeps the name and not the record: the attribute
 * getters go through GetRecord, which tries the active player first and the content table second.
 * Parse and ParseList turn text into flags, NameOf and PartNameOf turn flags into text, and all
 * four rely on one set of tables built on first use. GetGenreSkillScore sets a genre's weights
 * against the record's attributes.
 */
#include "Source/Game/Model/MusicianHandle.h"

#include <cstring>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/State/PlayerState.h"

namespace Tunemoor {

namespace {

// Numbered and practice names are absent from nameToFlag, since Parse strips those marks before it
// looks a name up. The flag tables hold whole combinations: 0x20002 is 0x20000 | 0x2, named
// "singer2" but with the part name "vocals".
struct RoleTables {
    std::map<std::string, uint32_t> nameToFlag;
    std::map<uint32_t, std::string> flagToName;
    std::map<uint32_t, std::string> flagToPartName;

    RoleTables() {
        nameToFlag = {{"idle", 0},
                      {"write", 0x1},
                      {"writing", 0x1},
                      {"guitar", 0x4},
                      {"guitarist", 0x4},
                      {"polish", 0x200},
                      {"singer", 0x2},
                      {"rapper", 0x80},
                      {"bass", 0x100},
                      {"horns", 0x40},
                      {"dj", 0x8},
                      {"decks", 0x8},
                      {"drums", 0x10},
                      {"drumming", 0x10},
                      {"keys", 0x20},
                      {"rec_spa", 0x480000},
                      {"rec_video_game", 0x280000},
                      {"any", 0x8000}};
        flagToName = {{0, "idle"},
                      {0x1, "write"},
                      {0x2, "singer"},
                      {0x4, "guitar"},
                      {0x8, "dj"},
                      {0x10, "drums"},
                      {0x20, "keys"},
                      {0x40, "horns"},
                      {0x80, "rapper"},
                      {0x100, "bass"},
                      {0x200, "polish"},
                      {0x10000, "practice"},
                      {0x10002, "prac_singing"},
                      {0x10004, "prac_guitar"},
                      {0x10008, "prac_decks"},
                      {0x10010, "prac_drums"},
                      {0x10020, "prac_keys"},
                      {0x10040, "prac_horns"},
                      {0x10100, "prac_bass"},
                      {0x20002, "singer2"},
                      {0x40002, "singer3"},
                      {0x20004, "guitar2"},
                      {0x40004, "guitar3"},
                      {0x20020, "keys2"},
                      {0x20080, "rapper2"},
                      {0x40080, "rapper3"},
                      {0x20040, "horns2"},
                      {0x40040, "horns3"},
                      {0x280000, "rec_video_game"},
                      {0x480000, "rec_spa"},
                      {0x8000, "any"}};
        flagToPartName = {{0, ""},
                          {0x1, "writer"},
                          {0x2, "vocals"},
                          {0x4, "guitar"},
                          {0x8, "decks"},
                          {0x10, "drums"},
                          {0x20, "keys"},
                          {0x40, "horns"},
                          {0x80, "rapper"},
                          {0x100, "bass"},
                          {0x200, "polish"},
                          {0x20002, "vocals"},
                          {0x40002, "vocals"},
                          {0x20004, "guitar"},
                          {0x40004, "guitar"},
                          {0x20020, "keys"},
                          {0x20080, "rapper"},
                          {0x40080, "rapper"},
                          {0x20040, "horns"},
                          {0x40040, "horns"}};
    }
};

RoleTables& RoleTablesOf() {
    static RoleTables tables;
    return tables;
}

struct PracticeActivity {
    int32_t activity;
    uint32_t flag;
};

// Searched in both directions, so each activity and each flag has to appear once.
const PracticeActivity kPracticeActivities[] = {{8, 0x10004},  {9, 0x10020},  {10, 0x10010}, {11, 0x10100},
                                                {12, 0x10002}, {13, 0x10040}, {14, 0x10008}};

// Rounds up to the next ten: 1 to 10 give level 1, 11 gives 2, and 0 stays 0.
int32_t Level(int32_t value) {
    return (value + 9) / 10;
}

}  // namespace

MusicianHandle::MusicianHandle() = default;
MusicianHandle::~MusicianHandle() = default;

MusicianRecord* MusicianHandle::GetRecord() const {
    // Looked up afresh on each call, so a handle follows the musician when it joins or leaves the
    // player's records.
    if (PlayerState* player = PlayerState::GetActive()) {
        if (MusicianRecord* own = player->FindMusician(name)) return own;
    }
    return FindMusicianTemplate(name.c_str());
}

int32_t MusicianHandle::GetCreativityLevel() const {
    const MusicianRecord* r = GetRecord();
    return r ? Level(r->creativity) : 0;
}
int32_t MusicianHandle::GetRhythmLevel() const {
    const MusicianRecord* r = GetRecord();
    return r ? Level(r->rhythm) : 0;
}
int32_t MusicianHandle::GetMelodyLevel() const {
    const MusicianRecord* r = GetRecord();
    return r ? Level(r->melody) : 0;
}
int32_t MusicianHandle::GetLyricsLevel() const {
    const MusicianRecord* r = GetRecord();
    return r ? Level(r->lyrics) : 0;
}
int32_t MusicianHandle::GetPolishLevel() const {
    const MusicianRecord* r = GetRecord();
    return r ? Level(r->polish) : 0;
}

void MusicianHandle::GetAttributes(int32_t out[5]) const {
    const MusicianRecord* r = GetRecord();
    if (!r) {
        for (int i = 0; i < 5; ++i) out[i] = 0;
        return;
    }
    out[0] = r->lyrics;
    out[1] = r->creativity;
    out[2] = r->melody;
    out[3] = r->rhythm;
    out[4] = r->polish;
}

int32_t MusicianHandle::GetStartEnergy() const {
    const MusicianRecord* r = GetRecord();
    const PlayerState* player = PlayerState::GetActive();
    // A record alone is not enough: the value comes from the active player's rules.
    if (r == nullptr || player == nullptr || player->rules == nullptr) return 0;
    return player->rules->GetSongPartValue(r);
}

float GetMaxMusicianEnergy() {
    return 7.0f;
}

namespace MusicianRoleFlags {

// Peels marks off the lower-cased name and gathers their bits, then looks up what is left.
// "Prac_Guitar" loses "prac_" for 0x10000 and "guitar" adds 0x4, giving 0x10004; "singer2" gives
// 0x20000 | 0x2 = 0x20002. An unknown name adds no bit of its own but keeps those of its marks, so
// "foo2" gives 0x20000.
uint32_t Parse(const std::string& name) {
    std::string s = name;
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    if (s.empty()) return 0;
    uint32_t flags = 0;
    if (s.size() >= 5 && s.compare(0, 4, "prac") == 0) {
        size_t underscore = s.find('_');
        s = underscore == std::string::npos ? std::string() : s.substr(underscore + 1);
        flags = 0x10000;
    }
    if (!s.empty() && s.back() == '2') {
        s.pop_back();
        flags |= 0x20000;
    }
    if (!s.empty() && s.back() == '3') {
        s.pop_back();
        flags |= 0x40000;
    }
    if (s == "guitar" || s == "guitarist") flags |= 0x4;
    // A mark with no name before it, such as "2", counts as nothing, and the bits gathered so far
    // are dropped.
    if (s.empty()) return 0;
    const auto& table = RoleTablesOf().nameToFlag;
    auto it = table.find(s);
    if (it != table.end()) flags |= it->second;
    return flags;
}

void ParseList(const std::string& text, std::set<uint32_t>& out) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    size_t start = 0;
    // After a trailing comma start equals the size; find then gives npos and the empty last piece
    // is skipped.
    while (start <= lower.size()) {
        size_t comma = lower.find(',', start);
        size_t end = comma == std::string::npos ? lower.size() : comma;
        // An unknown piece without marks still goes in, as 0, which is also the idle flag.
        if (end > start) out.insert(Parse(lower.substr(start, end - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// The reference outlasts later lookups, since adding entries to a std::map does not move the
// others.
const std::string& NameOf(uint32_t flag) {
    return RoleTablesOf().flagToName[flag];
}

const std::string& PartNameOf(uint32_t flag) {
    return RoleTablesOf().flagToPartName[flag];
}

}  // namespace MusicianRoleFlags

// The practice flags have codes of their own; other work, such as 0x4, is folded into 1.
int32_t MusicianStateToActivity(uint32_t state) {
    if (state == 0 || state == 0x280000 || state == 0x480000) return static_cast<int32_t>(state);
    for (const PracticeActivity& p : kPracticeActivities) {
        if (p.flag == state) return p.activity;
    }
    return 1;
}

uint32_t ActivityToMusicianState(int32_t activity) {
    if (activity == 0 || activity == 0x280000 || activity == 0x480000) return static_cast<uint32_t>(activity);
    for (const PracticeActivity& p : kPracticeActivities) {
        if (p.activity == activity) return p.flag;
    }
    // Code 1 ends here too, so a state that was folded into it does not come back: 0x4 becomes 1
    // and then 0.
    return 0;
}

float GetGenreSkillScore(const char* genreName, const MusicianHandle& handle, const char* partName) {
    if (!genreName || !partName) return -1.0f;
    const GenreRecord* genre = nullptr;
    const GenreRecord* table = GetGenreTable();
    for (int i = 0; i < GetGenreCount() && !genre; ++i) {
        if (std::strcmp(table[i].name, genreName) == 0) genre = &table[i];
    }
    if (!genre) return -1.0f;
    const RoleSlot* slot = nullptr;
    // No early exit here: if a role is listed twice, the last slot counts, while the genre search
    // above stops at its first match.
    for (const RoleSlot& s : genre->slots) {
        if (std::strcmp(s.role, partName) == 0) slot = &s;
    }
    if (!slot) return -1.0f;
    const MusicianRecord* r = handle.GetRecord();
    if (!r) return -1.0f;
    float sum = slot->creativity * static_cast<float>(r->creativity) +
                slot->melody * static_cast<float>(r->melody) + slot->polish * static_cast<float>(r->polish) +
                slot->rhythm * static_cast<float>(r->rhythm) + slot->lyrics * static_cast<float>(r->lyrics);
    // Dividing by the weights keeps the score on the attributes' scale: weights of 2 for
    // creativity and 1 for melody, the rest 0, with values 30 and 60, give (60 + 60) / 3 = 40.
    float weights = slot->creativity + slot->melody + slot->polish + slot->rhythm + slot->lyrics;
    return sum / weights;
}

}  // namespace Tunemoor
