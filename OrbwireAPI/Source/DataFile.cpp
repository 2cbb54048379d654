#include "OrbwireAPI/Public/DataFile.h"

#include <cstdio>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/Envelope.h"
#include "OrbwireAPI/Source/LocalWrites.h"
#include "engine/core/Warning.h"

namespace Orbwire {

DataFile::DataFile(Client* client, std::string path) : client_(client), path_(std::move(path)) {}

bool DataFile::Clear() {
    data_.SetAsValue(nullptr);
    return Save();
}

bool DataFile::ReadWhole(const std::string& path, std::string& bytes) const {
    // Bytes handed over to the background writer are newer than the disk's.
    if (const LocalWrites* writes = client_->GetLocalWrites(); writes != nullptr && writes->Find(path, bytes))
        return true;
    IHost* host = client_->PeekHost();
    if (host->GetFileInfo(path.c_str()) != 0) return false;
    RefPtr<IHostFile> file = RefPtr<IHostFile>::Adopt(host->OpenFile(path.c_str(), FileMode::kRead));
    if (!file) return false;
    const int64_t size = file->GetSize();
    // An encrypted file is at most the largest body plus its header and padding.
    if (size < 0 || static_cast<uint64_t>(size) > GetMaxInflatedSize() + 64) {
        file->Close();
        return false;
    }
    bytes.assign(static_cast<size_t>(size), '\0');
    const size_t read = size > 0 ? file->Read(bytes.size(), bytes.data(), bytes.size()) : 0;
    file->Close();
    return read == bytes.size();
}

void DataFile::KeepDamaged(const std::string& bytes, const char* reason, std::string text) {
    damaged_ = true;
    damagedText_ = std::move(text);
    damagedCopy_.clear();
    const std::string copy = path_ + ".bad";
    if (!bytes.empty()) {
        // As the game's save slots do: the refused bytes beside the file,
        // replacing an earlier copy.
        RefPtr<IHostFile> out =
            RefPtr<IHostFile>::Adopt(client_->PeekHost()->OpenFile(copy.c_str(), FileMode::kCreateReplace));
        if (out) {
            const size_t written = out->Write(bytes.size(), bytes.data());
            if (out->Close() && written == bytes.size()) damagedCopy_ = copy;
        }
    }
    if (!damagedCopy_.empty()) {
        Gantry::WarningPrint(
            "Orbwire: %s could not be read (%s); a copy was kept as %s and a fresh file replaces it\n",
            path_.c_str(), reason, damagedCopy_.c_str());
    } else if (bytes.empty()) {
        Gantry::WarningPrint("Orbwire: %s could not be read (%s); a fresh file replaces it\n", path_.c_str(),
                             reason);
    } else {
        Gantry::WarningPrint(
            "Orbwire: %s could not be read (%s); no copy could be kept and a fresh file replaces it\n",
            path_.c_str(), reason);
    }
}

bool DataFile::Load() {
    damaged_ = false;
    const Gantry::AesCipher& cipher = GetLocalFileCipher();
    if (!IsCipherKeyed(cipher)) return false;
    std::string bytes;
    if (!ReadWhole(path_, bytes)) return false;
    if (bytes.empty()) {
        KeepDamaged(bytes, "it is empty", std::string());
        return false;
    }
    std::string text = cipher.DecryptToString(bytes.data(), bytes.size());
    Value* parsed = Value::Create();
    // The padding zeros end the text.
    const bool ok = parsed->Parse(std::string_view(text.c_str()));
    if (ok) {
        const Value* data = parsed->FindMember("data");
        data_.SetAsValue(data);
    }
    parsed->Release();
    if (!ok) KeepDamaged(bytes, "its text does not parse", std::string(text.c_str()));
    return ok;
}

bool DataFile::Save() {
    const Gantry::AesCipher& cipher = GetLocalFileCipher();
    if (!IsCipherKeyed(cipher)) return false;
    Value* file = Value::Create();
    char random[16];
    std::snprintf(random, sizeof random, "%u", RandomNext());
    file->GetMemberByString("+")->SetAsString(random);
    file->GetMemberByString("data")->SetAsValue(&data_);
    const std::string json = file->ToJson();
    file->Release();
    const std::string bytes = cipher.EncryptToString(json.data(), json.size());
    RefPtr<IHostFile> out =
        RefPtr<IHostFile>::Adopt(client_->PeekHost()->OpenFile(path_.c_str(), FileMode::kCreateReplace));
    if (!out) return false;
    const size_t written = out->Write(bytes.size(), bytes.data());
    // The file is replaced only when it closes; a failed close kept the old one.
    const bool closed = out->Close();
    if (!closed || written != bytes.size() || bytes.empty()) return false;
    if (LocalWrites* writes = client_->GetLocalWrites()) writes->Note(path_, bytes);
    return true;
}

bool SignedDataFile::Load() {
    std::string bytes, signature;
    if (!ReadWhole(path_, bytes) || !ReadWhole(path_ + ".sig", signature)) return false;
    if (!VerifyStaticDataSignature(GetStaticDataKey(), signature.data(), signature.size(), bytes.data(),
                                   bytes.size()))
        return false;
    std::string json;
    if (DecodeMessage(GetMessageCipher(), bytes.data(), bytes.size(), GetMaxInflatedSize(), json) !=
        BodyError::kNone)
        return false;
    const std::string digest = Sha1Text(json.data(), json.size());
    Value* parsed = Value::Create();
    const bool ok = parsed->Parse(json);
    if (ok) {
        data_.SetAsValue(parsed->FindMember("data"));
        digestText_ = digest;
    }
    parsed->Release();
    return ok;
}

}  // namespace Orbwire
