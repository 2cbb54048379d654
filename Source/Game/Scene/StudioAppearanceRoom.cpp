/*
 * Lets appearance code reach the studio room by plain strings: node names pass straight through,
 * and instrument names are looked up in a small table. A null name gives no node or an empty skin.
 */
#include "Source/Game/Scene/StudioAppearanceRoom.h"

#include <cstring>

#include "Source/Game/Scene/StudioRoom.h"

namespace Tunemoor {

namespace {

struct InstrumentName {
    const char* name;
    Instrument instrument;
};

constexpr InstrumentName kInstrumentNames[] = {
    {"bass", Instrument::kBass},     {"dj", Instrument::kDj},       {"drums", Instrument::kDrums},
    {"guitar", Instrument::kGuitar}, {"horns", Instrument::kHorns}, {"keyboard", Instrument::kKeyboard},
    {"mic", Instrument::kMic},
};

}  // namespace

SceneNode* StudioAppearanceRoom::FindNode(const char* name) {
    return name != nullptr ? room_.FindNode(name) : nullptr;
}

std::string StudioAppearanceRoom::GetSkin(const char* instrument) {
    if (instrument == nullptr) return {};
    // The match is exact and case-sensitive: "dj" finds its skin, "DJ" gets an empty string.
    for (const InstrumentName& entry : kInstrumentNames)
        if (std::strcmp(entry.name, instrument) == 0) return room_.GetSkins().GetSkin(entry.instrument);
    return {};
}

}  // namespace Tunemoor
