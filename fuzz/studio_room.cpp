// libFuzzer target: the studio's room file (sprite sheets and the node
// tree) as the room reads it, beside the placeholder studio's nodes file.
// A refused file must leave an empty room; nothing may crash or hang.
//   make fuzz FUZZ_TARGETS=studio_room FUZZ_SECONDS=600
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/StudioRoom.h"
#include "Source/Game/Scene/StudioRoomModel.h"
#include "engine/core/Debug.h"

namespace {

using Tunemoor::ActionManager;
using Tunemoor::MusicianHandle;

constexpr size_t kMaxInput = 256 * 1024;

class QuietModel : public Tunemoor::IStudioRoomModel {
public:
    uint32_t GetPhase() const override { return 0; }
    int32_t GetStat(const std::string&) const override { return 1; }
    std::vector<MusicianHandle*> GetBand() const override { return {}; }
    int32_t GetRecordedActivity(const MusicianHandle&) const override { return 0; }
    bool GetSongRatings(int32_t[5]) const override { return false; }
};

const std::string& NodesText() {
    static const std::string text = [] {
        std::ifstream in(TUNEMOOR_SOURCE_DIR "/data/Studios/Studio1Nodes_ios_hd.json", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return text;
}

void Quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    Gantry::SetDebugSink(&Quiet);
    static const QuietModel model;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto room = Tunemoor::StudioRoom::FromTexts(text, NodesText(), &model);
    MusicianHandle musician;
    room->AssignLocation(Tunemoor::kRoleGuitar, &musician);
    room->UpdateInstrumentProps(nullptr);
    room->SetRecordingMode(true);
    room->UpdateVisualisers(0.5f);
    room->RemoveMusician(&musician);
    // Blinks and glows stay queued on the action manager: drop them with the room.
    room.reset();
    ActionManager::GetInstance().Reset();
    return 0;
}
