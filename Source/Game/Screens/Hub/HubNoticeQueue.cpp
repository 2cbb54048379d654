/*
 * Steps through the hub's notices, with the front entry alone deciding what each step does.
 * Process moves a held front entry to the back, and otherwise hands it to Show and removes it only
 * when Show reports it done. Release clears one hold value and then runs a single step. The flag
 * achievementShowing_ makes later banners wait at the front until OnAchievementBannerEnded clears
 * it.
 */
#include "Source/Game/Screens/Hub/HubNoticeQueue.h"

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"

namespace Tunemoor {

void HubNoticeQueue::Release(int32_t hold) {
    for (HubNotice& notice : notices_)
        if (notice.hold == hold) notice.hold = kNoticeReady;
    Process();
}

void HubNoticeQueue::Process() {
    if (notices_.empty()) return;
    HubNotice& first = notices_.front();
    if (first.hold != kNoticeReady) {
        if (notices_.size() >= 2) {
            // Copied to the back before the pop, since first refers to the front element and dies
            // with it. A lone held notice skips this and stays in place.
            notices_.push_back(first);
            notices_.pop_front();
        }
        return;
    }
    const HubNotice notice = first;
    if (Show(notice)) notices_.pop_front();
}

bool HubNoticeQueue::Show(const HubNotice& notice) {
    switch (notice.kind) {
        case kNoticeEvent:
            actions_.PostNoticeEvent(notice.text1);
            return true;
        case kNoticeEntry:
            if (notice.value1 == kNoticeAchievementBanner) {
                if (achievementShowing_) return false;
                actions_.ShowAchievementBanner(notice.text1, notice.text2);
                achievementShowing_ = true;
                return true;
            }
            if (!actions_.StoreModelEntry(notice.value1, notice.text1, notice.value2))
                Gantry::WarningPrint("notice: no model entry %d for \"%s\"", notice.value1,
                                     notice.text1.c_str());
            return true;
        case kNoticeAward:
            actions_.ShowAward(notice.text1, notice.value1, notice.value2);
            return true;
        case kNoticeSales:
            if (actions_.IsSalesScreenBusy()) return false;
            actions_.ShowSalesResults(notice.song);
            return true;
        case kNoticeRelease:
            if (actions_.IsSalesScreenBusy()) return false;
            // Reporting an empty text as done drops the notice; returning false would leave it
            // blocking the front.
            if (notice.text1.empty()) return true;
            if (notice.value1 != 0)
                actions_.ShowReleaseResults(notice.text2, notice.text1);
            else
                actions_.PostNoticeEvent(notice.text1);
            return true;
        default:
            return true;
    }
}

}  // namespace Tunemoor
