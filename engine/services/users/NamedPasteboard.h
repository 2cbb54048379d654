// The named-pasteboard stand-in: a pasteboard that outlives the application
// and that the maker's other applications can read, kept as one 0600 file
// per name under the PASTEBOARD_DIR setting. It holds data items by type.
//
// File form: for each item, a line "<type> <byte count>" and then the bytes.
// A file that does not follow it reads as a pasteboard without items.
#pragma once

#include <map>
#include <string>

namespace Gantry {

class NamedPasteboard {
public:
    static std::string GetRoot();
    static std::string GetPath(const std::string& name);

    // The existing pasteboard; false when there is none.
    static bool Find(const std::string& name, NamedPasteboard& out);
    // The existing pasteboard or a new empty one.
    static NamedPasteboard FindOrCreate(const std::string& name);

    // Zero bytes when it has no item of that type.
    std::string GetData(const std::string& type) const;
    // Stores the item and writes the pasteboard out.
    bool SetData(const std::string& type, const std::string& bytes);
    void SetPersistent(bool persistent) { persistent_ = persistent; }
    bool IsPersistent() const { return persistent_; }

private:
    bool Parse(const std::string& bytes);

    std::string name_;
    std::map<std::string, std::string> items_;
    bool persistent_ = true;
};

}  // namespace Gantry
