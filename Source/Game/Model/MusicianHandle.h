// The handle by which screens, the studio scene and the game model name a
// musician, and the role and activity flags with their name tables.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace Tunemoor {

struct MusicianRecord;
struct MusicianLook;
struct MusicianTextureSlot;

// Role flags (u32).
enum MusicianRoleFlag : uint32_t {
    kRoleIdle = 0,
    kRoleWrite = 0x1,
    kRoleSinger = 0x2,
    kRoleGuitar = 0x4,
    kRoleDj = 0x8,
    kRoleDrums = 0x10,
    kRoleKeys = 0x20,
    kRoleHorns = 0x40,
    kRoleRapper = 0x80,
    kRoleBass = 0x100,
    kRolePolish = 0x200,
    kRoleAny = 0x8000,
    kRolePractice = 0x10000,
    kRoleSecond = 0x20000,
    kRoleThird = 0x40000,
    kRoleRecVideoGame = 0x280000,
    kRoleRecSpa = 0x480000,
    // A handle whose state was never set.
    kRoleUnset = 0xFFFFFFFFu,
};

// Every part of a song: writing, the performers and polishing.
constexpr uint32_t kRoleAllParts = 0x3FFu;
// The performers' parts: an instrument or singing, not writing or polishing.
constexpr uint32_t kRolePerformerParts =
    kRoleSinger | kRoleGuitar | kRoleDj | kRoleDrums | kRoleKeys | kRoleHorns | kRoleRapper | kRoleBass;

class MusicianHandle {
public:
    MusicianHandle();
    virtual ~MusicianHandle();

    // The player's own record of this name, else the content table's row; null
    // when neither has it.
    MusicianRecord* GetRecord() const;

    // Attribute levels: (value + 9) / 10, truncating toward zero.
    int32_t GetCreativityLevel() const;
    int32_t GetRhythmLevel() const;
    int32_t GetMelodyLevel() const;
    int32_t GetLyricsLevel() const;
    int32_t GetPolishLevel() const;
    // Raw values in the order lyrics, creativity, melody, rhythm, polish.
    void GetAttributes(int32_t out[5]) const;
    // The energy the musician started its part of the song being made with,
    // from the rules back end of the active player state; 0 without a record
    // or a part.
    int32_t GetStartEnergy() const;
    // The record's sprite id ("_001"), null without a record; caches the
    // sprite's look slot in `texture` on first use.
    const char* LoadTexture();
    // The cached look row; null before LoadTexture or for an unknown sprite.
    const MusicianLook* GetTexture() const;

    uint32_t reserved0 = 0;
    uint32_t reserved1 = 0;
    std::string name;
    MusicianTextureSlot* texture = nullptr;
    std::map<int32_t, int32_t> values;
    uint32_t stateCode = kRoleUnset;
    uint8_t viewed = 0;
    uint8_t hasEnergy = 0;
    uint8_t inBand = 0;
    // Inspirado earned by practice that the studio has yet to show as
    // pickups; the flag says the count changed since the studio last looked.
    int32_t counter = 0;
    int32_t id = 0;
    uint8_t pendingPickup = 0;
};

float GetMaxMusicianEnergy();

namespace MusicianRoleFlags {

uint32_t Parse(const std::string& name);
// Splits at ',' (empty pieces skipped, spaces kept) and adds every parsed piece.
void ParseList(const std::string& text, std::set<uint32_t>& out);
// A flag missing from the table is added with an empty text.
const std::string& NameOf(uint32_t flag);
const std::string& PartNameOf(uint32_t flag);

}  // namespace MusicianRoleFlags

// Between the handle's role flags and the record's activity codes.
int32_t MusicianStateToActivity(uint32_t state);
uint32_t ActivityToMusicianState(int32_t activity);

// How well a musician suits a part of a genre: the weighted mean of its five
// attributes; -1 when the genre (exact name) or part is unknown or the handle
// has no record.
float GetGenreSkillScore(const char* genreName, const MusicianHandle& handle, const char* partName);

}  // namespace Tunemoor
