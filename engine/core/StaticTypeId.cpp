/*
 * Draws type ids from one atomic counter, constant-initialised so that static initialisers can
 * already use it.
 */
#include "engine/core/StaticTypeId.h"

#include <atomic>

namespace Gantry {

namespace {
constinit std::atomic<uint32_t> g_lastTypeId{kStaticTypeIdBase};
}

uint32_t NextStaticTypeId() {
    return g_lastTypeId.fetch_add(1) + 1;
}

}  // namespace Gantry
