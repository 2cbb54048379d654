// Loads and saves a player state: the local XML file, and the cloud documents
// when the balance settings choose that back end. Keeps what one load tells
// the saves after it (a refused file is never written over), so a game keeps
// one of these beside its player state.
#pragma once

#include <string>

namespace pugi {
class xml_document;
}

namespace Tunemoor {

class PlayerState;

class PlayerSaveFile {
public:
    explicit PlayerSaveFile(PlayerState& player) : player_(player) {}
    PlayerSaveFile(const PlayerSaveFile&) = delete;
    PlayerSaveFile& operator=(const PlayerSaveFile&) = delete;

    // The player state anew from the load back end; an empty file name is the
    // default file.
    void Load(const std::string& fileName);
    // Answers how many damaged entries it skipped.
    int LoadFromXml(const pugi::xml_document& document);
    // To the save back ends; fileName null: the current or default file.
    // force: the cloud save sends a sync point whatever changed.
    void Save(bool force, const char* fileName);
    void SaveToXml(pugi::xml_document& document);
    // Why the last load fell back to a new game; empty when it did not.
    const std::string& GetLoadMessage() const { return loadMessage_; }

    // Replaces an existing save file by an empty one (which counts as no save)
    // and forgets it when it is the player state's current file.
    void DeleteSaveFile(const std::string& fileName);

    // Save-slot probes.
    static bool SaveFileExists(const char* path);
    static void ReadBandNameFromFile(std::string& bandName, const char* path);
    // Checks a save file as a load of it would, without loading: a damaged
    // one is refused the same way (said, its bytes kept as ".bad") and the
    // refusal answered; empty when the file is a save or there is none.
    static std::string RefuseDamagedSave(const std::string& path);

    // While set, Save writes nothing: another running copy of the game owns
    // the save folder (SaveFolderLock).
    static void SetSavesBlocked(bool blocked);
    static bool AreSavesBlocked();

private:
    void LoadXmlFile(const std::string& path);
    // Says so in the log and, once until a save goes through, to the player.
    void OnSaveNotWritten();

    PlayerState& player_;
    std::string loadMessage_;
    // A refused save that could be neither copied nor moved aside: never
    // written over.
    std::string refusedSaveFile_;
    // The player was told that saves fail; cleared by the next one written.
    bool writeFailureShown_ = false;
};

}  // namespace Tunemoor
