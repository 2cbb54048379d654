// The hub's notices (achievement banners, awards, sales and release
// results, event names) shown one at a time, in order. A held notice waits
// for its release and lets the others pass; a notice whose screen is busy
// waits first in line.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace Tunemoor {

struct SongRecord;

enum NoticeKind : int32_t {
    kNoticeEvent = 0,
    // value1 -1: an achievement banner; otherwise an entry of the model's
    // table of text-and-value pairs.
    kNoticeEntry = 1,
    kNoticeAward = 2,
    kNoticeSales = 3,
    kNoticeRelease = 4,
};

// Held notices are released by the charts closing (1) and by the hub's
// resume (2).
enum NoticeHold : int32_t {
    kNoticeReady = 0,
    kNoticeHeldForCharts = 1,
    kNoticeHeldForResume = 2,
};

constexpr int32_t kNoticeAchievementBanner = -1;

struct HubNotice {
    int32_t kind = kNoticeEvent;
    std::string text1;
    std::string text2;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t hold = kNoticeReady;
    SongRecord* song = nullptr;
};

// What showing a notice does; the hub's song flow answers.
class INoticeActions {
public:
    virtual ~INoticeActions() = default;
    virtual void PostNoticeEvent(const std::string& name) = 0;
    virtual void ShowAchievementBanner(const std::string& title, const std::string& description) = 0;
    // False when the model's table has no such entry.
    virtual bool StoreModelEntry(int32_t index, const std::string& text, int32_t value) = 0;
    virtual void ShowAward(const std::string& name, int32_t value1, int32_t value2) = 0;
    // The sales screen still shows earlier results.
    virtual bool IsSalesScreenBusy() = 0;
    virtual void ShowSalesResults(SongRecord* song) = 0;
    virtual void ShowReleaseResults(const std::string& labelKey, const std::string& text) = 0;
};

class HubNoticeQueue {
public:
    explicit HubNoticeQueue(INoticeActions& actions) : actions_(actions) {}

    void Add(const HubNotice& notice) { notices_.push_back(notice); }
    // Readies every notice held with the value, then processes.
    void Release(int32_t hold);
    // One step: the first notice shows, waits or goes to the back.
    void Process();
    // The banner's "Pulse" has ended.
    void OnAchievementBannerEnded() { achievementShowing_ = false; }
    bool IsAchievementShowing() const { return achievementShowing_; }
    const std::deque<HubNotice>& GetNotices() const { return notices_; }

private:
    // True when the notice is done with (shown or dropped).
    bool Show(const HubNotice& notice);

    INoticeActions& actions_;
    std::deque<HubNotice> notices_;
    bool achievementShowing_ = false;
};

}  // namespace Tunemoor
