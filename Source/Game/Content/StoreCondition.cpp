/*
 * Turns "visibility" metadata into condition objects and evaluates them. A comparison stores only
 * the statistic's name, an operator and a value, and fetches the number through one shared reader
 * at each Evaluate, so its answer can change between calls.
 */
#include "Source/Game/Content/StoreCondition.h"

#include <cstring>

namespace Tunemoor {

namespace {

ConditionStatReader g_conditionStatReader = nullptr;

int32_t CurrentStat(const std::string& name) {
    return g_conditionStatReader != nullptr ? g_conditionStatReader(name) : 0;
}

}  // namespace

void SetConditionStatReader(ConditionStatReader reader) {
    g_conditionStatReader = reader;
}

// An empty name passes without reading anything, while an operator code outside the enum fails.
bool StatComparison::Evaluate() const {
    if (m_attr.empty()) return true;
    const int32_t stat = CurrentStat(m_attr);
    switch (m_op) {
        case Equal:
            return stat == m_val;
        case NotEqual:
            return stat != m_val;
        case Less:
            return stat < m_val;
        case Greater:
            return stat > m_val;
        case LessOrEqual:
            return stat <= m_val;
        case GreaterOrEqual:
            return stat >= m_val;
        default:
            return false;
    }
}

namespace ConditionParser {

// The position in kTexts is the enum's code, so both orders must match. ">=" needs no entry
// because it is the fallback.
int32_t OperatorCode(const char* text) {
    static const char* const kTexts[] = {"=", "!=", "<", ">", "<="};
    if (text == nullptr) return StatComparison::GreaterOrEqual;
    for (int32_t code = 0; code < 5; ++code)
        if (std::strcmp(text, kTexts[code]) == 0) return code;
    return StatComparison::GreaterOrEqual;
}

// Metadata that names no statistic leaves the item visible; only a plain false hides it outright.
// With "op" as "<" and "val" as 3, the condition holds at 2 and fails at 3.
Gantry::SmartPtr<StoreCondition> Parse(const Gantry::ValueRef& value) {
    if (value.IsNull()) return Gantry::SmartPtr<StoreCondition>(new AlwaysTrueCondition);
    if (value.IsBool()) {
        if (value.AsBool(true)) return Gantry::SmartPtr<StoreCondition>(new AlwaysTrueCondition);
        return Gantry::SmartPtr<StoreCondition>(new AlwaysFalseCondition);
    }
    // Only objects have members; anything else reads as a missing "attr".
    if (!value.IsObject()) return Gantry::SmartPtr<StoreCondition>(new AlwaysTrueCondition);

    Gantry::ValueRef attrValue = value.GetField("attr");
    const char* attr = attrValue.IsString() ? attrValue.AsString("") : "";
    if (attr == nullptr || attr[0] == '\0') return Gantry::SmartPtr<StoreCondition>(new AlwaysTrueCondition);

    Gantry::ValueRef opValue = value.GetField("op");
    const char* op = opValue.IsString() ? opValue.AsString("") : "";
    Gantry::ValueRef valValue = value.GetField("val");
    // With both "op" and "val" absent the test becomes ">= 0".
    const int32_t val = valValue.IsNumber() ? valValue.AsInt(0) : 0;
    return Gantry::SmartPtr<StoreCondition>(new StatComparison(attr, val, OperatorCode(op)));
}

}  // namespace ConditionParser

}  // namespace Tunemoor
