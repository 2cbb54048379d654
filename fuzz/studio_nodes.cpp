// libFuzzer target: the studio's nodes file (slots, locations, requirements,
// paths) over the placeholder studio's room, then the room's uses of it:
// assigning, dropping, leaving, requirement sprites and power decorations.
//   make fuzz FUZZ_TARGETS=studio_nodes FUZZ_SECONDS=600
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
    uint32_t GetPhase() const override { return 16; }
    int32_t GetStat(const std::string&) const override { return 13; }
    std::vector<MusicianHandle*> GetBand() const override { return {}; }
    int32_t GetRecordedActivity(const MusicianHandle&) const override { return 0; }
    bool GetSongRatings(int32_t[5]) const override { return false; }
};

const std::string& RoomText() {
    static const std::string text = [] {
        std::ifstream in(TUNEMOOR_SOURCE_DIR "/data/Studios/Studio1_ios_hd.json", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return text;
}

void Quiet(const char*) {}

// Activities the studio asks places for, variants and forced requests among them.
constexpr uint32_t kRequests[] = {0,   1,   2,      4,       8,       16,      32,      64,       128,
                                  256, 512, 0x8000, 0x10004, 0x10040, 0x20004, 0x80004, 0x280000, 0x480000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    Gantry::SetDebugSink(&Quiet);
    static const QuietModel model;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto room = Tunemoor::StudioRoom::FromTexts(RoomText(), text, &model);
    MusicianHandle musicians[3];
    for (size_t i = 0; i < sizeof(kRequests) / sizeof(kRequests[0]); ++i)
        room->AssignLocation(kRequests[i], &musicians[i % 3]);
    Gantry::Vector2 point{480, 320};
    room->FindDropPosition(point, true);
    room->CollectLeisureLocations();
    room->AddPurchasedItem("arcade");
    room->RefreshRequirementSprites();
    room->UpdatePowerProps();
    room->RemoveMusician(&musicians[0]);
    room->ClearOccupants();
    // Blinks and glows stay queued on the action manager: drop them with the room.
    room.reset();
    ActionManager::GetInstance().Reset();
    return 0;
}
