// The kind numbers of a data document's edits, as the online service and
// the scripts pass them. The engine's service seam and the online library
// both speak them, so they are defined here once.
#pragma once

#include <cstdint>

namespace Gantry {

// Which replacement wins, for the set family of edits.
enum class DataSetKind : int32_t {
    kIfUnchanged = 0,  // only over the value the edit saw (by hash)
    kIfSmaller = 1,
    kIfLarger = 2,
    kIfNewer = 3,  // only over a value stamped no later
};

// The other edits.
enum class DataChangeKind : int32_t {
    kAdd = 0,
    kMultiply = 1,
    kAnd = 2,
    kOr = 3,
    kXor = 4,
    kNot = 5,
    kModulo = 6,
    kAddPerSecond = 7,
    kAppendText = 8,
    kPrepend = 9,
    kAppend = 10,
    kRemoveFirst = 11,
    kRemoveLast = 12,
    kRemoveAllEqual = 13,
    kRemoveFirstEqual = 14,
    kAppendLimited = 15,
    kToggle = 16,
    kAndBool = 17,
    kOrBool = 18,
    kXorBool = 19,
    kRename = 20,  // the online library's own: no service seam passes it
};

}  // namespace Gantry
