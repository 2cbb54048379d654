// An editable data document of an online service (a cloud save, a match's
// game data). Readers get value handles into the document's current content;
// every edit takes a node inside that content (a member of what GetData
// returned, never the root itself), is applied at once and kept for the
// service, and answers whether it was applied.
//
// The edits are one table, GANTRY_SERVICE_DATA_EDITS: the interface declares
// its operations from it and a provider defines its forwards from it, so the
// operation list, its order and its kinds exist once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/DataEditKinds.h"
#include "engine/core/ValueRef.h"

namespace Gantry {

// What an edit does with its argument: a set of the kind, a merging set of
// the kind, a change of the kind, or an append kept to a maximum length.
enum class DataEditFamily : int32_t { kSet, kSetMerged, kChange, kAppendLimited };

// The argument shapes of the edits; each has a parameter list below.
#define GANTRY_SD_PARAMS_None (const ::Gantry::ValueRef& node)
#define GANTRY_SD_PARAMS_TextLength (const ::Gantry::ValueRef& node, const char* value, size_t length)
#define GANTRY_SD_PARAMS_Text (const ::Gantry::ValueRef& node, const char* value)
#define GANTRY_SD_PARAMS_Int (const ::Gantry::ValueRef& node, int32_t value)
#define GANTRY_SD_PARAMS_Float (const ::Gantry::ValueRef& node, float value)
#define GANTRY_SD_PARAMS_UInt (const ::Gantry::ValueRef& node, uint32_t value)
#define GANTRY_SD_PARAMS_Bool (const ::Gantry::ValueRef& node, bool value)
#define GANTRY_SD_PARAMS_Ref (const ::Gantry::ValueRef& node, const ::Gantry::ValueRef& value)
#define GANTRY_SD_PARAMS_MutRef (const ::Gantry::ValueRef& node, const ::Gantry::MutableValueRef& value)
#define GANTRY_SD_PARAMS_TextMax (const ::Gantry::ValueRef& node, const char* value, int32_t maximum)
#define GANTRY_SD_PARAMS_IntMax (const ::Gantry::ValueRef& node, int32_t value, int32_t maximum)
#define GANTRY_SD_PARAMS_FloatMax (const ::Gantry::ValueRef& node, float value, int32_t maximum)
#define GANTRY_SD_PARAMS_UIntMax (const ::Gantry::ValueRef& node, uint32_t value, int32_t maximum)
#define GANTRY_SD_PARAMS_BoolMax (const ::Gantry::ValueRef& node, bool value, int32_t maximum)
#define GANTRY_SD_PARAMS_RefMax \
    (const ::Gantry::ValueRef& node, const ::Gantry::ValueRef& value, int32_t maximum)
#define GANTRY_SD_PARAMS_MutRefMax \
    (const ::Gantry::ValueRef& node, const ::Gantry::MutableValueRef& value, int32_t maximum)

// X(operation name, family, kind number, argument shape), in interface order.
#define GANTRY_SERVICE_DATA_EDITS(X)                \
    X(Set, kSet, 0, TextLength)                     \
    X(Set, kSet, 0, Text)                           \
    X(Set, kSet, 0, Int)                            \
    X(Set, kSet, 0, Float)                          \
    X(Set, kSet, 0, UInt)                           \
    X(Set, kSet, 0, Bool)                           \
    X(Set, kSet, 0, Ref)                            \
    X(Set, kSet, 0, MutRef)                         \
    X(SetMerged, kSetMerged, 0, Ref)                \
    X(SetMerged, kSetMerged, 0, MutRef)             \
    X(SetIfSmaller, kSet, 1, Int)                   \
    X(SetIfSmaller, kSet, 1, Float)                 \
    X(SetIfSmaller, kSet, 1, UInt)                  \
    X(SetMergedIfSmaller, kSetMerged, 1, Ref)       \
    X(SetMergedIfSmaller, kSetMerged, 1, MutRef)    \
    X(SetIfLarger, kSet, 2, Int)                    \
    X(SetIfLarger, kSet, 2, Float)                  \
    X(SetIfLarger, kSet, 2, UInt)                   \
    X(SetMergedIfLarger, kSetMerged, 2, Ref)        \
    X(SetMergedIfLarger, kSetMerged, 2, MutRef)     \
    X(SetIfNewer, kSet, 3, TextLength)              \
    X(SetIfNewer, kSet, 3, Text)                    \
    X(SetIfNewer, kSet, 3, Int)                     \
    X(SetIfNewer, kSet, 3, Float)                   \
    X(SetIfNewer, kSet, 3, UInt)                    \
    X(SetIfNewer, kSet, 3, Bool)                    \
    X(SetIfNewer, kSet, 3, Ref)                     \
    X(SetIfNewer, kSet, 3, MutRef)                  \
    X(SetMergedIfNewer, kSetMerged, 3, Ref)         \
    X(SetMergedIfNewer, kSetMerged, 3, MutRef)      \
    X(Add, kChange, 0, Int)                         \
    X(Add, kChange, 0, Float)                       \
    X(Add, kChange, 0, UInt)                        \
    X(Multiply, kChange, 1, Int)                    \
    X(Multiply, kChange, 1, Float)                  \
    X(Multiply, kChange, 1, UInt)                   \
    X(Modulo, kChange, 6, Int)                      \
    X(Modulo, kChange, 6, Float)                    \
    X(Modulo, kChange, 6, UInt)                     \
    X(AddPerSecond, kChange, 7, Int)                \
    X(AddPerSecond, kChange, 7, Float)              \
    X(AddPerSecond, kChange, 7, UInt)               \
    X(And, kChange, 2, UInt)                        \
    X(Or, kChange, 3, UInt)                         \
    X(Xor, kChange, 4, UInt)                        \
    X(Not, kChange, 5, None)                        \
    X(AppendText, kChange, 8, Text)                 \
    X(Prepend, kChange, 9, Text)                    \
    X(Prepend, kChange, 9, Int)                     \
    X(Prepend, kChange, 9, Float)                   \
    X(Prepend, kChange, 9, UInt)                    \
    X(Prepend, kChange, 9, Bool)                    \
    X(Prepend, kChange, 9, Ref)                     \
    X(Prepend, kChange, 9, MutRef)                  \
    X(Append, kChange, 10, Text)                    \
    X(Append, kChange, 10, Int)                     \
    X(Append, kChange, 10, Float)                   \
    X(Append, kChange, 10, UInt)                    \
    X(Append, kChange, 10, Bool)                    \
    X(Append, kChange, 10, Ref)                     \
    X(Append, kChange, 10, MutRef)                  \
    X(AppendLimited, kAppendLimited, 15, TextMax)   \
    X(AppendLimited, kAppendLimited, 15, IntMax)    \
    X(AppendLimited, kAppendLimited, 15, FloatMax)  \
    X(AppendLimited, kAppendLimited, 15, UIntMax)   \
    X(AppendLimited, kAppendLimited, 15, BoolMax)   \
    X(AppendLimited, kAppendLimited, 15, RefMax)    \
    X(AppendLimited, kAppendLimited, 15, MutRefMax) \
    X(RemoveFirst, kChange, 11, None)               \
    X(RemoveLast, kChange, 12, None)                \
    X(RemoveAllEqual, kChange, 13, Text)            \
    X(RemoveAllEqual, kChange, 13, Int)             \
    X(RemoveAllEqual, kChange, 13, Float)           \
    X(RemoveAllEqual, kChange, 13, UInt)            \
    X(RemoveAllEqual, kChange, 13, Bool)            \
    X(RemoveAllEqual, kChange, 13, Ref)             \
    X(RemoveAllEqual, kChange, 13, MutRef)          \
    X(RemoveFirstEqual, kChange, 14, Text)          \
    X(RemoveFirstEqual, kChange, 14, Int)           \
    X(RemoveFirstEqual, kChange, 14, Float)         \
    X(RemoveFirstEqual, kChange, 14, UInt)          \
    X(RemoveFirstEqual, kChange, 14, Bool)          \
    X(RemoveFirstEqual, kChange, 14, Ref)           \
    X(RemoveFirstEqual, kChange, 14, MutRef)        \
    X(Toggle, kChange, 16, None)                    \
    X(AndBool, kChange, 17, Bool)                   \
    X(OrBool, kChange, 18, Bool)                    \
    X(XorBool, kChange, 19, Bool)

class IServiceData {
public:
    IServiceData() = default;
    IServiceData(const IServiceData&) = delete;
    IServiceData& operator=(const IServiceData&) = delete;
    virtual ~IServiceData() = default;

    // The document's whole content.
    virtual ValueRef GetData() = 0;
    // A top-level member of the content; lookups never add one.
    virtual ValueRef GetMember(const char* name) = 0;
    virtual ValueRef GetMember(int32_t index) = 0;

#define GANTRY_SD_DECLARE(name, family, kind, shape) virtual bool name GANTRY_SD_PARAMS_##shape = 0;
    GANTRY_SERVICE_DATA_EDITS(GANTRY_SD_DECLARE)
#undef GANTRY_SD_DECLARE

    // Writes the document's local copy now.
    virtual bool Save() = 0;
};

}  // namespace Gantry
