/*
 * Reads the service configuration from two sources: local XML files, and a remote JSON document
 * that is fetched, saved and reloaded. The constructor collects the defines, loads the main XML,
 * applies its filters and restores the saved remote copy. Provider files are loaded on demand,
 * with includes, filters and duplicates resolved once and the result cached. Update runs one fetch
 * at a time; its outcome arrives in OnFetchResult, which swaps in the new JSON and tells the
 * version services through OnConfigChanged. Filters depend on m_defines, so the defines must be
 * set before a document is loaded.
 */
#include "engine/services/ServiceManagerConfig.h"

#include <cstring>
#include <vector>

#include <json/value.h>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/JsonReader.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/services/ServiceManager.h"

namespace Gantry {

namespace {

// Null becomes an empty string, so callers need no check of their own.
std::string Slashes(const char* text) {
    std::string out = text != nullptr ? text : "";
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// "A,b,,a" gives the set {a, b}: empty pieces are dropped, ASCII letters are lowered and repeats
// collapse. Spaces are kept, so "a, b" gives "a" and " b". The text must not be null.
std::set<std::string> Tokens(const char* text) {
    std::set<std::string> tokens;
    std::string token;
    for (const char* p = text;; ++p) {
        // The terminator is handled like a comma first, so the last piece is stored before the
        // loop ends.
        if (*p == ',' || *p == '\0') {
            if (!token.empty()) tokens.insert(token);
            token.clear();
            if (*p == '\0') break;
            continue;
        }
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        token.push_back(c);
    }
    return tokens;
}

bool ReadConfigFile(const AsciiString& path, std::vector<uint8_t>& out) {
    File file(path.CStr(), kFileModeRead, HashName("save"));
    if (!file.ReadAll()) return false;
    out.assign(file.GetData(), file.GetData() + file.GetSize());
    return true;
}

bool WriteSaveFile(const AsciiString& path, const uint8_t* bytes, uint32_t length) {
    File file(path.CStr(), kFileModeWrite, HashName("save"));
    bool ok = file.Open() && file.Write(bytes, length);
    // Close runs even after a failed open or write, and its own result counts as well.
    return file.Close() && ok;
}

}  // namespace

ServiceManagerConfig::ServiceManagerConfig(const char* basePath, const DefineMap* defines) {
    std::string base = Slashes(basePath);
    if (base.empty() || base.back() != '/') base.push_back('/');
    m_basePath = AsciiString(base);
    // Caller's defines come first, so a filterDefine of the same name in the file overrides them.
    if (defines != nullptr)
        for (const auto& [name, value] : *defines) SetDefine(name.CStr(), value.CStr());
    // Gives the first fetch a short delay: built at second 1000, it can start from second 1002,
    // since Update needs a time beyond 1001.
    m_nextFetchTime = GetClock().WallSeconds() + 1;

    m_document = std::make_unique<XmlDocument>();
    std::string path = base + "ServiceManager.xml";
    if (m_document->LoadFile(path.c_str())) {
        pugi::xml_node root = m_document->document_element();
        // Read before the filters are applied, because the filters are decided by these values. A
        // filterDefine inside a filter is therefore not seen.
        for (pugi::xml_node d = root.child("filterDefine"); d; d = d.next_sibling("filterDefine")) {
            pugi::xml_attribute name = d.attribute("name");
            pugi::xml_attribute value = d.attribute("value");
            if (name && value) SetDefine(name.value(), value.value());
        }
        if (std::strcmp(root.name(), "serviceManager") == 0) {
            ApplyFilters(root);
            // Read after filtering, so a filter can supply the name. Accepted elements are
            // appended at the end, so an unfiltered remoteConfig wins. A missing element gives an
            // empty name, and then nothing is fetched.
            m_remoteConfigName = root.child("remoteConfig").attribute("value").value();
        }
    } else {
        m_document->Clear();
    }
    // Fetches report the name with its trailing dot; save and load under that one name.
    if (!m_remoteConfigName.IsEmpty() && m_remoteConfigName[m_remoteConfigName.Length() - 1] != '.')
        m_remoteConfigName.AppendChar('.');

    // The first fetch goes through DNS; a failure switches to the other fetcher.
    m_useCdnFetcher = false;
    LoadSavedConfig(m_remoteConfigName);
}

ServiceManagerConfig::~ServiceManagerConfig() = default;

// A later value replaces an earlier one of the same name.
void ServiceManagerConfig::SetDefine(const char* name, const char* value) {
    if (name == nullptr || value == nullptr) return;
    m_defines[AsciiString(name)] = AsciiString(value);
}

// An empty node when the file did not load or its root has another name. Looking up children of an
// empty node is harmless in pugixml and finds nothing.
pugi::xml_node ServiceManagerConfig::GetRootElement() const {
    if (!m_document) return {};
    return m_document->child("serviceManager");
}

// True when the two comma lists share at least one token, whatever the case: "ios,tablet" matches
// "Android,iOS" through "ios".
bool ServiceManagerConfig::MatchFilterValues(const char* defineValue, const char* attributeValue) {
    if (defineValue == nullptr || attributeValue == nullptr) return false;
    std::set<std::string> wanted = Tokens(defineValue);
    std::set<std::string> offered = Tokens(attributeValue);
    for (const std::string& t : wanted)
        if (offered.count(t) != 0) return true;
    return false;
}

// Replaces the filter elements directly under the element by their contents or by nothing.
// Attributes are combined with "and", the tokens within one attribute with "or".
void ServiceManagerConfig::ApplyFilters(pugi::xml_node element) const {
    if (!element) return;
    for (;;) {
        std::vector<pugi::xml_node> accepted;
        std::vector<pugi::xml_node> rejected;
        for (pugi::xml_node f = element.child("filter"); f; f = f.next_sibling("filter")) {
            // Without any defines every filter is rejected, even one that has no attributes.
            bool ok = !m_defines.empty();
            for (pugi::xml_attribute a = f.first_attribute(); ok && a; a = a.next_attribute()) {
                auto define = m_defines.find(AsciiString(a.name()));
                // An attribute that names no define, or where either side is empty, sets no
                // condition.
                if (define == m_defines.end() || define->second.IsEmpty() || *a.value() == '\0') continue;
                ok = MatchFilterValues(define->second.CStr(), a.value());
            }
            (ok ? accepted : rejected).push_back(f);
        }
        for (pugi::xml_node f : rejected) element.remove_child(f);
        for (pugi::xml_node f : accepted) {
            // Contents are copied to the end of the element, so they follow everything unfiltered,
            // whatever the filter's position was.
            for (pugi::xml_node c = f.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element) element.append_copy(c);
            element.remove_child(f);
        }
        // A filter nested in an accepted one has now moved up a level and needs another pass. Each
        // pass removes one level, so the loop ends.
        if (!element.child("filter")) break;
    }
}

void ServiceManagerConfig::ProcessIncludes(pugi::xml_node element, const std::string& folder,
                                           std::set<std::string>& openFiles) {
    // The children are listed beforehand because included elements are appended below. Those were
    // already resolved against their own folder and must not be visited again with this one.
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) children.push_back(c);
    for (pugi::xml_node child : children) {
        if (std::strcmp(child.name(), "include") != 0) {
            ProcessIncludes(child, folder, openFiles);
            continue;
        }
        pugi::xml_attribute file = child.attribute("file");
        if (!file) continue;
        // Backslashes and doubled slashes are accepted. A leading slash is dropped with the empty
        // pieces, so the file is still looked up below the folder.
        std::string text = Slashes(file.value());
        std::vector<std::string> parts;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('/', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) parts.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        if (parts.empty()) continue;
        // "." and ".." are resolved, so that the cycle guard sees one path per file.
        std::vector<std::string> resolved;
        std::string joined = folder;
        for (size_t i = 0; i < parts.size(); ++i) joined += (i == 0 ? "" : "/") + parts[i];
        for (size_t start = 0; start <= joined.size();) {
            size_t end = joined.find('/', start);
            if (end == std::string::npos) end = joined.size();
            std::string part = joined.substr(start, end - start);
            // Folder "xml/services/" with "../common/a.xml" resolves to "xml/common/a.xml". A ".."
            // with nothing left to remove is kept, so paths that climb above the start still work.
            if (part == ".." && !resolved.empty() && resolved.back() != "..") {
                resolved.pop_back();
            } else if (!part.empty() && part != ".") {
                resolved.push_back(part);
            }
            start = end + 1;
        }
        if (resolved.empty()) continue;
        // Splitting lost the leading slash of an absolute path, so it is put back here.
        std::string includeFolder = joined[0] == '/' ? "/" : "";
        for (size_t i = 0; i + 1 < resolved.size(); ++i) includeFolder += resolved[i] + "/";
        std::string path = includeFolder + resolved.back();
        // Skips a file that is still being processed further up, which would otherwise recurse
        // without end.
        if (openFiles.count(path) != 0) continue;
        XmlDocument included;
        if (!included.LoadFile(path.c_str())) continue;
        pugi::xml_node root = included.document_element();
        openFiles.insert(path);
        // Nested includes are resolved relative to the included file's folder, not that of the
        // file which includes it.
        ProcessIncludes(root, includeFolder, openFiles);
        // Removed again afterwards, so the guard blocks only cycles; two separate places may
        // include the same file.
        openFiles.erase(path);
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) element.append_copy(c);
    }
}

void ServiceManagerConfig::MergeDuplicateElements(pugi::xml_node root) {
    // Only elements with the same name as the first child element are merged; others are left
    // alone.
    pugi::xml_node target;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) {
            target = c;
            break;
        }
    if (!target) return;
    std::string name = target.name();
    pugi::xml_node next;
    for (pugi::xml_node c = target.next_sibling(name.c_str()); c; c = next) {
        // Taken before the element may be removed, since its sibling link is gone after that.
        next = c.next_sibling(name.c_str());
        // An element with attributes stays separate and collects what follows. For s, s id="1", s,
        // the children of the third go into the second.
        if (c.first_attribute()) {
            target = c;
            continue;
        }
        for (pugi::xml_node g = c.first_child(); g; g = g.next_sibling())
            if (g.type() == pugi::node_element) target.append_copy(g);
        root.remove_child(c);
    }
}

// Returns a handle into a cached document, which has to stay in the cache as long as the handle is
// used. Failed loads are not cached, so the next call tries again.
pugi::xml_node ServiceManagerConfig::LoadProviderDocument(const char* providerName) {
    if (providerName == nullptr) return {};
    AsciiString key(providerName);
    auto cached = m_providerDocuments.find(key);
    if (cached != m_providerDocuments.end()) return cached->second->child("provider");

    std::string path = m_basePath.ToStdString() + providerName + ".xml";
    auto document = std::make_unique<XmlDocument>();
    if (!document->LoadFile(path.c_str())) return {};
    pugi::xml_node root = document->child("provider");
    if (!root) return {};
    // The file itself counts as open, so an include that leads back to it is skipped.
    std::set<std::string> open{path};
    ProcessIncludes(root, m_basePath.ToStdString(), open);
    // Runs after the includes, so that included filters are judged too and content included inside
    // a filter shares its fate. Merging comes last because both steps can add duplicates.
    ApplyFilters(root);
    MergeDuplicateElements(root);
    // Moving the pointer leaves the document where it is, so root stays valid.
    m_providerDocuments[key] = std::move(document);
    return root;
}

pugi::xml_node ServiceManagerConfig::GetProviderElement(const char* providerName, const char* elementName) {
    pugi::xml_node root = LoadProviderDocument(providerName);
    if (!root || elementName == nullptr) return {};
    return root.child(elementName);
}

// ---- remote configuration ----------------------------------------------------

const Json::Value* ServiceManagerConfig::GetRemoteValue(const char* key) const {
    // JsonCpp's find expects an object, so other types are ruled out first. An explicit null in
    // the file is treated like a missing key.
    if (!m_current || key == nullptr || !m_current->isObject()) return nullptr;
    const Json::Value* member = m_current->find(key, key + std::strlen(key));
    if (member == nullptr || member->isNull()) return nullptr;
    return member;
}

// Given to the fetcher to compare a signature with that of the copy in use. A null signature
// counts as new.
bool ServiceManagerConfig::IsNewSignature(const uint8_t* signature) const {
    return signature == nullptr || std::memcmp(signature, m_signature, kRemoteConfigSignatureSize) != 0;
}

void ServiceManagerConfig::Update() {
    if (m_fetcher) {
        if (m_fetchFinished) {
            // The fetcher is destroyed here, one Update after it reported, and not in the callback
            // it makes itself.
            m_fetcher.reset();
            m_fetchStarted = false;
            m_fetchFinished = false;
        } else {
            m_fetcher->Update();
        }
        return;
    }
    if (GetNetworkStatus() == kNotReachable) return;
    uint64_t now = static_cast<uint64_t>(GetClock().WallSeconds());
    // A valid copy is kept until five seconds past its expiry: with expiry 1000 the earliest fetch
    // is at 1006.
    if (m_current && now <= static_cast<uint64_t>(m_expiryTime) + 5) return;
    if (now <= static_cast<uint64_t>(m_nextFetchTime)) return;
    // Set before the fetch starts, so attempts stay apart even if the result is unusable or no
    // name is configured.
    m_nextFetchTime = static_cast<int64_t>(now) + 5;
    StartFetch();
}

void ServiceManagerConfig::StartFetch() {
    if (m_remoteConfigName.IsEmpty()) return;
    if (m_remoteConfigName[m_remoteConfigName.Length() - 1] != '.') m_remoteConfigName.AppendChar('.');
    if (m_fetchStarted) return;
    if (m_useCdnFetcher) {
        m_fetcher = std::make_unique<CdnConfigFetcher>();
    } else {
        m_fetcher = std::make_unique<DnsTxtConfigFetcher>();
    }
    // Set before Start, so the state is already right if the result arrives during that call.
    m_fetchStarted = true;
    m_fetcher->Start(m_remoteConfigName, SignatureTest(this, &ServiceManagerConfig::IsNewSignature),
                     RemoteConfigCallback(this, &ServiceManagerConfig::OnFetchResult));
}

int32_t ServiceManagerConfig::OnFetchResult(int32_t kind, const AsciiString& name, const char* text,
                                            const uint8_t* signature, const uint8_t* data, int32_t length,
                                            int64_t expiry) {
    if (kind == kRemoteConfigUpdated) {
        Json::Value value;
        // Incomplete or unparsable data changes nothing: the old configuration, expiry and
        // signature stay, and Update tries again later.
        if (!name.IsEmpty() && text != nullptr && signature != nullptr && data != nullptr && length >= 1 &&
            ParseJson(text, value)) {
            // A failed save is only warned about; the new configuration is used in memory all the
            // same.
            SaveConfig(name, signature, static_cast<int32_t>(kRemoteConfigSignatureSize), data, length);
            m_current = std::make_unique<Json::Value>(std::move(value));
            m_expiryTime = expiry;
            std::memcpy(m_signature, signature, kRemoteConfigSignatureSize);
            // Last, because listeners read the new values through m_current.
            OnConfigChanged();
        }
    } else if (kind == kRemoteConfigFailed) {
        m_nextFetchTime = GetClock().WallSeconds() + 5;
        // Alternates between the two fetchers, so one blocked route does not stop updates for
        // good.
        m_useCdnFetcher = !m_useCdnFetcher;
    } else if (kind == kRemoteConfigUnchanged) {
        // The copy in use is still current, so only its lifetime is extended.
        m_expiryTime = expiry;
    }
    m_fetchFinished = true;
    return 1;
}

bool ServiceManagerConfig::SaveConfig(const AsciiString& name, const uint8_t* signature,
                                      int32_t signatureLength, const uint8_t* data, int32_t length) {
    if (signature == nullptr || data == nullptr || signatureLength <= 0 || length <= 0) return false;
    bool ok = WriteSaveFile(name + ".dat", data, static_cast<uint32_t>(length));
    // The write stands left of "&&" so that the signature is attempted even when the data failed.
    ok = WriteSaveFile(name + ".sig", signature, static_cast<uint32_t>(signatureLength)) && ok;
    if (!ok) WarningPrint("Remote configuration %s could not be saved\n", name.CStr());
    return ok;
}

bool ServiceManagerConfig::LoadSavedConfig(const AsciiString& name) {
    std::vector<uint8_t> data;
    std::vector<uint8_t> signature;
    if (!ReadConfigFile(name + ".dat", data) || !ReadConfigFile(name + ".sig", signature)) return false;
    if (data.empty() || signature.size() != kRemoteConfigSignatureSize) return false;
    // The pair is checked before decryption, so data and signature that do not belong together are
    // rejected. Members are touched only after all steps succeed.
    if (!VerifyRemoteConfig(data.data(), data.size(), signature.data())) return false;
    std::string text;
    Json::Value value;
    if (!DecryptRemoteConfig(data.data(), data.size(), text) || !ParseJson(text, value)) return false;
    m_current = std::make_unique<Json::Value>(std::move(value));
    // Long expired: a fresh copy is fetched as soon as the network allows.
    m_expiryTime = 10;
    // Remembered so that the next fetch can recognise this same copy as unchanged.
    std::memcpy(m_signature, signature.data(), kRemoteConfigSignatureSize);
    OnConfigChanged();
    return true;
}

void ServiceManagerConfig::OnConfigChanged() {
    const Json::Value* update = GetRemoteValue("update");
    // A missing or non-integer "update" keeps the previous state.
    if (update != nullptr && update->isInt()) m_updateState = update->asInt();
    // The configuration is built inside the manager's Initialise, before the
    // manager may know it; the version list only exists once providers ran.
    ServiceList<IVersionService>* list = ServiceManager::GetInstance().GetServiceList<IVersionService>();
    if (list != nullptr) list->Check();
}

}  // namespace Gantry
