// Comparisons and arithmetic of values: numbers compare and combine by
// their types (float when either side is one, else signed, else unsigned).
#include <climits>
#include <cmath>
#include <cstdint>

#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

namespace {

// Single-precision tolerance of comparisons involving a float.
constexpr float kFloatTolerance = 1.19e-7f;

// Returns -1, 0 or 1 for less, equal or greater. One float operand is enough to make both sides
// compare as floats, with no tolerance applied here.
int CompareNumbers(const Value& a, const Value& b) {
    if (a.IsFloat() || b.IsFloat()) {
        const float x = a.AsFloat(0.0f), y = b.AsFloat(0.0f);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Widening to 64 bits lets signed and unsigned values compare by magnitude: -1 stays below
    // 4294967295, though both have the same 32-bit pattern.
    const int64_t x = a.IsInt() ? a.AsInt(0) : static_cast<int64_t>(a.AsUInt(0));
    const int64_t y = b.IsInt() ? b.AsInt(0) : static_cast<int64_t>(b.AsUInt(0));
    return x < y ? -1 : (x > y ? 1 : 0);
}

enum class Arithmetic { kAdd, kSubtract, kMultiply, kDivide, kModulo };

// Division by zero needs no guard here, since IEEE floats yield infinity or NaN instead of
// trapping. fmod keeps the sign of the dividend, so -7 modulo 3 is -1.
float ApplyFloat(Arithmetic op, float a, float b) {
    switch (op) {
        case Arithmetic::kAdd:
            return a + b;
        case Arithmetic::kSubtract:
            return a - b;
        case Arithmetic::kMultiply:
            return a * b;
        case Arithmetic::kDivide:
            return a / b;
        case Arithmetic::kModulo:
            return std::fmod(a, b);
    }
    // Reached only if op holds none of the enumerators; the left operand then passes through
    // unchanged.
    return a;
}

// Wraps on overflow; division by zero and INT_MIN / -1 give 0 instead of trapping.
int32_t ApplyInt(Arithmetic op, int32_t a, int32_t b) {
    // Signed overflow is undefined in C++, so sums, differences and products are formed unsigned:
    // 2147483647 + 1 becomes 2147483648, which casts back to -2147483648.
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
        case Arithmetic::kAdd:
            return static_cast<int32_t>(ua + ub);
        case Arithmetic::kSubtract:
            return static_cast<int32_t>(ua - ub);
        case Arithmetic::kMultiply:
            return static_cast<int32_t>(ua * ub);
        case Arithmetic::kDivide:
            if (b == 0 || (a == INT32_MIN && b == -1)) return 0;
            return a / b;
        case Arithmetic::kModulo:
            // The remainder of INT32_MIN by -1 is 0 in mathematics, but the quotient does not fit,
            // so % must not be evaluated.
            if (b == 0 || (a == INT32_MIN && b == -1)) return 0;
            return a % b;
    }
    return a;
}

// Results wrap modulo 2^32, so 3 - 5 gives 4294967294; a zero divisor gives 0.
uint32_t ApplyUInt(Arithmetic op, uint32_t a, uint32_t b) {
    switch (op) {
        case Arithmetic::kAdd:
            return a + b;
        case Arithmetic::kSubtract:
            return a - b;
        case Arithmetic::kMultiply:
            return a * b;
        case Arithmetic::kDivide:
            return b == 0 ? 0 : a / b;
        case Arithmetic::kModulo:
            return b == 0 ? 0 : a % b;
    }
    return a;
}

// Stores the result in a and returns a, so the left operand may change type: an int plus a float
// becomes a float. A null b, or two operands that are both non-numeric, leaves a untouched.
Value* Compute(Value* a, const Value* b, Arithmetic op) {
    if (b == nullptr) return a;
    if (a->IsFloat() || b->IsFloat()) {
        a->SetAsFloat(ApplyFloat(op, a->AsFloat(0.0f), b->AsFloat(0.0f)));
    } else if (a->IsInt() || b->IsInt()) {
        a->SetAsInt(ApplyInt(op, a->AsInt(0), b->AsInt(0)));
    } else if (a->IsUInt() || b->IsUInt()) {
        a->SetAsUInt(ApplyUInt(op, a->AsUInt(0), b->AsUInt(0)));
    }
    return a;
}

}  // namespace

bool Value::Equals(const Value* other) const {
    if (other == nullptr) return false;
    if (IsNumber() && other->IsNumber()) {
        if (IsFloat() || other->IsFloat()) {
            // The tolerance is absolute, not scaled to the operands: a gap of 1e-7 counts as
            // equal, 2e-7 does not.
            const float d = AsFloat(0.0f) - other->AsFloat(0.0f);
            return d > -kFloatTolerance && d < kFloatTolerance;
        }
        return AsUInt(0) == other->AsUInt(0);
    }
    // Unless both sides are numbers, the hashes alone decide.
    return Hash() == other->Hash();
}

bool Value::LessThan(const Value* other) const {
    if (other == nullptr || !IsNumber() || !other->IsNumber()) return false;
    return CompareNumbers(*this, *other) < 0;
}

bool Value::GreaterThan(const Value* other) const {
    // Swaps the operands, so the null test must come before the call through other.
    return other != nullptr && other->LessThan(this);
}

bool Value::LessOrEqual(const Value* other) const {
    if (other == nullptr || !IsNumber() || !other->IsNumber()) return false;
    // The tolerance applies only when exactly one side is a float: int 1 counts as less than or
    // equal to 0.9999999f, because the sum rounds to 1.
    if (IsFloat() != other->IsFloat()) return AsFloat(0.0f) <= other->AsFloat(0.0f) + kFloatTolerance;
    return CompareNumbers(*this, *other) <= 0;
}

bool Value::GreaterOrEqual(const Value* other) const {
    if (other == nullptr || !IsNumber() || !other->IsNumber()) return false;
    if (IsFloat() != other->IsFloat()) return AsFloat(0.0f) + kFloatTolerance >= other->AsFloat(0.0f);
    return CompareNumbers(*this, *other) >= 0;
}

// Like the four operators after it, changes this value in place and returns it, so calls can be
// chained.
Value* Value::Add(const Value* other) {
    return Compute(this, other, Arithmetic::kAdd);
}
Value* Value::Subtract(const Value* other) {
    return Compute(this, other, Arithmetic::kSubtract);
}
Value* Value::Multiply(const Value* other) {
    return Compute(this, other, Arithmetic::kMultiply);
}
Value* Value::Divide(const Value* other) {
    return Compute(this, other, Arithmetic::kDivide);
}
Value* Value::Modulo(const Value* other) {
    return Compute(this, other, Arithmetic::kModulo);
}

// The new holder carries the JSON text and has a reference taken before it is returned, which the
// caller must release.
StringHolder* Value::ToString() const {
    auto* s = new StringHolder(ToJson());
    s->AddRef();
    return s;
}

}  // namespace Orbwire
