/*
 * Kills a process at successive steps of its saves and checks that the stored records still read
 * whole. The parent prepares a store and forks a child per step; the child installs a counting
 * hook, saves twice and dies or exits. The parent then reads the files from the shared scratch
 * folder, where they must parse and hold either the old token or the new one.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <json/value.h>

#include <string>

#include "engine/core/io/JsonReader.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/services/users/UsersTestSupport.h"

namespace {

using Gantry::SaveMode;
using UsersTesting::UsersTest;

int g_stepsLeft = 0;

// Stops the process dead at the chosen step of a file replacement.
void KillAtStep(Gantry::ReplaceStep) {
    // The counter is set before each child's saves: with 3, the third call brings it to 0 and
    // kills. SIGKILL cannot be caught, so no destructor or buffer flush tidies up afterwards.
    if (--g_stepsLeft == 0) ::raise(SIGKILL);
}

class UserStoreCrashTest : public UsersTest {};

TEST_F(UserStoreCrashTest, AKillWhileSavingLeavesRecordsThatReadOldOrNew) {
    Gantry::UserStore& store = StartStore(2);
    store.GetSlot(0)->user->SetValue("owauth", "old-token-with-a-long-tail-of-bytes", SaveMode::kSave);
    // Every step of the two saves below, with a fresh child for each.
    for (int step = 1; step <= 24; ++step) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_stepsLeft = step;
            // Installed after the fork, so the hook exists in the child alone and the parent's own
            // saves go undisturbed.
            Gantry::SetReplaceStepHook(&KillAtStep);
            store.GetSlot(0)->user->SetValue("owauth", "new", SaveMode::kSave);
            store.GetSlot(1)->user->SetValue("owid", "acc-2", SaveMode::kSave);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        for (const char* name : {"Users", "LocalUsers"}) {
            std::string text;
            const bool read = std::string(name) == "Users" ? Gantry::KeyStore::Read(name, text)
                                                           : Gantry::LocalKeyStore::Read(name, text);
            ASSERT_TRUE(read) << name << " at step " << step;
            Json::Value record;
            EXPECT_TRUE(Gantry::ParseJson(text, record)) << name << " at step " << step << ": " << text;
        }
        const std::string local = ServicesTesting::ReadHostFile(SavePath("LocalKeyStore.LocalUsers.txt"));
        const bool oldToken = local.find("old-token-with-a-long-tail-of-bytes") != std::string::npos;
        const bool newToken = local.find("\"owauth\":\"new\"") != std::string::npos;
        // On two bools, != means exactly one. Both tokens would mean old bytes left behind the new
        // record, neither a lost token.
        EXPECT_TRUE(oldToken != newToken) << "step " << step << ": " << local;
    }
}

}  // namespace
