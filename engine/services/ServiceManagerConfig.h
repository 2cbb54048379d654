// The service layer's configuration: "ServiceManager.xml" with its filter
// defines, one XML document per provider, and the signed remote
// configuration with its fetch timers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <pugixml.hpp>

#include "engine/core/text/AsciiString.h"
#include "engine/services/RemoteConfig.h"

namespace Json {
class Value;
}

namespace Gantry {

class XmlDocument;

class ServiceManagerConfig {
public:
    using DefineMap = std::map<AsciiString, AsciiString, AsciiStringLess>;

    // Loads "ServiceManager.xml" from basePath and any saved remote configuration.
    ServiceManagerConfig(const char* basePath, const DefineMap* defines);
    ~ServiceManagerConfig();
    ServiceManagerConfig(const ServiceManagerConfig&) = delete;
    ServiceManagerConfig& operator=(const ServiceManagerConfig&) = delete;

    // Both non-null: adds or replaces the define.
    void SetDefine(const char* name, const char* value);
    const DefineMap& GetDefines() const { return m_defines; }

    // The "serviceManager" root element, or an empty node.
    pugi::xml_node GetRootElement() const;
    // The "provider" root of "<basePath><name>.xml", prepared on first use
    // (includes, filters, merged duplicates) and cached; failures are not cached.
    pugi::xml_node LoadProviderDocument(const char* providerName);
    pugi::xml_node GetProviderElement(const char* providerName, const char* elementName);

    // Filter evaluation and document preparation, public for the tools and tests.
    void ApplyFilters(pugi::xml_node element) const;
    static bool MatchFilterValues(const char* defineValue, const char* attributeValue);
    static void ProcessIncludes(pugi::xml_node element, const std::string& folder,
                                std::set<std::string>& openFiles);
    static void MergeDuplicateElements(pugi::xml_node root);

    // Remote configuration.
    void Update();
    // The member under the key, or null when missing or null.
    const Json::Value* GetRemoteValue(const char* key) const;
    bool HasRemoteConfig() const { return m_current != nullptr; }
    int32_t GetUpdateState() const { return m_updateState; }
    const AsciiString& GetRemoteConfigName() const { return m_remoteConfigName; }
    int64_t GetExpiryTime() const { return m_expiryTime; }
    int64_t GetNextFetchTime() const { return m_nextFetchTime; }
    bool UsesCdnFetcher() const { return m_useCdnFetcher; }
    RemoteConfigFetcher* GetFetcher() const { return m_fetcher.get(); }
    const AsciiString& GetBasePath() const { return m_basePath; }

    void StartFetch();
    int32_t OnFetchResult(int32_t kind, const AsciiString& name, const char* text, const uint8_t* signature,
                          const uint8_t* data, int32_t length, int64_t expiry);
    bool LoadSavedConfig(const AsciiString& name);
    bool SaveConfig(const AsciiString& name, const uint8_t* signature, int32_t signatureLength,
                    const uint8_t* data, int32_t length);
    void OnConfigChanged();
    bool IsNewSignature(const uint8_t* signature) const;

private:
    AsciiString m_basePath;
    std::unique_ptr<XmlDocument> m_document;
    DefineMap m_defines;
    std::map<AsciiString, std::unique_ptr<XmlDocument>, AsciiStringLess> m_providerDocuments;
    uint8_t m_signature[kRemoteConfigSignatureSize] = {};
    std::unique_ptr<Json::Value> m_current;
    AsciiString m_remoteConfigName;
    int64_t m_expiryTime = 0;
    int64_t m_nextFetchTime = 0;
    bool m_useCdnFetcher = false;
    std::unique_ptr<RemoteConfigFetcher> m_fetcher;
    bool m_fetchStarted = false;
    bool m_fetchFinished = false;
    int32_t m_updateState = 0;
};

}  // namespace Gantry
