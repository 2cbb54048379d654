// The user store's shared record lies in the maker's shared folders, which
// other programs write: the named pasteboard (its item file, and the
// enciphered record inside) and the keychain item. Byte 0 picks what the
// rest is:
//   0  the pasteboard file as it lies in the folder
//   1  the users record, enciphered into a well-formed pasteboard
//   2  the keychain item (no pasteboard)
// The store loads whatever it finds at start, keeps at most its cap of
// users, and writes its record back on the way out.
//   make fuzz FUZZ_TARGETS=user_store_records FUZZ_SECONDS=120
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/services/users/KeyStore.h"
#include "engine/services/users/Keychain.h"
#include "engine/services/users/NamedPasteboard.h"
#include "engine/services/users/UserStore.h"
#include "fuzz/support/Scratch.h"

namespace {

namespace fs = std::filesystem;

enum Mode : uint8_t { kPasteboardFile, kEncipheredRecord, kKeychainItem, kModeCount };
constexpr size_t kMaxInput = 1 << 16;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The shared folders of this process, removed when it ends.
struct Folders {
    fs::path root;
    Folders() {
        root = FuzzScratch::MakeFolder("tunemoor-fuzz-shared-");
        setenv("TUNEMOOR_PASTEBOARD_DIR", (root / "pasteboard").c_str(), 1);
        setenv("TUNEMOOR_KEYCHAIN_DIR", (root / "keychain").c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Get().root, ignored);
        });
    }
    static Folders& Get() {
        static Folders* folders = new Folders;
        return *folders;
    }
    void Clear() const {
        std::error_code ignored;
        fs::remove_all(root / "pasteboard", ignored);
        fs::remove_all(root / "keychain", ignored);
    }
};

void Put(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string PasteboardFile(const std::string& item) {
    return std::string(Gantry::kKeyStorePasteboardType) + " " + std::to_string(item.size()) + "\n" + item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    const Folders& folders = Folders::Get();
    folders.Clear();
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string board = Gantry::NamedPasteboard::GetPath(Gantry::KeyStore::GetPasteboardName());
    switch (data[0] % kModeCount) {
        case kPasteboardFile:
            Put(board, rest);
            break;
        case kEncipheredRecord:
            Put(board, PasteboardFile(Gantry::KeyStore::Encipher(rest)));
            break;
        default:
            Put(Gantry::Keychain::GetItemPath(Gantry::KeychainQuery{
                    Gantry::kKeyStoreService, Gantry::KeyStore::GetAccessGroup(), Gantry::kUsersRecord}),
                rest);
            break;
    }
    {
        Gantry::UserStore store((folders.root / "save").c_str());
        store.Start();
        // Every user comes from a member of the record or fills a slot.
        Check(store.GetUserCount() <= static_cast<int32_t>(size) + store.GetSlotCount());
        for (int32_t i = 0; i < store.GetSlotCount(); ++i) Check(store.GetSlot(i).Get() != nullptr);
    }
    // What the store wrote back reads again as a record.
    std::string text;
    if (Gantry::KeyStore::Read(Gantry::kUsersRecord, text) && !text.empty()) {
        Gantry::UserStore again((folders.root / "save").c_str());
        again.Start();
    }
    return 0;
}
