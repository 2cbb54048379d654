// What the player state asks of the rules back end that owns it while it
// applies the time that passed offline: statistics that count through the
// back end (quests, achievements) and the royalties that wait for the hub;
// and what the model's musician handles read through the active player.
// The back end installs itself as the player state's `rules`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tunemoor {

struct MusicianRecord;

class IPlayerRulesLink {
public:
    virtual ~IPlayerRulesLink() = default;

    virtual void SetStat(const std::string& name, int32_t value) = 0;
    virtual void IncrementStat(const std::string& name, int32_t delta) = 0;
    virtual void AddQuestStat(const std::string& name, int32_t delta) = 0;

    virtual bool IsRoyaltiesActive() const = 0;
    virtual void SetRoyaltiesActive(bool active) = 0;
    // -1 until the save's waiting payout is restored.
    virtual int32_t GetPendingRoyalties() const = 0;
    virtual void SetPendingRoyalties(int32_t amount) = 0;

    // The start energy of the song slot the musician plays; 0 when none.
    virtual int32_t GetSongPartValue(const MusicianRecord* musician) const = 0;
    // Before the record is freed: the song in progress must stop naming it.
    virtual void ForgetMusician(const MusicianRecord* musician) = 0;
    // The import list was emptied: a delivery taken from it is gone too.
    virtual void ForgetFinishedImport() = 0;
    // Where the delivery taken from the import list stands in it, -1 when
    // none; the list grew and moved: the delivery is the entry at `index`.
    virtual std::ptrdiff_t GetFinishedImportIndex() const = 0;
    virtual void SetFinishedImportIndex(std::ptrdiff_t index) = 0;
};

}  // namespace Tunemoor
