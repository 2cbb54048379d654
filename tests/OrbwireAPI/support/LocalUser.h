// A library user reduced to what stores, cloud objects and the ledger ask of
// one: its folder's GUID, its account id and its token.
#pragma once

#include <string>

#include "support/UserStub.h"

namespace OrbwireTesting {

class LocalUser : public UserStub {
public:
    LocalUser(std::string guid, std::string orbwireId, std::string token = "token-1")
        : guid_(std::move(guid)), orbwireId_(std::move(orbwireId)), token_(std::move(token)) {}
    const char* GetAuthToken() const override { return token_.empty() ? nullptr : token_.c_str(); }
    const char* GetGUID() const override { return guid_.c_str(); }
    const char* GetOrbwireID() const override { return orbwireId_.empty() ? nullptr : orbwireId_.c_str(); }
    void SetOrbwireID(std::string id) { orbwireId_ = std::move(id); }

private:
    std::string guid_;
    std::string orbwireId_;
    std::string token_;
};

}  // namespace OrbwireTesting
