/*
 * Turns changes to a user's data into objects that can be applied to a JSON-like document and
 * written to or read back from a file. Metadata, count and cloud object transactions reach their
 * place in the document through member lookups that create what they pass. A group applies its
 * transactions in order and undoes the earlier ones when one is refused; its id is how later steps
 * find it again. A list keeps groups in order beside an index by id, is filled from its data file
 * by Load, and reaches the disk only through Save.
 */
#include "OrbwireAPI/Public/Transaction.h"

#include <cstdio>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/Journal.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"

namespace Orbwire {

namespace {

// The four names are the type written to JSON, the section of the user data, the entry's id member
// and the member holding the number. A bank change for "gold" therefore edits bank.gold.qty. The
// type names must match those tested in TransactionGroup::FromJSON, or a saved transaction is
// skipped when it is read back.
constexpr CountTransaction::Layout kInventoryLayout{"inventory", "inventory", "catalogueId", "count"};
constexpr CountTransaction::Layout kBankLayout{"bank", "bank", "currencyId", "qty"};
// Serialised in the singular while it changes the plural section.
constexpr CountTransaction::Layout kAchievementLayout{"achievement", "achievements", "achievementId",
                                                      "progress"};

// Copies by length, so a zero byte inside the text does not cut it short. A missing value and one
// that is not text both give the empty string.
std::string TransactionTextOf(const Value* v) {
    if (v == nullptr || !v->IsString()) return std::string();
    size_t length = 0;
    const char* text = v->AsString(&length);
    return std::string(text, length);
}

// "a.b" is "a" then "b"; "a..b" keeps the empty name; a final "." adds none.
std::vector<std::string> SplitPath(const std::string& path) {
    // An empty path gives no names, and Follow then stays on the node it started from. For "a.b"
    // the first pass pushes "a" and moves start to 2; the second finds no dot and pushes "b".
    std::vector<std::string> names;
    size_t start = 0;
    while (true) {
        const size_t dot = path.find('.', start);
        if (dot == std::string::npos) {
            if (start < path.size()) names.push_back(path.substr(start));
            break;
        }
        names.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
    return names;
}

// A name that is not there yet is created on the way, so the caller gets a null value to fill in.
Value* Follow(Value& from, const std::vector<std::string>& names) {
    Value* node = &from;
    for (const std::string& name : names) node = node->GetMemberByString(name);
    return node;
}

}  // namespace

// ---- metadata ---------------------------------------------------------------

MetaDataTransaction::MetaDataTransaction(Client* client, std::string keyPath, std::string value)
    : Transaction(client), keyPath_(std::move(keyPath)), value_(std::move(value)) {}

// With keyPath_ "a.b" this leads to metaData.a.b. It returns a null pointer only for an empty
// path, which Apply and Revert rule out before calling.
Value* MetaDataTransaction::Reach(Value& data) const {
    if (keyPath_.empty()) return nullptr;
    return Follow(*data.GetMemberByString("metaData"), SplitPath(keyPath_));
}

// Only text or a null member may be replaced; finding a number or an object there refuses the
// change, and the group then undoes its earlier ones. An empty path succeeds without touching the
// data.
bool MetaDataTransaction::Apply(Value& data) {
    if (keyPath_.empty()) return true;
    Value* member = Reach(data);
    if (!member->IsString() && !member->IsNull()) return false;
    // Taken before the write below, which destroys the old text that Revert needs.
    if (member->IsString()) lastValue_ = TransactionTextOf(member);
    member->SetAsString(value_.data(), value_.size());
    return true;
}

// Writes lastValue_ over the member, under the same type rule as Apply. False means that nothing
// was written.
bool MetaDataTransaction::Revert(Value& data) {
    if (keyPath_.empty()) return false;
    Value* member = Reach(data);
    if (!member->IsString() && !member->IsNull()) return false;
    member->SetAsString(lastValue_.data(), lastValue_.size());
    return true;
}

// A member that is missing or not text leaves its field as it was.
void MetaDataTransaction::FromJSON(const Value& value) {
    if (!value.IsObject()) return;
    if (const Value* v = value.FindMember("obj"); v != nullptr && v->IsString())
        keyPath_ = TransactionTextOf(v);
    if (const Value* v = value.FindMember("value"); v != nullptr && v->IsString())
        value_ = TransactionTextOf(v);
    if (const Value* v = value.FindMember("lastValue"); v != nullptr && v->IsString())
        lastValue_ = TransactionTextOf(v);
}

// The lastValue written here is the one the latest Apply found, so it reflects the data the
// transaction was last applied to.
void MetaDataTransaction::ToJSON(Value& value) const {
    value.GetMemberByString("type")->SetAsString("metaData");
    value.GetMemberByString("obj")->SetAsString(keyPath_.data(), keyPath_.size());
    value.GetMemberByString("op")->SetAsString("set");
    value.GetMemberByString("value")->SetAsString(value_.data(), value_.size());
    value.GetMemberByString("lastValue")->SetAsString(lastValue_.data(), lastValue_.size());
}

// ---- counts -----------------------------------------------------------------

InventoryTransaction::InventoryTransaction(Client* client) : CountTransaction(client, kInventoryLayout) {}
BankTransaction::BankTransaction(Client* client) : CountTransaction(client, kBankLayout) {}
AchievementTransaction::AchievementTransaction(Client* client)
    : CountTransaction(client, kAchievementLayout) {}

// Absent entries come back as null, which is how Apply and Revert recognise an id the section does
// not have yet.
Value& CountTransaction::Entry(Value& data) const {
    return *data.GetMemberByString(layout_.section)->GetMemberByString(id_);
}

// Adds delta_ to the entry's number and refuses a result below zero: 3 with a delta of -5 gives
// -2, so the 3 stays and the group rolls back. An empty id or a zero delta succeeds as a change of
// nothing.
bool CountTransaction::Apply(Value& data) {
    if (id_.empty() || delta_ == 0) return true;
    Value& entry = Entry(data);
    // A new entry starts from zero, so a first change of 5 leaves 5.
    if (entry.IsNull()) {
        entry.GetMemberByString(layout_.idMember)->SetAsString(id_.data(), id_.size());
        entry.GetMemberByString("ts")->SetAsInt(0);
        entry.GetMemberByString(layout_.amount)->SetAsInt(0);
    }
    Value* amount = entry.GetMemberByString(layout_.amount);
    // The sum is taken in 64 bits because two 32-bit numbers can overflow. 2147483647 plus 1
    // becomes 2147483648 here and is then capped to INT32_MAX.
    const int64_t next = static_cast<int64_t>(amount->AsInt(0)) + delta_;
    if (next < 0) return false;
    amount->SetAsInt(next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next));
    return true;
}

// Takes delta_ away again, so a delta of -5 adds 5. False means there was no change to undo; the
// group's rollback does not look at the result.
bool CountTransaction::Revert(Value& data) {
    if (id_.empty() || delta_ == 0) return false;
    Value& entry = Entry(data);
    if (entry.IsNull()) return true;
    Value* amount = entry.GetMemberByString(layout_.amount);
    const int64_t next = static_cast<int64_t>(amount->AsInt(0)) - delta_;
    // Unlike Apply, this clamps at zero instead of refusing: undoing 5 from 3 stores 0.
    amount->SetAsInt(next < 1 ? 0 : (next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next)));
    return true;
}

// The number may be negative, as spending is stored as a negative addition. Fields without a
// usable member keep their value.
void CountTransaction::FromJSON(const Value& value) {
    if (!value.IsObject()) return;
    if (const Value* v = value.FindMember("obj"); v != nullptr && v->IsString()) id_ = TransactionTextOf(v);
    if (const Value* v = value.FindMember("value"); v != nullptr && v->IsNumber()) delta_ = v->AsInt(0);
}

void CountTransaction::ToJSON(Value& value) const {
    value.GetMemberByString("type")->SetAsString(layout_.type);
    value.GetMemberByString("obj")->SetAsString(id_.data(), id_.size());
    value.GetMemberByString("op")->SetAsString("add");
    value.GetMemberByString("value")->SetAsInt(delta_);
}

// ---- cloud objects ----------------------------------------------------------

CloudObjectTransaction::CloudObjectTransaction(Client* client, std::string ownerId, std::string objectId,
                                               const Value* journal)
    : Transaction(client), ownerId_(std::move(ownerId)), objectId_(std::move(objectId)) {
    journal_.SetAsValue(journal);
}

// Replays the journal onto the object's data and meta members, found under the owner and then
// along the dotted object id. A replay that fails is only printed: the result is still true, so it
// does not make the group undo its other changes.
bool CloudObjectTransaction::Apply(Value& data) {
    Value* node = data.GetMemberByString("cloudObjectData")->GetMemberByString(ownerId_);
    node = Follow(*node, SplitPath(objectId_));
    // Without a client the replay gets time 0.
    const uint32_t now = client_ != nullptr ? client_->GetServerTimeNow() : 0;
    if (!ReplayJournal(*node->GetMemberByString("data"), *node->GetMemberByString("meta"), now, journal_))
        Gantry::DebugPrint("Failed to apply %s\n", journal_.ToJson().c_str());
    return true;
}

// Expects "obj" as an array of owner id, then object id. Without such an array nothing is read,
// not even the journal.
void CloudObjectTransaction::FromJSON(const Value& value) {
    if (!value.IsObject()) return;
    const Value* obj = value.FindMember("obj");
    if (obj == nullptr || !obj->IsArray()) return;
    // The cast only gives access to the counting and indexing calls; the list is not changed
    // through it.
    Value& ids = const_cast<Value&>(*obj);
    if (ids.GetMemberCount() > 0 && ids.GetMemberAt(0)->IsString())
        ownerId_ = TransactionTextOf(ids.GetMemberAt(0));
    if (ids.GetMemberCount() > 1 && ids.GetMemberAt(1)->IsString())
        objectId_ = TransactionTextOf(ids.GetMemberAt(1));
    journal_.SetAsValue(value.FindMember("value"));
}

// The two ids are appended, so the value passed in must be fresh; ids already in "obj" would stay
// in front and be read back instead.
void CloudObjectTransaction::ToJSON(Value& value) const {
    value.GetMemberByString("type")->SetAsString("cloudObject");
    Value* obj = value.GetMemberByString("obj");
    obj->AppendString(ownerId_.c_str());
    obj->AppendString(objectId_.c_str());
    value.GetMemberByString("op")->SetAsString("update");
    value.GetMemberByString("value")->SetAsValue(&journal_);
}

// ---- groups -----------------------------------------------------------------

TransactionGroup::TransactionGroup(Client* client) : client_(client), id_(RandomNext()) {
    // Called here as well as in Add, so a charge being recorded at creation is held even by a
    // group that stays empty.
    HoldScriptCharge();
}

void TransactionGroup::Add(Transaction* transaction) {
    if (transaction == nullptr) return;
    transactions_.emplace_back(transaction);
    HoldScriptCharge();
}

// Keeps shared ownership of the charge the script VM is recording, if there is one, in step with
// the group's transactions.
void TransactionGroup::HoldScriptCharge() {
    LuaVM* vm = client_ != nullptr ? client_->GetLuaVM() : nullptr;
    if (vm == nullptr) return;
    // Only the last held charge is compared, which is enough to store a run of additions under one
    // charge once. Charges A, A, B, A leave A, B, A.
    std::shared_ptr<LuaVM::RecordedCharge> charge = vm->TakeRecordingCharge();
    if (charge && (scriptCharges_.empty() || scriptCharges_.back() != charge))
        scriptCharges_.push_back(std::move(charge));
}

// All or nothing: when a transaction refuses, those before it are reverted and the caller gets
// false.
bool TransactionGroup::Apply(Value& data) {
    for (size_t i = 0; i < transactions_.size(); ++i) {
        if (transactions_[i]->Apply(data)) continue;
        // Runs backwards from the one before the refusal, since later changes build on earlier
        // ones. If two transactions set the same key from "x" to "y" to "z" and the third fails,
        // undoing the second gives "y" and the first then gives "x".
        for (size_t j = i; j-- > 0;) transactions_[j]->Revert(data);
        return false;
    }
    return true;
}

void TransactionGroup::ToJSON(Value& value) const {
    Value* list = value.GetMemberByString("transactionals");
    // Clears what the value held, so that writing into a used value does not append to an old
    // list.
    list->SetAsValue(nullptr);
    for (const RefPtr<Transaction>& t : transactions_) {
        // Fresh for each transaction, because a cloud object appends its ids to whatever is
        // already there.
        Value item;
        t->ToJSON(item);
        list->AppendValue(&item);
    }
    if (transactions_.empty()) {
        // An empty group still serialises its list as an array.
        Value empty;
        list->AppendValue(&empty);
        list->RemoveLast();
    }
    value.GetMemberByString("id")->SetAsUInt(id_);
}

// Adds the listed transactions to those the group already holds. Entries of an unknown type are
// left out, and TransactionList::Load finds them by comparing counts.
void TransactionGroup::FromJSON(const Value& value) {
    if (!value.IsObject()) return;
    if (const Value* list = value.FindMember("transactionals"); list != nullptr && list->IsArray()) {
        Value& items = const_cast<Value&>(*list);
        for (int32_t i = 0; i < items.GetMemberCount(); ++i) {
            const Value* item = items.GetMemberAt(i);
            const Value* type = item->FindMember("type");
            if (!item->IsObject() || type == nullptr || type->IsNull()) continue;
            const std::string kind = TransactionTextOf(type);
            RefPtr<Transaction> t;
            if (kind == "achievement") {
                t = new AchievementTransaction(client_);
            } else if (kind == "bank") {
                t = new BankTransaction(client_);
            } else if (kind == "inventory") {
                t = new InventoryTransaction(client_);
            } else if (kind == "metaData") {
                t = new MetaDataTransaction(client_);
            } else if (kind == "cloudObject") {
                t = new CloudObjectTransaction(client_);
            } else {
                continue;
            }
            // Filled before it is added; the group takes its own reference, so the local one can
            // go at the end of the pass.
            t->FromJSON(*item);
            Add(t.Get());
        }
    }
    // The stored id replaces the random one from construction, so replies about a group sent
    // before a restart still match. Without a number the random id stays.
    if (const Value* id = value.FindMember("id"); id != nullptr && id->IsNumber()) id_ = id->AsUInt(0);
}

// ---- lists ------------------------------------------------------------------

TransactionList::TransactionList(Client* client, std::string path)
    : client_(client), file_(new DataFile(client, std::move(path))) {}

// Replaces the groups with those in the file. If the file cannot be loaded, the groups in memory
// stay as they are and the result is false; true means only that the file was read, even if it
// held no list.
bool TransactionList::Load() {
    if (!file_->Load()) {
        if (file_->WasDamaged()) ReportUnreadGroups();
        return false;
    }
    groups_.clear();
    index_.clear();
    Value* items = file_->GetData();
    if (!items->IsArray()) {
        // Null is simply a list with nothing in it yet, so it gets no warning.
        if (!items->IsNull())
            Gantry::WarningPrint("Orbwire: %s holds no list of transaction groups; none of it will be sent\n",
                                 file_->GetPath().c_str());
        return true;
    }
    int32_t skipped = 0;
    for (int32_t i = 0; i < items->GetMemberCount(); ++i) {
        RefPtr<TransactionGroup> group = new TransactionGroup(client_);
        const Value& item = *items->GetMemberAt(i);
        group->FromJSON(item);
        const Value* listed = item.IsObject() ? item.FindMember("transactionals") : nullptr;
        // What was listed minus what the group kept is what was dropped: 3 listed and 2 kept adds
        // 1.
        if (listed != nullptr && listed->IsArray())
            skipped += listed->GetMemberCount() - static_cast<int32_t>(group->GetCount());
        Add(group.Get());
    }
    if (skipped > 0)
        Gantry::WarningPrint("Orbwire: %s: %d transactions of no known kind were dropped\n",
                             file_->GetPath().c_str(), skipped);
    return true;
}

void TransactionList::ReportUnreadGroups() const {
    // The text up to the damage still shows how many groups were written;
    // a file moved aside unread is read for that a piece at a time.
    constexpr const char* kGroupMarker = "\"transactionals\"";
    // ToJSON writes the marker once for each group, so counting markers counts groups. A negative
    // count means that it could not be told.
    int64_t groups = 0;
    if (file_->WasMovedAside()) {
        groups = file_->CountInDamagedCopy(kGroupMarker);
    } else {
        const std::string& text = file_->GetDamagedText();
        for (size_t at = text.find(kGroupMarker); at != std::string::npos;
             at = text.find(kGroupMarker, at + 1))
            ++groups;
    }
    const std::string& copy = file_->GetDamagedCopy();
    const char* kept = copy.empty() ? "no copy of them could be kept" : "they are kept in ";
    if (groups < 0) {
        Gantry::WarningPrint(
            "Orbwire: %s: its transaction groups (how many, its bytes cannot tell) will not be sent; "
            "%s%s\n",
            file_->GetPath().c_str(), kept, copy.c_str());
        return;
    }
    Gantry::WarningPrint(
        "Orbwire: %s: %lld transaction group%s (as far as its text could be read) will not be sent; %s%s\n",
        file_->GetPath().c_str(), static_cast<long long>(groups), groups == 1 ? "" : "s", kept, copy.c_str());
}

// Rebuilds the file's whole document from groups_, so the file never has to be kept in step
// between saves.
bool TransactionList::Save() {
    Value* items = file_->GetData();
    items->SetAsValue(nullptr);
    Value item;
    for (const RefPtr<TransactionGroup>& g : groups_) {
        item.SetAsValue(nullptr);
        g->ToJSON(item);
        items->AppendValue(&item);
    }
    // Appending and removing one element leaves an empty array, where an untouched value would
    // stay null.
    if (groups_.empty()) {
        items->AppendInt(0);
        items->RemoveLast();
    }
    return file_->Save();
}

// The index stores a position in groups_, so both must change together. If an id is added twice,
// both groups stay listed and Find gives the later one.
void TransactionList::Add(TransactionGroup* group) {
    if (group == nullptr) return;
    groups_.emplace_back(group);
    index_[group->GetId()] = std::prev(groups_.end());
}

void TransactionList::AddFront(TransactionGroup* group) {
    if (group == nullptr) return;
    groups_.emplace_front(group);
    index_[group->GetId()] = groups_.begin();
}

// Removes the first entry holding this very pointer; another group with the same id does not
// match.
void TransactionList::Remove(TransactionGroup* group) {
    for (auto it = groups_.begin(); it != groups_.end(); ++it) {
        if (it->Get() != group) continue;
        // The id is read before the erase, which may release the last reference. The index entry
        // goes only if it points at this position, so removing an older group leaves a newer one
        // with the same id findable.
        auto indexed = index_.find(group->GetId());
        if (indexed != index_.end() && indexed->second == it) index_.erase(indexed);
        groups_.erase(it);
        return;
    }
}

// A negative count drops every group; a count above the size stops at the empty list. The file is
// written in either case.
void TransactionList::DropFront(int32_t count) {
    int32_t left = count < 0 ? static_cast<int32_t>(groups_.size()) : count;
    while (left-- > 0 && !groups_.empty()) Remove(groups_.front().Get());
    Save();
}

// The group comes back with an added reference that the caller must release, usually by adopting
// it into a RefPtr.
TransactionGroup* TransactionList::Find(uint32_t id) const {
    auto it = index_.find(id);
    if (it == index_.end()) return nullptr;
    TransactionGroup* group = it->second->Get();
    group->AddRef();
    return group;
}

}  // namespace Orbwire
