// The client's local files: encrypted JSON {"+": random, "data": ...} with
// the local-file cipher, and signed static-data files that are only read.
#pragma once

#include <string>

#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class Client;

class DataFile : public RefCounted {
public:
    DataFile(Client* client, std::string path);

    // Sets data to null, then saves.
    virtual bool Clear();
    // False, data untouched, on any failure; a file without "data" loads as null.
    virtual bool Load();
    // Written whole to a temporary file that replaces the old one.
    virtual bool Save();
    virtual Value* GetData() { return &data_; }
    virtual const Value* GetData() const { return &data_; }
    virtual const std::string& GetPath() const { return path_; }

    // Whether the last Load found the file but could not read it: its bytes
    // were kept aside (GetDamagedCopy) before a save can write over them.
    bool WasDamaged() const { return damaged_; }
    // The path of the kept copy ("<path>.bad", "<path>.bad.2" ...), or empty
    // when none was kept.
    const std::string& GetDamagedCopy() const { return damagedCopy_; }
    // As much of the refused file's text as could be deciphered; empty when
    // the file was moved aside unread.
    const std::string& GetDamagedText() const { return damagedText_; }
    // Whether the refused file was moved aside unread (too large, or not
    // one that opens).
    bool WasMovedAside() const { return movedAside_; }
    // How often `marker` stands in the deciphered text of the kept copy,
    // read a piece at a time; -1 when the copy cannot be read.
    int64_t CountInDamagedCopy(const std::string& marker) const;

protected:
    ~DataFile() override = default;
    enum class ReadResult { kRead, kMissing, kRefused };
    // The whole file; refuses files past the body limit and files that do
    // not open, saying why.
    ReadResult ReadWhole(const std::string& path, std::string& bytes, std::string& why) const;
    // Keeps the refused bytes under a refused copy's name and says which
    // file it was.
    void KeepDamaged(const std::string& bytes, const char* reason, std::string text);
    // Moves the refused file aside unread; while it cannot, saves do not
    // write over it.
    void MoveDamagedAside(const std::string& reason);

    Client* client_;
    Value data_;
    std::string path_;
    bool damaged_ = false;
    bool movedAside_ = false;
    bool refusedInPlace_ = false;
    std::string damagedCopy_;
    std::string damagedText_;
};

// Static data signed by the maker: "<path>" holds the encrypted body and
// "<path>.sig" 128 bytes of RSA signature over it.
class SignedDataFile : public DataFile {
public:
    using DataFile::DataFile;

    bool Load() override;
    // Signed files are never written.
    bool Save() override { return false; }
    // The SHA-1 of the JSON text last loaded, 40 lowercase hex characters.
    virtual const std::string& GetDigestText() const { return digestText_; }

private:
    ~SignedDataFile() override = default;
    std::string digestText_;
};

}  // namespace Orbwire
