// In-memory stand-ins for the outside services the game core reads. Install
// them with the Scoped* helpers so a test leaves no service behind.
#pragma once

#include <cstdint>

#include "Source/Game/GameServices.h"
#include "engine/services/ITimeService.h"

namespace GameTesting {

class FakeTimeService : public Gantry::ITimeService {
public:
    int64_t GetTime() override { return time; }
    int GetStatus() override { return status; }

    int64_t time = 1700000000;
    int status = 1;
};

class ScopedTimeService : public FakeTimeService {
public:
    ScopedTimeService() { GameServices::SetTimeService(this); }
    ~ScopedTimeService() override { GameServices::SetTimeService(nullptr); }
};

}  // namespace GameTesting
