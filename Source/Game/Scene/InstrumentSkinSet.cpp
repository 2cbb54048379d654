/*
 * Turns an instrument's level into a skin name, remembers it and, for guitar, bass and horns,
 * swaps the sprite sheet and animation file that go with it. SetInstrumentLevel looks the name up,
 * passes it to the matching setter and calls the refresh hook last, so the hook already sees the
 * new skin. Calling a setter directly changes the skin without a refresh. InstrumentProps builds
 * its frame names from the stored skin names.
 */
#include "Source/Game/Scene/InstrumentSkinSet.h"

#include <cstring>
#include <vector>

#include "Source/Game/Scene/Animation.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {

namespace {

struct SkinTable {
    const char* instrument;
    std::vector<const char*> skins;  // level 1 upwards
};

// Built once, on the first call. The order within a row is the level order, and each row needs at
// least two skins because levels past its end read the entry at count - 2.
const std::vector<SkinTable>& SkinTables() {
    static const std::vector<SkinTable> tables = {
        {"guitar", {"base", "pink", "unionjack", "black", "psyche", "hotstuff", "nightaxe", "gold"}},
        {"bass", {"base", "sunburst", "pink", "starsnstripes", "kneedeep", "black", "gold"}},
        {"dj", {"base", "black", "pink", "blue", "hiphop", "gold"}},
        {"drums", {"base", "pink", "red", "blue", "metal", "gold"}},
        {"horns", {"brass", "pink", "black", "silver", "gold"}},
        {"keyboard", {"base", "pink", "funk", "flames", "gold"}},
        {"mic", {"basic", "shorely", "harmonics", "the_perfector", "hummingbird"}},
    };
    return tables;
}

// The bass and horns sheet names carry a backslash; the file layer reads it as "/".
constexpr char kBassSheetBase[] = "props\\_PROP_bass_";
constexpr char kGuitarSheetBase[] = "props/_PROP_guitar_";
constexpr char kHornsSheetBase[] = "props\\_PROP_horns_";

}  // namespace

InstrumentSkinSet::InstrumentSkinSet(RefreshHook refresh) : refresh_(std::move(refresh)) {}

InstrumentSkinSet::~InstrumentSkinSet() = default;

// Levels start at 1, and anything lower gives the first skin. The guitar row has 8 skins: level 8
// reads index 7, "gold", while level 9 reads index 8 - 2 = 6, "nightaxe".
const char* InstrumentSkinSet::SkinForLevel(const char* instrument, int32_t level) {
    for (const SkinTable& table : SkinTables()) {
        if (std::strcmp(table.instrument, instrument) != 0) continue;
        const int32_t count = static_cast<int32_t>(table.skins.size());
        // Beyond the table the second-to-last skin is shown, not the top one;
        // kept, since that is the look players beyond the table have always had.
        const int32_t index = level < 1 ? 0 : (level > count ? count - 2 : level - 1);
        return table.skins[index];
    }
    return nullptr;
}

void InstrumentSkinSet::SetInstrumentLevel(const char* instrument, int32_t level) {
    if (const char* skin = SkinForLevel(instrument, level)) {
        // Made a std::string so that the == tests below compare text and not pointers.
        const std::string name = instrument;
        if (name == "guitar")
            SetGuitarSkin(skin);
        else if (name == "bass")
            SetBassSkin(skin);
        else if (name == "dj")
            SetDjSkin(skin);
        else if (name == "drums")
            SetDrumsSkin(skin);
        else if (name == "horns")
            SetHornsSkin(skin);
        else if (name == "keyboard")
            SetKeyboardSkin(skin);
        else if (name == "mic")
            SetMicSkin(skin);
    }
    // An empty std::function throws when called, so the hook is tested first.
    if (refresh_) refresh_();
}

void InstrumentSkinSet::SetBassSkin(const std::string& skin) {
    skins_[Index(Instrument::kBass)] = skin;
    LoadPropSheet(Instrument::kBass, kBassSheetBase, skin);
}

void InstrumentSkinSet::SetGuitarSkin(const std::string& skin) {
    skins_[Index(Instrument::kGuitar)] = skin;
    // For "gold" this loads "props/_PROP_guitar_gold.plist" and the ".xml" of the same name.
    LoadPropSheet(Instrument::kGuitar, kGuitarSheetBase, skin);
}

void InstrumentSkinSet::SetHornsSkin(const std::string& skin) {
    skins_[Index(Instrument::kHorns)] = skin;
    LoadPropSheet(Instrument::kHorns, kHornsSheetBase, skin);
}

void InstrumentSkinSet::LoadPropSheet(Instrument instrument, const std::string& base,
                                      const std::string& skin) {
    PropSheet& pair = sheets_[Index(instrument)];
    // Sheet and animations are tested separately, as either id may be 0 without the other. Each id
    // is cleared once it has been released, so it cannot be released twice. Setting the same skin
    // again still unloads and reloads it.
    if (pair.sheet != 0) {
        Gantry::SpriteFrameCache::GetInstance().RemoveSpriteFramesFromSheet(pair.sheet);
        pair.sheet = 0;
    }
    if (pair.animations != 0) {
        AnimationManager::GetInstance().RemoveAnimationsWithTag(pair.animations);
        pair.animations = 0;
    }
    pair.sheet = Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(
        (base + skin + ".plist").c_str(), nullptr, "");
    pair.animations = AnimationManager::GetInstance().LoadFile((base + skin + ".xml").c_str(), "");
}

}  // namespace Tunemoor
