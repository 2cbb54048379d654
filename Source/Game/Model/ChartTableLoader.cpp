/*
 * Builds one chart by reading its type's file and then putting the player's songs among the rows.
 * BuildChart runs the steps in order: Load sets the type and replaces the rows, and InsertPlayer
 * then takes the songs of that type, first from one list and then from the other. Callers of
 * GetInstance share one loader, so a new build overwrites the chart an earlier caller still refers
 * to.
 */
#include "Source/Game/Model/ChartTableLoader.h"

#include <algorithm>
#include <cstring>

#include "Source/Game/State/SaveHost.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/io/XmlDocument.h"

namespace Tunemoor {

ChartTableLoader* ChartTableLoader::GetInstance() {
    static ChartTableLoader* instance = new ChartTableLoader;
    return instance;
}

void ChartTableLoader::Load(char type) {
    m_type = type;
    const char* part = "";
    if (type == 'I')
        part = "international";
    else if (type == 'N')
        part = "national";
    else if (type == 'L')
        part = "local";
    std::string path = std::string("xml/charts/charts_src_") + part + ".xml";
    // Cleared before the file is opened, so a failed load leaves an empty chart and not the last
    // one's rows.
    m_rows.clear();
    Gantry::XmlDocument document;
    if (!document.LoadFile(path.c_str())) return;
    for (pugi::xml_node node : document.children()) {
        if (node.type() != pugi::node_element) continue;
        ChartRow row;
        row.name = node.attribute("name").as_string();
        row.band = node.attribute("band").as_string();
        row.isPlayer = std::strcmp(node.attribute("player").as_string(), "1") == 0 ? 1 : 0;
        m_rows.push_back(row);
    }
}

void ChartTableLoader::InsertPlayer(const std::vector<SongRecord*>& songs, uint8_t fromSecondList) {
    SaveHost* host = GameServices::GetSaveHost();
    std::string band = host ? host->GetBandName() : std::string();
    for (const SongRecord* song : songs) {
        if (!song || song->chartType != m_type) continue;
        // A position past the end (a short or missing file) puts the song last.
        int64_t index = std::clamp<int64_t>(static_cast<int64_t>(song->currentPosition) - 1, 0,
                                            static_cast<int64_t>(m_rows.size()));
        ChartRow row;
        row.name = song->name;
        row.band = band;
        row.isPlayer = 1;
        row.fromSecondList = fromSecondList;
        // Rows from this index on move down one: with A, B, C, a song at position 2 gives A, song,
        // B, C. A second song at 2 goes above the first.
        m_rows.insert(m_rows.begin() + index, row);
    }
}

const std::vector<ChartRow>& ChartTableLoader::BuildChart(char type, const std::vector<SongRecord*>& first,
                                                          const std::vector<SongRecord*>& second) {
    Load(type);
    InsertPlayer(first, 0);
    InsertPlayer(second, 1);
    return m_rows;
}

}  // namespace Tunemoor
