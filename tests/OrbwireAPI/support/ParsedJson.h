// A value parsed from JSON text; a text that does not parse fails the test
// that gave it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace OrbwireTest {

inline Orbwire::RefPtr<Orbwire::Value> Parse(const std::string& json) {
    Orbwire::RefPtr<Orbwire::Value> v = Orbwire::RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
    EXPECT_TRUE(v->Parse(json)) << json;
    return v;
}

}  // namespace OrbwireTest
