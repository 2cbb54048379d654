/*
 * Asks the online service's client whether this build is current and turns its answer into the
 * engine's update states and link; without a client, nothing is asked and no update is reported.
 */
#include "providers/Provider_Orbwire/VersionService_Orbwire.h"

#include "OrbwireAPI/Public/Client.h"
#include "config/Deployment.h"
#include "engine/services/UpdateLink.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"

const Gantry::AsciiString& VersionService_Orbwire::GetProviderName() const {
    static const Gantry::AsciiString name(Provider_Orbwire::kName);
    return name;
}

void VersionService_Orbwire::Check() {
    if (client_ != nullptr) client_->CheckForUpdate();
}

int32_t VersionService_Orbwire::GetUpdateState() {
    if (client_ == nullptr) return Gantry::kUpdateNone;
    switch (client_->GetUpdateState()) {
        case kServerOptional:
            return Gantry::kUpdateOptional;
        case kServerRequired:
            return Gantry::kUpdateMandatory;
        default:
            return Gantry::kUpdateNone;
    }
}

const char* VersionService_Orbwire::GetUpdateUrl() {
    if (client_ == nullptr) return nullptr;
    // Built in a local first: an empty result returns before updateUrl_ is touched, so a pointer
    // handed out earlier still holds.
    std::string link =
        Gantry::BuildUpdateLink(Tunemoor::Config::Get("ORBWIRE_SHORT_LINK_URL"), client_->GetBuildId());
    if (link.empty()) return nullptr;
    updateUrl_ = std::move(link);
    return updateUrl_.c_str();
}
