/*
 * Keeps cloud objects under owner id and object id in the state, and answers calls that read them
 * or replay journals on them. AnswerCloudObject walks the requested entries, has
 * ApplyCloudObjectJournal change the stored object when a journal is given, and writes each object
 * it finds with WriteCloudObjectEntry. ApplyCloudObjectJournal works on any value with "data",
 * "meta" and "crc", so matches and transaction groups go through it too.
 */
#include "tools/orbwire-standin/CloudObjectsService.h"

#include "OrbwireAPI/Public/Journal.h"

namespace OrbwireStandin {

using Orbwire::Value;

bool ApplyCloudObjectJournal(Value& object, const Value& journal, uint32_t now) {
    // The replay may fail after some steps, so it runs on a clone that is written back only on
    // success.
    Value* copy = object.Clone();
    const bool ok = Orbwire::ReplayJournal(*copy->GetMemberByString("data"), *copy->GetMemberByString("meta"),
                                           now, journal);
    if (ok) {
        Value* crc = copy->GetMemberByString("crc");
        // Here "crc" is a change counter, not a checksum: each journal that replays raises it by
        // one, whatever its content.
        crc->SetAsUInt(crc->AsUInt(0) + 1);
        object.SetAsValue(copy);
    }
    // The clone belongs to this function and has to be released on both paths.
    copy->Release();
    return ok;
}

void WriteCloudObjectEntry(const std::string& ownerId, const std::string& objectId, const Value& object,
                           Value& entry) {
    entry.GetMemberByString("ownerId")->SetAsString(ownerId.c_str());
    entry.GetMemberByString("cloudObjectId")->SetAsString(objectId.c_str());
    // Only these three members go out; anything else stored in the object stays behind.
    for (const char* member : {"data", "meta", "crc"}) {
        const Value* v = object.FindMember(member);
        entry.GetMemberByString(member)->SetAsValue(v);
    }
}

bool AnswerCloudObject(Value& state, const std::string& method, Value& params, Value& result,
                       std::string& error, uint32_t now) {
    if (method != "getObjects" && method != "updateObjects") {
        error = "unknown method";
        return false;
    }
    Value* entries = params.GetMemberCount() > 3 ? params.GetMemberAt(3) : nullptr;
    if (entries == nullptr || !entries->IsArray()) {
        error = "invalid parameters";
        return false;
    }
    Value* objects = state.GetMemberByString("cloudObjects");
    result.Parse("[]");
    // Malformed entries and unknown objects are skipped without an error, so the answer can be
    // shorter than the request. Entries are told apart by their ids, not by position.
    for (int32_t i = 0; i < entries->GetMemberCount(); ++i) {
        Value* entry = entries->GetMemberAt(i);
        if (!entry->IsArray() || entry->GetMemberCount() < 3) continue;
        Value* owner = entry->GetMemberAt(0);
        Value* id = entry->GetMemberAt(1);
        Value* third = entry->GetMemberAt(2);
        if (!owner->IsString() || !id->IsString()) continue;
        const std::string ownerId = owner->AsString("");
        const std::string objectId = id->AsString("");
        const Value* known = objects->IsObject() && objects->FindMember(ownerId) != nullptr
                                 ? objects->FindMember(ownerId)->FindMember(objectId)
                                 : nullptr;
        if (method == "updateObjects" && third->IsArray()) {
            // An update makes the object when it is not stored yet, whereas "getObjects" only
            // looks it up.
            Value* object = objects->GetMemberByString(ownerId)->GetMemberByString(objectId);
            ApplyCloudObjectJournal(*object, *third, now);
            known = object;
        }
        if (known == nullptr) continue;
        Value out;
        WriteCloudObjectEntry(ownerId, objectId, *known, out);
        result.AppendValue(&out);
    }
    // Test control: answer with every stored object, asked for or not.
    if (const Value* all = state.FindMember("cloudObjectsAnswerAll");
        all != nullptr && all->AsBool(false) && objects->IsObject()) {
        // This drops the answer built above, but journals already applied to the state stay
        // applied.
        result.Parse("[]");
        for (int32_t i = 0; i < objects->GetMemberCount(); ++i) {
            Value* owned = objects->GetMemberAt(i);
            for (int32_t j = 0; j < owned->GetMemberCount() && owned->IsObject(); ++j) {
                Value out;
                WriteCloudObjectEntry(objects->GetMemberName(i)->AsString(""),
                                      owned->GetMemberName(j)->AsString(""), *owned->GetMemberAt(j), out);
                result.AppendValue(&out);
            }
        }
    }
    return true;
}

}  // namespace OrbwireStandin
