/*
 * Replays journals of edits onto a data tree and rewrites journals into compact ones. A journal is
 * a flat array of codes with their arguments: push and pop codes move through the tree, the others
 * change members of the current node. The Interpreter walks the data together with a parallel meta
 * tree that holds time stamps. The Compactor gathers the same codes into a tree of nodes, folds
 * neighbouring records and writes the tree out as codes again. CompactJournal can replay both
 * forms on copies to decide whether folded arithmetic may stand.
 */
#include "OrbwireAPI/Public/Journal.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Orbwire {

namespace {

// ---- element access ---------------------------------------------------------

const Value* ElementAt(const Value& array, int32_t index) {
    // Null for an index past the end, so readers can advance their position first and check the
    // element afterwards; a truncated journal shows up as a null argument.
    if (!array.IsArray() || index < 0 || index >= array.GetMemberCount()) return nullptr;
    return const_cast<Value&>(array).GetMemberAt(index);
}

// Reads the record code at `pos`, with its prefix when one comes first (a
// negative number), and moves `pos` past both.
bool ReadCode(const Value& journal, int32_t& pos, int32_t& prefix, int32_t& code) {
    // For the elements -1, 10 at position 0 this gives prefix -1, code 10 and position 2; for 10
    // alone, prefix 0 and position 1.
    const Value* element = ElementAt(journal, pos++);
    if (element == nullptr || !element->IsNumber()) return false;
    prefix = 0;
    code = element->AsInt(0);
    if (code < 0) {
        prefix = code;
        element = ElementAt(journal, pos++);
        if (element == nullptr || !element->IsNumber()) return false;
        code = element->AsInt(0);
    }
    return true;
}

bool IsKey(const Value* key) {
    return key != nullptr && (key->IsNumber() || key->IsString());
}

std::string JournalTextOf(const Value& v) {
    size_t length = 0;
    const char* text = v.AsString(&length);
    return std::string(text, length);
}

std::string NumberKeyText(const Value& key) {
    return std::to_string(key.AsInt(0));
}

// Whether a get-or-create lookup of the key may run on the node: negative or
// far-away indices on anything but an object are refused.
bool IsAddressable(const Value& node, const Value& key) {
    // A node that is not an array counts as having 0 elements. An array of 3 takes indices up to 3
    // + kMaxJournalArrayGrowth - 1, which bounds how far one entry can stretch it.
    if (key.IsString() || node.IsObject()) return true;
    const int32_t index = key.AsInt(0);
    const int32_t count = node.IsArray() ? node.GetMemberCount() : 0;
    return index >= 0 && index < count + kMaxJournalArrayGrowth;
}

// The meta tree mirrors the data: an index the data node can take is one
// its meta node can take.
bool IsMetaAddressable(const Value& meta, const Value& data, const Value& key) {
    if (key.IsString() || meta.IsObject()) return true;
    // A meta array can be shorter than the data it mirrors, since replay adds to it only where a
    // journal reaches. The larger count decides: with 500 data elements and no meta, index 499 is
    // accepted.
    const int32_t index = key.AsInt(0);
    const int32_t metaCount = meta.IsArray() ? meta.GetMemberCount() : 0;
    const int32_t dataCount = data.IsArray() ? data.GetMemberCount() : 0;
    return index >= 0 && index < std::max(metaCount, dataCount) + kMaxJournalArrayGrowth;
}

// The get-or-create member; the caller checked that the key is addressable.
Value* UncheckedMember(Value& node, const Value& key) {
    if (key.IsString()) {
        size_t length = 0;
        const char* text = key.AsString(&length);
        return node.GetMemberByString(std::string_view(text, length));
    }
    return node.GetMemberByInt(key.AsInt(0));
}

// The get-or-create member, or null when the key is refused.
Value* JournalMember(Value& node, const Value& key) {
    if (!IsKey(&key) || !IsAddressable(node, key)) return nullptr;
    return UncheckedMember(node, key);
}

// The member without creating it.
const Value* Peek(const Value& node, const Value& key) {
    // On an object a number key is looked up by its decimal text, so 5 and "5" reach the same
    // member there. On an array a text key finds nothing.
    if (node.IsObject()) return node.FindMember(key.IsString() ? JournalTextOf(key) : NumberKeyText(key));
    if (node.IsArray() && key.IsNumber()) return ElementAt(node, key.AsInt(0));
    return nullptr;
}

uint32_t StampOf(const Value& meta, const Value& key) {
    const Value* stamp = Peek(meta, key);
    return stamp != nullptr ? stamp->AsUInt(0) : 0;
}

// ---- structural hash --------------------------------------------------------

uint32_t CrcFrom(uint32_t start, const std::string& text) {
    return static_cast<uint32_t>(
        crc32(start, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// The text a scalar is hashed by. The type is not part of it: the number 5 and the string "5" give
// the same text, and null gives the empty one.
std::string ScalarText(const Value& v) {
    char text[64];
    switch (v.GetType()) {
        case ValueType::kBool:
            return v.AsBool(false) ? "true" : "false";
        case ValueType::kInt:
            std::snprintf(text, sizeof text, "%d", v.AsInt(0));
            return text;
        case ValueType::kUInt:
            std::snprintf(text, sizeof text, "%u", v.AsUInt(0));
            return text;
        case ValueType::kFloat:
            return Value::FormatFloat(v.AsFloat(0.0f));
        case ValueType::kString:
            return JournalTextOf(v);
        default:
            return std::string();
    }
}

// ---- operations -------------------------------------------------------------

constexpr int32_t ArgumentCount(int32_t code) {
    // The key counts as the first argument. Push and pop codes are not listed and give -1 like
    // unknown ones, so callers handle them before asking.
    switch (static_cast<JournalCode>(code)) {
        case JournalCode::kSetIfHash:
        case JournalCode::kSetIfNewer:
        case JournalCode::kAppendLimited:
            return 3;
        case JournalCode::kNot:
        case JournalCode::kRemoveFirst:
        case JournalCode::kRemoveLast:
        case JournalCode::kToggle:
            return 1;
        case JournalCode::kSetIfSmaller:
        case JournalCode::kSetIfLarger:
        case JournalCode::kAdd:
        case JournalCode::kMultiply:
        case JournalCode::kAnd:
        case JournalCode::kOr:
        case JournalCode::kXor:
        case JournalCode::kModulo:
        case JournalCode::kAddPerSecond:
        case JournalCode::kAppendText:
        case JournalCode::kPrepend:
        case JournalCode::kAppend:
        case JournalCode::kRemoveAllHashed:
        case JournalCode::kRemoveFirstHashed:
        case JournalCode::kAndBool:
        case JournalCode::kOrBool:
        case JournalCode::kXorBool:
        case JournalCode::kRename:
            return 2;
        default:
            return -1;
    }
}

// The same by table, for the compactor's walk over every record.
constexpr int32_t kTabledCodes = 64;
// Filled at compile time from ArgumentCount, so the two cannot disagree below 64. A new code of 64
// or more would be refused by the compactor until kTabledCodes grows.
constexpr std::array<int8_t, kTabledCodes> kArgumentCounts = [] {
    std::array<int8_t, kTabledCodes> counts{};
    for (int32_t code = 0; code < kTabledCodes; ++code)
        counts[code] = static_cast<int8_t>(ArgumentCount(code));
    return counts;
}();

int32_t TabledArgumentCount(int32_t code) {
    return code >= 0 && code < kTabledCodes ? kArgumentCounts[code] : -1;
}

// The only codes on which the merge prefix has an effect in replay; on others it is read and
// ignored.
bool IsSetFamily(int32_t code) {
    return code >= 10 && code <= 13;
}

// Checks what the operation needs of its arguments alone.
bool ArgumentsValid(int32_t prefix, int32_t code, const Value* const* args) {
    // RecordValid in the Compactor makes the same checks. A change here has to be made there too,
    // or replay and compaction would accept different journals.
    if (!IsKey(args[0])) return false;
    if (code == static_cast<int32_t>(JournalCode::kRename) && !IsKey(args[1])) return false;
    if (prefix == kJournalMergePrefix && IsSetFamily(code) && !args[1]->IsObject()) return false;
    return true;
}

// Runs one journal against a data node and its meta node. node_ and meta_ are the current position
// and the two stacks hold their ancestors level by level, so all four have to move together. The
// pointers on the stacks stay good because operations change members of the current node, not its
// ancestors.
class Interpreter {
public:
    Interpreter(Value& data, Value& meta, uint32_t time) : node_(&data), meta_(&meta), time_(time) {}

    // A null journal is a success without effect. False comes from the first entry that cannot be
    // read or applied, and the operations before it stay applied: nothing is rolled back.
    bool Run(const Value& journal) {
        if (journal.IsNull()) return true;
        if (!journal.IsArray()) return false;
        const int32_t count = journal.GetMemberCount();
        int32_t pos = 0;
        while (pos < count) {
            int32_t prefix = 0;
            int32_t code = 0;
            if (!ReadCode(journal, pos, prefix, code)) return false;
            if (!Step(journal, pos, prefix, code)) return false;
        }
        return true;
    }

private:
    bool Step(const Value& journal, int32_t& pos, int32_t prefix, int32_t code) {
        switch (static_cast<JournalCode>(code)) {
            case JournalCode::kPush: {
                const Value* key = ElementAt(journal, pos++);
                return Push(key);
            }
            case JournalCode::kPop:
                return Pop(1, false);
            case JournalCode::kPopMany: {
                const Value* n = ElementAt(journal, pos++);
                if (n == nullptr || !n->IsNumber()) return false;
                return Pop(n->AsUInt(0), true);
            }
            default:
                break;
        }
        const int32_t argc = ArgumentCount(code);
        if (argc < 0) return false;
        const Value* args[3] = {nullptr, nullptr, nullptr};
        for (int32_t i = 0; i < argc; ++i) {
            args[i] = ElementAt(journal, pos++);
            if (args[i] == nullptr) return false;
        }
        if (!ArgumentsValid(prefix, code, args)) return false;
        return Operate(prefix, code, args);
    }

    bool Push(const Value* key) {
        // Each refusal comes before the stacks change. The lookups further down create missing
        // members in both trees, so a push alone can already change the data.
        if (!IsKey(key) || static_cast<int32_t>(dataStack_.size()) >= kMaxJournalDepth) return false;
        if (!IsAddressable(*node_, *key) || !IsMetaAddressable(*meta_, *node_, *key)) return false;
        dataStack_.push_back(node_);
        metaStack_.push_back(meta_);
        // The meta member first: the data lookup may grow the data node.
        meta_ = UncheckedMember(*meta_, *key);
        node_ = UncheckedMember(*node_, *key);
        return true;
    }

    bool Pop(uint32_t levels, bool many) {
        // At the root a pop fails, even one of 0 levels. The count is checked in full first,
        // because the loop itself would run past the root.
        if (dataStack_.empty()) return false;
        if (many && levels > dataStack_.size()) return false;
        for (uint32_t i = 0; i < levels; ++i) {
            node_ = dataStack_.back();
            meta_ = metaStack_.back();
            dataStack_.pop_back();
            metaStack_.pop_back();
        }
        return true;
    }

    // Operate has checked the key with IsMetaAddressable. Storing a number here replaces whatever
    // stamps of deeper members stood under the key in the meta tree.
    bool Stamp(const Value& key) {
        UncheckedMember(*meta_, key)->SetAsUInt(time_);
        return true;
    }

    // Copies the object's members into the current node.
    bool MergeInto(const Value& object) {
        const int32_t count = object.GetMemberCount();
        Value& source = const_cast<Value&>(object);
        // All names are checked first, so a refused one leaves the node as it was rather than half
        // merged.
        for (int32_t i = 0; i < count; ++i)
            if (!IsAddressable(*node_, *source.GetMemberName(i))) return false;
        for (int32_t i = 0; i < count; ++i) {
            Value* slot = JournalMember(*node_, *source.GetMemberName(i));
            if (slot != nullptr) slot->SetAsValue(source.GetMemberAt(i));
        }
        return true;
    }

    // Applies one operation to the current node. True also covers operations whose condition did
    // not hold or whose target had the wrong type; false means the journal itself is refused.
    bool Operate(int32_t prefix, int32_t code, const Value* const* args) {
        const Value& key = *args[0];
        if (!IsAddressable(*node_, key) || !IsMetaAddressable(*meta_, *node_, key)) return false;
        const bool merge = prefix == kJournalMergePrefix && IsSetFamily(code);
        // The rename uses its target without a null check, so the new key has to prove addressable
        // here, before anything changes.
        if (code == static_cast<int32_t>(JournalCode::kRename) && !IsAddressable(*node_, *args[1]))
            return false;
        // Creates the member when it is missing, so even an operation that then does nothing can
        // leave a new member behind.
        Value* t = JournalMember(*node_, key);
        const Value* v = args[1];
        switch (static_cast<JournalCode>(code)) {
            // Writes only if the stored value still hashes to the third argument. A null stored
            // value, or a third argument that is not a number, lets the write through.
            case JournalCode::kSetIfHash:
                if (!t->IsNull() && args[2]->IsNumber() && StructuralHash(*t) != args[2]->AsUInt(0))
                    return true;
                return Set(merge, t, *v, key);
            case JournalCode::kSetIfSmaller: {
                // With the merge prefix the object's own member of that name is compared. Take key
                // "score", the object {"score": 5, "name": "x"} and a stored 8: 5 is less than 8,
                // so both members are copied into the current node. A stored value that is not a
                // number is replaced without a comparison.
                const Value* candidate = merge ? Peek(*v, key) : v;
                if (t->IsNumber() && (candidate == nullptr || !candidate->LessThan(t))) return true;
                return Set(merge, t, *v, key);
            }
            case JournalCode::kSetIfLarger: {
                const Value* candidate = merge ? Peek(*v, key) : v;
                if (t->IsNumber() && (candidate == nullptr || !candidate->GreaterThan(t))) return true;
                return Set(merge, t, *v, key);
            }
            case JournalCode::kSetIfNewer: {
                // An argument that is not a number means the replay time. Equal times win: with a
                // stamp of 100 a write at 100 goes through and one at 99 is dropped. The new stamp
                // is the replay time, not this argument.
                const uint32_t s = args[2]->IsNumber() ? args[2]->AsUInt(0) : time_;
                if (!t->IsNull() && s < StampOf(*meta_, key)) return true;
                return Set(merge, t, *v, key);
            }
            case JournalCode::kAdd:
                t->Add(v);
                return Stamp(key);
            case JournalCode::kMultiply:
                t->Multiply(v);
                return Stamp(key);
            case JournalCode::kAnd:
                t->SetAsUInt(t->AsUInt(0) & v->AsUInt(0));
                return Stamp(key);
            case JournalCode::kOr:
                t->SetAsUInt(t->AsUInt(0) | v->AsUInt(0));
                return Stamp(key);
            case JournalCode::kXor:
                t->SetAsUInt(t->AsUInt(0) ^ v->AsUInt(0));
                return Stamp(key);
            case JournalCode::kNot:
                t->SetAsUInt(~t->AsUInt(0));
                return Stamp(key);
            case JournalCode::kModulo:
                t->Modulo(v);
                return Stamp(key);
            case JournalCode::kAddPerSecond: {
                // Adds the step once for each second since the member's stamp: stamp 100, replay
                // time 160 and step 2 add 120. Both times are widened to 64 bits, so a replay time
                // before the stamp gives a negative difference and no change.
                const int64_t elapsed =
                    static_cast<int64_t>(time_) - static_cast<int64_t>(StampOf(*meta_, key));
                if (elapsed <= 0) return true;
                Value* step = v->Clone();
                Value seconds;
                seconds.SetAsInt(elapsed > INT32_MAX ? INT32_MAX : static_cast<int32_t>(elapsed));
                step->Multiply(&seconds);
                t->Add(step);
                step->Release();
                return Stamp(key);
            }
            case JournalCode::kAppendText: {
                if (!t->IsString()) t->SetAsString("");
                t->AppendToString(JournalTextOf(*v));
                return Stamp(key);
            }
            case JournalCode::kPrepend:
                t->PrependValue(v);
                return Stamp(key);
            case JournalCode::kAppend:
                t->AppendValue(v);
                return Stamp(key);
            case JournalCode::kRemoveFirst:
                t->RemoveFirst();
                return Stamp(key);
            case JournalCode::kRemoveLast:
                t->RemoveLast();
                return Stamp(key);
            case JournalCode::kRemoveAllHashed: {
                if (!t->IsArray() || !v->IsNumber()) return true;
                const uint32_t h = v->AsUInt(0);
                // Runs backwards, so a removal does not shift elements still to be checked. The
                // key is stamped even when nothing matched, unlike in the next operation.
                for (int32_t i = t->GetMemberCount() - 1; i >= 0; --i)
                    if (StructuralHash(*t->GetMemberAt(i)) == h) t->RemoveMemberAt(i);
                return Stamp(key);
            }
            case JournalCode::kRemoveFirstHashed: {
                if (!t->IsArray() || !v->IsNumber()) return true;
                const uint32_t h = v->AsUInt(0);
                for (int32_t i = 0; i < t->GetMemberCount(); ++i) {
                    if (StructuralHash(*t->GetMemberAt(i)) == h) {
                        t->RemoveMemberAt(i);
                        return Stamp(key);
                    }
                }
                return true;
            }
            case JournalCode::kAppendLimited: {
                if (!args[2]->IsNumber()) return true;
                // Elements are dropped from the front until the limit holds: [1, 2, 3] with 4
                // appended and a limit of 3 becomes [2, 3, 4]. A negative limit counts as 0 and
                // empties the array.
                const int64_t limit = args[2]->AsInt(0) < 0 ? 0 : args[2]->AsInt(0);
                t->AppendValue(v);
                while (t->GetMemberCount() > limit) t->RemoveFirst();
                return Stamp(key);
            }
            case JournalCode::kToggle:
                t->SetAsBool(!t->AsBool(false));
                return Stamp(key);
            case JournalCode::kAndBool:
                // A member that is a bool already changes without a new stamp; one of another type
                // counts as false, becomes a bool and is stamped. The next two operations keep the
                // same rule.
                if (t->IsBool()) {
                    t->SetAsBool(t->AsBool(false) && v->AsBool(false));
                    return true;
                }
                t->SetAsBool(false);
                return Stamp(key);
            case JournalCode::kOrBool:
                if (t->IsBool()) {
                    t->SetAsBool(t->AsBool(false) || v->AsBool(false));
                    return true;
                }
                t->SetAsBool(v->AsBool(false));
                return Stamp(key);
            case JournalCode::kXorBool:
                if (t->IsBool()) {
                    t->SetAsBool(t->AsBool(false) != v->AsBool(false));
                    return true;
                }
                t->SetAsBool(v->AsBool(false));
                return Stamp(key);
            case JournalCode::kRename: {
                // The copy is needed because creating the target may move the old member. The old
                // key goes last, by name or by position depending on what the node is. No stamp is
                // moved or written.
                Value* copy = t->Clone();
                Value* target = JournalMember(*node_, *v);  // may rebuild the node: t is stale from here
                target->SetAsValue(copy);
                copy->Release();
                if (node_->IsObject()) {
                    if (key.IsString()) {
                        node_->RemoveMemberByString(JournalTextOf(key));
                    } else {
                        node_->RemoveMemberByInt(key.AsInt(0));
                    }
                } else if (node_->IsArray()) {
                    node_->RemoveMemberAt(key.AsInt(0));
                }
                return true;
            }
            default:
                return false;
        }
    }

    // In a merge the members go into the current node itself, and the key serves for the condition
    // and the stamp. t may be stale after MergeInto, which is why only the other branch uses it.
    bool Set(bool merge, Value* t, const Value& v, const Value& key) {
        if (merge) {
            if (!MergeInto(v)) return false;
        } else {
            t->SetAsValue(&v);
        }
        return Stamp(key);
    }

    Value* node_;
    Value* meta_;
    uint32_t time_;
    std::vector<Value*> dataStack_;
    std::vector<Value*> metaStack_;
};

// ---- compaction -------------------------------------------------------------

enum class KeyKind { kNone, kNumber, kText };

KeyKind KindOf(const Value& key) {
    return key.GetType() == ValueType::kString ? KeyKind::kText : KeyKind::kNumber;
}

// One member's identity: 5 and 5.0 are one key, 5 and "5" two.
// Read in place from the journal's key, which outlives the walk's tree.
struct KeyId {
    bool text = false;
    int32_t number = 0;
    std::string_view bytes;

    explicit KeyId(const Value& key) : text(key.GetType() == ValueType::kString) {
        if (text) {
            bytes = key.StringView();
        } else {
            number = key.IntOr(0);
        }
    }
    bool operator==(const KeyId& other) const {
        if (text != other.text) return false;
        if (!text) return number == other.number;
        if (bytes.size() != other.bytes.size()) return false;
        // Keys are short: compared in place rather than through a call.
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != other.bytes[i]) return false;
        return true;
    }
};

struct KeyIdHash {
    size_t operator()(const KeyId& id) const {
        return id.text ? std::hash<std::string_view>()(id.bytes) : std::hash<int32_t>()(id.number) * 31 + 7;
    }
};

bool SameKey(const Value& a, const Value& b) {
    return KeyId(a) == KeyId(b);
}

// One operation as the walk found it. The args point into the journal without owning anything, so
// the journal must stay unchanged until the result is written. The positions serve the in-place
// result, the pointers the copied one.
struct Record {
    int32_t prefix = 0;
    int32_t code = 0;
    const Value* args[3] = {nullptr, nullptr, nullptr};
    // Where the code (with its prefix) and the arguments are in the journal.
    int32_t at = -1;
    int32_t argsAt[3] = {-1, -1, -1};
    RefPtr<Value> merged;  // replaces args[1] once records were combined
};

// A data node the walk reached. Nodes are kept by the compactor and used
// again for the next segment, with the room their lists already have.
struct Node {
    // Number keys below this are found by position; others by a scan while
    // there are few children, then through an index.
    static constexpr int32_t kDirectNumbers = 4096;
    static constexpr size_t kScannedChildren = 8;

    Node* parent = nullptr;
    KeyKind childKind = KeyKind::kNone;
    struct ChildLink {
        const Value* key;
        int32_t keyAt;  // where the key is in the journal
        Node* node;
        KeyId id;
    };
    std::vector<ChildLink> children;  // in the order they were first reached
    std::vector<Node*> byNumber;
    bool indexed = false;
    std::unordered_map<KeyId, Node*, KeyIdHash> index;
    std::vector<Record> records;

    void Reset(Node* up) {
        parent = up;
        childKind = KeyKind::kNone;
        children.clear();
        byNumber.clear();
        indexed = false;
        index.clear();
        records.clear();
    }

    static bool IsDirect(const KeyId& id) { return !id.text && id.number >= 0 && id.number < kDirectNumbers; }

    // Key 5 is read from byNumber[5], while 5000, -1 or a text goes through the scan or the index.
    // Link has to sort keys the same way, or a node could be linked twice.
    Node* Find(const KeyId& id) const {
        if (IsDirect(id)) {
            const auto at = static_cast<size_t>(id.number);
            return at < byNumber.size() ? byNumber[at] : nullptr;
        }
        if (!indexed) {
            for (const ChildLink& child : children)
                if (child.id == id) return child.node;
            return nullptr;
        }
        auto it = index.find(id);
        return it != index.end() ? it->second : nullptr;
    }

    // The key must not have a child yet. childKind speaks for all the children, because Walk
    // flushes before a push of the other kind.
    void Link(const Value* key, int32_t keyAt, const KeyId& id, Node* child) {
        childKind = KindOf(*key);
        children.push_back({key, keyAt, child, id});
        if (IsDirect(id)) {
            const auto at = static_cast<size_t>(id.number);
            if (byNumber.size() <= at) byNumber.resize(at + 1, nullptr);
            byNumber[at] = child;
        } else if (indexed) {
            index.emplace(id, child);
        } else if (children.size() > kScannedChildren) {
            // Reached when a key that is not direct brings the node above 8 children. All links so
            // far go into the index, the new one included; later ones are added by the branch
            // above.
            indexed = true;
            for (const ChildLink& link : children)
                if (!IsDirect(link.id)) index.emplace(link.id, link.node);
        }
    }
};

bool IsMergeable(int32_t code) {
    switch (static_cast<JournalCode>(code)) {
        case JournalCode::kAdd:
        case JournalCode::kMultiply:
        case JournalCode::kOr:
        case JournalCode::kAppendText:
        case JournalCode::kOrBool:
            return true;
        default:
            return false;
    }
}

bool IsArithmetic(int32_t code) {
    return code == static_cast<int32_t>(JournalCode::kAdd) ||
           code == static_cast<int32_t>(JournalCode::kMultiply);
}

bool IsWholeNumber(const Value& v) {
    return v.IsInt() || v.IsUInt();
}

// The two values as one into `out` (which may be `a`), when the combination
// replays exactly as the pair would (no wrap-around, no float rounding);
// false, `out` untouched, when it would not.
bool Combine(int32_t code, const Value& a, const Value& b, Value& out) {
    switch (static_cast<JournalCode>(code)) {
        case JournalCode::kAdd:
        case JournalCode::kMultiply: {
            if (!IsWholeNumber(a) || !IsWholeNumber(b)) return false;
            const int64_t x = a.IsInt() ? a.AsInt(0) : static_cast<int64_t>(a.AsUInt(0));
            const int64_t y = b.IsInt() ? b.AsInt(0) : static_cast<int64_t>(b.AsUInt(0));
            int64_t r = 0;
            // Two 32-bit factors can pass 64 bits: such a pair stays unfolded.
            const bool overflow = code == static_cast<int32_t>(JournalCode::kAdd)
                                      ? __builtin_add_overflow(x, y, &r)
                                      : __builtin_mul_overflow(x, y, &r);
            if (overflow) return false;
            // The result is signed if either side is. Two signed values of 2000000000 sum to
            // 4000000000, above 2147483647, and are not folded; as two unsigned values they are,
            // since the limit is then 4294967295.
            if (a.IsInt() || b.IsInt()) {
                if (r < INT32_MIN || r > INT32_MAX) return false;
                out.SetAsInt(static_cast<int32_t>(r));
            } else {
                if (r < 0 || r > static_cast<int64_t>(UINT32_MAX)) return false;
                out.SetAsUInt(static_cast<uint32_t>(r));
            }
            return true;
        }
        case JournalCode::kOr:
            out.SetAsUInt(a.AsUInt(0) | b.AsUInt(0));
            return true;
        case JournalCode::kAppendText: {
            const std::string text = JournalTextOf(a) + JournalTextOf(b);
            out.SetAsString(text.data(), text.size());
            return true;
        }
        case JournalCode::kOrBool:
            out.SetAsInt(a.AsBool(false) || b.AsBool(false) ? 1 : 0);
            return true;
        default:
            return false;
    }
}

// Walk reads the codes into a tree that holds each visited node once, with its records; Write or
// WriteInPlace turns the tree back into codes. Where regrouping by node would change the effect,
// Flush ends the segment and a new tree begins. One object serves one journal: Walk first, then a
// single write if it succeeded.
class Compactor {
public:
    // In place, the result is made of the journal's own elements (see
    // WriteInPlace); otherwise it is written as a copy into output_.
    explicit Compactor(bool foldArithmetic = true, bool inPlace = false)
        : foldArithmetic_(foldArithmetic), inPlace_(inPlace) {}
    Compactor(const Compactor&) = delete;
    Compactor& operator=(const Compactor&) = delete;
    // Values made for a result that was not written.
    ~Compactor() {
        for (const Value::ElementSource& pick : picks_)
            if (pick.made != nullptr) pick.made->Release();
    }

    // Reads the journal without changing it, so a false answer leaves the caller's journal whole.
    // Malformed entries are refused here, but not keys the data could not take: those depend on
    // the tree the journal is replayed on.
    bool Walk(const Value& journal) {
        if (!journal.IsArray()) return false;
        // The elements are read in place, without a call per element.
        const std::span<Value* const> elements = journal.Elements();
        const auto count = static_cast<int32_t>(elements.size());
        const auto element = [&](int32_t at) -> const Value* { return at < count ? elements[at] : nullptr; };
        const auto isNumber = [](const Value* v) { return v != nullptr && v->IsNumberType(); };
        NewTree();
        // Room for a pick per element, which only many segments outgrow; only
        // the pages written are paid.
        if (inPlace_) picks_.reserve(static_cast<size_t>(count));
        int32_t pos = 0;
        while (pos < count) {
            const int32_t at = pos;
            // The code, after its prefix when a negative number comes first.
            int32_t prefix = 0;
            if (!isNumber(elements[pos])) return false;
            int32_t code = elements[pos++]->IntOr(0);
            if (code < 0) {
                prefix = code;
                if (!isNumber(element(pos))) return false;
                code = elements[pos++]->IntOr(0);
            }
            if (code == static_cast<int32_t>(JournalCode::kPush)) {
                const int32_t keyAt = pos;
                const Value* key = element(pos++);
                if (!IsKeyType(key) || static_cast<int32_t>(path_.size()) >= kMaxJournalDepth) return false;
                // Text and number keys are not mixed among one node's children: on an object 5 and
                // "5" are one member, which the tree would hold as two children and could reorder.
                if (node_->childKind != KeyKind::kNone && node_->childKind != KindOf(*key)) Flush();
                node_ = Child(node_, key, keyAt);
                path_.push_back({key, keyAt});
                continue;
            }
            if (code == static_cast<int32_t>(JournalCode::kPop) ||
                code == static_cast<int32_t>(JournalCode::kPopMany)) {
                uint32_t levels = 1;
                if (code == static_cast<int32_t>(JournalCode::kPopMany)) {
                    const Value* n = element(pos++);
                    if (!isNumber(n)) return false;
                    levels = n->AsUInt(0);
                    if (!path_.empty() && levels > path_.size()) return false;
                }
                if (path_.empty()) return false;
                for (uint32_t i = 0; i < levels; ++i) {
                    node_ = node_->parent;
                    path_.pop_back();
                }
                continue;
            }
            // The append with a limit drops elements by count: it cannot be
            // moved or merged safely.
            if (code == static_cast<int32_t>(JournalCode::kAppendLimited)) return false;
            const int32_t argc = TabledArgumentCount(code);
            if (argc < 0) return false;
            Record record;
            record.prefix = prefix;
            record.code = code;
            // With a prefix this is the position of the prefix, and the code is one after it;
            // WriteRecord relies on that.
            record.at = at;
            for (int32_t i = 0; i < argc; ++i) {
                record.argsAt[i] = pos;
                record.args[i] = element(pos++);
                if (record.args[i] == nullptr) return false;
            }
            if (!RecordValid(record)) return false;
            Add(std::move(record));
        }
        return true;
    }

    // The last segment, copied into `out`.
    void Write(Value& out) {
        // Flushed segments are in output_ already, so a caller that wants the whole journal passes
        // output_ itself. No pops back to the root are added, since nothing follows that would
        // need them.
        FlattenSegment(out, false);
        if (out.IsNull()) out.Parse("[]");
    }

    // The walked journal rebuilt from its own elements: what stays is not
    // copied, and only the navigation and folded values are made anew.
    void WriteInPlace(Value& journal) {
        FlattenSegment(output_, false);
        // The tree's pointers into the journal must not be used after this. The values in picks_
        // now belong to the journal, so the list is cleared, or the destructor would release them
        // again.
        journal.RearrangeElements(picks_);
        picks_.clear();
    }

    // Whether two additions or two products became one record.
    bool FoldedArithmetic() const { return foldedArithmetic_; }

private:
    struct PathStep {
        const Value* key;
        int32_t keyAt;
    };

    static bool IsKeyType(const Value* key) {
        return key != nullptr && (key->IsNumberType() || key->GetType() == ValueType::kString);
    }

    // ArgumentsValid without a virtual call.
    static bool RecordValid(const Record& record) {
        if (!IsKeyType(record.args[0])) return false;
        if (record.code == static_cast<int32_t>(JournalCode::kRename) && !IsKeyType(record.args[1]))
            return false;
        if (record.prefix == kJournalMergePrefix && IsSetFamily(record.code) &&
            record.args[1]->GetType() != ValueType::kObject)
            return false;
        return true;
    }

    Node* NewNode(Node* parent) {
        // nodes_ is a deque because growing it at the end leaves the existing nodes in place;
        // parents, links and node_ hold plain pointers to them.
        if (nodesUsed_ == nodes_.size()) nodes_.emplace_back();
        Node* node = &nodes_[nodesUsed_++];
        node->Reset(parent);
        return node;
    }

    // An empty tree for the next segment, in the nodes of the last one.
    void NewTree() {
        nodesUsed_ = 0;
        root_ = NewNode(nullptr);
        node_ = root_;
    }

    Node* Child(Node* node, const Value* key, int32_t keyAt) {
        const KeyId id(*key);
        if (Node* found = node->Find(id)) return found;
        Node* child = NewNode(node);
        node->Link(key, keyAt, id, child);
        return child;
    }

    // Flattening writes a node's records before its children's. A record
    // that follows child edits may only move ahead of them when it cannot
    // touch what they touched.
    bool MustFlushBefore(const Record& record) const {
        // Suppose child "a" was edited and a record for "b" follows: another key of the same kind,
        // so it may be written first. A record for "a" itself may not, as it would then act on the
        // value before the child's edits. A rename touches two keys and a merge possibly many, so
        // those flush without a look at the key.
        if (node_->children.empty()) return false;
        if (record.code == static_cast<int32_t>(JournalCode::kRename)) return true;
        if (record.prefix == kJournalMergePrefix && IsSetFamily(record.code)) return true;
        const Value& key = *record.args[0];
        if (KindOf(key) != node_->childKind) return true;
        return node_->Find(KeyId(key)) != nullptr;
    }

    void Add(Record record) {
        // Comes before the reference to the records is taken, because a flush replaces the tree
        // and moves node_ to a new node.
        if (MustFlushBefore(record)) Flush();
        std::vector<Record>& records = node_->records;
        // Only the record just before is a candidate, since one in between could read or change
        // the same member. A prefix on either side rules folding out.
        if (!records.empty() && record.prefix == 0 && IsMergeable(record.code) &&
            (foldArithmetic_ || !IsArithmetic(record.code))) {
            Record& latest = records.back();
            if (latest.prefix == 0 && latest.code == record.code &&
                SameKey(*latest.args[0], *record.args[0])) {
                // The first fold makes the record's own value; later ones
                // combine into it.
                RefPtr<Value> made;
                if (!latest.merged) made = RefPtr<Value>::Adopt(Value::Create());
                Value& into = latest.merged ? *latest.merged : *made;
                const Value& earlier = latest.merged ? *latest.merged : *latest.args[1];
                // Additions of 2, 3 and 4 to one key become 5 and then 9 in a single record. When
                // a pair does not fold, the earlier value is untouched and the new record is kept
                // separately below.
                if (Combine(record.code, earlier, *record.args[1], into)) {
                    if (made) latest.merged = made;
                    foldedArithmetic_ = foldedArithmetic_ || IsArithmetic(record.code);
                    return;
                }
            }
        }
        records.push_back(std::move(record));
    }

    // Writes what was gathered so far, back up to the root, and goes on in a
    // fresh tree at the same position.
    void Flush() {
        // Ends at the root, because the next segment starts there and writes the path again. In
        // place, the position of a key on that path can therefore appear in picks_ several times.
        FlattenSegment(output_, true);
        NewTree();
        for (const PathStep& step : path_) node_ = Child(node_, step.key, step.keyAt);
    }

    void FlattenSegment(Value& out, bool backToRoot) {
        const int32_t up = Flatten(*root_, out);
        if (!backToRoot) return;
        WriteUp(up, out);
    }

    void WriteUp(int32_t up, Value& out) {
        if (up == 1) {
            EmitInt(out, static_cast<int32_t>(JournalCode::kPop));
        } else if (up > 1) {
            EmitInt(out, static_cast<int32_t>(JournalCode::kPopMany));
            EmitInt(out, up);
        }
    }

    void EmitInt(Value& out, int32_t v) {
        if (!inPlace_) {
            out.AppendInt(v);
            return;
        }
        picks_.push_back({-1, nullptr, v});
    }

    // An element of the journal, found at `at` there.
    void Emit(Value& out, const Value* v, int32_t at) {
        if (inPlace_) {
            picks_.push_back({at, nullptr});
        } else {
            out.AppendValue(v);
        }
    }

    void WriteRecord(const Record& record, Value& out) {
        if (inPlace_) {
            // The code and its prefix as the journal holds them.
            picks_.push_back({record.at, nullptr});
            if (record.prefix != 0) picks_.push_back({record.at + 1, nullptr});
        } else {
            if (record.prefix != 0) out.AppendInt(record.prefix);
            out.AppendInt(record.code);
        }
        const int32_t argc = ArgumentCount(record.code);
        for (int32_t i = 0; i < argc; ++i) {
            // The folded value stands in for the second argument. An in-place pick gets a clone,
            // because the pick and the record each release a reference of their own.
            if (i == 1 && record.merged) {
                if (inPlace_)
                    picks_.push_back({-1, record.merged->Clone()});
                else
                    Emit(out, record.merged.Get(), -1);
            } else {
                Emit(out, record.args[i], record.argsAt[i]);
            }
        }
    }

    // Returns how many levels below this node the position ends. Children a, which has a child b,
    // and c give push a, push b, pop 2, push c and the answer 1. A child without records is
    // written too, as replaying its push can create the member. Recursion is bounded by the depth
    // limit in Walk.
    int32_t Flatten(const Node& node, Value& out) {
        for (const Record& record : node.records) WriteRecord(record, out);
        int32_t up = 0;
        for (const Node::ChildLink& child : node.children) {
            WriteUp(up, out);
            EmitInt(out, static_cast<int32_t>(JournalCode::kPush));
            Emit(out, child.key, child.keyAt);
            up = Flatten(*child.node, out) + 1;
        }
        return up;
    }

public:
    Value output_;

private:
    std::deque<Node> nodes_;
    size_t nodesUsed_ = 0;
    Node* root_ = nullptr;
    Node* node_ = nullptr;
    std::vector<PathStep> path_;
    std::vector<Value::ElementSource> picks_;
    bool foldArithmetic_ = true;
    bool inPlace_ = false;
    bool foldedArithmetic_ = false;
};

// Exact equality: floats by their bits, object members by name in any
// order (a compacted journal may create members in another order).
bool Identical(const Value& a, const Value& b) {
    if (a.GetType() != b.GetType()) return false;
    Value& x = const_cast<Value&>(a);
    Value& y = const_cast<Value&>(b);
    switch (a.GetType()) {
        case ValueType::kFloat: {
            const float fa = a.AsFloat(0.0f), fb = b.AsFloat(0.0f);
            // Compares bits, so 0.0 and -0.0 differ while a NaN equals one with the same bits.
            return std::memcmp(&fa, &fb, sizeof fa) == 0;
        }
        case ValueType::kString:
            return JournalTextOf(a) == JournalTextOf(b);
        case ValueType::kArray:
            if (a.GetMemberCount() != b.GetMemberCount()) return false;
            for (int32_t i = 0; i < a.GetMemberCount(); ++i)
                if (!Identical(*x.GetMemberAt(i), *y.GetMemberAt(i))) return false;
            return true;
        case ValueType::kObject:
            if (a.GetMemberCount() != b.GetMemberCount()) return false;
            for (int32_t i = 0; i < a.GetMemberCount(); ++i) {
                const Value* other = b.FindMember(ScalarText(*x.GetMemberName(i)));
                if (other == nullptr || !Identical(*x.GetMemberAt(i), *other)) return false;
            }
            return true;
        default:
            return a.ToJson() == b.ToJson();
    }
}

struct Replayed {
    bool ok = false;
    Value data;
    Value meta;
};

void ReplayCopy(const Value& data, const Value& meta, uint32_t time, const Value& journal, Replayed& out) {
    // Replay changes its trees even when it fails, so it runs on copies and the caller's trees
    // stay as they are.
    out.data.SetAsValue(&data);
    out.meta.SetAsValue(&meta);
    out.ok = ReplayJournal(out.data, out.meta, time, journal);
}

}  // namespace

// XOR makes the stored order of object members irrelevant. Null, empty text, empty arrays and
// empty objects all hash to 0, and an array hashes like an object whose member names are 0, 1 and
// so on.
uint32_t StructuralHash(const Value& value) {
    Value& v = const_cast<Value&>(value);
    if (value.IsArray()) {
        uint32_t h = 0;
        char index[16];
        for (int32_t i = 0; i < value.GetMemberCount(); ++i) {
            std::snprintf(index, sizeof index, "%d", i);
            h ^= CrcFrom(StructuralHash(*v.GetMemberAt(i)), index);
        }
        return h;
    }
    if (value.IsObject()) {
        uint32_t h = 0;
        for (int32_t i = 0; i < value.GetMemberCount(); ++i)
            h ^= CrcFrom(StructuralHash(*v.GetMemberAt(i)), ScalarText(*v.GetMemberName(i)));
        return h;
    }
    return CrcFrom(0, ScalarText(value));
}

bool ReplayJournal(Value& data, Value& meta, uint32_t replayTime, const Value& journal) {
    Interpreter interpreter(data, meta, replayTime);
    return interpreter.Run(journal);
}

// Nothing is replayed here, so folded additions and products are kept without a look at the data.
// On false the journal is unchanged.
bool CompactJournal(Value& journal) {
    Compactor compactor(true, true);
    if (!compactor.Walk(journal)) return false;
    compactor.WriteInPlace(journal);
    return true;
}

// Tries up to three results. If no arithmetic was folded, the first one stands. Otherwise a folded
// copy is taken only if it replays to identical data and meta, and failing that the additions and
// products stay separate. False leaves the journal unchanged; once arithmetic was folded, that
// includes a journal that does not replay on this data.
bool CompactJournal(Value& journal, const Value& data, const Value& meta, uint32_t replayTime) {
    // Without a fold of additions or products the result is exact: the
    // journal's own elements, rearranged.
    {
        Compactor exact(true, true);
        if (!exact.Walk(journal)) return false;
        if (!exact.FoldedArithmetic()) {
            exact.WriteInPlace(journal);
            return true;
        }
    }
    Compactor folding;
    // This result is built as a copy, because the journal must stay whole for the comparison and
    // for the stepwise attempt after it.
    if (!folding.Walk(journal)) return false;
    // Whole-number folds are exact on whole numbers only: a float member
    // rounds at every step, so the folded sum can land elsewhere. What the
    // data shows decides.
    folding.Write(folding.output_);
    Replayed original, compacted;
    ReplayCopy(data, meta, replayTime, journal, original);
    if (!original.ok) return false;
    // In 32-bit floats a member at 16777216 stays there when 1 is added twice, as 16777217 has no
    // float of its own, while a folded addition of 2 gives 16777218. Comparing the two replays
    // catches such a case.
    ReplayCopy(data, meta, replayTime, folding.output_, compacted);
    if (compacted.ok && Identical(original.data, compacted.data) &&
        Identical(original.meta, compacted.meta)) {
        journal.MoveContentFrom(folding.output_);
        return true;
    }
    Compactor stepwise(false, true);
    if (!stepwise.Walk(journal)) return false;
    stepwise.WriteInPlace(journal);
    return true;
}

}  // namespace Orbwire
