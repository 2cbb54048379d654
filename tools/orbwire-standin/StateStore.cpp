#include "tools/orbwire-standin/StateStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace OrbwireStandin {

namespace {

constexpr const char* kStateName = "/state.json";
constexpr size_t kMaxStateBytes = size_t(64) << 20;

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bytes.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(buffer, n);
        if (bytes.size() > maxBytes) {
            std::fclose(f);
            return false;
        }
    }
    std::fclose(f);
    return true;
}

StateStore::StateStore(std::string folder) : folder_(std::move(folder)), document_(Orbwire::Value::Create()) {
    if (!folder_.empty()) ::mkdir(folder_.c_str(), 0700);
    Load();
}

StateStore::~StateStore() { document_->Release(); }

void StateStore::Load() {
    std::string text;
    if (!folder_.empty() && ReadWholeFile(folder_ + kStateName, text, kMaxStateBytes) && document_->Parse(text) &&
        document_->IsObject())
        return;
    document_->SetAsValue(nullptr);
    document_->GetMemberByString("updateState")->SetAsInt(0);
}

bool StateStore::Save() {
    if (folder_.empty()) return true;
    return WriteFileAtomically(folder_ + kStateName, document_->ToJson());
}

}  // namespace OrbwireStandin
