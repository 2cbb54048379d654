// Visibility predicates over one player statistic. Store items carry them in
// their "visibility" metadata; the studio builds comparisons directly for its
// slot requirements. They are evaluated on demand against the live statistics.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ValueRef.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"

namespace Tunemoor {

class StoreCondition : public virtual Gantry::RefCountedBase {
public:
    ~StoreCondition() override = default;
    virtual bool Evaluate() const = 0;
};

class StatComparison : public StoreCondition {
public:
    enum Op : int32_t { Equal = 0, NotEqual = 1, Less = 2, Greater = 3, LessOrEqual = 4, GreaterOrEqual = 5 };

    StatComparison() = default;
    StatComparison(std::string attr, int32_t val, int32_t op)
        : m_attr(std::move(attr)), m_val(val), m_op(op) {}

    bool Evaluate() const override;

    const std::string& GetAttr() const { return m_attr; }
    int32_t GetVal() const { return m_val; }
    int32_t GetOp() const { return m_op; }

private:
    std::string m_attr;
    int32_t m_val = 0;
    int32_t m_op = Equal;
};

class AlwaysTrueCondition : public StoreCondition {
public:
    bool Evaluate() const override { return true; }
};

class AlwaysFalseCondition : public StoreCondition {
public:
    bool Evaluate() const override { return false; }
};

// Where conditions read the live statistics. The player state installs its
// reader as a player becomes the active one; until then every statistic
// reads as 0.
using ConditionStatReader = int32_t (*)(const std::string& name);
void SetConditionStatReader(ConditionStatReader reader);

namespace ConditionParser {
// Never empty: whatever the metadata holds gives some condition.
Gantry::SmartPtr<StoreCondition> Parse(const Gantry::ValueRef& value);
// The operator code for a text; anything unrecognised counts as ">=".
int32_t OperatorCode(const char* text);
}  // namespace ConditionParser

}  // namespace Tunemoor
