// The online user's cloud documents, bank and change notifications as the
// player-state saves use them. The online providers plug their adapters in at
// start-up; tests plug in in-memory fakes. A missing service reads as null and
// the save steps that need it are skipped.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/events/Delegate.h"

namespace Tunemoor {

namespace GameServices {

// One cloud data object: a flat set of keys holding an integer or a text.
// Commit writes the changes to the local copy; the next sync point sends them.
class CloudDocument {
public:
    virtual ~CloudDocument() = default;
    virtual bool IsNumber(const char* key) const = 0;
    virtual bool IsString(const char* key) const = 0;
    // The integer of a number member, else the default.
    virtual int32_t GetInt(const char* key, int32_t defaultValue) const = 0;
    // The text of a text member, else the empty text.
    virtual std::string GetString(const char* key) const = 0;
    virtual void SetString(const char* key, const char* value) = 0;
    virtual void SetInt(const char* key, int32_t value) = 0;
    virtual void Commit() = 0;
};

using UserChangeListener = Gantry::Delegate0<void>;

// The primary signed-in user.
class CloudUser {
public:
    virtual ~CloudUser() = default;
    // The named value ("owid" is the online id), or null.
    virtual const char* GetValue(const char* name) const = 0;
    virtual void BeginTransaction() = 0;
    virtual void EndTransaction() = 0;
    // Listeners are called when the user's online state changed.
    virtual void AddChangeListener(const UserChangeListener& listener) = 0;
    virtual void RemoveChangeListener(const UserChangeListener& listener) = 0;
    virtual bool IsGuest() const = 0;
};

class CloudService {
public:
    virtual ~CloudService() = default;
    // The user's document of that name, or null. The service keeps it.
    virtual CloudDocument* GetDocument(CloudUser* user, const char* name) = 0;
};

class BankService {
public:
    virtual ~BankService() = default;
    // Adds the delta to the currency and answers the new balance; a zero
    // delta only reads. False when the user or the currency is unknown.
    virtual bool Adjust(CloudUser* user, const char* currency, int32_t delta, int32_t& balance) = 0;
};

CloudUser* GetPrimaryUser();
void SetPrimaryUser(CloudUser* user);
CloudService* GetCloudService();
void SetCloudService(CloudService* service);
BankService* GetBankService();
void SetBankService(BankService* service);

}  // namespace GameServices

}  // namespace Tunemoor
