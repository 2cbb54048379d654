// The "OtherLevelsCustom" event builder: a configured trigger's firing
// becomes one broker event, its "eventType" and "eventName" parameters
// evaluated against the firing event.
#pragma once

#include <map>
#include <memory>

#include "engine/services/EventBuilder.h"
#include "engine/services/ServiceInterfaces.h"

namespace Tunemoor {

class OtherLevelsCustom final : public Gantry::EventBuilder {
public:
    OtherLevelsCustom();
    void Send(const Gantry::NamedEvent& event) override;
    // Keeps a copy; a later parameter of the same name replaces it.
    void AddParam(const Gantry::EventParam* param) override;

private:
    Gantry::AsciiString ValueOf(const char* name, const Gantry::NamedEvent& event) const;

    Gantry::IPushService* pushService_ = nullptr;
    std::map<Gantry::AsciiString, std::unique_ptr<Gantry::EventParam>, Gantry::AsciiStringLess> params_;
};

class OtherLevelsCustomFactory final : public Gantry::EventBuilderFactory {
public:
    static constexpr const char* kTypeName = "OtherLevelsCustom";
    // Files the one factory with the builder registry (again after a reset).
    static void RegisterOnce();
    const char* GetName() const override { return kTypeName; }
    Gantry::EventBuilder* Create() override { return new OtherLevelsCustom; }
};

}  // namespace Tunemoor
