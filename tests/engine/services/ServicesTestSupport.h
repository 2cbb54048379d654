// Shared fixture of the service-layer tests: a scratch folder mounted as
// "base" (configuration files) and its "save" subfolder as "save", test
// cipher and signing keys, a manual clock, recorded dialogs and URLs, and a
// fresh service manager per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/events/EventDispatcher.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/events/Dialog.h"
#include "engine/platform/events/Dialog_Linux.h"
#include "engine/platform/net/DnsClient.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/services/RemoteConfig.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "testing/LoopbackServer.h"
#include "testing/ManualClock.h"

namespace ServicesTesting {

// Opens in binary so the bytes come back unchanged. A file that cannot be opened gives an empty
// string and no error, so a missing fixture shows only later, in whatever uses the bytes.
inline std::string ReadHostFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Creates the parent folders first, since an ofstream does not make them, and replaces whatever
// the file held before.
inline void WriteHostFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Signed fixtures made by remote-config-signer at build time.
inline std::string SignedDir(const char* which) {
    // The result ends in a slash, so callers append a file name directly.
    return std::string(TUNEMOOR_TEST_BINARY_DIR) + "/services/" + which + "/";
}

constexpr const char* kConfigName = "cfg.tunemoor.test.";

// The hooks are static functions with no fixture to write to, so what they receive goes into
// function-local statics. These outlive a test, which is why SetUp clears both lists.
struct Recorded {
    static std::vector<std::string>& Urls() {
        static std::vector<std::string> urls;
        return urls;
    }
    static bool OpenUrl(const char* url) {
        // Building a std::string from a null pointer is undefined, so a null URL is stored as a
        // marker text; the test can still see that the call was made.
        Urls().push_back(url != nullptr ? url : "<null>");
        return true;
    }
    static std::vector<std::string>& DialogTitles() {
        static std::vector<std::string> titles;
        return titles;
    }
    // Leaves every dialog up; tests press its buttons.
    static int32_t Responder(const Gantry::Dialog& dialog) {
        DialogTitles().push_back(dialog.GetTitle());
        return -1;
    }
};

// SetUp changes process-wide state (environment variables, singletons, hooks) and TearDown undoes
// it, so two of these tests cannot share a process at the same time. A derived fixture calls this
// SetUp before its own work and this TearDown after it, because Start needs the folder and mounts
// to exist.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/tunemoor-services-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        std::filesystem::create_directories(root + "/save");
        auto* base = new Gantry::StdioFileSource;
        base->SetBasePath(root.c_str(), false);
        auto* save = new Gantry::StdioFileSource;
        save->SetBasePath((root + "/save").c_str(), false);
        Gantry::FileSystem::GetInstance().AddSource(base, Gantry::HashName("base"), 5);
        Gantry::FileSystem::GetInstance().AddSource(save, Gantry::HashName("save"), 2);
        // Kept so that TearDown removes exactly these two sources.
        sources = {base, save};

        // Key-store and pasteboard files under the test's own folder, never the
        // real user's: a signed-in user there would change what a test sees.
        const char* data = std::getenv("XDG_DATA_HOME");
        // Copied before setenv, which may invalidate the pointer from getenv. Unset and empty stay
        // distinct: nullopt makes TearDown unset the variable, while an empty string is put back
        // as empty.
        previousDataHome = data != nullptr ? std::optional<std::string>(data) : std::nullopt;
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        // The key and the IV are 16 characters each, the size of an AES-128 key and of an AES
        // block.
        setenv("TUNEMOOR_AES_KEY", "services-test-k1", 1);
        setenv("TUNEMOOR_AES_IV", "services-testiv1", 1);
        std::string modulus =
            ReadHostFile(std::string(TUNEMOOR_TEST_BINARY_DIR) + "/crypto/rsa1024_test_modulus.hex");
        setenv("TUNEMOOR_REMOTE_CONFIG_RSA_MODULUS", modulus.c_str(), 1);
        setenv("TUNEMOOR_REMOTE_CONFIG_RSA_EXPONENT", "010001", 1);
        setenv("TUNEMOOR_ORBWIRE_SHORT_LINK_URL", "http://links.test/", 1);
        // Must follow the key variables above; TearDown repeats it after unsetting them, so keys
        // from one environment do not carry over into the other.
        Gantry::ResetRemoteConfigCrypto();

        // Nothing leaves the machine: tests that fetch start their own servers.
        uint16_t closed = Gantry::Testing::LoopbackServer::ClosedPort();
        Gantry::DnsClient::GetInstance().SetResolver("127.0.0.1", closed);
        setenv("TUNEMOOR_REMOTE_CONFIG_CDN_URL", ("http://127.0.0.1:" + std::to_string(closed) + "/").c_str(),
               1);
        Gantry::NetworkReachability::GetInstance().ForceStatus(Gantry::kReachableViaLocalNetwork);
        // Each setter returns the hook it replaces, which TearDown installs again.
        previousOpener = Gantry::SetExternalUrlOpener(&Recorded::OpenUrl);
        previousResponder = Gantry::Dialog_Linux::SetResponder(&Recorded::Responder);
        Recorded::Urls().clear();
        Recorded::DialogTitles().clear();
        // Comes last, so the manager a test then creates starts with the environment, mounts and
        // hooks above already in place.
        Gantry::ServiceManager::ResetForTests();
    }

    // Roughly the reverse of SetUp: the manager goes first, while the hooks, variables and mounts
    // it was started with still exist, and the folder is deleted only after its sources are
    // removed.
    void TearDown() override {
        Gantry::ServiceManager::ResetForTests();
        Gantry::DnsClient::ResetForTests();
        Gantry::DialogManager::GetInstance().Clear();
        Gantry::Dialog_Linux::SetResponder(previousResponder);
        Gantry::SetExternalUrlOpener(previousOpener);
        Gantry::NetworkReachability::GetInstance().ForceStatus(-1);
        for (const char* key : {"TUNEMOOR_AES_KEY", "TUNEMOOR_AES_IV", "TUNEMOOR_REMOTE_CONFIG_RSA_MODULUS",
                                "TUNEMOOR_REMOTE_CONFIG_RSA_EXPONENT", "TUNEMOOR_ORBWIRE_SHORT_LINK_URL",
                                "TUNEMOOR_REMOTE_CONFIG_CDN_URL"})
            unsetenv(key);
        Gantry::ResetRemoteConfigCrypto();
        if (previousDataHome)
            setenv("XDG_DATA_HOME", previousDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        for (Gantry::FileSource* s : sources) Gantry::FileSystem::GetInstance().RemoveSource(s);
        std::filesystem::remove_all(root);
    }

    // Writes a file under the scratch folder ("base" mount).
    void Put(const std::string& path, const std::string& text) { WriteHostFile(root + "/" + path, text); }
    // A host path, for looking at saved files without going through the mounted file system.
    std::string SavePath(const std::string& name) const { return root + "/save/" + name; }

    // A manager initialised from "svc/" with the given ServiceManager.xml.
    Gantry::ServiceManager& Start(const std::string& serviceManagerXml) {
        // The XML has to be on disk before Initialise, which receives only the folder name.
        Put("svc/ServiceManager.xml", serviceManagerXml);
        Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
        manager.Initialise("svc", "1.0.0");
        return manager;
    }

    std::string root;
    std::optional<std::string> previousDataHome;
    std::vector<Gantry::FileSource*> sources;
    // As a member, the manual clock is in force from before SetUp until after TearDown.
    Gantry::Testing::ScopedManualClock clock;
    Gantry::ExternalUrlOpener previousOpener = nullptr;
    Gantry::DialogResponder previousResponder = nullptr;
};

}  // namespace ServicesTesting
