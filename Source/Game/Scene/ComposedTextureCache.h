// The front door to composed musician textures: a texture for a template and
// a skin comes from its file in the "cache" mount when there is a sound one,
// else it is composed (and the file written). Cache files are a 32-bit
// little-endian length followed by that many bytes of TEX container.
//
// The files are kept across runs, in a folder of the cache's own inside the
// mount ("composed_textures/"): the mount's folder may be shared with other
// files, the saves among them. A stamp file beside them names the data bundle
// they were made from and lists them, so that a new bundle (new templates or
// skins) clears them instead of showing stale looks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/SmartPtr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureSource.h"

namespace Tunemoor {

struct PendingComposition {
    bool hasHead = false;
    std::string templatePath;
    std::string skinPath;
    std::string headSkinPath;  // empty without a head
};

class ComposedTextureCache {
public:
    static constexpr const char* kCacheMount = "cache";
    static constexpr const char* kCacheFolder = "composed_textures";
    static constexpr const char* kStampFile = "composed_textures.stamp";
    // Every cache key ends as its skin's name does.
    static constexpr const char* kCacheFileEnding = ".raw";
    static constexpr const char* kDownscaledFolder = "downscaled_textures_";
    static constexpr int kLowEndReduction = 2;
    static constexpr uint32_t kLengthFieldSize = 4;
    // A longer cache file name cannot exist in the folder; a longer stamp
    // was not written by this cache.
    static constexpr size_t kMaxNameLength = 255;
    static constexpr int64_t kMaxStampSize = 1 << 20;

    // Created on first use; lives for the process.
    static ComposedTextureCache& Instance();
    static void ResetForTests();

    // From the cache file, else composed (with the head skin when the
    // template name contains "mm"); null when neither gives a texture.
    Gantry::SmartPtr<Gantry::Texture> GetTexture(const std::string& templatePath,
                                                 const std::string& skinPath);
    // Null, and the file deleted, when it is unreadable, its length field
    // disagrees with its size, or its container does not decode.
    Gantry::SmartPtr<Gantry::Texture> LoadCachedTexture(const std::string& key);
    // False when the file could not be written (the texture is unaffected).
    bool SaveToCache(const std::string& key, Gantry::TextureSource* source);
    // Read the files, compose, write the cache file and make the texture;
    // null when a file is missing or refused.
    Gantry::SmartPtr<Gantry::Texture> Compose(const std::string& templatePath, const std::string& skinPath);
    Gantry::SmartPtr<Gantry::Texture> ComposeWithHead(const std::string& templatePath,
                                                      const std::string& bodySkinPath,
                                                      const std::string& headSkinPath);
    // A texture over the source: reduced on low-end devices, else the one
    // registered under the key (made from the source when absent).
    Gantry::SmartPtr<Gantry::Texture> MakeTexture(const std::string& key, Gantry::TextureSource* source);

    void QueueComposition(const std::string& templatePath, const std::string& skinPath,
                          const std::string& headSkinPath);
    void RemovePending(const std::string& templatePath, const std::string& skinPath,
                       const std::string& headSkinPath);
    // Compositions are made only when asked for: nothing to do per frame.
    void TickPending() {}
    const std::vector<PendingComposition>& GetPending() const { return pending_; }

    // "skins/001_skin.raw" gives "skins/001_skin_head.raw".
    static std::string HeadSkinOf(const std::string& skinPath);
    static bool HasCacheFile(const std::string& key);

    void SetLowEndDevice(bool lowEnd) { lowEnd_ = lowEnd; }
    bool IsLowEndDevice() const { return lowEnd_; }

    // Names the data bundle in use. A stamp file naming another bundle has
    // every file it lists deleted; returns how many were. Only plain files
    // directly in the cache's own folder (and the downscaled folder), under
    // names this cache makes, are deleted: the stamp is outside input like
    // any file there.
    int SetBundleStamp(const std::string& stamp);
    // A stamp for a bundle file: its size and modification time.
    static std::string StampOfFile(const std::string& hostPath);

private:
    ComposedTextureCache() = default;
    Gantry::SmartPtr<Gantry::Texture> MakeComposedTexture(const std::string& key, int32_t width,
                                                          int32_t height, const std::vector<uint8_t>& pixels);
    bool ReadStamp(std::string& stamp, std::vector<std::string>& keys) const;
    bool WriteStamp(const std::string& stamp, const std::vector<std::string>& keys) const;
    void RecordKey(const std::string& key);

    std::vector<PendingComposition> pending_;
    bool lowEnd_ = false;
    std::string bundleStamp_;
};

}  // namespace Tunemoor
