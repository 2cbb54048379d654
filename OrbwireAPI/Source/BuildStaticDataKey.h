// The public half of the build's own static-data development key (made at
// configure time, cmake/OrbwireKeys.cmake): the key used when the deployment
// settings name none. Big-endian hexadecimal.
#pragma once

namespace Orbwire {

const char* GetBuildStaticDataModulus();
const char* GetBuildStaticDataExponent();

}  // namespace Orbwire
