// libFuzzer target: XML saves (text or binary images) read into the player
// state as a load does, then written out again.
//   make fuzz FUZZ_TARGETS=player_save_xml FUZZ_SECONDS=60
#include <cstdint>

#include "Source/Game/State/PlayerSaveFile.h"
#include "engine/core/io/XmlDocument.h"
#include "fuzz/support/FuzzPlayer.h"

using namespace Tunemoor;

namespace {
constexpr size_t kMaxInput = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    PlayerState& player = FuzzPlayerState();
    Gantry::XmlDocument document;
    // A document that did not parse whole is handed on as the load does.
    document.LoadBuffer(data, size);
    PlayerSaveFile saveFile(player);
    saveFile.LoadFromXml(document);
    pugi::xml_document saved;
    saveFile.SaveToXml(saved);
    return 0;
}
