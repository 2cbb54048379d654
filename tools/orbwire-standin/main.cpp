// orbwire-standin [--port N] [--port-file F] [--state DIR] [--keys F]
//                 [--parent-fd FD] [--test-controls]
//
// Serves the online client's wire on 127.0.0.1 only. --port 0 takes a free
// port and --port-file writes it (atomically) for whoever started us.
// --keys names a JSON file {"messageKey": ..., "messageIv": ...} (16
// characters each); without it the deployment settings ORBWIRE_MESSAGE_KEY
// and ORBWIRE_MESSAGE_IV apply. The stand-in exits when the --parent-fd pipe
// closes, so it never outlives the game or test that started it.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/Value.h"
#include "config/Deployment.h"
#include "tools/orbwire-standin/StandinServer.h"

namespace {

// The handler only sets this flag. sig_atomic_t is a type a signal handler may write, and volatile
// makes the main loop read it afresh on each pass.
volatile sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: orbwire-standin [--port N] [--port-file F] [--state DIR] [--keys F] [--parent-fd FD] "
        "[--test-controls]\n");
    return 2;
}

// Both members must be present and be strings before MakeCipher sees them. The parsed document is
// released on success and failure alike, after the last use of `key` and `iv`.
bool LoadKeys(const std::string& path, Gantry::AesCbcCipher& cipher) {
    std::string text;
    if (!OrbwireStandin::ReadWholeFile(path, text, 4096)) return false;
    Orbwire::Value* keys = Orbwire::Value::Create();
    bool ok = keys->Parse(text) && keys->IsObject();
    if (ok) {
        const Orbwire::Value* key = keys->FindMember("messageKey");
        const Orbwire::Value* iv = keys->FindMember("messageIv");
        ok = key != nullptr && iv != nullptr && key->IsString() && iv->IsString() &&
             Orbwire::MakeCipher(key->AsString(""), iv->AsString(""), cipher);
    }
    keys->Release();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    OrbwireStandin::Options options;
    int port = 0;
    int parentFd = -1;
    std::string portFile, keysFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advancing i here makes the loop skip the value just taken. A last option without a value
        // yields nullptr, which fails the condition below and ends in Usage().
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--test-controls") {
            options.testControls = true;
        } else if ((a == "--port" || a == "--port-file" || a == "--state" || a == "--keys" ||
                    a == "--parent-fd") &&
                   (v = next()) != nullptr) {
            if (a == "--port") port = std::atoi(v);
            if (a == "--port-file") portFile = v;
            if (a == "--state") options.stateFolder = v;
            if (a == "--keys") keysFile = v;
            if (a == "--parent-fd") parentFd = std::atoi(v);
        } else {
            return Usage();
        }
    }
    // A key file replaces the deployment settings altogether: when it fails to load, the settings
    // are not tried. The cipher lands in options, so this must come before options is moved into
    // the server.
    const bool keyed = keysFile.empty() ? Orbwire::MakeCipher(Tunemoor::Config::Get("ORBWIRE_MESSAGE_KEY"),
                                                              Tunemoor::Config::Get("ORBWIRE_MESSAGE_IV"),
                                                              options.messageCipher)
                                        : LoadKeys(keysFile, options.messageCipher);
    if (!keyed) {
        std::fprintf(stderr, "orbwire-standin: no usable message key (16 characters each)\n");
        return 1;
    }
    // With SIGPIPE ignored, a write to a connection the client has closed returns an error instead
    // of ending the process.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);

    OrbwireStandin::Server server(std::move(options));
    const int bound = server.Start(port);
    if (bound <= 0) {
        std::fprintf(stderr, "orbwire-standin: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // Written only after Start, because with --port 0 the real number is not known earlier.
    if (!portFile.empty() && !OrbwireStandin::WriteFileAtomically(portFile, std::to_string(bound) + "\n")) {
        std::fprintf(stderr, "orbwire-standin: cannot write %s\n", portFile.c_str());
        return 1;
    }
    std::fprintf(stderr, "orbwire-standin: listening on http://127.0.0.1:%d/\n", bound);
    while (!g_stop) {
        if (parentFd >= 0) {
            pollfd p{parentFd, POLLIN, 0};
            // The 200 millisecond limit bounds how long a set g_stop can go unnoticed.
            if (poll(&p, 1, 200) > 0) {
                char byte;
                // A hangup, an error or an end of file ends the loop. Bytes that do arrive are
                // read and dropped; left in the pipe, they would make each later poll return at
                // once.
                if ((p.revents & (POLLHUP | POLLERR)) != 0 || read(parentFd, &byte, 1) <= 0) break;
            }
        } else {
            poll(nullptr, 0, 200);
        }
    }
    server.Stop();
    return 0;
}
