/*
 * Finds cloud documents and refreshes them on request, translating between engine users and
 * documents and the library's cloud objects and stores. A lookup goes from the engine user to its
 * library user, then to that user's cloud objects and the store, which AdapterFor wraps in an
 * adapter and caches. A refresh takes the way back from adapter to store and registers a one-shot
 * listener, which waits for the result with its own ticket, calls the engine back and removes
 * itself. Requests that cannot be sent call back at once with an error text.
 */
#include "providers/Provider_Orbwire/CloudService_Orbwire.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "engine/services/users/User.h"
#include "providers/Provider_Orbwire/FriendsService_Orbwire.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"
#include "providers/Provider_Orbwire/UserComponent_Orbwire.h"
#include "providers/Provider_Orbwire/UserData_Orbwire.h"

// The cast is unchecked, so whatever is registered under kOrbwireComponentName must be a
// UserComponent_Orbwire.
Orbwire::User* LibraryUserOf(Gantry::User* user) {
    if (user == nullptr) return nullptr;
    auto* component = static_cast<UserComponent_Orbwire*>(user->GetComponent(kOrbwireComponentName));
    return component != nullptr ? component->GetLibraryUser() : nullptr;
}

namespace {

// A null document, or one that is not a UserData_Orbwire, gives null here, which the refresh calls
// report as kInvalidObject.
Orbwire::LocalDataStore* StoreOf(Gantry::IServiceData* document) {
    auto* adapter = dynamic_cast<UserData_Orbwire*>(document);
    return adapter != nullptr ? adapter->GetStore() : nullptr;
}

}  // namespace

void CloudRefreshListener::OnCloudObjectsResult(Orbwire::CloudObjects* objects, int32_t ticket,
                                                Orbwire::CloudObjectsCode /*code*/, const char* message) {
    // The cloud objects can carry listeners of several requests at once, so a result with another
    // ticket is left for its own listener.
    if (ticket != requestId_) return;
    // The library's text: null on success, its own or the service's text on failure.
    Orbwire::RefPtr<CloudRefreshListener> keep(this);
    callback_.Invoke(user_, document_, message);
    // Removal can drop the last reference other than keep, which puts the deletion off until this
    // method returns.
    if (objects != nullptr) objects->RemoveListener(this);
}

// Works as the single refresh does, but one result answers for the whole batch, so the callback
// gets no document.
void CloudBatchRefreshListener::OnCloudObjectsResult(Orbwire::CloudObjects* objects, int32_t ticket,
                                                     Orbwire::CloudObjectsCode /*code*/,
                                                     const char* message) {
    if (ticket != requestId_) return;
    Orbwire::RefPtr<CloudBatchRefreshListener> keep(this);
    callback_.Invoke(user_, message);
    if (objects != nullptr) objects->RemoveListener(this);
}

CloudService_Orbwire::CloudService_Orbwire(Orbwire::Client* client) : client_(client) {
    if (client_ != nullptr)
        cloudObjects_ =
            Orbwire::RefPtr<Orbwire::CloudObjectProvider>::Adopt(client_->GetCloudObjectProvider());
}

CloudService_Orbwire::~CloudService_Orbwire() {
    // Each adapter goes before the reference on its store is released, so that an adapter does not
    // outlive the store it was built on.
    for (auto& entry : documents_) {
        entry.second.reset();
        entry.first->Release();
    }
    documents_.clear();
    cloudObjects_.Reset();
}

const Gantry::AsciiString& CloudService_Orbwire::GetProviderName() const {
    static const Gantry::AsciiString name(Provider_Orbwire::kName);
    return name;
}

Orbwire::RefPtr<Orbwire::CloudObjects> CloudService_Orbwire::CloudObjectsOf(Gantry::User* user) const {
    Orbwire::User* libraryUser = LibraryUserOf(user);
    if (libraryUser == nullptr || !cloudObjects_) return Orbwire::RefPtr<Orbwire::CloudObjects>();
    return Orbwire::RefPtr<Orbwire::CloudObjects>::Adopt(cloudObjects_->GetCloudObjects(libraryUser));
}

// The map is keyed by the store's address. The reference kept on each key stops that address from
// being reused for another store while its entry exists, and repeated lookups of one store give
// the same adapter.
Gantry::IServiceData* CloudService_Orbwire::AdapterFor(Orbwire::LocalDataStore* adopted) {
    if (adopted == nullptr) return nullptr;
    auto found = documents_.find(adopted);
    if (found != documents_.end()) {
        // The entry already holds a reference from the first lookup, so the one that came with
        // this lookup is given back; otherwise each repeat would leak one.
        adopted->Release();
        return found->second.get();
    }
    auto adapter = std::make_unique<UserData_Orbwire>(adopted);
    Gantry::IServiceData* result = adapter.get();
    documents_.emplace(adopted, std::move(adapter));
    return result;
}

// The result belongs to the service: callers must not delete it, and it becomes invalid when the
// service is destroyed.
Gantry::IServiceData* CloudService_Orbwire::GetDocument(Gantry::User* user, const char* name) {
    if (user == nullptr || name == nullptr) return nullptr;
    Orbwire::RefPtr<Orbwire::CloudObjects> objects = CloudObjectsOf(user);
    if (!objects) return nullptr;
    return AdapterFor(objects->GetObject(name));
}

Gantry::IServiceData* CloudService_Orbwire::GetDocumentOfUser(Gantry::User* user, Gantry::IFriendUser* other,
                                                              const char* name) {
    if (user == nullptr || other == nullptr || name == nullptr) return nullptr;
    Orbwire::RefPtr<Orbwire::CloudObjects> objects = CloudObjectsOf(user);
    if (!objects) return nullptr;
    // Another provider's friend record has no account here.
    const auto* friendRecord = dynamic_cast<const FriendUser_Orbwire*>(other);
    if (friendRecord == nullptr) return nullptr;
    return AdapterFor(objects->GetFriendObject(friendRecord->GetRecord(), name));
}

// The checks run in the order service, user, document, and the first that fails calls back before
// Refresh returns, with nothing sent.
void CloudService_Orbwire::Refresh(Gantry::User* user, Gantry::IServiceData* document,
                                   const Gantry::CloudRefreshCallback& done) {
    if (!IsActive()) {
        done.Invoke(user, document, kOffline);
        return;
    }
    Orbwire::RefPtr<Orbwire::CloudObjects> objects = CloudObjectsOf(user);
    if (!objects) {
        done.Invoke(user, document, kInvalidUser);
        return;
    }
    Orbwire::LocalDataStore* store = StoreOf(document);
    if (store == nullptr) {
        done.Invoke(user, document, kInvalidObject);
        return;
    }
    Orbwire::RefPtr<CloudRefreshListener> listener(new CloudRefreshListener(done, user, document));
    // The listener is added before the request so that it cannot miss the result. The request gets
    // the address of the listener's own ticket field, which OnCloudObjectsResult compares with.
    objects->AddListener(listener.Get());
    objects->RefreshObject(store, listener->GetRequestIdSlot());
}

void CloudService_Orbwire::RefreshBatch(Gantry::User* user, Gantry::IServiceData* const* documents,
                                        int32_t count, const Gantry::CloudBatchRefreshCallback& done) {
    if (!IsActive()) {
        done.Invoke(user, kOffline);
        return;
    }
    Orbwire::RefPtr<Orbwire::CloudObjects> objects = CloudObjectsOf(user);
    if (!objects) {
        done.Invoke(user, kInvalidUser);
        return;
    }
    std::vector<Orbwire::LocalDataStore*> stores;
    // One unusable document rejects the whole batch before anything is sent. A null array or a
    // count of 0 leaves the list empty, and the request still goes out with a count of 0.
    for (int32_t i = 0; i < count && documents != nullptr; ++i) {
        Orbwire::LocalDataStore* store = StoreOf(documents[i]);
        if (store == nullptr) {
            done.Invoke(user, kInvalidObject);
            return;
        }
        stores.push_back(store);
    }
    Orbwire::RefPtr<CloudBatchRefreshListener> listener(new CloudBatchRefreshListener(done, user));
    objects->AddListener(listener.Get());
    objects->UpdateObjects(stores.data(), static_cast<int32_t>(stores.size()), listener->GetRequestIdSlot());
}
