/*
 * Checks the service address rule against one table of addresses and verdicts.
 */
#include <gtest/gtest.h>

#include "engine/platform/net/ServiceUrl.h"

namespace {

TEST(ServiceUrl, HttpsAnywherePlainHttpOnlyToThisMachine) {
    struct Case {
        const char* url;
        bool allowed;
    };
    for (Case c :
         {Case{"https://push.example", true}, Case{"HTTPS://push.example/v1", true},
          Case{"http://127.0.0.1:8080", true}, Case{"http://localhost/x", true}, Case{"http://[::1]:9", true},
          Case{"http://push.example", false}, Case{"http://127.0.0.1.evil.example", false},
          Case{"http://127.0.0.1@evil.example", false}, Case{"http://localhostx", false},
          Case{"ftp://127.0.0.1", false}, Case{"https://", false}, Case{"", false}})
        EXPECT_EQ(Gantry::IsAllowedServiceUrl(c.url), c.allowed) << c.url;
}

}  // namespace
