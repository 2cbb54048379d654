/*
 * Keeps a JSON value in a file on the host, encrypted with the local file cipher, and also reads a
 * signed kind of file that has its signature beside it. Loading reads the file whole, decrypts and
 * parses it, and takes its "data" member into data_; saving wraps data_ the same way and replaces
 * the file. A file that cannot be used is copied or moved to a refused-copy name before a save may
 * replace it. When neither the content nor a move can be had, refusedInPlace_ blocks saving until
 * a later load reads the file whole.
 */
#include "OrbwireAPI/Public/DataFile.h"

#include <algorithm>
#include <cstdio>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/Envelope.h"
#include "engine/core/Warning.h"
#include "engine/core/crypto/Aes.h"
#include "engine/core/io/RefusedCopy.h"

namespace Orbwire {

DataFile::DataFile(Client* client, std::string path) : client_(client), path_(std::move(path)) {}

// The file is not deleted: it is rewritten with null data. When Save refuses or fails, data_ is
// already null in memory while the file keeps what it had.
bool DataFile::Clear() {
    data_.SetAsValue(nullptr);
    return Save();
}

// The reason in why is set only for kRefused. A caller must use bytes only after kRead, since a
// short read leaves a buffer of full length that is partly filled.
DataFile::ReadResult DataFile::ReadWhole(const std::string& path, std::string& bytes,
                                         std::string& why) const {
    IHost* host = client_->PeekHost();
    if (host->GetFileInfo(path.c_str()) != 0) return ReadResult::kMissing;
    RefPtr<IHostFile> file = RefPtr<IHostFile>::Adopt(host->OpenFile(path.c_str(), FileMode::kRead));
    if (!file || !file->IsOpen()) {
        why = "it cannot be opened for reading";
        return ReadResult::kRefused;
    }
    const int64_t size = file->GetSize();
    // An encrypted file is at most the largest body plus its header and padding.
    const uint64_t limit = GetMaxInflatedSize() + 64;
    // Tested before the buffer is sized, so an oversized file costs no memory. A file of exactly
    // the limit still passes.
    if (size < 0 || static_cast<uint64_t>(size) > limit) {
        file->Close();
        why = "it is " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
              " a client file may hold";
        return ReadResult::kRefused;
    }
    bytes.assign(static_cast<size_t>(size), '\0');
    // An empty file skips the read and compares 0 with 0, so it comes back as kRead with no bytes;
    // Load turns it away itself.
    const size_t read = size > 0 ? file->Read(bytes.size(), bytes.data(), bytes.size()) : 0;
    file->Close();
    if (read == bytes.size()) return ReadResult::kRead;
    why = "it could not be read whole";
    return ReadResult::kRefused;
}

namespace {

// The first refused copy's name that nothing holds yet.
std::string FreeCopyName(IHost* host, const std::string& path) {
    // Numbers are tried from 1 upward. When every name is taken the result is empty, which
    // KeepDamaged treats as having no place for a copy.
    for (int n = 1; n <= Gantry::kMaxRefusedCopies; ++n) {
        const std::string name = Gantry::RefusedCopyName(path, n);
        if (host->GetFileInfo(name.c_str()) != 0) return name;
    }
    return std::string();
}

}  // namespace

// For a file that was read whole but whose content is unusable. The original stays where it is and
// saving stays allowed, even if the copy fails.
void DataFile::KeepDamaged(const std::string& bytes, const char* reason, std::string text) {
    damaged_ = true;
    damagedText_ = std::move(text);
    damagedCopy_.clear();
    IHost* host = client_->PeekHost();
    const std::string copy = bytes.empty() ? std::string() : FreeCopyName(host, path_);
    if (!copy.empty()) {
        // As the game's save slots do: the refused bytes beside the file,
        // under a name of their own.
        RefPtr<IHostFile> out =
            RefPtr<IHostFile>::Adopt(host->OpenFile(copy.c_str(), FileMode::kCreateReplace));
        if (out) {
            const size_t written = out->Write(bytes.size(), bytes.data());
            // Close comes first in the test so that it runs even after a short write. The name is
            // recorded only for a complete copy.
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

// For a file whose bytes could not be had, so there is nothing in memory to copy and the file
// itself must be renamed.
void DataFile::MoveDamagedAside(const std::string& reason) {
    damaged_ = true;
    movedAside_ = true;
    damagedText_.clear();
    damagedCopy_.clear();
    IHost* host = client_->PeekHost();
    for (int n = 1; n <= Gantry::kMaxRefusedCopies && damagedCopy_.empty(); ++n) {
        const std::string name = Gantry::RefusedCopyName(path_, n);
        if (host->MoveFile(path_.c_str(), name.c_str())) damagedCopy_ = name;
    }
    if (!damagedCopy_.empty()) {
        Gantry::WarningPrint(
            "Orbwire: %s could not be read (%s); it was moved to %s and a fresh file replaces it\n",
            path_.c_str(), reason.c_str(), damagedCopy_.c_str());
        return;
    }
    // Nothing else holds what it held: it stays, and is not written over.
    refusedInPlace_ = true;
    Gantry::WarningPrint("Orbwire: %s could not be read (%s) nor moved aside; it is not written over\n",
                         path_.c_str(), reason.c_str());
}

// Returns -1 when counting is impossible, as opposed to 0 for a marker that does not occur.
// Working in pieces lets it search a file that was moved aside for exceeding the limit in
// ReadWhole.
int64_t DataFile::CountInDamagedCopy(const std::string& marker) const {
    if (damagedCopy_.empty() || marker.empty()) return -1;
    const Gantry::AesCipher& cipher = GetLocalFileCipher();
    if (!IsCipherKeyed(cipher)) return -1;
    RefPtr<IHostFile> file =
        RefPtr<IHostFile>::Adopt(client_->PeekHost()->OpenFile(damagedCopy_.c_str(), FileMode::kRead));
    if (!file || !file->IsOpen() || file->GetSize() < 0) return -1;
    // Whole blocks at a time; in CBC each block deciphers with the one
    // before it, so every piece after the first starts one block early.
    constexpr size_t kPiece = size_t(1) << 20;
    const uint64_t size = static_cast<uint64_t>(file->GetSize());
    std::string piece;
    std::string previous;  // the last block of the piece before
    std::string carried;   // the tail of the text before, where a marker may start
    int64_t count = 0;
    for (uint64_t done = 0; done < size;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, size - done));
        piece.assign(want, '\0');
        if (file->Read(want, piece.data(), want) != want) {
            file->Close();
            return -1;
        }
        done += want;
        // A full piece is a multiple of the block size, so only the last can have a remainder: 100
        // bytes left with 16-byte blocks give 96, and the loop ends after them.
        const size_t whole = want - want % Gantry::kAesBlockSize;
        std::string input = previous + piece.substr(0, whole);
        // The repeated block lacks its own predecessor here and deciphers to garbage, so its
        // length is cut from the front. On the first pass previous is empty and nothing is cut.
        std::string text = cipher.DecryptToString(input.data(), input.size()).substr(previous.size());
        if (whole >= Gantry::kAesBlockSize)
            previous = piece.substr(whole - Gantry::kAesBlockSize, Gantry::kAesBlockSize);
        // The padding zeros end the text.
        const size_t nul = text.find('\0');
        const bool ended = nul != std::string::npos;
        if (ended) text.resize(nul);
        text = carried + text;
        // Moving on by one character counts overlapping matches: "aa" occurs twice in "aaa".
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) ++count;
        if (ended || whole != want) break;
        // One character less than the marker is kept, so a marker split between pieces is found
        // but none is counted twice. For a marker of 6 characters the last 5 are carried over.
        carried = text.size() >= marker.size() ? text.substr(text.size() - (marker.size() - 1)) : text;
    }
    file->Close();
    return count;
}

// Each path that returns false leaves data_ as it was, so a caller keeps its earlier value.
bool DataFile::Load() {
    damaged_ = false;
    movedAside_ = false;
    const Gantry::AesCipher& cipher = GetLocalFileCipher();
    if (!IsCipherKeyed(cipher)) return false;
    std::string bytes;
    std::string why;
    switch (ReadWhole(path_, bytes, why)) {
        case ReadResult::kMissing:
            return false;
        case ReadResult::kRefused:
            MoveDamagedAside(why);
            return false;
        case ReadResult::kRead:
            // The bytes are now in memory and can be copied if they prove unusable, so saving is
            // allowed again.
            refusedInPlace_ = false;
            break;
    }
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
    // data points into the parsed tree, so this must follow its last use.
    parsed->Release();
    // The copy gets the bytes still encrypted, which is why CountInDamagedCopy deciphers it; only
    // damagedText_ holds plain text.
    if (!ok) KeepDamaged(bytes, "its text does not parse", std::string(text.c_str()));
    return ok;
}

bool DataFile::Save() {
    const Gantry::AesCipher& cipher = GetLocalFileCipher();
    if (refusedInPlace_ || !IsCipherKeyed(cipher)) return false;
    Value* file = Value::Create();
    char random[16];
    std::snprintf(random, sizeof random, "%u", RandomNext());
    // Load ignores this member. A new number at each save makes the text differ even when the data
    // is the same.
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
    // An empty result counts as a failure too, since Load refuses an empty file.
    if (!closed || written != bytes.size() || bytes.empty()) return false;
    return true;
}

// The signature covers the file's bytes as stored, so it is checked before they are decoded or
// parsed. Any failure just returns false, leaving data_, digestText_ and both files untouched.
bool SignedDataFile::Load() {
    std::string bytes, signature, why;
    if (ReadWhole(path_, bytes, why) != ReadResult::kRead ||
        ReadWhole(path_ + ".sig", signature, why) != ReadResult::kRead)
        return false;
    if (!VerifyStaticDataSignature(GetStaticDataKey(), signature.data(), signature.size(), bytes.data(),
                                   bytes.size()))
        return false;
    std::string json;
    if (DecodeMessage(GetMessageCipher(), bytes.data(), bytes.size(), GetMaxInflatedSize(), json) !=
        BodyError::kNone)
        return false;
    // Taken over the decoded JSON, not the stored bytes, and kept only if the parse succeeds, so
    // that digestText_ and data_ change together.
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
