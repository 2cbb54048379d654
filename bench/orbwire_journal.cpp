// The journal of a cloud save: N edits as a local store records them on a
// document shaped like the game's 300-song save, compacted and replayed on a
// new base; against applying the same edits straight to the value tree (the
// limit). Both take a fresh copy of the base each iteration, outside the
// timing. Items are edits, so the rate reads as edits per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "OrbwireAPI/Public/Journal.h"
#include "OrbwireAPI/Public/Value.h"

namespace {

using Orbwire::Value;

// Shared by MakeSave and EditAt, so a song index taken modulo this number lands on a song that the
// base save already has.
constexpr int kSongs = 300;
// Both the replay and the straight version stamp with this one time, so they write the same kind
// of metadata.
constexpr uint32_t kReplayTime = 1797130000u;

// Builds the base save that the benchmarks clone. The caller owns the returned tree and must
// release it.
Value* MakeSave() {
    Value* save = Value::Create();
    Value* data = save->GetMemberByString("data");
    data->GetMemberByString("cash")->SetAsInt(25000);
    data->GetMemberByString("fans")->SetAsInt(1200);
    Value* band = data->GetMemberByString("band");
    band->GetMemberByString("name")->SetAsString("The Moors");
    for (int m = 0; m < 4; ++m) {
        Value* member = band->GetMemberByString("members")->GetMemberByInt(m);
        member->GetMemberByString("name")->SetAsString(("Musician " + std::to_string(m)).c_str());
        member->GetMemberByString("skill")->SetAsInt(10 + m);
        member->GetMemberByString("mood")->SetAsInt(50);
    }
    Value* songs = data->GetMemberByString("songs");
    for (int i = 0; i < kSongs; ++i) {
        Value* song = songs->GetMemberByInt(i);
        song->GetMemberByString("title")->SetAsString(("Song " + std::to_string(i)).c_str());
        song->GetMemberByString("plays")->SetAsInt(i % 17);
        // Gives 40 to 99, overlapping the amounts of the quality edits, so some of those edits
        // raise the value and others leave it alone.
        song->GetMemberByString("quality")->SetAsInt(40 + i % 60);
        song->GetMemberByString("released")->SetAsBool(i % 3 == 0);
        song->GetMemberByString("genre")->SetAsString(i % 2 == 0 ? "rock" : "folk");
    }
    // Parsing "{}" makes meta an empty object before cloning, so an iteration's copy starts with
    // no stamps and has to build their paths.
    save->GetMemberByString("meta")->Parse("{}");
    save->GetMemberByString("crc")->SetAsUInt(7);
    return save;
}

// One edit of the mix: a song's plays counted up, the cash changed, a
// song's quality raised, a band member's mood set.
struct Edit {
    // Selects the matching branch in both RecordJournal and ApplyStraight; a new kind needs a
    // branch in both, or the two sides no longer do the same work.
    int kind;
    // A song index for kinds 0 and 2, but the band member's index for kind 3. Kind 1 fills it in
    // and neither consumer reads it.
    int song;
    int32_t amount;
};

// A pure function of i, so the recorder and the straight version get the same sequence without
// sharing a list. Edit 4, for example, is kind 0 on song 28 with amount 1.
Edit EditAt(int i) {
    // Within one kind i moves in steps of 4, so the song moves by 28 modulo 300 and returns after
    // 75 edits. Play counts hit songs 0, 28, 56 and so on, and these repeats give compaction
    // something to merge.
    const int song = (i * 7) % kSongs;
    switch (i % 4) {
        case 0:
            return {0, song, 1};
        case 1:
            // The amount can be negative, so cash moves both ways: edit 5 takes 15 away and edit
            // 49 adds 29.
            return {1, song, (i % 50) - 20};
        case 2:
            return {2, song, 40 + i % 60};
        default:
            // This branch is reached when i % 4 is 3, so the index is always 3 and the mood edits
            // all go to the last of the four members.
            return {3, i % 4, i % 100};
    }
}

// The journal a store records for the edits (path in, operation, path out).
Value* RecordJournal(int n) {
    // The journal is one flat array of codes, keys and operands. A play count or quality edit
    // takes 9 elements, a cash edit 3 and a mood edit 12, so four edits in a row take 33 and 1,000
    // edits take 8,250.
    Value* journal = Value::Create();
    auto ints = [journal](std::initializer_list<int32_t> values) {
        for (int32_t v : values) journal->AppendInt(v);
    };
    // Writes the two steps from the data root into one song. The caller must end its edit with the
    // matching way out, since the next edit's path starts from the root again.
    auto intoSong = [&](int song) {
        ints({0});
        journal->AppendString("songs");
        ints({0, song});
    };
    for (int i = 0; i < n; ++i) {
        const Edit e = EditAt(i);
        switch (e.kind) {
            case 0:
                intoSong(e.song);
                ints({20});
                journal->AppendString("plays");
                // The amount completes the operation and the two 2s undo the two steps of
                // intoSong.
                ints({e.amount, 2, 2});
                break;
            case 1:
                // Cash sits directly under the data root, so this edit has no path in and none
                // out.
                ints({20});
                journal->AppendString("cash");
                ints({e.amount});
                break;
            case 2:
                intoSong(e.song);
                ints({12});
                journal->AppendString("quality");
                ints({e.amount, 2, 2});
                break;
            default:
                ints({0});
                journal->AppendString("band");
                ints({0});
                journal->AppendString("members");
                // The last step into the band member shares this call with the operation code 10
                // that follows the path.
                ints({0, e.song, 10});
                journal->AppendString("mood");
                ints({e.amount});
                journal->AppendUInt(0);  // a hash that never matches a set value: the first set wins
                ints({2, 3});
                break;
        }
    }
    return journal;
}

// The same edits applied directly, with the same stamps.
void ApplyStraight(Value& save, int n) {
    Value& data = *save.GetMemberByString("data");
    Value& meta = *save.GetMemberByString("meta");
    // One Value serves as the operand for the whole run, because Add and GreaterThan take a Value
    // pointer; making one per edit would add cost to the limit.
    Value amount;
    for (int i = 0; i < n; ++i) {
        const Edit e = EditAt(i);
        amount.SetAsInt(e.amount);
        switch (e.kind) {
            case 0:
                data["songs"][e.song]["plays"].Add(&amount);
                meta["songs"][e.song]["plays"].SetAsUInt(kReplayTime);
                break;
            case 1:
                data["cash"].Add(&amount);
                meta["cash"].SetAsUInt(kReplayTime);
                break;
            case 2: {
                Value& quality = data["songs"][e.song]["quality"];
                // Value and stamp change together or not at all. Edit 2 offers 42 to song 14,
                // whose base quality is 54, so neither is written; an equal amount is skipped too.
                if (amount.GreaterThan(&quality)) {
                    quality.SetAsInt(e.amount);
                    meta["songs"][e.song]["quality"].SetAsUInt(kReplayTime);
                }
                break;
            }
            default:
                data["band"]["members"][e.song]["mood"].SetAsInt(e.amount);
                meta["band"]["members"][e.song]["mood"].SetAsUInt(kReplayTime);
                break;
        }
    }
}

void Journal_CompactAndReplay(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Value* base = MakeSave();
    Value* recorded = RecordJournal(n);
    size_t compactedLength = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Compaction changes the journal in place, so an iteration needs its own copy; otherwise
        // later iterations would compact an already compacted journal.
        Value* journal = recorded->Clone();
        Value* copy = base->Clone();
        state.ResumeTiming();
        Orbwire::CompactJournal(*journal);
        Orbwire::ReplayJournal(*copy->GetMemberByString("data"), *copy->GetMemberByString("meta"),
                               kReplayTime, *journal);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        // Read after the replay and before the release, with the clock stopped. Reported as
        // compacted_elements, it can be set against the recorded length, 8,250 for 1,000 edits.
        compactedLength = static_cast<size_t>(journal->GetMemberCount());
        journal->Release();
        copy->Release();
        state.ResumeTiming();
    }
    // Items are the edits recorded, not the elements left after compaction, so the rates of the
    // variants stay comparable.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    state.counters["compacted_elements"] = static_cast<double>(compactedLength);
    recorded->Release();
    base->Release();
}

void Journal_ReplayUncompacted(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Value* base = MakeSave();
    // One journal serves all iterations without a clone, so this benchmark depends on
    // ReplayJournal leaving it unchanged.
    Value* journal = RecordJournal(n);
    for (auto _ : state) {
        state.PauseTiming();
        Value* copy = base->Clone();
        state.ResumeTiming();
        Orbwire::ReplayJournal(*copy->GetMemberByString("data"), *copy->GetMemberByString("meta"),
                               kReplayTime, *journal);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        copy->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    journal->Release();
    base->Release();
}

// The same two sides with the journal's release timed too: compaction may
// leave its dropped elements for the journal's end, so a fair comparison
// counts that end on both sides.
void TimeReplayAndRelease(benchmark::State& state, bool compactFirst) {
    const int n = static_cast<int>(state.range(0));
    Value* base = MakeSave();
    Value* recorded = RecordJournal(n);
    for (auto _ : state) {
        state.PauseTiming();
        // The uncompacted side clones too, because the journal is released in each iteration and
        // both sides must free a tree made the same way.
        Value* journal = recorded->Clone();
        Value* copy = base->Clone();
        state.ResumeTiming();
        if (compactFirst) Orbwire::CompactJournal(*journal);
        Orbwire::ReplayJournal(*copy->GetMemberByString("data"), *copy->GetMemberByString("meta"),
                               kReplayTime, *journal);
        benchmark::DoNotOptimize(copy);
        // Released before the clock stops, which is the difference from Journal_CompactAndReplay;
        // the save's copy is still freed outside the timing.
        journal->Release();
        state.PauseTiming();
        copy->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    recorded->Release();
    base->Release();
}

void Journal_CompactReplayAndRelease(benchmark::State& state) {
    TimeReplayAndRelease(state, true);
}

void Journal_ReplayAndReleaseUncompacted(benchmark::State& state) {
    TimeReplayAndRelease(state, false);
}

void Journal_StraightLimit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Value* base = MakeSave();
    for (auto _ : state) {
        state.PauseTiming();
        Value* copy = base->Clone();
        state.ResumeTiming();
        ApplyStraight(*copy, n);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        copy->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    base->Release();
}

}  // namespace

// The argument is the number of edits. The save keeps 300 songs throughout, so longer journals
// repeat the same targets more often.
BENCHMARK(Journal_CompactAndReplay)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Journal_ReplayUncompacted)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Journal_CompactReplayAndRelease)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Journal_ReplayAndReleaseUncompacted)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Journal_StraightLimit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
