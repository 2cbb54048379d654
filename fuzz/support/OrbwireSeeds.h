// Seeds of the online client's two fuzz targets, made with the library's own
// writer and codec: JSON texts of its dialect, and reply bodies.
#pragma once

#include <functional>
#include <string>

namespace OrbwireFuzzSeeds {

using WriteSeed =
    std::function<void(const std::string& target, const std::string& name, const std::string& bytes)>;

void WriteSeeds(const WriteSeed& write);

}  // namespace OrbwireFuzzSeeds
