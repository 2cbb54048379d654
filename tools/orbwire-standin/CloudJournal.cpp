#include "OrbwireAPI/Public/Journal.h"
#include "tools/orbwire-standin/GameData.h"

namespace OrbwireStandin {

bool ApplyCloudJournal(Orbwire::Value& node, const Orbwire::Value& journal, uint32_t now) {
    // The library's own interpreter, on copies: a journal that fails halfway
    // leaves the object as it was.
    Orbwire::Value data;
    Orbwire::Value meta;
    data.SetAsValue(node.GetMemberByString("data"));
    meta.SetAsValue(node.GetMemberByString("meta"));
    if (!Orbwire::ReplayJournal(data, meta, now, journal)) return false;
    node.GetMemberByString("data")->SetAsValue(&data);
    node.GetMemberByString("meta")->SetAsValue(&meta);
    Orbwire::Value* crc = node.GetMemberByString("crc");
    crc->SetAsUInt(crc->AsUInt(0) + 1);
    return true;
}

}  // namespace OrbwireStandin
