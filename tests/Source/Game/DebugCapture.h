// Collects the lines the engine's debug output prints while installed, for
// tests that check what a load or a refusal reported.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Debug.h"

namespace Tunemoor::Testing {

class DebugCapture {
public:
    void Install() {
        Lines().clear();
        previous_ = Gantry::SetDebugSink(&Collect);
    }
    void Remove() {
        Gantry::SetDebugSink(previous_);
        Lines().clear();
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Clear() { Lines().clear(); }
    static bool Mentions(const std::string& part) {
        for (const std::string& line : Lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

private:
    static void Collect(const char* line) { Lines().emplace_back(line); }
    Gantry::DebugSink previous_ = nullptr;
};

}  // namespace Tunemoor::Testing
