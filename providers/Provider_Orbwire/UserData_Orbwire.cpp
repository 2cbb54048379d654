/*
 * Turns the engine's document calls into calls on one local data store. The edit table generates
 * one public method per row, and each lands in the forward function for its argument shape, which
 * unwraps the engine handles to library values and picks the store operation by family. Reads
 * fetch the store's root value, look a member up in it and wrap the result in a new adapter. The
 * store pointer may be null: reads then give empty handles, and edits and Save give false.
 */
#include "providers/Provider_Orbwire/UserData_Orbwire.h"

#include <string>

#include "OrbwireAPI/Public/DataStore.h"
#include "providers/Provider_Orbwire/Value_Orbwire.h"

namespace {

using Family = Gantry::DataEditFamily;

// The library value behind an engine handle; null for an empty handle or a
// value of another provider.
Orbwire::Value* LibraryValueOf(Gantry::IServiceValue* value) {
    // The cast gives null both for a null pointer and for a foreign adapter, so callers pass
    // either one on to the store as a null value.
    auto* adapter = dynamic_cast<Value_Orbwire*>(value);
    return adapter != nullptr ? adapter->GetLibraryValue() : nullptr;
}

// The number is cast unchecked, so the kinds in the edit table must equal the library's enum
// values. Renumbering either side would still compile but select another operation.
Orbwire::SetKind SetKindOf(int32_t kind) {
    return static_cast<Orbwire::SetKind>(kind);
}
Orbwire::EditKind EditKindOf(int32_t kind) {
    return static_cast<Orbwire::EditKind>(kind);
}

}  // namespace

// The argument lists the edit table's shapes pass on.
#define USERDATA_ARGS_None node
// These words are parameter names of the generated method, so they must match the names that the
// GANTRY_SD_PARAMS_ macro of the same shape declares.
#define USERDATA_ARGS_TextLength node, value, length
#define USERDATA_ARGS_Text node, value
#define USERDATA_ARGS_Int node, value
#define USERDATA_ARGS_Float node, value
#define USERDATA_ARGS_UInt node, value
#define USERDATA_ARGS_Bool node, value
#define USERDATA_ARGS_Ref node, value
#define USERDATA_ARGS_MutRef node, value
#define USERDATA_ARGS_TextMax node, value, maximum
#define USERDATA_ARGS_IntMax node, value, maximum
#define USERDATA_ARGS_FloatMax node, value, maximum
#define USERDATA_ARGS_UIntMax node, value, maximum
#define USERDATA_ARGS_BoolMax node, value, maximum
#define USERDATA_ARGS_RefMax node, value, maximum
#define USERDATA_ARGS_MutRefMax node, value, maximum

// The shape is pasted into three names, so a new shape needs a parameter macro, an argument macro
// and a Forward function. For example, a row with family kSet, kind 2 and shape Int would get a
// body that returns ForwardInt(Gantry::DataEditFamily::kSet, 2, node, value).
#define USERDATA_ORBWIRE_DEFINE(name, family, kind, shape)                                  \
    bool UserData_Orbwire::name GANTRY_SD_PARAMS_##shape {                                  \
        return Forward##shape(Gantry::DataEditFamily::family, kind, USERDATA_ARGS_##shape); \
    }
// The header declares its overrides from this same table, so a row added there gets both its
// declaration and its definition.
GANTRY_SERVICE_DATA_EDITS(USERDATA_ORBWIRE_DEFINE)
#undef USERDATA_ORBWIRE_DEFINE

UserData_Orbwire::UserData_Orbwire(Orbwire::LocalDataStore* store) : store_(store) {
    if (store_ != nullptr) store_->AddRef();
}

UserData_Orbwire::~UserData_Orbwire() {
    if (store_ != nullptr) store_->Release();
    store_ = nullptr;
}

Gantry::ValueRef UserData_Orbwire::GetData() {
    if (store_ == nullptr) return Gantry::ValueRef();
    // GetData hands over a counted reference, so the adapter adopts it. Sharing it instead would
    // add a second reference and leave the first one unreleased.
    return Gantry::ValueRef(Value_Orbwire::Wrap(store_->GetData(), Value_Orbwire::Hold::kAdopt));
}

Gantry::ValueRef UserData_Orbwire::GetMember(const char* name) {
    if (store_ == nullptr || name == nullptr) return Gantry::ValueRef();
    // The root is held only for this call; the smart pointer drops its reference on return.
    Orbwire::RefPtr<Orbwire::Value> data = Orbwire::RefPtr<Orbwire::Value>::Adopt(store_->GetData());
    const Orbwire::Value* member =
        data ? static_cast<const Orbwire::Value&>(*data).FindMember(name) : nullptr;
    // The found member is borrowed from the root, so the adapter takes its own reference, and does
    // so before the root is released. A missing member stays null and becomes an empty handle. The
    // const_cast is needed because an adapter stores a mutable pointer.
    return Gantry::ValueRef(
        Value_Orbwire::Wrap(const_cast<Orbwire::Value*>(member), Value_Orbwire::Hold::kShare));
}

Gantry::ValueRef UserData_Orbwire::GetMember(int32_t index) {
    if (store_ == nullptr) return Gantry::ValueRef();
    Orbwire::RefPtr<Orbwire::Value> data = Orbwire::RefPtr<Orbwire::Value>::Adopt(store_->GetData());
    if (!data) return Gantry::ValueRef();
    // The member the number names (an array's element, an object's member of
    // that name), looked up and never made.
    const Orbwire::Value& read = *data;
    // Stays null, and so gives an empty handle, when the root is neither an array nor an object.
    const Orbwire::Value* member = nullptr;
    if (read.IsArray()) {
        // With three elements, indexes 0 to 2 are read; 3 and -1 give an empty handle.
        if (index >= 0 && index < read.GetMemberCount()) member = read.GetMemberAt(index);
    } else if (read.IsObject()) {
        // An object is searched by the number's decimal text: 7 looks for "7", and -1 for "-1".
        member = read.FindMember(std::to_string(index));
    }
    return Gantry::ValueRef(
        Value_Orbwire::Wrap(const_cast<Orbwire::Value*>(member), Value_Orbwire::Hold::kShare));
}

bool UserData_Orbwire::Save() {
    return store_ != nullptr && store_->Save();
}

bool UserData_Orbwire::ForwardNone(Family family, int32_t kind, const Gantry::ValueRef& node) {
    // This shape carries no value, so only a change can use it; other families are refused before
    // the store is touched.
    if (store_ == nullptr || family != Family::kChange) return false;
    return store_->ApplyUnary(LibraryValueOf(node.Get()), EditKindOf(kind));
}

bool UserData_Orbwire::ForwardTextLength(Family family, int32_t kind, const Gantry::ValueRef& node,
                                         const char* value, size_t length) {
    // Text with an explicit length exists only as a set; there is no change operation for it here.
    if (store_ == nullptr || family != Family::kSet) return false;
    return store_->SetStringWithLength(LibraryValueOf(node.Get()), SetKindOf(kind), value, length);
}

bool UserData_Orbwire::ForwardText(Family family, int32_t kind, const Gantry::ValueRef& node,
                                   const char* value) {
    if (store_ == nullptr) return false;
    Orbwire::Value* n = LibraryValueOf(node.Get());
    // The family decides how the kind is read: the same number is a SetKind for a set and an
    // EditKind for a change. The remaining families fall through to false.
    if (family == Family::kSet) return store_->SetString(n, SetKindOf(kind), value);
    return family == Family::kChange && store_->ApplyString(n, EditKindOf(kind), value);
}

bool UserData_Orbwire::ForwardInt(Family family, int32_t kind, const Gantry::ValueRef& node, int32_t value) {
    if (store_ == nullptr) return false;
    Orbwire::Value* n = LibraryValueOf(node.Get());
    // False can mean no store, an unsupported family or a refusal by the store; the caller cannot
    // tell which.
    if (family == Family::kSet) return store_->SetInt(n, SetKindOf(kind), value);
    return family == Family::kChange && store_->ApplyInt(n, EditKindOf(kind), value);
}

bool UserData_Orbwire::ForwardFloat(Family family, int32_t kind, const Gantry::ValueRef& node, float value) {
    if (store_ == nullptr) return false;
    Orbwire::Value* n = LibraryValueOf(node.Get());
    if (family == Family::kSet) return store_->SetFloat(n, SetKindOf(kind), value);
    return family == Family::kChange && store_->ApplyFloat(n, EditKindOf(kind), value);
}

bool UserData_Orbwire::ForwardUInt(Family family, int32_t kind, const Gantry::ValueRef& node,
                                   uint32_t value) {
    if (store_ == nullptr) return false;
    Orbwire::Value* n = LibraryValueOf(node.Get());
    // Unsigned values keep their own path, so 3000000000, which does not fit an int32_t, is not
    // forced through the signed calls.
    if (family == Family::kSet) return store_->SetUInt(n, SetKindOf(kind), value);
    return family == Family::kChange && store_->ApplyUInt(n, EditKindOf(kind), value);
}

bool UserData_Orbwire::ForwardBool(Family family, int32_t kind, const Gantry::ValueRef& node, bool value) {
    if (store_ == nullptr) return false;
    Orbwire::Value* n = LibraryValueOf(node.Get());
    if (family == Family::kSet) return store_->SetBool(n, SetKindOf(kind), value);
    return family == Family::kChange && store_->ApplyBool(n, EditKindOf(kind), value);
}

// Common end of both handle shapes, and the one forward that supports merged sets.
bool UserData_Orbwire::ForwardValue(Family family, int32_t kind, const Gantry::ValueRef& node,
                                    Gantry::IServiceValue* value) {
    if (store_ == nullptr) return false;
    Orbwire::Value* n = LibraryValueOf(node.Get());
    // An empty or foreign value handle is not rejected here; the store receives null for it.
    const Orbwire::Value* v = LibraryValueOf(value);
    switch (family) {
        case Family::kSet:
            return store_->Set(n, SetKindOf(kind), v);
        case Family::kSetMerged:
            return store_->SetMerged(n, SetKindOf(kind), v);
        case Family::kChange:
            return store_->Apply(n, EditKindOf(kind), v);
        // A limited append needs a maximum, which this signature lacks; the Max shapes carry it.
        // Listing the case instead of using a default lets compilers warn when a family is added.
        case Family::kAppendLimited:
            break;
    }
    return false;
}

bool UserData_Orbwire::ForwardRef(Family family, int32_t kind, const Gantry::ValueRef& node,
                                  const Gantry::ValueRef& value) {
    return ForwardValue(family, kind, node, value.Get());
}

bool UserData_Orbwire::ForwardMutRef(Family family, int32_t kind, const Gantry::ValueRef& node,
                                     const Gantry::MutableValueRef& value) {
    return ForwardValue(family, kind, node, value.Get());
}

// The setter writes the argument into the fresh value with the right type, so one body serves all
// plain types.
template <typename Setter>
bool UserData_Orbwire::ForwardPlainMax(const Gantry::ValueRef& node, int32_t kind, int32_t maximum,
                                       Setter set) {
    if (store_ == nullptr) return false;
    Gantry::MutableValueRef fresh = node.CreateValue();
    // Must come before the setter runs, because the setter dereferences the handle.
    if (fresh.IsEmpty()) return false;
    set(*fresh.Get());
    // Unwrapping adds no reference; the local handle keeps the new value alive until the append
    // returns.
    return store_->AppendLimited(LibraryValueOf(node.Get()), EditKindOf(kind), LibraryValueOf(fresh.Get()),
                                 maximum);
}

// The family is ignored in the Max forwards: the shape alone leads to AppendLimited. The kind is
// still read as an EditKind.
bool UserData_Orbwire::ForwardTextMax(Family, int32_t kind, const Gantry::ValueRef& node, const char* value,
                                      int32_t maximum) {
    // The setter runs before ForwardPlainMax returns, so capturing the argument by reference is
    // enough.
    return ForwardPlainMax(node, kind, maximum, [&](Gantry::IServiceValue& v) { v.SetAsString(value); });
}

bool UserData_Orbwire::ForwardIntMax(Family, int32_t kind, const Gantry::ValueRef& node, int32_t value,
                                     int32_t maximum) {
    return ForwardPlainMax(node, kind, maximum, [&](Gantry::IServiceValue& v) { v.SetAsInt(value); });
}

bool UserData_Orbwire::ForwardFloatMax(Family, int32_t kind, const Gantry::ValueRef& node, float value,
                                       int32_t maximum) {
    // The setter called here fixes the stored type: a float 2.0 goes in through SetAsFloat, not as
    // an integer.
    return ForwardPlainMax(node, kind, maximum, [&](Gantry::IServiceValue& v) { v.SetAsFloat(value); });
}

bool UserData_Orbwire::ForwardUIntMax(Family, int32_t kind, const Gantry::ValueRef& node, uint32_t value,
                                      int32_t maximum) {
    return ForwardPlainMax(node, kind, maximum, [&](Gantry::IServiceValue& v) { v.SetAsUInt(value); });
}

bool UserData_Orbwire::ForwardBoolMax(Family, int32_t kind, const Gantry::ValueRef& node, bool value,
                                      int32_t maximum) {
    return ForwardPlainMax(node, kind, maximum, [&](Gantry::IServiceValue& v) { v.SetAsBool(value); });
}

bool UserData_Orbwire::ForwardRefMax(Family, int32_t kind, const Gantry::ValueRef& node,
                                     const Gantry::ValueRef& value, int32_t maximum) {
    // The value already exists as a handle, so this skips ForwardPlainMax and has to check the
    // store itself.
    if (store_ == nullptr) return false;
    return store_->AppendLimited(LibraryValueOf(node.Get()), EditKindOf(kind), LibraryValueOf(value.Get()),
                                 maximum);
}

bool UserData_Orbwire::ForwardMutRefMax(Family, int32_t kind, const Gantry::ValueRef& node,
                                        const Gantry::MutableValueRef& value, int32_t maximum) {
    // Differs from the read-only handle version only in the handle type; both append the library
    // value behind it.
    if (store_ == nullptr) return false;
    return store_->AppendLimited(LibraryValueOf(node.Get()), EditKindOf(kind), LibraryValueOf(value.Get()),
                                 maximum);
}
