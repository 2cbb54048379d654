// The looks ("skins") the player bought for the band's seven instruments,
// the level-to-skin tables, and the prop sheets of the skins that have them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Tunemoor {

enum class Instrument { kBass, kDj, kDrums, kGuitar, kHorns, kKeyboard, kMic, kCount };

class InstrumentSkinSet {
public:
    // Called after a level changes a skin (the room refreshes its props).
    using RefreshHook = std::function<void()>;

    explicit InstrumentSkinSet(RefreshHook refresh = {});
    ~InstrumentSkinSet();
    InstrumentSkinSet(const InstrumentSkinSet&) = delete;
    InstrumentSkinSet& operator=(const InstrumentSkinSet&) = delete;

    // "guitar", "bass", "dj", "drums", "horns", "keyboard" or "mic". An unknown
    // name changes no skin and still refreshes.
    void SetInstrumentLevel(const char* instrument, int32_t level);
    // The skin a level selects; null for an unknown instrument.
    static const char* SkinForLevel(const char* instrument, int32_t level);

    void SetBassSkin(const std::string& skin);
    void SetDjSkin(const std::string& skin) { skins_[Index(Instrument::kDj)] = skin; }
    void SetDrumsSkin(const std::string& skin) { skins_[Index(Instrument::kDrums)] = skin; }
    void SetGuitarSkin(const std::string& skin);
    void SetHornsSkin(const std::string& skin);
    void SetKeyboardSkin(const std::string& skin) { skins_[Index(Instrument::kKeyboard)] = skin; }
    void SetMicSkin(const std::string& skin) { skins_[Index(Instrument::kMic)] = skin; }

    const std::string& GetSkin(Instrument instrument) const { return skins_[Index(instrument)]; }
    const std::string& GetBassSkin() const { return GetSkin(Instrument::kBass); }
    const std::string& GetDjSkin() const { return GetSkin(Instrument::kDj); }
    const std::string& GetDrumsSkin() const { return GetSkin(Instrument::kDrums); }
    const std::string& GetGuitarSkin() const { return GetSkin(Instrument::kGuitar); }
    const std::string& GetHornsSkin() const { return GetSkin(Instrument::kHorns); }
    const std::string& GetKeyboardSkin() const { return GetSkin(Instrument::kKeyboard); }
    const std::string& GetMicSkin() const { return GetSkin(Instrument::kMic); }

    // The loaded prop sheet and animation file of an instrument (0: none).
    uint32_t GetPropSheet(Instrument instrument) const { return sheets_[Index(instrument)].sheet; }
    uint32_t GetPropAnimations(Instrument instrument) const { return sheets_[Index(instrument)].animations; }

private:
    struct PropSheet {
        uint32_t sheet = 0;
        uint32_t animations = 0;
    };
    static constexpr size_t Index(Instrument instrument) { return static_cast<size_t>(instrument); }
    // Unloads what the instrument had, then loads "<base><skin>.plist" and ".xml".
    void LoadPropSheet(Instrument instrument, const std::string& base, const std::string& skin);

    std::string skins_[static_cast<size_t>(Instrument::kCount)];
    PropSheet sheets_[static_cast<size_t>(Instrument::kCount)];
    RefreshHook refresh_;
};

}  // namespace Tunemoor
