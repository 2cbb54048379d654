/*
 * Applies a client's transaction group to an account's game data and to the shared cloud objects.
 * ApplyGroup works on copies and passes each transaction to ApplyOne, which picks the handler by
 * the transaction's type. The handlers may leave partial changes behind when they fail, because
 * ApplyGroup then drops the copies; they must not be run directly on stored data.
 */
#include "tools/orbwire-standin/GameData.h"

#include "tools/orbwire-standin/CloudObjectsService.h"
#include "tools/orbwire-standin/ReplyValues.h"

#include <string>
#include <vector>

namespace OrbwireStandin {

namespace {

using Orbwire::Value;

// One kind of counted item: the transaction type, the game data section it changes, and the names
// of the id and amount members in an entry. A new kind of this sort needs only another row in the
// table.
struct AddKind {
    const char* type;
    const char* section;
    const char* idMember;
    const char* amountMember;
};
constexpr AddKind kAddKinds[] = {
    {"inventory", "inventory", "catalogueId", "count"},
    {"bank", "bank", "currencyId", "qty"},
    {"achievement", "achievements", "achievementId", "progress"},
};

// Records the time of a section's last change beside the section, for example "bank_ts" for
// "bank".
void Stamp(Value& data, const char* section, int64_t now) {
    data.GetMemberByString(std::string(section) + "_ts")->SetAsUInt(static_cast<uint32_t>(now));
}

bool ApplyAdd(Value& data, const AddKind& kind, Value& t, int64_t now) {
    const std::string id = TextOf(t.FindMember("obj"));
    const Value* delta = t.FindMember("value");
    if (id.empty() || delta == nullptr || !delta->IsNumber()) return false;
    Value* section = data.GetMemberByString(kind.section);
    if (!section->IsObject()) section->Parse("{}");
    Value* entry = section->GetMemberByString(id);
    // A first add starts from an entry with amount 0, so a negative first add is refused below.
    if (!entry->IsObject()) {
        entry->Parse("{}");
        entry->GetMemberByString(kind.idMember)->SetAsString(id.c_str());
        entry->GetMemberByString("ts")->SetAsInt(0);
        entry->GetMemberByString(kind.amountMember)->SetAsInt(0);
    }
    Value* amount = entry->GetMemberByString(kind.amountMember);
    // Added in 64 bits so that a sum beyond the 32-bit range is seen and refused instead of
    // overflowing. A balance of 5 with -7 gives -2 and fails; with -5 it gives 0 and passes.
    const int64_t next = static_cast<int64_t>(amount->AsInt(0)) + delta->AsInt(0);
    // The service never lets a balance or count go below 0.
    if (next < 0 || next > INT32_MAX) return false;
    amount->SetAsInt(static_cast<int32_t>(next));
    entry->GetMemberByString("ts")->SetAsUInt(static_cast<uint32_t>(now));
    Stamp(data, kind.section, now);
    return true;
}

bool ApplyMeta(Value& data, Value& t, int64_t now) {
    const std::string path = TextOf(t.FindMember("obj"));
    const Value* value = t.FindMember("value");
    if (path.empty() || value == nullptr || !value->IsString()) return false;
    Value* node = data.GetMemberByString("metaData");
    std::vector<std::string> names;
    std::string current;
    for (char c : path) {
        if (c == '.') {
            names.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // "a.b" gives a and b. A trailing dot adds no name, so "a." is the same as "a".
    if (!current.empty()) names.push_back(current);
    for (const std::string& name : names) {
        // A null node is a member that does not exist yet and may become an object. Text or a
        // number in the middle of the path fails the transaction.
        if (!node->IsObject() && !node->IsNull()) return false;
        node = node->GetMemberByString(name);
    }
    // Only text or a new member may be written, so a path that ends on an object cannot wipe out
    // what is under it.
    if (!node->IsString() && !node->IsNull()) return false;
    node->SetAsValue(value);
    Stamp(data, "metaData", now);
    return true;
}

bool ApplyCloudObject(Value& objects, Value& t, int64_t now) {
    Value* obj = t.GetMemberByString("obj");
    // "obj" is a pair here, owner id then object id, where the other kinds hold plain text.
    if (!obj->IsArray() || obj->GetMemberCount() < 2) return false;
    const std::string owner = TextOf(obj->GetMemberAt(0));
    const std::string object = TextOf(obj->GetMemberAt(1));
    const Value* journal = t.FindMember("value");
    if (owner.empty() || object.empty() || journal == nullptr || !journal->IsArray()) return false;
    Value* node = objects.GetMemberByString(owner)->GetMemberByString(object);
    return ApplyCloudObjectJournal(*node, *journal, static_cast<uint32_t>(now));
}

bool ApplyOne(Value& data, Value& objects, Value& t, int64_t now) {
    if (!t.IsObject()) return false;
    const std::string type = TextOf(t.FindMember("type"));
    for (const AddKind& kind : kAddKinds)
        if (type == kind.type) return ApplyAdd(data, kind, t, now);
    if (type == "metaData") return ApplyMeta(data, t, now);
    if (type == "cloudObject") return ApplyCloudObject(objects, t, now);
    return false;
}

}  // namespace

bool ApplyGroup(Value& userData, Value& cloudObjects, Value& group, int64_t now) {
    Value* list = group.GetMemberByString("transactionals");
    if (!list->IsArray()) return false;
    // Later transactions see the effect of earlier ones, so order matters: from 0, +10 then -10
    // passes, but -10 then +10 fails the whole group.
    Value data;
    Value objects;
    data.SetAsValue(&userData);
    objects.SetAsValue(&cloudObjects);
    if (!objects.IsObject()) objects.Parse("{}");
    for (int32_t i = 0; i < list->GetMemberCount(); ++i)
        if (!ApplyOne(data, objects, *list->GetMemberAt(i), now)) return false;
    // Reached only when every transaction succeeded, so both stores change together. An empty list
    // also succeeds.
    userData.SetAsValue(&data);
    cloudObjects.SetAsValue(&objects);
    return true;
}

}  // namespace OrbwireStandin
