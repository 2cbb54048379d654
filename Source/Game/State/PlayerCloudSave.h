// Reads a player state from the online user's cloud documents and writes it
// back. Holds nothing between calls but the document it is working on, so one
// can be made for each load or save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Source/Game/Content/GameRecords.h"

namespace Tunemoor {

namespace GameServices {
class CloudDocument;
}
class PlayerState;

class PlayerCloudSave {
public:
    explicit PlayerCloudSave(PlayerState& player) : player_(player) {}

    // Adds to the player state, which the caller has reset; leaves it as it is
    // without a user or a "save" document.
    void Load();
    // force: a sync point is sent even when no currency changed.
    void Save(bool force);
    // Why the last load came back short; empty when it did not.
    const std::string& GetLoadMessage() const { return loadMessage_; }

    // Accessors on the current document; an absent member reads as "" or 0,
    // and without a document nothing is written.
    void SetDocument(GameServices::CloudDocument* document) { document_ = document; }
    std::string GetString(const char* key) const;
    int32_t GetInt(const char* key) const;
    bool GetIntIfPresent(const char* key, int32_t& value) const;
    // The setters leave a member that already holds the value alone, unless
    // the save must write everything again (another device, another version).
    void SetString(const char* key, const std::string& text);
    void SetInt(const char* key, int32_t value);
    // An absent member that would hold the default stays absent.
    void SetInt(const char* key, int32_t value, int32_t defaultValue);
    void SetMusician(const MusicianRecord& musician, const char* key);
    // A new musician from the current document's key (packed, or field by
    // field in version-0 saves).
    MusicianRecord* UnpackMusician(const char* key) const;

private:
    void ReadMusicians(std::vector<MusicianRecord*>& list, const char* countKey, const char* keyFormat,
                       int version);

    PlayerState& player_;
    GameServices::CloudDocument* document_ = nullptr;
    bool forceWrite_ = false;
    std::string loadMessage_;
};

}  // namespace Tunemoor
