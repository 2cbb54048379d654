// The nine files of a version 3 static-data set, in the order the client lists
// them, by lower-case kind name as the shipped list spells them.
#pragma once

namespace OrbwireTest {

inline constexpr const char* kV3Names[] = {"items",        "leaderboards", "paymentproviders",
                                           "achievements", "currencies",   "scripts",
                                           "itemgroups",   "cloudobjects", "settings"};

}  // namespace OrbwireTest
