// The online user's cloud documents for the engine: the user's own documents
// ("save", "save2" and the others the catalogue of cloud object kinds names)
// and other players' documents, each handed out as one UserData_Orbwire that
// the service keeps until it goes. The user's own documents travel with the
// user's synchronisation; Refresh and RefreshBatch exchange other players'.
#pragma once

#include <map>
#include <memory>

#include "OrbwireAPI/Public/CloudObject.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/IServiceData.h"
#include "engine/services/ServiceInterfaces.h"

namespace Orbwire {
class Client;
class User;
}  // namespace Orbwire

class UserData_Orbwire;

// Answers one Refresh: only the result carrying its own ticket, then leaves.
class CloudRefreshListener final : public Orbwire::ICloudObjectsListener {
public:
    CloudRefreshListener(const Gantry::CloudRefreshCallback& callback, Gantry::User* user,
                         Gantry::IServiceData* document)
        : callback_(callback), user_(user), document_(document) {}
    void OnCloudObjectsResult(Orbwire::CloudObjects* objects, int32_t ticket, Orbwire::CloudObjectsCode code,
                              const char* message) override;
    int32_t* GetRequestIdSlot() { return &requestId_; }

private:
    Gantry::CloudRefreshCallback callback_;
    Gantry::User* user_;
    Gantry::IServiceData* document_;
    int32_t requestId_ = 0;
};

class CloudBatchRefreshListener final : public Orbwire::ICloudObjectsListener {
public:
    CloudBatchRefreshListener(const Gantry::CloudBatchRefreshCallback& callback, Gantry::User* user)
        : callback_(callback), user_(user) {}
    void OnCloudObjectsResult(Orbwire::CloudObjects* objects, int32_t ticket, Orbwire::CloudObjectsCode code,
                              const char* message) override;
    int32_t* GetRequestIdSlot() { return &requestId_; }

private:
    Gantry::CloudBatchRefreshCallback callback_;
    Gantry::User* user_;
    int32_t requestId_ = 0;
};

class CloudService_Orbwire final : public Gantry::ICloudService {
public:
    explicit CloudService_Orbwire(Orbwire::Client* client);
    ~CloudService_Orbwire() override;

    const Gantry::AsciiString& GetProviderName() const override;

    Gantry::IServiceData* GetDocument(Gantry::User* user, const char* name) override;
    Gantry::IServiceData* GetDocumentOfUser(Gantry::User* user, Gantry::IFriendUser* other,
                                            const char* name) override;
    void Refresh(Gantry::User* user, Gantry::IServiceData* document,
                 const Gantry::CloudRefreshCallback& done) override;
    void RefreshBatch(Gantry::User* user, Gantry::IServiceData* const* documents, int32_t count,
                      const Gantry::CloudBatchRefreshCallback& done) override;

    size_t GetCachedDocumentCount() const { return documents_.size(); }

private:
    // The user's cloud objects with a reference for the caller, or null.
    Orbwire::RefPtr<Orbwire::CloudObjects> CloudObjectsOf(Gantry::User* user) const;
    // The adapter of a store just looked up (its reference is handed over).
    Gantry::IServiceData* AdapterFor(Orbwire::LocalDataStore* adopted);

    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<Orbwire::CloudObjectProvider> cloudObjects_;
    std::map<Orbwire::LocalDataStore*, std::unique_ptr<UserData_Orbwire>>
        documents_;  // a reference on each key
};

// The library user of an engine user (its "Orbwire" component's), or null.
Orbwire::User* LibraryUserOf(Gantry::User* user);
