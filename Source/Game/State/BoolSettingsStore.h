// The player's on/off preferences ("sound_mute", "music_mute"), kept in
// "settings.xml" apart from the player-state save. Every change is announced
// through an event and written at once.
#pragma once

#include <map>
#include <string>

#include "engine/core/events/Event.h"

namespace Tunemoor {

class BoolSettingsStore {
public:
    using ChangeEvent = Gantry::Event<Gantry::Delegate1<void, const char*>>;

    static BoolSettingsStore* GetInstance();

    // False for a name never stored, which is then stored as false.
    bool Get(const std::string& name);
    // Stores, fires the change event, then saves unless loading; also when the
    // value did not change.
    void Set(const std::string& name, bool value);
    bool Toggle(const std::string& name);

    void Load();
    void Save();

    // Raised with the setting's name after it changed.
    ChangeEvent& GetChangeEvent() { return changed_; }
    const std::map<std::string, bool>& GetSettings() const { return settings_; }

    // Forgets every setting and listener; the store lives as long as the program.
    void ResetForTests();

    static constexpr const char* kFileName = "settings.xml";

private:
    ChangeEvent changed_;
    bool loading_ = false;
    std::map<std::string, bool> settings_;
};

}  // namespace Tunemoor
