// The nine files of a version 3 static-data set, in the order the client lists them.
#pragma once

namespace OrbwireTest {

inline constexpr const char* kV3Names[] = {"Items",        "Leaderboards", "PaymentProviders",
                                           "Achievements", "Currencies",   "Scripts",
                                           "ItemGroups",   "CloudObjects", "Settings"};

}  // namespace OrbwireTest
