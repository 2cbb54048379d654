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

protected:
    ~DataFile() override = default;
    // The whole file, or false; refuses files past the body limit.
    bool ReadWhole(const std::string& path, std::string& bytes) const;

    Client* client_;
    Value data_;
    std::string path_;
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
