// The game binary started as its own process for a test, with its output
// kept in a file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Tunemoor {

struct GameRun {
    int status = -1;
    std::string log;
    // With a time limit: the game had not ended by itself by then, and was
    // sent SIGTERM; `killed` when it ignored that too and SIGKILL ended it.
    bool timedOut = false;
    bool killed = false;
};

// Waits for the game; past `limitSeconds` (0: no limit) it is asked to end
// with SIGTERM and, should it still not end, killed, so a stuck game never
// stops the test run.
inline int WaitForGame(pid_t pid, double limitSeconds, GameRun& run) {
    // How long an ignored SIGTERM is given before SIGKILL.
    constexpr int kTermGraceSteps = 300;
    constexpr useconds_t kStepMicroseconds = 100000;
    int status = 0;
    if (limitSeconds <= 0) {
        waitpid(pid, &status, 0);
        return status;
    }
    const long steps = static_cast<long>(limitSeconds * 1e6 / kStepMicroseconds);
    for (long i = 0; waitpid(pid, &status, WNOHANG) == 0; ++i) {
        if (i == steps) {
            run.timedOut = true;
            kill(pid, SIGTERM);
        } else if (i == steps + kTermGraceSteps) {
            run.killed = true;
            kill(pid, SIGKILL);
        }
        usleep(kStepMicroseconds);
    }
    return status;
}

// Starts the binary with a clean environment whose home and XDG folders lie
// in `outside`, from `outside` as the working folder.
// With `asAPlayer`, nothing of the test run's own settings (silent audio
// drivers, the keychain and pasteboard folders) is passed on: only the
// sanitizers' options and the path, as a player's shell would have them.
inline GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& outside,
                       const std::filesystem::path& logFile, const char* videoDriver = "offscreen",
                       const std::vector<std::string>& extraEnv = {}, bool asAPlayer = false,
                       double limitSeconds = 0) {
    std::vector<std::string> env = {
        "HOME=" + outside.string(), "XDG_DATA_HOME=" + (outside / "data").string(),
        "XDG_CACHE_HOME=" + (outside / "cache").string(), std::string("SDL_VIDEODRIVER=") + videoDriver};
    if (!asAPlayer) {
        env.insert(env.end(), {"SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"});
        // The keychain and pasteboard stand-ins live outside the game's folders
        // by design (the maker's applications share them); the test run names its own.
        for (const char* keep : {"TUNEMOOR_KEYCHAIN_DIR", "TUNEMOOR_PASTEBOARD_DIR"}) {
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        }
    }
    for (const char* keep : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "PATH"}) {
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv = {const_cast<char*>(TUNEMOOR_GAME_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    GameRun run;
    // Spawned, not forked: a fork of the sanitised test process leaves every
    // page it writes afterwards to a copy-on-write fault.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, outside.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.log = std::string("could not start the game: ") + std::strerror(spawned);
        return run;
    }
    const int status = WaitForGame(pid, limitSeconds, run);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(logFile);
    run.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

}  // namespace Tunemoor
