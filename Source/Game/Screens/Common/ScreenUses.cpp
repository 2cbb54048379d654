#include "Source/Game/Screens/Common/ScreenUses.h"

#include <deque>

namespace Tunemoor {

const char* KeptUsePath(const std::string& path) {
    // A deque never moves its elements, so every pointer handed out stays valid.
    static auto* kept = new std::deque<std::string>();
    kept->push_back(path);
    return kept->back().c_str();
}

}  // namespace Tunemoor
