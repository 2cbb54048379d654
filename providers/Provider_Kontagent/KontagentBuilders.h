// The Kontagent event builders of configured triggers: "KontagentCustom"
// makes a custom event report and "KontagentMTU" a revenue report, each from
// its named parameters evaluated against the firing event. A missing
// parameter is an empty text; "additionalData" is parsed as JSON (null when
// empty or malformed).
#pragma once

#include <map>
#include <memory>

#include <json/value.h>

#include "engine/services/EventBuilder.h"

namespace Tunemoor {

class AnalyticsService_Kontagent;

class KontagentBuilder : public Gantry::EventBuilder {
public:
    KontagentBuilder();
    // Keeps a copy; a later parameter of the same name replaces it.
    void AddParam(const Gantry::EventParam* param) override;

protected:
    std::string GetParamText(const Gantry::NamedEvent& event, const char* name) const;
    Json::Value GetParamJson(const Gantry::NamedEvent& event, const char* name) const;

    AnalyticsService_Kontagent* service_ = nullptr;

private:
    std::map<Gantry::AsciiString, std::unique_ptr<Gantry::EventParam>, Gantry::AsciiStringLess> params_;
};

class KontagentCustom final : public KontagentBuilder {
public:
    static constexpr const char* kTypeName = "KontagentCustom";
    void Send(const Gantry::NamedEvent& event) override;
};

class KontagentMTU final : public KontagentBuilder {
public:
    static constexpr const char* kTypeName = "KontagentMTU";
    void Send(const Gantry::NamedEvent& event) override;
};

class KontagentBuilderFactories {
public:
    // Files both factories with the builder registry (again after a reset).
    static void RegisterOnce();
};

}  // namespace Tunemoor
