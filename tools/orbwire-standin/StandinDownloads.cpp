/*
 * Serves friend lists from the state and files from the state folder. AnswerFriends copes with a
 * missing list by answering an empty one, then completes the picture addresses in the reply.
 * OfferStaticData compares the described set with the client's hash, and ReadServedFile checks a
 * name before reading. File reads share one size limit.
 */
#include "tools/orbwire-standin/StandinDownloads.h"

namespace OrbwireStandin {

namespace {

using Orbwire::Value;

constexpr size_t kMaxServedBytes = size_t(16) << 20;
constexpr const char* kSetFile = "/static/set.json";

// The base ends in a slash, so what is appended must not start with one.
std::string LocalAddress(int port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

bool IsPlainName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // refused as control characters.
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

bool AnswerFriends(StateStore& state, int port, const std::string& method, Value& params, Value& result,
                   std::string& error) {
    const char* list = method == "getGlobalFriends"          ? "global"
                       : method == "getProductFamilyFriends" ? "product"
                                                             : nullptr;
    if (list == nullptr) {
        error = "unknown method";
        return false;
    }
    Value* token = params.GetMemberCount() > 0 ? params.GetMemberAt(0) : nullptr;
    if (token == nullptr || !token->IsString() || token->AsString("")[0] == '\0') {
        error = "invalid token";
        return false;
    }
    state.Read([&](Value& s) {
        const Value* friends = s.FindMember("friends");
        const Value* entries = friends != nullptr ? friends->FindMember(list) : nullptr;
        if (entries == nullptr || !entries->IsArray()) {
            result.Parse("[]");
            return;
        }
        result.SetAsValue(entries);
    });
    for (int32_t i = 0; i < result.GetMemberCount(); ++i) {
        Value* entry = result.GetMemberAt(i);
        if (!entry->IsObject()) continue;
        const Value* image = entry->FindMember("profileImage");
        if (image == nullptr || !image->IsString()) continue;
        // The text is copied first because SetAsString below replaces the very member it was read
        // from. "pictures/a.png" gets the local base put before it; a text containing "://" stays
        // as it is.
        const std::string url = image->AsString("");
        if (!url.empty() && url.find("://") == std::string::npos)
            entry->GetMemberByString("profileImage")->SetAsString((LocalAddress(port) + url).c_str());
    }
    return true;
}

bool OfferStaticData(const std::string& stateFolder, int port, const std::string& clientHash, Value& offer) {
    std::string text;
    if (stateFolder.empty() || !ReadWholeFile(stateFolder + kSetFile, text, kMaxServedBytes)) return false;
    Value* set = Value::Create();
    const bool ok = set->Parse(text) && set->IsObject();
    const Value* hash = ok ? set->FindMember("hash") : nullptr;
    const Value* table = ok ? set->FindMember("hashTable") : nullptr;
    // Hashes are only compared for being different, with no notion of older or newer. On false,
    // offer has not been touched.
    const bool offered = hash != nullptr && hash->IsString() && table != nullptr && table->IsObject() &&
                         clientHash != hash->AsString("");
    if (offered) {
        offer.GetMemberByString("hash")->SetAsValue(hash);
        offer.GetMemberByString("url")->SetAsString((LocalAddress(port) + "static/").c_str());
        offer.GetMemberByString("hashTable")->SetAsValue(table);
    }
    // hash and table point into set, so it is released only after both have been used.
    set->Release();
    return offered;
}

bool ReadServedFile(const std::string& stateFolder, const char* folder, const std::string& name,
                    std::string& bytes) {
    // Only name is checked here; folder has to come from the calling code as a fixed text.
    if (stateFolder.empty() || !IsPlainName(name)) return false;
    return ReadWholeFile(stateFolder + "/" + folder + "/" + name, bytes, kMaxServedBytes);
}

}  // namespace OrbwireStandin
