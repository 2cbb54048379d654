/*
 * Turns configured triggers into Kontagent reports. RegisterOnce files one factory per builder
 * type; a builder made by such a factory collects copies of its parameters through AddParam, and
 * Send evaluates them against the firing event and hands the texts to the Kontagent analytics
 * service. The service pointer is fetched once, in the base constructor, and Send does nothing
 * while it is null.
 */
#include "providers/Provider_Kontagent/KontagentBuilders.h"

#include <exception>
#include <memory>
#include <string>

#include <json/reader.h>

#include "engine/core/io/JsonReader.h"
#include "engine/services/ServiceManager.h"
#include "providers/Provider_Kontagent/AnalyticsService_Kontagent.h"
#include "providers/Provider_Kontagent/Provider_Kontagent.h"

namespace Tunemoor {

namespace {
// B needs a kTypeName and a default constructor. Create returns a new builder at each call, so two
// triggers of the same type do not share parameters.
template <typename B>
class FactoryOf final : public Gantry::EventBuilderFactory {
public:
    const char* GetName() const override { return B::kTypeName; }
    Gantry::EventBuilder* Create() override { return new B; }
};
}  // namespace

KontagentBuilder::KontagentBuilder() {
    // The provider's only analytics service is its own.
    service_ = static_cast<AnalyticsService_Kontagent*>(
        Gantry::ServiceManager::GetInstance().GetService<Gantry::IAnalyticsService>(
            Provider_Kontagent::kName));
}

// The clone frees the builder from the lifetime of the caller's parameter. Resetting the map slot
// destroys an earlier parameter of the same key.
void KontagentBuilder::AddParam(const Gantry::EventParam* param) {
    if (param == nullptr) return;
    params_[param->GetKey()].reset(param->Clone());
}

// Evaluated at each call, since a parameter's value may depend on the event. The caller cannot
// tell a missing parameter from one whose value is empty.
std::string KontagentBuilder::GetParamText(const Gantry::NamedEvent& event, const char* name) const {
    auto found = params_.find(Gantry::AsciiString(name));
    return found != params_.end() ? found->second->GetValue(event).ToStdString() : std::string();
}

Json::Value KontagentBuilder::GetParamJson(const Gantry::NamedEvent& event, const char* name) const {
    const std::string text = GetParamText(event, name);
    if (text.empty()) return Json::Value();
    // The value the text starts with; whatever follows it is not read.
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = Gantry::kJsonMaxDepth;
    // With this off, {"a":1} followed by other text still gives {"a":1} instead of failing the
    // whole parse.
    builder["failIfExtra"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    // JsonCpp reports malformed text by returning false but throws when nesting passes stackLimit,
    // so both ways of failing are turned into null here.
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return Json::Value();
    } catch (const std::exception&) {
        return Json::Value();  // nested past the stack limit
    }
    return value;
}

void KontagentCustom::Send(const Gantry::NamedEvent& event) {
    if (service_ == nullptr) return;
    // These strings must be named locals: the service gets bare c_str() pointers, which have to
    // stay valid until its call returns. An absent parameter arrives as "" and not as null;
    // BuildMessage leaves out both alike.
    const std::string name = GetParamText(event, "eventName"), value = GetParamText(event, "value"),
                      level = GetParamText(event, "level"), sub1 = GetParamText(event, "subType1"),
                      sub2 = GetParamText(event, "subType2"), sub3 = GetParamText(event, "subType3");
    service_->SendCustomEvent(name.c_str(), value.c_str(), level.c_str(), sub1.c_str(), sub2.c_str(),
                              sub3.c_str(), GetParamJson(event, "additionalData"));
}

void KontagentMTU::Send(const Gantry::NamedEvent& event) {
    if (service_ == nullptr) return;
    // Kept alive for the call as in KontagentCustom::Send. Revenue has a transaction type in place
    // of an event name, and no level.
    const std::string value = GetParamText(event, "value"), type = GetParamText(event, "transactionType"),
                      sub1 = GetParamText(event, "subType1"), sub2 = GetParamText(event, "subType2"),
                      sub3 = GetParamText(event, "subType3");
    service_->SendRevenueTracking(value.c_str(), type.c_str(), sub1.c_str(), sub2.c_str(), sub3.c_str(),
                                  GetParamJson(event, "additionalData"));
}

void KontagentBuilderFactories::RegisterOnce() {
    // Function statics, because the registry is given their addresses: they outlive this call, and
    // calling again files the same two objects.
    static FactoryOf<KontagentCustom> custom;
    static FactoryOf<KontagentMTU> revenue;
    Gantry::EventBuilderRegistry::Register(&custom);
    Gantry::EventBuilderRegistry::Register(&revenue);
}

}  // namespace Tunemoor
