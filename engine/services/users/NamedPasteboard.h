// The named-pasteboard stand-in: a pasteboard that outlives the application
// and that the maker's other applications can read, kept as one 0600 file
// per name under the PASTEBOARD_DIR setting. It holds data items by type.
//
// File form: for each item, a line "<type> <byte count>" and then the bytes.
// A file that does not follow it, or cannot be read, is no pasteboard: it is
// moved aside as a refused copy ("<file>.bad", "<file>.bad.2" ...) before
// anything can write over it, and a warning says so.
#pragma once

#include <map>
#include <string>

namespace Gantry {

class NamedPasteboard {
public:
    static std::string GetRoot();
    static std::string GetPath(const std::string& name);

    // The existing pasteboard; false when there is none (or none that reads).
    static bool Find(const std::string& name, NamedPasteboard& out);
    // The existing pasteboard or a new empty one. A file that does not read
    // and could not be moved aside stays: the pasteboard then writes nothing.
    static NamedPasteboard FindOrCreate(const std::string& name);

    bool HasData(const std::string& type) const { return items_.count(type) != 0; }
    // Zero bytes when it has no item of that type.
    std::string GetData(const std::string& type) const;
    // Stores the item and writes the pasteboard out.
    bool SetData(const std::string& type, const std::string& bytes);
    void SetPersistent(bool persistent) { persistent_ = persistent; }
    bool IsPersistent() const { return persistent_; }

private:
    enum class Found { kNone, kRead, kRefusedInPlace };
    static Found Look(const std::string& name, NamedPasteboard& out);
    bool Parse(const std::string& bytes);

    std::string name_;
    std::map<std::string, std::string> items_;
    bool persistent_ = true;
    // False over a refused file still in place.
    bool writable_ = true;
};

}  // namespace Gantry
