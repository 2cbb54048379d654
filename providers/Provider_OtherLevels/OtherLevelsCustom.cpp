/*
 * Sends a configured trigger's event to the push service. Parameters are collected first through
 * AddParam; each Send then evaluates them against the event that fired.
 */
#include "providers/Provider_OtherLevels/OtherLevelsCustom.h"

#include "engine/services/ServiceManager.h"
#include "providers/Provider_OtherLevels/Provider_OtherLevels.h"

namespace Tunemoor {

OtherLevelsCustom::OtherLevelsCustom()
    : pushService_(Gantry::ServiceManager::GetInstance().GetService<Gantry::IPushService>(
          Provider_OtherLevels::kName)) {}

void OtherLevelsCustom::AddParam(const Gantry::EventParam* param) {
    if (param == nullptr) return;
    // The map owns the clone; the caller keeps its own parameter.
    params_[param->GetKey()].reset(param->Clone());
}

Gantry::AsciiString OtherLevelsCustom::ValueOf(const char* name, const Gantry::NamedEvent& event) const {
    auto found = params_.find(Gantry::AsciiString(name));
    return found != params_.end() ? found->second->GetValue(event) : Gantry::AsciiString();
}

void OtherLevelsCustom::Send(const Gantry::NamedEvent& event) {
    // Both texts are held in locals because CStr points into them during SendEvent. A parameter
    // that was not configured gives an empty text.
    const Gantry::AsciiString type = ValueOf("eventType", event);
    const Gantry::AsciiString name = ValueOf("eventName", event);
    if (pushService_ != nullptr) pushService_->SendEvent(type.CStr(), name.CStr());
}

void OtherLevelsCustomFactory::RegisterOnce() {
    // Static, because the registry is given a pointer to it.
    static OtherLevelsCustomFactory factory;
    // Registering again replaces the same factory: harmless, and it survives
    // a registry reset between tests.
    Gantry::EventBuilderRegistry::Register(&factory);
}

}  // namespace Tunemoor
