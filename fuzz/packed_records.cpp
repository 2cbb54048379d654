// libFuzzer target: the packed texts of cloud saves: musicians, songs of
// every save layout, and song records. Each input is read all three ways.
//   make fuzz FUZZ_TARGETS=packed_records FUZZ_SECONDS=60
#include <cstdint>
#include <string>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/State/SaveCodecs.h"
#include "Source/Game/State/SongRecord.h"

using namespace Tunemoor;

namespace {
constexpr size_t kMaxInput = 64 * 1024;
// The layouts UnpackSongRecord knows: before and after the current-position columns.
constexpr int kSongLayouts[] = {0, 2, 3};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    MusicianRecord musician;
    if (ConstructMusicianFromPacked(musician, text) &&
        PackMusicianRecord(musician).size() != kPackedMusicianLength)
        __builtin_trap();  // a musician read back must pack to its fixed width

    for (int layout : kSongLayouts) {
        PlayerSong song = UnpackSongRecord(text, layout);
        PackSongRecord(song);
    }

    SongRecord record;
    if (record.Parse(text)) record.Serialise();
    return 0;
}
