// The journal of edits: a flat array of operation codes and arguments that
// changes a "data" tree and stamps the matching "meta" tree. Local stores
// record journals, the service (and the stand-in) replays them on its copy,
// so the interpreter here is the one both sides run.
#pragma once

#include <cstdint>

#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

// The numbers are the wire's: never change them.
enum class JournalCode : int32_t {
    kPush = 0,
    kPop = 1,
    kPopMany = 2,
    kSetIfHash = 10,
    kSetIfSmaller = 11,
    kSetIfLarger = 12,
    kSetIfNewer = 13,
    kAdd = 20,
    kMultiply = 21,
    kAnd = 22,
    kOr = 23,
    kXor = 24,
    kNot = 25,
    kModulo = 26,
    kAddPerSecond = 27,
    kAppendText = 30,
    kPrepend = 40,
    kAppend = 41,
    kRemoveFirst = 42,
    kRemoveLast = 43,
    kRemoveAllHashed = 44,
    kRemoveFirstHashed = 45,
    kAppendLimited = 46,
    kToggle = 50,
    kAndBool = 51,
    kOrBool = 52,
    kXorBool = 53,
    kRename = 60,
};

// The one prefix with a meaning: codes 10 to 13 merge an object into the
// current node instead of replacing a member.
inline constexpr int32_t kJournalMergePrefix = -1;

// Deepest navigation a replay follows; deeper journals fail (the value
// reader stops at the same depth).
inline constexpr int32_t kMaxJournalDepth = 256;
// How far past its end a journal may grow an array by one index; a larger
// index fails instead of allocating millions of nulls.
inline constexpr int32_t kMaxJournalArrayGrowth = 4096;

// CRC-32 based hash of a value's structure; equal values hash alike, 1 and
// "1" alike, empty containers and null to 0.
uint32_t StructuralHash(const Value& value);

// Runs the journal on the two roots. False at the first bad element; the
// operations before it stay applied (callers wanting all or nothing replay
// on a copy).
bool ReplayJournal(Value& data, Value& meta, uint32_t replayTime, const Value& journal);

// Replaces the journal by an equivalent shorter one: repeated additions,
// products, ORs, text appends and boolean ORs of one member become one
// record. False, journal untouched, when it holds code 46 or anything the
// replay would refuse. Additions and products are folded as whole numbers:
// on a float member the folded record can round elsewhere than the steps.
bool CompactJournal(Value& journal);

// The same for a journal that will be replayed on `data` and `meta`: a fold
// of additions or products is kept only when its replay there is identical
// to the journal's, else they stay one record per step. Replaying the result
// on that data gives exactly what the journal gives.
bool CompactJournal(Value& journal, const Value& data, const Value& meta, uint32_t replayTime);

}  // namespace Orbwire
