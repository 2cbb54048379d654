// libFuzzer target: the save's song in progress (the "song_in_progress"
// record) taken up by a new game's model as a loaded save's is, saved again,
// then run on. A record taken up must save as one the next load reads; one
// refused must be dropped.
//   make fuzz FUZZ_TARGETS=song_in_progress FUZZ_SECONDS=60
#include <cstdint>
#include <string>

#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongInProgressRecord.h"
#include "tests/Source/Game/ModelFakes.h"

using namespace Tunemoor;

namespace {

constexpr size_t kMaxInput = 64 * 1024;
// Seconds the song runs on after it is taken up: past a phase's length.
constexpr int kSecondsRunOn = 40;
// The band of the seeds; one more musician is the player's but not in the band.
const char* const kSongFuzzBand[] = {"Zeke Zodiac", "Con Kwest", "Tiny Huge"};
const char* const kSongFuzzLounge = "Fugu Tetsuo";

void ExpectReadable(const std::string& text) {
    if (text.empty()) return;
    SongInProgressRecord record;
    std::string error;
    if (!UnpackSongInProgress(text, record, error)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    ModelTesting::ModelFixture f;
    PlayerState& player = f.server->GetPlayer();
    for (const char* name : kSongFuzzBand) player.band.push_back(NewMusicianRecord(name));
    player.vipLounge.push_back(NewMusicianRecord(kSongFuzzLounge));
    f.model->PollEnergy();
    f.model->SetPhase(kPhaseIdle);
    player.songInProgress.assign(reinterpret_cast<const char*>(data), size);
    player.songInProgressPending = true;
    if (!f.model->TakeUpSongInProgress()) {
        if (!player.songInProgress.empty() || f.model->GetCurrentSong() != nullptr) __builtin_trap();
        return 0;
    }
    std::string again;
    f.model->KeepSongInProgress(again);
    if (again.empty()) __builtin_trap();  // a song taken up is in progress
    ExpectReadable(again);
    for (int i = 0; i < kSecondsRunOn; ++i) f.model->Tick(1.0f);
    f.model->KeepSongInProgress(again);
    ExpectReadable(again);
    return 0;
}
