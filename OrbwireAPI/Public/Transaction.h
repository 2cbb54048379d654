// Changes to an account's game data as small records that apply themselves
// to a user data tree and undo themselves; groups of them are the unit that
// is stored, sent to the service and confirmed; lists keep groups on disk.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/LuaVM.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class Client;

class Transaction : public RefCounted {
public:
    explicit Transaction(Client* client) : client_(client) {}
    virtual bool Apply(Value& data) = 0;
    virtual bool Revert(Value& data) = 0;
    virtual void FromJSON(const Value& value) = 0;
    // Writes itself into an empty value as an object.
    virtual void ToJSON(Value& value) const = 0;

protected:
    ~Transaction() override = default;
    Client* client_;
};

// Sets a text of "metaData" by a dot-separated key path.
class MetaDataTransaction : public Transaction {
public:
    MetaDataTransaction(Client* client, std::string keyPath = std::string(),
                        std::string value = std::string());
    bool Apply(Value& data) override;
    bool Revert(Value& data) override;
    void FromJSON(const Value& value) override;
    void ToJSON(Value& value) const override;

    const std::string& GetKeyPath() const { return keyPath_; }
    const std::string& GetValue() const { return value_; }

private:
    // The member the path names, made on the way; null when the path is empty.
    Value* Reach(Value& data) const;

    std::string keyPath_;
    std::string value_;
    std::string lastValue_;
};

// Adds a signed amount to an entry of one section ("inventory", "bank",
// "achievements"); an amount never goes below 0.
class CountTransaction : public Transaction {
public:
    struct Layout {
        const char* type;      // the serialised "type"
        const char* section;   // the data's section member
        const char* idMember;  // the entry's id member
        const char* amount;    // the entry's amount member
    };

    CountTransaction(Client* client, const Layout& layout) : Transaction(client), layout_(layout) {}
    void SetItem(const std::string& id, int32_t delta) {
        id_ = id;
        delta_ = delta;
    }
    bool Apply(Value& data) override;
    bool Revert(Value& data) override;
    void FromJSON(const Value& value) override;
    void ToJSON(Value& value) const override;

    const std::string& GetId() const { return id_; }
    int32_t GetDelta() const { return delta_; }

private:
    Value& Entry(Value& data) const;

    Layout layout_;
    std::string id_;
    int32_t delta_ = 0;
};

class InventoryTransaction : public CountTransaction {
public:
    explicit InventoryTransaction(Client* client);
};

class BankTransaction : public CountTransaction {
public:
    explicit BankTransaction(Client* client);
};

class AchievementTransaction : public CountTransaction {
public:
    explicit AchievementTransaction(Client* client);
};

// A cloud object's journal of edits, replayed on the user data's copy of
// the object.
class CloudObjectTransaction : public Transaction {
public:
    CloudObjectTransaction(Client* client, std::string ownerId = std::string(),
                           std::string objectId = std::string(), const Value* journal = nullptr);
    bool Apply(Value& data) override;
    bool Revert(Value&) override { return true; }
    void FromJSON(const Value& value) override;
    void ToJSON(Value& value) const override;

    const std::string& GetOwnerId() const { return ownerId_; }
    const std::string& GetObjectId() const { return objectId_; }
    const Value& GetJournal() const { return journal_; }
    // Takes the journal's content instead of a copy; `journal` becomes null.
    void TakeJournal(Value& journal) { journal_.MoveContentFrom(journal); }

private:
    std::string ownerId_;
    std::string objectId_;
    Value journal_;
};

class TransactionGroup : public RefCounted {
public:
    // Takes a random id.
    explicit TransactionGroup(Client* client);

    // A null transaction is ignored.
    void Add(Transaction* transaction);
    // All or nothing: on a failure the earlier ones are reverted, newest first.
    bool Apply(Value& data);
    void ToJSON(Value& value) const;
    void FromJSON(const Value& value);

    uint32_t GetId() const { return id_; }
    void SetId(uint32_t id) { id_ = id; }
    size_t GetCount() const { return transactions_.size(); }
    Transaction* GetTransaction(size_t index) const { return transactions_[index].Get(); }

private:
    ~TransactionGroup() override = default;
    // A change a script records is charged to it while this group keeps it.
    void HoldScriptCharge();

    Client* client_;
    std::vector<RefPtr<Transaction>> transactions_;
    std::vector<std::shared_ptr<LuaVM::RecordedCharge>> scriptCharges_;
    uint32_t id_;
};

// Groups in order, kept in one file as a JSON array, oldest first.
class TransactionList : public RefCounted {
public:
    TransactionList(Client* client, std::string path);

    // False, list unchanged, when the file cannot be read.
    bool Load();
    bool Save();
    void Add(TransactionGroup* group);
    void AddFront(TransactionGroup* group);
    void Remove(TransactionGroup* group);
    // A negative count removes every group; then saves.
    void DropFront(int32_t count);
    // Reference added, or null.
    TransactionGroup* Find(uint32_t id) const;
    bool Contains(uint32_t id) const { return index_.count(id) != 0; }

    size_t GetCount() const { return groups_.size(); }
    const std::list<RefPtr<TransactionGroup>>& GetGroups() const { return groups_; }

private:
    ~TransactionList() override = default;
    // Says how many groups a damaged file held that will not be sent.
    void ReportUnreadGroups() const;

    Client* client_;
    RefPtr<DataFile> file_;
    std::list<RefPtr<TransactionGroup>> groups_;
    std::map<uint32_t, std::list<RefPtr<TransactionGroup>>::iterator> index_;
};

}  // namespace Orbwire
