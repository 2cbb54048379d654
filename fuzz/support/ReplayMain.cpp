// The entry point of a fuzz target in the test build: instead of libFuzzer,
// run the target once over each input given (a file, or every file below a
// folder in name order, as libFuzzer reads a corpus), so that the seeds and the findings of past runs
// keep passing under the sanitizers.
//   fuzz_<target> [--skip NAME]... FILE|FOLDER...
// A missing input, or no input at all, fails: a replay that ran nothing
// proves nothing. The target's temporary files go to a folder of the
// replay's own ($TMPDIR), which must be empty again at exit: a target that
// leaves files behind fails too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "fuzz/support/Scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// The harnesses' shared support defines it for every target.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

constexpr int kExitFailure = 1;

std::string& ScratchFolder() {
    static std::string* folder = new std::string;
    return *folder;
}

// Runs after every handler the target registers later (theirs come first),
// so it sees what the target's own clean-up left.
void CheckScratchLeftEmpty() {
    std::error_code error;
    std::string left;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), error))
        left += " " + entry.path().filename().string();
    std::filesystem::remove_all(ScratchFolder(), error);
    if (!left.empty()) {
        std::fprintf(stderr, "replay: the target left temporary files behind:%s\n", left.c_str());
        std::fflush(stderr);
        _exit(kExitFailure);
    }
}

bool Replay(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An exact-size copy, as libFuzzer hands over, so that a read past the
    // input is caught; never null, even when empty.
    std::unique_ptr<uint8_t[]> data(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    std::printf("replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ScratchFolder() = FuzzScratch::MakeFolder("tunemoor-replay-");
    setenv("TMPDIR", ScratchFolder().c_str(), 1);
    std::atexit(CheckScratchLeftEmpty);
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> skipped;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--skip") == 0 && i + 1 < argc) {
            skipped.push_back(argv[++i]);
            continue;
        }
        const std::filesystem::path arg(argv[i]);
        std::error_code error;
        if (!std::filesystem::is_directory(arg, error)) {
            inputs.push_back(arg);
            continue;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, error)) {
            if (entry.is_regular_file(error)) files.push_back(entry.path());
        }
        if (error) {
            std::fprintf(stderr, "replay: cannot list %s\n", arg.c_str());
            return kExitFailure;
        }
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    int replayed = 0;
    for (const std::filesystem::path& input : inputs) {
        if (std::find(skipped.begin(), skipped.end(), input.filename().string()) != skipped.end()) {
            std::printf("replay: %s skipped\n", input.c_str());
            continue;
        }
        if (!Replay(input)) return kExitFailure;
        ++replayed;
    }
    std::printf("replay: %d inputs\n", replayed);
    if (replayed == 0) {
        std::fprintf(stderr, "replay: no inputs\n");
        return kExitFailure;
    }
    return 0;
}
