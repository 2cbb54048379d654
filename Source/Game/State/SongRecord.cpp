/*
 * Keeps a released song's numbers in a fixed-width text and works out what the screens show of it.
 * Serialise and Parse share one column layout, so a changed width has to be changed in both and in
 * the length constants. EaseTowardTarget advances the song's time and moves the shown units
 * towards the sold total. The chart and genre helpers are lookups, some of which go through the
 * save host or the content tables.
 */
#include "Source/Game/State/SongRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/SaveHost.h"

namespace Tunemoor {

namespace {

constexpr size_t kHeaderLength = 42;
constexpr size_t kEventLength = 9;

// A decimal field of fixed columns, blanks allowed in front; never reads past
// the text.
int32_t ReadField(const std::string& text, size_t start, size_t width) {
    if (start >= text.size()) return 0;
    std::string field = text.substr(start, width);
    return static_cast<int32_t>(std::strtol(field.c_str(), nullptr, 10));
}

}  // namespace

// Width 3 builds 99, then 999 as the upper limit, and gives -99 as the lower. Widths above 9 would
// allow values that no longer fit the 32-bit result.
int32_t ClampToWidth(int64_t value, int width) {
    int64_t high = 9;
    for (int i = 1; i < width; ++i) high = high * 10 + 9;
    // A minus sign takes a column of its own.
    int64_t low = width <= 1 ? 0 : -(high / 10);
    return static_cast<int32_t>(std::clamp(value, low, high));
}

// climb and releaseBonus follow from the type alone and are not in the save text; Parse gets them
// back by building its events through this constructor. The time loses its fraction.
ChartEvent::ChartEvent(int32_t type, float time) : type(type), time(static_cast<int32_t>(time)) {
    switch (type) {
        case 0:
        case 1:
        case 6:
        case 8:
            climb = 1;
            releaseBonus = 5;
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
            climb = -1;
            break;
        default:
            break;
    }
}

std::string SongRecord::Serialise() const {
    char buffer[64];
    size_t count = std::min<size_t>(events.size(), 99);
    // The columns 4+3+3+3+8+1+1+1+8+8+2 add up to kHeaderLength. Week and release time drop their
    // fractions here: 12.7 is saved as 12.
    std::snprintf(buffer, sizeof(buffer), "%4.4i%3i%3i%3i%8i%1i%1i%1i%8i%8i%2i", std::clamp(id, 0, 9999),
                  ClampToWidth(chartDebutPosition, 3), ClampToWidth(static_cast<int64_t>(week), 3),
                  ClampToWidth(static_cast<int64_t>(releaseTime), 3), ClampToWidth(totalUnitsSold, 8),
                  secret1 != 0 ? 1 : 0, secret2 != 0 ? 1 : 0, promoted != 0 ? 1 : 0,
                  ClampToWidth(labelBonusAwarded, 8), ClampToWidth(criticalBonusAwarded, 8),
                  static_cast<int>(count));
    std::string text = buffer;
    for (size_t i = 0; i < count; ++i) {
        const ChartEvent& e = events[i];
        std::string sprite = SpriteIdOfMusician(e.musician.c_str());
        // Any other length would shift the events that follow.
        if (sprite.size() != 4) sprite = "_000";
        std::snprintf(buffer, sizeof(buffer), "%1i%3i%1i%s", std::clamp(e.type, 0, 9),
                      ClampToWidth(e.time, 3), e.triggered ? 1 : 0, sprite.c_str());
        text += buffer;
    }
    return text;
}

bool SongRecord::Parse(const std::string& text) {
    if (text.size() < kHeaderLength) return false;
    id = ReadField(text, 0, 4);
    chartDebutPosition = ReadField(text, 4, 3);
    week = static_cast<float>(ReadField(text, 7, 3));
    releaseTime = static_cast<float>(ReadField(text, 10, 3));
    totalUnitsSold = ReadField(text, 13, 8);
    secret1 = ReadField(text, 21, 1) != 0 ? 1 : 0;
    secret2 = ReadField(text, 22, 1) != 0 ? 1 : 0;
    promoted = ReadField(text, 23, 1) != 0 ? 1 : 0;
    labelBonusAwarded = ReadField(text, 24, 8);
    criticalBonusAwarded = ReadField(text, 32, 8);
    int32_t count = std::max(ReadField(text, 40, 2), 0);
    // Counts whole events only: a text of 56 characters has 14 after the header, room for one, so
    // a stored count of 2 becomes 1.
    size_t available = (text.size() - kHeaderLength) / kEventLength;
    count = std::min<int32_t>(count, static_cast<int32_t>(available));
    events.clear();
    for (int32_t i = 0; i < count; ++i) {
        size_t at = kHeaderLength + static_cast<size_t>(i) * kEventLength;
        ChartEvent e(ReadField(text, at, 1), static_cast<float>(ReadField(text, at + 1, 3)));
        // The text has one column for both marks, so they are equal after loading.
        e.triggered = e.applied = ReadField(text, at + 4, 1) != 0 ? 1 : 0;
        e.musician = MusicianNameOfSpriteId(text.substr(at + 5, 4).c_str());
        events.push_back(e);
    }
    return true;
}

// Three stages aim at 95% of the total, then near the total, then at the total itself. Each call
// closes the gap by the step's share of the time left in the stage: with 1000 units, a release
// time of 10, week 0 and a step of 1, p is 0.1, the target 950, and 950 * 0.1 / 0.8 adds about
// 119.
void SongRecord::EaseTowardTarget(float step) {
    if (week == 0.0f) displayedUnits = 0.0f;
    week += step;
    float p = week / releaseTime;
    float target;
    float stageEnd;
    if (p < 0.9f) {
        target = static_cast<float>(static_cast<int32_t>(static_cast<float>(totalUnitsSold) * 0.95f));
        stageEnd = 0.9f;
    } else if (p < 0.95f) {
        float share = static_cast<float>(totalUnitsSold) * 0.95f;
        float nearly = static_cast<float>(totalUnitsSold - 5);
        // Below 100 units, 5 is more than the last 5%, so the larger value keeps the target from
        // falling back: 60 units give 57, not 55.
        target = nearly < share ? static_cast<float>(static_cast<int32_t>(share)) : nearly;
        stageEnd = 0.95f;
    } else {
        target = static_cast<float>(totalUnitsSold);
        stageEnd = 1.0f;
    }
    float left = stageEnd - p;
    // Once the release time is over the shown units stay as they are. The negated test also
    // catches the NaN of 0 / 0 when releaseTime is 0.
    if (!(left > 0.0f)) return;
    displayedUnits += (target - displayedUnits) * (step / releaseTime) / left;
    // The time left is measured after the step, so near a stage's end the factor can exceed 1 and
    // overshoot.
    if (displayedUnits > target) displayedUnits = target;
}

namespace {
// Truncates towards zero: at a royalty of 25, 1001 becomes 750.
int32_t AfterRoyalty(int32_t amount) {
    float share = 1.0f - static_cast<float>(BalanceSettings::GetInstance()->royaltyPercentage) / 100.0f;
    return static_cast<int32_t>(static_cast<float>(amount) * share);
}
}  // namespace

// The sold total includes both bonuses, so they are taken out here. Each part is truncated by
// itself, so the three may add up to slightly less than the whole after royalty.
int32_t SongRecord::GetEarningsAfterRoyalty() const {
    return AfterRoyalty(totalUnitsSold - labelBonusAwarded - criticalBonusAwarded);
}
int32_t SongRecord::GetLabelBonusAfterRoyalty() const {
    return AfterRoyalty(labelBonusAwarded);
}
int32_t SongRecord::GetCriticalBonusAfterRoyalty() const {
    return AfterRoyalty(criticalBonusAwarded);
}

// An unknown type counts as local, here and for the icon; ChartDisplayName returns an error text
// for it instead.
int32_t ChartSizeForType(char type) {
    switch (type) {
        case 'N':
            return 50;
        case 'I':
            return 100;
        default:
            return 40;
    }
}

const char* ChartIconForType(char type) {
    if (type == 'N') return "chart_icon_national.png";
    if (type == 'I') return "chart_icon_international.png";
    return "chart_icon_local.png";
}

std::string ChartDisplayName(char type) {
    const char* name;
    const char* size;
    switch (type) {
        case 'L':
            name = "Local";
            size = "Top 40";
            break;
        case 'N':
            name = "National";
            size = "Top 50";
            break;
        case 'I':
            name = "International";
            size = "Top 100";
            break;
        default:
            return "**INCORRECT CHART TYPE**";
    }
    SaveHost* host = GameServices::GetSaveHost();
    if (!host) return std::string(name) + " " + size;
    return host->Translate(name) + " " + host->Translate(size);
}

char ChartTypeLetter(int index) {
    switch (index) {
        case 0:
            return 'L';
        case 1:
            return 'N';
        case 2:
            return 'I';
        default:
            return 'U';
    }
}

// Compares addresses without following them, so a copy of an active song does not count.
bool IsActiveSong(const SongRecord* song) {
    SaveHost* host = GameServices::GetSaveHost();
    if (!host) return false;
    const std::vector<SongRecord*>& active = host->GetActiveSongs();
    return std::find(active.begin(), active.end(), song) != active.end();
}

bool CompareChartPosition(const SongRecord* a, const SongRecord* b) {
    return a->currentPosition < b->currentPosition;
}

// A genre without a group comes back as the caller's own pointer, so the result may live no longer
// than the argument.
const char* SuperGenreForMusic(const char* genre) {
    if (!genre) return genre;
    // The content tables' grouping, matched exactly, plus the one name that
    // only the music uses.
    for (int row = 0; row < kGenreCount; ++row) {
        if (std::strcmp(SuperGenreTableGenre(row), genre) == 0) return SuperGenreTableGroup(row);
    }
    if (std::strcmp(genre, "Partying") == 0) return "Dance";
    return genre;
}

std::string GenreIconFileName(const char* genre) {
    std::string super = GetSuperGenre(genre ? genre : "");
    if (super == "none") return "genre_icon.png";
    // Only the first word goes into the file name, in lower case: a group "Big Band" would give
    // icon_genre_big.png.
    size_t blank = super.find(' ');
    if (blank != std::string::npos) super.resize(blank);
    for (char& c : super) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return "icon_genre_" + super + ".png";
}

namespace {
const char* FaceForMatch(float match) {
    if (match > 0.75f) return "face_best.png";
    if (match < 0.25f) return "face_sad.png";
    return "face_medium.png";
}
}  // namespace

const char* QualityFaceIcon(const SongRecord& song) {
    return FaceForMatch(song.genreStyleMatch);
}

// Ratings of 0, 1, 2 and 3 become 0, 0.33, 0.67 and 1: sad, medium, medium and best.
const char* GenreStyleFaceIcon(const char* genre, const char* style) {
    return FaceForMatch(static_cast<float>(GetGenreThemeRating(genre, style)) / 3.0f);
}

}  // namespace Tunemoor
