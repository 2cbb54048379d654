// A document the service keeps for a player and the game may change while
// offline: the last copy the service sent (the base) plus a journal of the
// game's edits. Readers see the working copy, the base with the journal
// replayed; a new base from the service gets the journal replayed again, so
// offline changes survive a refresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"
#include "engine/core/DataEditKinds.h"

namespace Orbwire {

class Client;
class CloudObjectTransaction;
class LocalDataStore;

// The edit kinds, by the numbers scripts and the engine pass.
using SetKind = Gantry::DataSetKind;
using EditKind = Gantry::DataChangeKind;

class IDataStoreListener : public RefCounted {};

class LocalDataStore : public RefCounted {
public:
    // Loads the store's file from the user's folder at once; a saved base
    // is taken up again (Rebase).
    LocalDataStore(Client* client, IUser* user, std::string name, std::string key, bool tracked);

    virtual void AddListener(IDataStoreListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IDataStoreListener* l) { listeners_.Remove(l); }
    // The working copy's "data", reference added.
    virtual Value* GetData();
    // Every edit takes a node inside GetData's tree (not the root) and is
    // true when it was applied to the working copy and recorded; a false
    // edit changes nothing.
    virtual bool SetMerged(Value* node, SetKind kind, const Value* object);
    virtual bool Set(Value* node, SetKind kind, const Value* value);
    virtual bool SetInt(Value* node, SetKind kind, int32_t value);
    virtual bool SetFloat(Value* node, SetKind kind, float value);
    virtual bool SetUInt(Value* node, SetKind kind, uint32_t value);
    virtual bool SetBool(Value* node, SetKind kind, bool value);
    virtual bool SetString(Value* node, SetKind kind, const char* value);
    virtual bool SetStringWithLength(Value* node, SetKind kind, const char* text, size_t length);
    virtual bool ApplyUnary(Value* node, EditKind kind);
    virtual bool Apply(Value* node, EditKind kind, const Value* value);
    virtual bool ApplyInt(Value* node, EditKind kind, int32_t value);
    virtual bool ApplyFloat(Value* node, EditKind kind, float value);
    virtual bool ApplyUInt(Value* node, EditKind kind, uint32_t value);
    virtual bool ApplyBool(Value* node, EditKind kind, bool value);
    virtual bool ApplyString(Value* node, EditKind kind, const char* value);
    virtual bool AppendLimited(Value* node, EditKind kind, const Value* value, int32_t maximum);
    virtual bool Save();

    // A new base from the service; the in-flight edits and the journal are
    // replayed on it, and one that no longer replays is dropped.
    void Rebase(const Value& serverObject);
    bool HasPendingEdits() const;
    // Moves the journal behind the edits already in flight, saves the file
    // without them, and returns them all for the owner's request. They live
    // in memory only: a request that fails sends them again with the next
    // one, a process that ends before the answer drops them.
    const Value& MoveJournalToInFlight();
    // The answer came.
    void ClearInFlight() { inFlight_.SetAsValue(nullptr); }
    // The compacted journal as a transaction (one reference) for the group
    // of that id, or null. The file is written at once, keeping the journal
    // as handed to the group until SettleHandedJournal.
    CloudObjectTransaction* TakePendingEdits(uint32_t groupId);
    // Once the transaction lists are written: a handed journal whose group is
    // listed is dropped, one whose group is not is pending again. The file is
    // written when it changed.
    void SettleHandedJournal(const std::function<bool(uint32_t)>& isGroupListed);

    bool IsTracked() const { return tracked_; }
    uint32_t GetCrc() const { return crc_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetKey() const { return key_; }
    const Value& GetWorking() const { return working_; }
    const Value& GetBase() const { return base_; }
    const Value& GetInFlight() const { return inFlight_; }
    // The journal waiting in the file (null when empty).
    const Value& GetJournal() const;
    const std::string& GetPath() const { return file_->GetPath(); }

    // SHA-1 of name "_" key in hexadecimal, then ".json".
    static std::string FileNameOf(const std::string& name, const std::string& key);

protected:
    ~LocalDataStore() override;

private:
    // Builds the program for one edit, tries it on a copy of what it
    // touches, then replays it on the working copy and records it.
    bool Record(Value* node, int32_t prefix, int32_t code, const Value* const* args, int32_t argc);
    bool FindPath(Value* node, std::vector<RefPtr<Value>>& keys);
    bool ReplayOnWorkingCopy(const Value& journal);

    ListenerSet<IDataStoreListener> listeners_;
    Client* client_;
    RefPtr<IUser> user_;
    RefPtr<DataFile> file_;
    bool tracked_;
    Value base_;
    Value working_;
    Value inFlight_;
    std::string name_;
    std::string key_;
    uint32_t crc_ = 0;
    // The file's content changed since it was loaded or saved.
    bool unsaved_ = false;
};

}  // namespace Orbwire
