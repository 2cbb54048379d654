/*
 * Keeps one plain pointer per outside service and never deletes it; each setter replaces the last
 * value, so passing null makes the getter report no service.
 */
#include "Source/Game/GameServices.h"

namespace {
Gantry::ITimeService* g_timeService = nullptr;
Gantry::ISettingService* g_settingService = nullptr;
}  // namespace

namespace GameServices {

Gantry::ITimeService* GetTimeService() {
    return g_timeService;
}
void SetTimeService(Gantry::ITimeService* service) {
    g_timeService = service;
}

Gantry::ISettingService* GetSettingService() {
    return g_settingService;
}
void SetSettingService(Gantry::ISettingService* service) {
    g_settingService = service;
}

}  // namespace GameServices
