// The Kontagent provider: owns the analytics service, filed as
// "Provider_Kontagent/IAnalyticsService". Switched off by the shipped
// service configuration on the desktop.
#pragma once

#include <memory>

#include "engine/services/Service.h"

namespace Gantry {
class ServiceManager;
}

namespace Tunemoor {

class AnalyticsService_Kontagent;

class Provider_Kontagent final : public Gantry::Provider {
public:
    static constexpr const char* kName = "Provider_Kontagent";

    explicit Provider_Kontagent(Gantry::ServiceManager& manager);
    ~Provider_Kontagent() override;

    static void Register(Gantry::ServiceManager& manager);
    static const Gantry::AsciiString& GetStaticName();

    bool Init() override;
    const char* GetName() const override { return kName; }

    AnalyticsService_Kontagent* GetAnalyticsService() const { return service_.get(); }

private:
    Gantry::ServiceManager& manager_;
    std::unique_ptr<AnalyticsService_Kontagent> service_;
};

}  // namespace Tunemoor
