// The rows of one chart: the other bands' songs from the chart file of its
// type, with the player's songs inserted at their positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tunemoor {

struct SongRecord;

struct ChartRow {
    std::string name;
    std::string band;
    uint8_t isPlayer = 0;
    uint8_t fromSecondList = 0;
};

class ChartTableLoader {
public:
    static ChartTableLoader* GetInstance();

    // Replaces the rows with those of "xml/charts/charts_src_<type>.xml".
    void Load(char type);
    // Inserts the songs of the loaded chart type at their current positions.
    void InsertPlayer(const std::vector<SongRecord*>& songs, uint8_t fromSecondList);
    // Valid until the next build.
    const std::vector<ChartRow>& BuildChart(char type, const std::vector<SongRecord*>& first,
                                            const std::vector<SongRecord*>& second);

    char GetType() const { return m_type; }
    const std::vector<ChartRow>& GetRows() const { return m_rows; }

private:
    char m_type = 0;
    std::vector<ChartRow> m_rows;
};

}  // namespace Tunemoor
