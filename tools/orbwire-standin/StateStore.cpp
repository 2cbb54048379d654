/*
 * Keeps one JSON document in memory and mirrors it to a file in the state folder. The constructor
 * makes the folder and loads the document once; later saves rewrite the whole file. An empty
 * folder name turns off both reading and writing, and Save still reports success.
 */
#include "tools/orbwire-standin/StateStore.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"

namespace OrbwireStandin {

namespace {

constexpr const char* kStateName = "/state.json";
constexpr size_t kMaxStateBytes = size_t(64) << 20;

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    // The engine's one file replacement: temporary file (mode 0600), fsync, rename.
    Gantry::StdioFileSource files;
    std::unique_ptr<Gantry::FileStream> stream(files.OpenStream(path.c_str(), Gantry::kFileModeWrite));
    if (!stream) return false;
    const bool written = stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Close stands first in the condition, so it runs even after a failed write; success needs
    // both.
    return stream->Close() && written;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bytes.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(buffer, n);
        // Checked after each chunk, so the text passes the limit by at most 65536 bytes before the
        // read is given up.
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

StateStore::~StateStore() {
    document_->Release();
}

void StateStore::Load() {
    std::string text;
    if (!folder_.empty() && ReadWholeFile(folder_ + kStateName, text, kMaxStateBytes) &&
        document_->Parse(text) && document_->IsObject())
        return;
    // Reached for an empty folder name and for a missing, oversized, unparsable or non-object
    // file: the document starts over with updateState 0.
    document_->SetAsValue(nullptr);
    document_->GetMemberByString("updateState")->SetAsInt(0);
}

bool StateStore::Save() {
    if (folder_.empty()) return true;
    return WriteFileAtomically(folder_ + kStateName, document_->ToJson());
}

}  // namespace OrbwireStandin
