// Node-by-node comparison of two definition trees for tests: the same ids,
// types, per-SKU values, animations and events, in the same order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/ui/ComponentDefinition.h"

namespace UITest {

using namespace Gantry;

// Equal, or the same bits (a NaN read from damaged bytes is still the same
// value read both ways).
template <typename T>
bool SameValue(const T& a, const T& b) {
    // The type's own comparison comes first. A NaN fails it even against itself, and then the byte
    // comparison below accepts two NaNs with the same bits.
    if (PropertyTraits<T>::Equal(a, b)) return true;
    // The byte comparison is compiled for trivially copyable types alone; for a type that manages
    // memory, the bytes could differ although the contents agree.
    if constexpr (std::is_trivially_copyable_v<T>) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    } else {
        return false;
    }
}

// Names a node in failure messages by walking up the parent links and putting each id in front, so
// x under a under root reads "/root/a/x". A node with an empty id leaves an empty segment.
inline std::string Describe(const ComponentDefinition& node) {
    std::string path;
    for (const ComponentDefinition* n = &node; n; n = n->parent)
        path = "/" + std::string(n->id.CStr()) + path;
    return path;
}

// Both holders must really hold T, since the casts are unchecked. ExpectSameValues makes sure of
// that by comparing the type numbers first.
template <typename T>
inline void ExpectSameHolder(const SkuValueHolderBase& a, const SkuValueHolderBase& b,
                             const std::string& where) {
    const auto& x = static_cast<const SkuValueHolder<T>&>(a);
    const auto& y = static_cast<const SkuValueHolder<T>&>(b);
    // With equal counts, finding each SKU of the first holder in the second is enough; the second
    // has no room for an extra one.
    ASSERT_EQ(x.GetValueCount(), y.GetValueCount()) << where;
    x.ForEachValue([&](const SkuEntry* sku, const T& value) {
        const T* other = y.Find(sku);
        // Inside the lambda a failed ASSERT returns from the lambda alone. The null pointer is not
        // dereferenced, and the remaining SKUs are still compared.
        ASSERT_NE(other, nullptr) << where << " " << sku->name.CStr();
        EXPECT_TRUE(SameValue(value, *other)) << where << " " << sku->name.CStr();
    });
}

// Turns the type number stored at run time into the template type that ExpectSameHolder needs.
inline void ExpectSameValues(const SkuValueHolderBase& a, const SkuValueHolderBase& b,
                             const std::string& where) {
    // A mismatch has to return here, because the switch looks at the first holder's type and casts
    // both to it.
    ASSERT_EQ(a.GetTypeNumber(), b.GetTypeNumber()) << where;
    switch (a.GetTypeNumber()) {
        case kPropertyTypeBool:
            ExpectSameHolder<bool>(a, b, where);
            break;
        case kPropertyTypeString:
            ExpectSameHolder<AsciiString>(a, b, where);
            break;
        case kPropertyTypeVector3:
            ExpectSameHolder<Vector3>(a, b, where);
            break;
        case kPropertyTypeVector2:
            ExpectSameHolder<Vector2>(a, b, where);
            break;
        case kPropertyTypeFloat:
            ExpectSameHolder<float>(a, b, where);
            break;
        case kPropertyTypeRotation:
            ExpectSameHolder<Rotation>(a, b, where);
            break;
        case kPropertyTypeInt:
            ExpectSameHolder<int32_t>(a, b, where);
            break;
        case kPropertyTypeColour:
            ExpectSameHolder<Colour>(a, b, where);
            break;
        default:
            // A type without a case fails the test instead of passing uncompared. A new property
            // type needs a case here and a line in ExpectSameAnimation.
            ADD_FAILURE() << where;
    }
}

template <typename T>
inline void ExpectSameTracks(const UIAnimationDefinition& a, const UIAnimationDefinition& b,
                             const std::string& where) {
    const auto& x = a.GetTracks<T>();
    const auto& y = b.GetTracks<T>();
    // The loops index both lists with one counter, so a size mismatch returns before anything is
    // read out of range. The caller then goes on with the next track type.
    ASSERT_EQ(x.size(), y.size()) << where;
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i].propertyName, y[i].propertyName) << where;
        EXPECT_EQ(x[i].ghostInterpolation, y[i].ghostInterpolation) << where;
        ASSERT_EQ(x[i].keyframes.size(), y[i].keyframes.size()) << where;
        for (size_t k = 0; k < x[i].keyframes.size(); ++k) {
            EXPECT_EQ(x[i].keyframes[k].timeMs, y[i].keyframes[k].timeMs) << where;
            EXPECT_EQ(x[i].keyframes[k].interpolation, y[i].keyframes[k].interpolation) << where;
            // Goes through SameValue so that a NaN keyframe matches its identical copy.
            EXPECT_TRUE(SameValue(x[i].keyframes[k].value, y[i].keyframes[k].value)) << where;
        }
    }
}

// Commands are compared by position, so the same commands in another order count as a difference.
inline void ExpectSameCommands(const EventCommandList& a, const EventCommandList& b,
                               const std::string& where) {
    ASSERT_EQ(a.size(), b.size()) << where;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name) << where;
        EXPECT_EQ(a[i].parameters, b[i].parameters) << where;
    }
}

inline void ExpectSameAnimation(const UIAnimationDefinition& a, const UIAnimationDefinition& b,
                                const std::string& where) {
    EXPECT_EQ(a.name, b.name) << where;
    EXPECT_EQ(a.skuName, b.skuName) << where;
    EXPECT_EQ(a.loopCount, b.loopCount) << where;
    EXPECT_EQ(a.nextAnimation, b.nextAnimation) << where;
    EXPECT_EQ(a.hasGhostFrame, b.hasGhostFrame) << where;
    EXPECT_EQ(a.ownerType, b.ownerType) << where;
    // Tracks are kept in a separate list for each value type, and a type not listed here would go
    // unchecked.
    ExpectSameTracks<bool>(a, b, where);
    ExpectSameTracks<AsciiString>(a, b, where);
    ExpectSameTracks<Vector3>(a, b, where);
    ExpectSameTracks<Vector2>(a, b, where);
    ExpectSameTracks<float>(a, b, where);
    ExpectSameTracks<Rotation>(a, b, where);
    ExpectSameTracks<int32_t>(a, b, where);
    ExpectSameTracks<Colour>(a, b, where);
    ASSERT_EQ(a.eventKeyframes.size(), b.eventKeyframes.size()) << where;
    for (size_t i = 0; i < a.eventKeyframes.size(); ++i) {
        EXPECT_EQ(a.eventKeyframes[i].timeMs, b.eventKeyframes[i].timeMs) << where;
        ExpectSameCommands(a.eventKeyframes[i].commands, b.eventKeyframes[i].commands, where);
    }
}

// Walks both trees together and returns the number of node pairs visited. GoogleTest allows ASSERT
// in void functions only, so this one uses EXPECT and limits its loops to the shorter list.
// Differences are reported without ending the walk.
inline int ExpectSameTree(const ComponentDefinition& a, const ComponentDefinition& b) {
    const std::string where = Describe(a);
    EXPECT_EQ(a.typeName, b.typeName) << where;
    EXPECT_EQ(a.typeDefinition, b.typeDefinition) << where;
    EXPECT_EQ(a.id, b.id) << where;
    EXPECT_EQ(a.instanceFlag, b.instanceFlag) << where;
    EXPECT_EQ(a.isScreen, b.isScreen) << where;
    // The version is compared for screens alone.
    if (a.isScreen) {
        EXPECT_EQ(a.version, b.version) << where;
    }
    EXPECT_EQ(a.properties.size(), b.properties.size()) << where;
    // Properties are looked up by name and type, not by position. The size check above catches
    // those that exist in the second tree alone.
    for (const PropertyEntry& entry : a.properties) {
        const SkuValueHolderBase* other = b.FindValues(entry.name.CStr(), entry.holder->GetTypeNumber());
        if (!other) {
            ADD_FAILURE() << where << " lost " << entry.name.CStr();
            continue;
        }
        ExpectSameValues(*entry.holder, *other, where + "." + entry.name.CStr());
    }
    EXPECT_EQ(a.animations.size(), b.animations.size()) << where;
    // Animation sets are matched by position, and so are the variants inside each set.
    for (size_t i = 0; i < std::min(a.animations.size(), b.animations.size()); ++i) {
        EXPECT_EQ(a.animations[i].first, b.animations[i].first) << where;
        EXPECT_EQ(a.animations[i].second.size(), b.animations[i].second.size()) << where;
        for (size_t v = 0; v < std::min(a.animations[i].second.size(), b.animations[i].second.size()); ++v)
            ExpectSameAnimation(a.animations[i].second[v], b.animations[i].second[v], where);
    }
    EXPECT_EQ(a.events.size(), b.events.size()) << where;
    for (size_t i = 0; i < std::min(a.events.size(), b.events.size()); ++i) {
        EXPECT_EQ(a.events[i].first, b.events[i].first) << where;
        ExpectSameCommands(a.events[i].second, b.events[i].second, where);
    }
    EXPECT_EQ(a.children.size(), b.children.size()) << where;
    // One for this node, then the counts of its children: a root with two children that have one
    // child each gives 5. Children without a counterpart are not counted.
    int nodes = 1;
    for (size_t i = 0; i < std::min(a.children.size(), b.children.size()); ++i)
        nodes += ExpectSameTree(*a.children[i], *b.children[i]);
    return nodes;
}

}  // namespace UITest
