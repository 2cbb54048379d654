// Where the game core finds the outside services it reads (server time,
// remote settings). The service manager plugs its providers in at start-up;
// tests plug in fakes. A missing service reads as null.
#pragma once

namespace Gantry {
class ITimeService;
class ISettingService;
}  // namespace Gantry

namespace GameServices {

Gantry::ITimeService* GetTimeService();
void SetTimeService(Gantry::ITimeService* service);

Gantry::ISettingService* GetSettingService();
void SetSettingService(Gantry::ISettingService* service);

}  // namespace GameServices
