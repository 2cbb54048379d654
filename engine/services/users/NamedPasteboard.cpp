/*
 * Loads a pasteboard file into a map of items by type and writes the whole map back on each
 * accepted change. Find and FindOrCreate both go through Look, which reads, parses and moves aside
 * a file that fails either step. FindOrCreate turns that outcome into a board that may or may not
 * write. The map is a copy taken at load time, so SetData writes the other items as they were
 * then.
 */
#include "engine/services/users/NamedPasteboard.h"

#include <cstdlib>

#include "config/Deployment.h"
#include "engine/core/Warning.h"
#include "engine/services/users/PrivateFiles.h"

namespace Gantry {

std::string NamedPasteboard::GetRoot() {
    std::string root = Tunemoor::Config::Get("PASTEBOARD_DIR");
    return root.empty() ? UserDataFolder() + "/corvale/pasteboard" : root;
}

std::string NamedPasteboard::GetPath(const std::string& name) {
    return GetRoot() + "/" + EscapeFileName(name) + ".pasteboard";
}

NamedPasteboard::Found NamedPasteboard::Look(const std::string& name, NamedPasteboard& out) {
    const std::string path = GetPath(name);
    std::string bytes;
    std::string why;
    switch (ReadPrivateFileOrSay(path, bytes, why)) {
        case PrivateRead::kMissing:
            return Found::kNone;
        case PrivateRead::kRead: {
            NamedPasteboard board;
            board.name_ = name;
            if (board.Parse(bytes)) {
                out = std::move(board);
                return Found::kRead;
            }
            // The read itself succeeded, so the reason is set here before joining the refused
            // case.
            why = "it does not hold items in the pasteboard's form";
            break;
        }
        case PrivateRead::kRefused:
            break;
    }
    // The maker's other applications may still hold what this copy held:
    // it is kept, and the pasteboard counts as missing.
    const std::string aside = MovePrivateFileAside(path);
    if (!aside.empty()) {
        WarningPrint("Pasteboard: %s could not be read (%s); it was moved to %s\n", path.c_str(), why.c_str(),
                     aside.c_str());
        return Found::kNone;
    }
    WarningPrint("Pasteboard: %s could not be read (%s) nor moved aside; it is not written over\n",
                 path.c_str(), why.c_str());
    return Found::kRefusedInPlace;
}

bool NamedPasteboard::Find(const std::string& name, NamedPasteboard& out) {
    return Look(name, out) == Found::kRead;
}

NamedPasteboard NamedPasteboard::FindOrCreate(const std::string& name) {
    NamedPasteboard board;
    const Found found = Look(name, board);
    // Look fills the board only on kRead, and SetData builds its path from the name.
    if (found != Found::kRead) board.name_ = name;
    board.writable_ = found != Found::kRefusedInPlace;
    return board;
}

bool NamedPasteboard::Parse(const std::string& bytes) {
    std::map<std::string, std::string> items;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos) return false;
        const std::string line = bytes.substr(at, end - at);
        // The last space splits the line, so a type may itself hold spaces. In "text 5\nhello" the
        // count is 5, the data starts at offset 7 and the parse ends at 12.
        const size_t space = line.rfind(' ');
        if (space == std::string::npos || space == 0) return false;
        const std::string count = line.substr(space + 1);
        if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const size_t length = std::strtoul(count.c_str(), nullptr, 10);
        at = end + 1;
        // Comparing with what is left avoids a sum that could wrap; a newline was found before
        // `at`, so it is at most the size.
        if (length > bytes.size() - at) return false;
        items[line.substr(0, space)] = bytes.substr(at, length);
        at += length;
    }
    // Swapped in only after the last item, so a failed parse leaves the old items alone.
    items_.swap(items);
    return true;
}

std::string NamedPasteboard::GetData(const std::string& type) const {
    auto found = items_.find(type);
    return found != items_.end() ? found->second : std::string();
}

bool NamedPasteboard::SetData(const std::string& type, const std::string& bytes) {
    // A newline in the type would end its header line early and break the form Parse expects.
    if (!writable_ || type.empty() || type.find('\n') != std::string::npos) return false;
    items_[type] = bytes;
    std::string file;
    for (const auto& [itemType, data] : items_) {
        file += itemType + " " + std::to_string(data.size()) + "\n";
        file += data;
    }
    return MakePrivateFolder(GetRoot()) && WritePrivateFile(GetPath(name_), file);
}

}  // namespace Gantry
