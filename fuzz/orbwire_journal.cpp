// libFuzzer target: journals of edits, replayed as they are and compacted.
// Compaction may reorder and fold records, but a journal that replays must
// replay to the same data and stamps once compacted.
// An input that starts with '[' is a JSON journal; any other input is read
// as a little program that builds one (codes, keys and values from short
// tables, navigation kept inside the tree). Journals holding floats are
// skipped: folded float sums round differently in the last place.
//   make fuzz FUZZ_TARGETS=orbwire_journal FUZZ_SECONDS=60
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "OrbwireAPI/Public/Journal.h"
#include "OrbwireAPI/Public/Value.h"
#include "tests/OrbwireAPI/support/CanonicalJson.h"

namespace {

using Orbwire::Value;

constexpr size_t kMaxInput = 64 * 1024;
constexpr uint32_t kReplayTime = 1000;
constexpr const char* kBase =
    R"({"a":{"x":1,"l":[1,2,3],"s":"ab"},"b":[{"y":"t","n":2},{"y":"u"}],"c":5,"d":true,"e":null})";

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

void AppendKey(Value& journal, uint8_t pick) {
    static const char* const kTexts[] = {"a", "b", "c", "d", "e", "x", "l", "s", "y", "n"};
    if (pick % 3 == 0) {
        journal.AppendInt(static_cast<int32_t>(pick / 3 % 4));
    } else {
        journal.AppendString(kTexts[pick % 10]);
    }
}

void AppendValue(Value& journal, Bytes& in) {
    const uint8_t pick = in.Next();
    switch (pick % 8) {
        case 0:
            journal.AppendInt(static_cast<int32_t>(in.Next()) - 128);
            break;
        case 1:
            journal.AppendUInt(in.Next());
            break;
        case 2:
            journal.AppendBool(pick & 8);
            break;
        case 3:
            journal.AppendString(pick & 8 ? "q" : "7");
            break;
        case 4: {
            Value object;
            object.GetMemberByString("x")->SetAsInt(in.Next());
            if (pick & 8) object.GetMemberByString("z")->SetAsBool(true);
            journal.AppendValue(&object);
            break;
        }
        case 5: {
            Value array;
            array.AppendInt(in.Next() % 4);
            journal.AppendValue(&array);
            break;
        }
        case 6:
            journal.AppendInt(in.Next() % 4);
            break;
        default: {
            Value null;
            journal.AppendValue(&null);
            break;
        }
    }
}

// Builds a journal from the bytes: mostly valid, with navigation balanced.
void Generate(Bytes& in, Value& journal) {
    static const int32_t kCodes[] = {10, 11, 12, 13, 20, 21, 22, 23, 24, 25, 26, 27, 30, 40,
                                     41, 42, 43, 44, 45, 50, 51, 52, 53, 60, 20, 23, 30, 52};
    int32_t depth = 0;
    for (int ops = 0; !in.Empty() && ops < 400; ++ops) {
        const uint8_t pick = in.Next();
        if (pick < 40 && depth < 6) {
            journal.AppendInt(0);
            AppendKey(journal, in.Next());
            ++depth;
            continue;
        }
        if (pick < 60 && depth > 0) {
            const int32_t up = 1 + in.Next() % depth;
            if (up == 1) {
                journal.AppendInt(1);
            } else {
                journal.AppendInt(2);
                journal.AppendInt(up);
            }
            depth -= up;
            continue;
        }
        const int32_t code = kCodes[pick % (sizeof kCodes / sizeof kCodes[0])];
        const bool prefixed = code <= 13 && (pick & 0x80) != 0;
        if (prefixed) journal.AppendInt(Orbwire::kJournalMergePrefix);
        journal.AppendInt(code);
        AppendKey(journal, in.Next());
        switch (code) {
            case 25:
            case 42:
            case 43:
            case 50:
                break;
            case 10:
            case 13: {
                if (prefixed) {
                    Value object;
                    object.GetMemberByString("x")->SetAsInt(in.Next());
                    journal.AppendValue(&object);
                } else {
                    AppendValue(journal, in);
                }
                journal.AppendUInt(in.Next() % 2 == 0 ? 0u : in.Next() * 997u);
                break;
            }
            case 11:
            case 12: {
                if (prefixed) {
                    Value object;
                    object.GetMemberByString("x")->SetAsInt(in.Next());
                    journal.AppendValue(&object);
                } else {
                    AppendValue(journal, in);
                }
                break;
            }
            case 60:
                AppendKey(journal, in.Next());
                break;
            default:
                AppendValue(journal, in);
                break;
        }
    }
}

bool HoldsFloat(const Value& v) {
    if (v.IsFloat()) return true;
    Value& value = const_cast<Value&>(v);
    for (int32_t i = 0; i < v.GetMemberCount() && (v.IsArray() || v.IsObject()); ++i)
        if (HoldsFloat(*value.GetMemberAt(i))) return true;
    return false;
}

// Member order carries no meaning: a compacted journal may create members
// in another order.
std::string Canonical(const Value& v) {
    return OrbwireTest::CanonicalJson(v);
}

struct Outcome {
    bool ok;
    std::string data;
    std::string meta;
};

Outcome Replay(const Value& journal) {
    Value data, meta;
    data.Parse(kBase);
    const bool ok = Orbwire::ReplayJournal(data, meta, kReplayTime, journal);
    return {ok, Canonical(data), Canonical(meta)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    Value journal;
    if (size > 0 && data[0] == '[') {
        if (!journal.Parse(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    } else {
        Bytes in(data, size);
        Generate(in, journal);
    }
    if (HoldsFloat(journal)) return 0;
    const Outcome original = Replay(journal);
    Value compacted;
    compacted.SetAsValue(&journal);
    if (!Orbwire::CompactJournal(compacted)) {
        // A refused compaction leaves the journal as it was.
        if (compacted.ToJson() != journal.ToJson()) __builtin_trap();
        return 0;
    }
    // Compacting twice changes nothing more.
    Value again;
    again.SetAsValue(&compacted);
    if (!Orbwire::CompactJournal(again)) __builtin_trap();
    if (!original.ok) return 0;
    const Outcome folded = Replay(compacted);
    if (!folded.ok || folded.data != original.data || folded.meta != original.meta) __builtin_trap();
    const Outcome twice = Replay(again);
    if (!twice.ok || twice.data != original.data) __builtin_trap();
    return 0;
}
