// run-suite: runs one sanitised test process and passes on its output and
// exit status.
//
//   run-suite [env NAME=value ...] <program> [arguments...]
//
// LeakSanitizer checks for leaks at exit by stopping every thread under a
// tracer; now and then the tracer itself crashes on a thread that is still
// ending (the GL driver's and the audio mixer's threads end as the program
// does): "Tracer caught signal 11" then "LeakSanitizer has encountered a
// fatal error", before any leak was looked at. In the test program itself
// that fails a suite whose tests all passed; in a game process a test starts,
// it fails the test that reads the process's exit status. When a failed
// run's output holds that crash and no leak report, the process runs once
// more, saying so; whatever the second run ends with stands, so a test that
// fails for itself fails again.
//
// A leading "env NAME=value ..." (the tests' environment, as ctest is given
// it) is applied here rather than by starting env(1). The runner starts once
// per suite, hundreds of times a run: it is built without the sanitizers and
// linked statically, so that its own start costs next to nothing.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStatusCannotStart = 127;
constexpr int kStatusSignalBase = 128;  // a shell's status for a process a signal ended

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int ExitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return kStatusSignalBase + WTERMSIG(waitStatus);
    return EXIT_FAILURE;
}

[[noreturn]] void ExecOrDie(char* const* command) {
    std::signal(SIGPIPE, SIG_DFL);  // ignored only by the runner itself
    execvp(command[0], command);
    const std::string said =
        std::string("run-suite: cannot start ") + command[0] + ": " + std::strerror(errno) + "\n";
    WriteAll(STDERR_FILENO, said.data(), said.size());
    _exit(kStatusCannotStart);
}

int Wait(pid_t child) {
    int waitStatus = 0;
    while (waitpid(child, &waitStatus, 0) < 0) {
        if (errno != EINTR) return EXIT_FAILURE;
    }
    return ExitStatusOf(waitStatus);
}

// Runs the command with its standard output and error joined, copying what it
// prints to our standard output as it comes and into `printed`.
int RunCapturing(char* const* command, std::string& printed) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        std::perror("run-suite: pipe");
        return EXIT_FAILURE;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("run-suite: fork");
        return EXIT_FAILURE;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        if (pipeEnds[1] != STDOUT_FILENO && pipeEnds[1] != STDERR_FILENO) close(pipeEnds[1]);
        ExecOrDie(command);
    }
    close(pipeEnds[1]);
    char buffer[1 << 16];
    bool passing = true;  // our own output still open
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        printed.append(buffer, static_cast<size_t>(n));
        if (passing) passing = WriteAll(STDOUT_FILENO, buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    return Wait(child);
}

int RunPassingThrough(char* const* command) {
    const pid_t child = fork();
    if (child < 0) {
        std::perror("run-suite: fork");
        return EXIT_FAILURE;
    }
    if (child == 0) ExecOrDie(command);
    return Wait(child);
}

bool HasLineStarting(std::string_view text, std::string_view start) {
    for (size_t at = text.find(start); at != std::string_view::npos; at = text.find(start, at + 1)) {
        if (at == 0 || text[at - 1] == '\n') return true;
    }
    return false;
}

bool OnlyTheLeakTracerCrashed(std::string_view printed) {
    return HasLineStarting(printed, "Tracer caught signal") &&
           printed.find("LeakSanitizer has encountered a fatal error") != std::string_view::npos &&
           printed.find("ERROR: LeakSanitizer: detected memory leaks") == std::string_view::npos;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "env") == 0) {
        ++first;
        for (; first < argc && std::strchr(argv[first], '=') != nullptr; ++first) {
            if (putenv(argv[first]) != 0) {
                std::perror("run-suite: putenv");
                return EXIT_FAILURE;
            }
        }
    }
    if (first >= argc) {
        std::fputs("usage: run-suite [env NAME=value ...] <program> [arguments...]\n", stderr);
        return EXIT_FAILURE;
    }
    char* const* command = argv + first;
    // A reader of our output that went away must not end us before the
    // test process does.
    std::signal(SIGPIPE, SIG_IGN);

    std::string printed;
    const int status = RunCapturing(command, printed);
    if (status == 0 || !OnlyTheLeakTracerCrashed(printed)) return status;
    static constexpr char kAgain[] =
        "run-suite: LeakSanitizer's tracer crashed at a process's exit (not a leak report); running the "
        "suite once "
        "more\n";
    WriteAll(STDOUT_FILENO, kAgain, sizeof kAgain - 1);
    return RunPassingThrough(command);
}
