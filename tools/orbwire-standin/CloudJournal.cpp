#include "tools/orbwire-standin/GameData.h"

namespace OrbwireStandin {

bool ApplyCloudJournal(Orbwire::Value& node, const Orbwire::Value& journal, uint32_t now) {
    // Replayed with the library's journal interpreter once it is linked in;
    // until then a cloud-object transaction is refused.
    (void)node;
    (void)journal;
    (void)now;
    return false;
}

}  // namespace OrbwireStandin
