#include "OrbwireAPI/Public/DataStore.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/Journal.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "engine/core/Warning.h"

namespace Orbwire {

namespace {

int32_t CodeOf(SetKind kind) {
    return static_cast<int32_t>(JournalCode::kSetIfHash) + static_cast<int32_t>(kind);
}

int32_t CodeOf(EditKind kind) {
    static constexpr JournalCode kCodes[] = {
        JournalCode::kAdd,
        JournalCode::kMultiply,
        JournalCode::kAnd,
        JournalCode::kOr,
        JournalCode::kXor,
        JournalCode::kNot,
        JournalCode::kModulo,
        JournalCode::kAddPerSecond,
        JournalCode::kAppendText,
        JournalCode::kPrepend,
        JournalCode::kAppend,
        JournalCode::kRemoveFirst,
        JournalCode::kRemoveLast,
        JournalCode::kRemoveAllHashed,
        JournalCode::kRemoveFirstHashed,
        JournalCode::kAppendLimited,
        JournalCode::kToggle,
        JournalCode::kAndBool,
        JournalCode::kOrBool,
        JournalCode::kXorBool,
        JournalCode::kRename,
    };
    return static_cast<int32_t>(kCodes[static_cast<int32_t>(kind)]);
}

bool IsValidSetKind(SetKind kind) {
    return static_cast<int32_t>(kind) >= 0 &&
           static_cast<int32_t>(kind) <= static_cast<int32_t>(SetKind::kIfNewer);
}

bool IsValidEditKind(EditKind kind) {
    return static_cast<int32_t>(kind) >= 0 &&
           static_cast<int32_t>(kind) <= static_cast<int32_t>(EditKind::kRename);
}

bool IsUnary(EditKind kind) {
    return kind == EditKind::kNot || kind == EditKind::kRemoveFirst || kind == EditKind::kRemoveLast ||
           kind == EditKind::kToggle;
}

// The value a change kind needs; false for kinds that take none or another operation.
bool FitsChange(EditKind kind, const Value& value) {
    switch (kind) {
        case EditKind::kAdd:
        case EditKind::kMultiply:
        case EditKind::kAnd:
        case EditKind::kOr:
        case EditKind::kXor:
        case EditKind::kModulo:
        case EditKind::kAddPerSecond:
            return value.IsNumber();
        case EditKind::kAppendText:
            return value.IsString();
        case EditKind::kPrepend:
        case EditKind::kAppend:
        case EditKind::kRemoveAllEqual:
        case EditKind::kRemoveFirstEqual:
            return true;
        case EditKind::kAndBool:
        case EditKind::kOrBool:
        case EditKind::kXorBool:
            return value.IsBool();
        case EditKind::kRename:
            return value.IsNumber() || value.IsString();
        default:
            return false;
    }
}

bool Accepts(std::initializer_list<EditKind> kinds, EditKind kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool AcceptsWholeNumber(EditKind k) {
    using K = EditKind;
    return Accepts({K::kAdd, K::kMultiply, K::kAnd, K::kOr, K::kXor, K::kModulo, K::kAddPerSecond,
                    K::kPrepend, K::kAppend, K::kRemoveAllEqual, K::kRemoveFirstEqual, K::kRename},
                   k);
}

bool IsSetFamilyCode(int32_t code) {
    return code >= 10 && code <= 13;
}

// The journal taken for a group not yet known to be on disk: {group, journal}.
constexpr const char* kHanded = "handed";
constexpr const char* kHandedGroup = "group";
constexpr const char* kHandedJournal = "journal";

const Value& NullValue() {
    static const Value* null = Value::Create();
    return *null;
}

// A container of the node's type (object or array), else null.
void MakeContainerLike(const Value& like, Value& out) {
    if (like.IsObject()) {
        out.Parse("{}");
    } else if (like.IsArray()) {
        out.Parse("[]");
    }
}

Value* SlotOf(Value& container, const Value& key) {
    if (key.IsString()) {
        size_t length = 0;
        const char* text = key.AsString(&length);
        return container.GetMemberByString(std::string_view(text, length));
    }
    return container.GetMemberByInt(key.AsInt(0));
}

const Value* PeekMember(const Value& node, const Value& key) {
    if (node.IsObject())
        return node.FindMember(key.IsString() ? key.AsString("") : std::to_string(key.AsInt(0)));
    if (node.IsArray() && key.IsNumber() && key.AsInt(0) >= 0 && key.AsInt(0) < node.GetMemberCount())
        return const_cast<Value&>(node).GetMemberAt(key.AsInt(0));
    return nullptr;
}

}  // namespace

std::string LocalDataStore::FileNameOf(const std::string& name, const std::string& key) {
    const std::string text = name + "_" + key;
    return Sha1Text(text.data(), text.size()) + ".json";
}

LocalDataStore::LocalDataStore(Client* client, IUser* user, std::string name, std::string key, bool tracked)
    : client_(client), user_(user), tracked_(tracked), name_(std::move(name)), key_(std::move(key)) {
    const char* guid = user != nullptr ? user->GetGUID() : nullptr;
    file_ = new DataFile(client, client->BuildUserPath(FileNameOf(name_, key_), guid != nullptr ? guid : ""));
    if (!file_->Load()) return;
    Value* content = file_->GetData();
    if (content->IsArray()) {
        // The older form: the file was the journal alone.
        RefPtr<Value> journal = RefPtr<Value>::Adopt(content->Clone());
        content->SetAsValue(nullptr);
        content->GetMemberByString("local")->SetAsValue(journal.Get());
        unsaved_ = true;
    }
    const Value* saved = content->FindMember("base");
    // Without a saved base the journal waits for the first one.
    if (saved != nullptr && saved->IsObject()) {
        RefPtr<Value> copy = RefPtr<Value>::Adopt(saved->Clone());
        Rebase(*copy);
    }
}

LocalDataStore::~LocalDataStore() {
    // A file whose content did not change is not written again: a store only
    // looked at (every match of a lobby page has one) leaves no file behind.
    if (unsaved_) Save();
    listeners_.Clear();
}

Value* LocalDataStore::GetData() {
    Value* data = working_.GetMemberByString("data");
    data->AddRef();
    return data;
}

bool LocalDataStore::Save() {
    // A failed write leaves the file behind what the store holds.
    unsaved_ = !file_->Save();
    return !unsaved_;
}

const Value& LocalDataStore::GetJournal() const {
    const Value* local = file_->GetData()->FindMember("local");
    return local != nullptr ? *local : NullValue();
}

bool LocalDataStore::HasPendingEdits() const {
    const Value& local = GetJournal();
    return local.IsArray() && local.GetMemberCount() > 0;
}

bool LocalDataStore::ReplayOnWorkingCopy(const Value& journal) {
    RefPtr<Value> copy = RefPtr<Value>::Adopt(working_.Clone());
    const uint32_t now = client_->GetServerTimeNow();
    if (!ReplayJournal(*copy->GetMemberByString("data"), *copy->GetMemberByString("meta"), now, journal))
        return false;
    working_.MoveContentFrom(*copy);
    return true;
}

void LocalDataStore::Rebase(const Value& serverObject) {
    const Value* crc = serverObject.FindMember("crc");
    crc_ = crc != nullptr ? crc->AsUInt(0) : 0;
    base_.SetAsValue(&serverObject);
    working_.SetAsValue(&serverObject);
    if (tracked_) {
        file_->GetData()->GetMemberByString("base")->SetAsValue(&serverObject);
        unsaved_ = true;
        if (!inFlight_.IsNull() && !ReplayOnWorkingCopy(inFlight_)) inFlight_.SetAsValue(nullptr);
    }
    // A journal taken by a synchronisation that died before settling it
    // has not reached the service: shown like the journal until then.
    const Value* handed = file_->GetData()->FindMember(kHanded);
    const Value* handedJournal =
        handed != nullptr && handed->IsObject() ? handed->FindMember(kHandedJournal) : nullptr;
    const Value& local = GetJournal();
    if ((handedJournal != nullptr && handedJournal->IsArray() && !ReplayOnWorkingCopy(*handedJournal)) ||
        (!local.IsNull() && !ReplayOnWorkingCopy(local))) {
        // The journal walks through something the service removed: the
        // new base wins, as it stands.
        working_.SetAsValue(&serverObject);
        file_->GetData()->GetMemberByString("local")->SetAsValue(nullptr);
        if (handedJournal != nullptr) file_->GetData()->RemoveMemberByString(kHanded);
        Save();
    }
}

const Value& LocalDataStore::MoveJournalToInFlight() {
    // The file forgets the edits before they go: the service has no way to
    // recognise a repeat, so a process that dies before the answer must not
    // send them again. An edit the service never saw is lost in that case.
    Value* local = file_->GetData()->GetMemberByString("local");
    inFlight_.AppendArray(local);
    local->SetAsValue(nullptr);
    Save();
    return inFlight_;
}

CloudObjectTransaction* LocalDataStore::TakePendingEdits(uint32_t groupId) {
    if (!HasPendingEdits()) return nullptr;
    Value* local = file_->GetData()->GetMemberByString("local");
    // Compacted against what the journal meets, the base with the edits
    // already on their way, so the service's replay ends where ours did.
    Value before;
    before.SetAsValue(&base_);
    Value* data = before.GetMemberByString("data");
    Value* meta = before.GetMemberByString("meta");
    const uint32_t now = client_->GetServerTimeNow();
    if (tracked_ && !inFlight_.IsNull()) ReplayJournal(*data, *meta, now, inFlight_);
    CompactJournal(*local, *data, *meta, now);  // a journal that does not compact goes as it is
    auto* transaction = new CloudObjectTransaction(client_, name_, key_);
    transaction->AddRef();
    // The file keeps the journal under the group's id until the group is on
    // disk (SettleHandedJournal): a process that dies in between finds out
    // at its next synchronisation whether the group was written, so the
    // journal goes once, never twice and never not at all.
    Value* handed = file_->GetData()->GetMemberByString(kHanded);
    handed->SetAsValue(nullptr);
    handed->GetMemberByString(kHandedGroup)->SetAsUInt(groupId);
    handed->GetMemberByString(kHandedJournal)->SetAsValue(local);
    transaction->TakeJournal(*local);
    local->SetAsValue(nullptr);
    Save();
    return transaction;
}

void LocalDataStore::SettleHandedJournal(const std::function<bool(uint32_t)>& isGroupListed) {
    Value* content = file_->GetData();
    const Value* handed = content->FindMember(kHanded);
    if (handed == nullptr) return;
    const Value* group = handed->IsObject() ? handed->FindMember(kHandedGroup) : nullptr;
    const Value* journal = handed->IsObject() ? handed->FindMember(kHandedJournal) : nullptr;
    if (group == nullptr || !group->IsNumber() || !isGroupListed(group->AsUInt(0))) {
        // The group never reached the disk: the journal is pending again,
        // ahead of the edits made since.
        if (journal != nullptr && journal->IsArray() && journal->GetMemberCount() > 0) {
            Value merged;
            merged.SetAsValue(journal);
            merged.AppendArray(content->FindMember("local"));
            content->GetMemberByString("local")->MoveContentFrom(merged);
        }
    }
    content->RemoveMemberByString(kHanded);
    Save();
}

bool LocalDataStore::FindPath(Value* node, std::vector<RefPtr<Value>>& keys) {
    const Value* root = working_.FindMember("data");
    if (node == nullptr || root == nullptr || node == root) return false;
    for (Value* at = node; at != root;) {
        Value* parent = at->GetParent();
        if (parent == nullptr) return false;
        RefPtr<Value> key = RefPtr<Value>::Adopt(at->GetKey());
        if (!key) {
            // Array elements carry no key: their index is their position.
            const int32_t count = parent->IsArray() ? parent->GetMemberCount() : 0;
            int32_t index = 0;
            while (index < count && parent->GetMemberAt(index) != at) ++index;
            if (index == count) return false;
            key = RefPtr<Value>::Adopt(Value::Create());
            key->SetAsInt(index);
        }
        keys.push_back(key);
        at = parent;
    }
    std::reverse(keys.begin(), keys.end());
    return true;
}

bool LocalDataStore::Record(Value* node, int32_t prefix, int32_t code, const Value* const* args,
                            int32_t argc) {
    std::vector<RefPtr<Value>> keys;
    if (!FindPath(node, keys)) return false;
    // Deeper than the replay follows: its walk would stop half way, with
    // the stamps' nodes above made.
    if (keys.size() - 1 > static_cast<size_t>(kMaxJournalDepth)) return false;
    const Value& key = *keys.back();
    const auto appendOperation = [&](Value& out) {
        if (prefix != 0) out.AppendInt(prefix);
        out.AppendInt(code);
        out.AppendValue(&key);
        for (int32_t i = 0; i < argc; ++i) out.AppendValue(args[i]);
    };

    const uint32_t now = client_->GetServerTimeNow();
    // An edit the replay may refuse is tried first on a copy of what it
    // touches (the node alone, or its parent for the operations that change
    // the parent): a refused replay would leave its first steps applied.
    if (MayRefuseEdit(prefix, code)) {
        Value operation;
        appendOperation(operation);
        Value* parent = node->GetParent();
        const Value* metaParent = working_.FindMember("meta");
        for (size_t i = 0; i + 1 < keys.size() && metaParent != nullptr; ++i)
            metaParent = PeekMember(*metaParent, *keys[i]);
        Value scratchData, scratchMeta;
        const bool wholeParent = code == static_cast<int32_t>(JournalCode::kRename) ||
                                 (prefix == kJournalMergePrefix && IsSetFamilyCode(code));
        if (wholeParent) {
            scratchData.SetAsValue(parent);
            scratchMeta.SetAsValue(metaParent);
        } else {
            MakeContainerLike(*parent, scratchData);
            SlotOf(scratchData, key)->SetAsValue(node);
            if (metaParent != nullptr) {
                MakeContainerLike(*metaParent, scratchMeta);
                if (const Value* stamp = PeekMember(*metaParent, key); stamp != nullptr)
                    SlotOf(scratchMeta, key)->SetAsValue(stamp);
            }
        }
        if (!ReplayJournal(scratchData, scratchMeta, now, operation)) return false;
    }

    Value program;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        program.AppendInt(static_cast<int32_t>(JournalCode::kPush));
        program.AppendValue(keys[i].Get());
    }
    appendOperation(program);
    if (keys.size() > 1) {
        program.AppendInt(static_cast<int32_t>(JournalCode::kPopMany));
        program.AppendInt(static_cast<int32_t>(keys.size() - 1));
    }
    if (!ReplayJournal(*working_.GetMemberByString("data"), *working_.GetMemberByString("meta"), now,
                       program)) {
        Gantry::WarningPrint("Orbwire: an edit that replayed on its copy failed on the store\n");
        return false;
    }
    Value* local = file_->GetData()->GetMemberByString("local");
    if (!local->IsArray()) local->SetAsValue(nullptr);
    // The program's elements move over: it is dropped next.
    local->TakeElementsFrom(program);
    unsaved_ = true;
    return true;
}

bool LocalDataStore::Set(Value* node, SetKind kind, const Value* value) {
    if (node == nullptr || value == nullptr || !IsValidSetKind(kind)) return false;
    Value extra;
    const Value* args[2] = {value, &extra};
    int32_t argc = 1;
    if (kind == SetKind::kIfUnchanged) {
        extra.SetAsUInt(StructuralHash(*node));
        argc = 2;
    } else if (kind == SetKind::kIfNewer) {
        extra.SetAsUInt(client_->GetServerTimeNow());
        argc = 2;
    }
    return Record(node, 0, CodeOf(kind), args, argc);
}

bool LocalDataStore::SetMerged(Value* node, SetKind kind, const Value* object) {
    if (node == nullptr || object == nullptr || !object->IsObject() || !IsValidSetKind(kind)) return false;
    Value extra;
    const Value* args[2] = {object, &extra};
    int32_t argc = 1;
    if (kind == SetKind::kIfUnchanged) {
        extra.SetAsUInt(StructuralHash(*node));
        argc = 2;
    } else if (kind == SetKind::kIfNewer) {
        extra.SetAsUInt(client_->GetServerTimeNow());
        argc = 2;
    }
    return Record(node, kJournalMergePrefix, CodeOf(kind), args, argc);
}

bool LocalDataStore::SetInt(Value* node, SetKind kind, int32_t value) {
    Value v;
    v.SetAsInt(value);
    return Set(node, kind, &v);
}

bool LocalDataStore::SetFloat(Value* node, SetKind kind, float value) {
    Value v;
    v.SetAsFloat(value);
    return Set(node, kind, &v);
}

bool LocalDataStore::SetUInt(Value* node, SetKind kind, uint32_t value) {
    Value v;
    v.SetAsUInt(value);
    return Set(node, kind, &v);
}

bool LocalDataStore::SetBool(Value* node, SetKind kind, bool value) {
    Value v;
    v.SetAsBool(value);
    return Set(node, kind, &v);
}

bool LocalDataStore::SetString(Value* node, SetKind kind, const char* value) {
    Value v;
    v.SetAsString(value);
    return Set(node, kind, &v);
}

bool LocalDataStore::SetStringWithLength(Value* node, SetKind kind, const char* text, size_t length) {
    Value v;
    v.SetAsString(text, length);
    return Set(node, kind, &v);
}

bool LocalDataStore::ApplyUnary(Value* node, EditKind kind) {
    if (node == nullptr || !IsValidEditKind(kind) || !IsUnary(kind)) return false;
    return Record(node, 0, CodeOf(kind), nullptr, 0);
}

bool LocalDataStore::Apply(Value* node, EditKind kind, const Value* value) {
    if (node == nullptr || value == nullptr || !IsValidEditKind(kind) || !FitsChange(kind, *value))
        return false;
    if (kind == EditKind::kRemoveAllEqual || kind == EditKind::kRemoveFirstEqual) {
        Value hash;
        hash.SetAsUInt(StructuralHash(*value));
        const Value* args[1] = {&hash};
        return Record(node, 0, CodeOf(kind), args, 1);
    }
    const Value* args[1] = {value};
    return Record(node, 0, CodeOf(kind), args, 1);
}

bool LocalDataStore::ApplyInt(Value* node, EditKind kind, int32_t value) {
    if (!AcceptsWholeNumber(kind)) return false;
    Value v;
    v.SetAsInt(value);
    return Apply(node, kind, &v);
}

bool LocalDataStore::ApplyUInt(Value* node, EditKind kind, uint32_t value) {
    if (!AcceptsWholeNumber(kind)) return false;
    Value v;
    v.SetAsUInt(value);
    return Apply(node, kind, &v);
}

bool LocalDataStore::ApplyFloat(Value* node, EditKind kind, float value) {
    using K = EditKind;
    if (!Accepts({K::kAdd, K::kMultiply, K::kModulo, K::kAddPerSecond, K::kPrepend, K::kAppend,
                  K::kRemoveAllEqual, K::kRemoveFirstEqual, K::kRename},
                 kind))
        return false;
    Value v;
    v.SetAsFloat(value);
    return Apply(node, kind, &v);
}

bool LocalDataStore::ApplyBool(Value* node, EditKind kind, bool value) {
    using K = EditKind;
    if (!Accepts({K::kPrepend, K::kAppend, K::kRemoveAllEqual, K::kRemoveFirstEqual, K::kAndBool, K::kOrBool,
                  K::kXorBool},
                 kind))
        return false;
    Value v;
    v.SetAsBool(value);
    return Apply(node, kind, &v);
}

bool LocalDataStore::ApplyString(Value* node, EditKind kind, const char* value) {
    using K = EditKind;
    if (value == nullptr || !Accepts({K::kAppendText, K::kPrepend, K::kAppend, K::kRemoveAllEqual,
                                      K::kRemoveFirstEqual, K::kRename},
                                     kind))
        return false;
    Value v;
    v.SetAsString(value);
    return Apply(node, kind, &v);
}

bool LocalDataStore::AppendLimited(Value* node, EditKind kind, const Value* value, int32_t maximum) {
    if (node == nullptr || value == nullptr || kind != EditKind::kAppendLimited) return false;
    Value limit;
    limit.SetAsInt(maximum);
    const Value* args[2] = {value, &limit};
    return Record(node, 0, CodeOf(kind), args, 2);
}

}  // namespace Orbwire
