/*
 * Builds and tears down the renderer state that render tests share. A test first resets the
 * singletons, then mounts files, and only then starts the device or asks for programs, because the
 * reset drops mounts as well as cached GL objects. Scratch folders are remembered in one list
 * between the call that makes them and the reset that deletes them. The remaining helpers write
 * files and make small textures with known pixels.
 */
#include "RenderTestSupport.h"

#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/Effect.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderDeviceGLES.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureRegistry.h"
#include "engine/render/model/BinaryModelReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace RenderTest {
namespace {
// Filled by MountScratch and emptied by ResetRenderer, so a test that mounts a scratch folder has
// to end with a reset to get it off the disk.
std::vector<std::string> g_scratchFolders;
}

void MountData() {
    auto* source = new Gantry::StdioFileSource;
    source->SetBasePath((std::string(TUNEMOOR_SOURCE_DIR) + "/data").c_str(), true);
    Gantry::FileSystem::GetInstance().AddSource(source, Gantry::HashName("data"), 6);
}

// Call this only while a test runs, SetUp included: current_test_info() is null otherwise and is
// dereferenced here.
std::string MountScratch(const char* mountName, int priority) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test, mount name and process id together keep tests running in parallel processes out
    // of each other's folders.
    std::string path = std::string(TUNEMOOR_TEST_BINARY_DIR) + "/render_scratch/" + info->test_suite_name() +
                       "_" + info->name() + "_" + mountName + "_" + std::to_string(getpid());
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path, ignored);
    g_scratchFolders.push_back(path);
    auto* source = new Gantry::StdioFileSource;
    source->SetBasePath(path.c_str(), false);
    Gantry::FileSystem::GetInstance().AddSource(source, Gantry::HashName(mountName), priority);
    return path;
}

// Errors from creating the folders are dropped because the open then fails and the stream state
// returns false.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

bool WriteFile(const std::string& path, const std::string& text) {
    return WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void ResetRenderer() {
    Gantry::TextureRegistry::GetInstance().Clear();
    Gantry::EffectCache::GetInstance().Clear();
    Gantry::ReleaseStreamBuffers();
    Gantry::ShaderManager::GetInstance().Reset();
    Gantry::ResetDefaultEffectGroupForTests();
    Gantry::GLExtensions::ResetForTests();
    Gantry::GLTextureFormats::ResetForTests();
    Gantry::RenderDeviceGLES::ResetStateCache();
    Gantry::FileSystem::GetInstance().Clear();
    // The folders go only after the file system has dropped its sources, so no mount points at a
    // deleted folder.
    for (const std::string& folder : g_scratchFolders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    g_scratchFolders.clear();
}

// Scratch folders must be mounted after this call, since the reset inside it unmounts and deletes
// earlier ones.
void StartDevice(int width, int height) {
    ResetRenderer();
    MountData();
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    device.SetViewSize(width, height);
    device.SetClearColour(Gantry::kColourBlack);
    device.Init(0, "test", nullptr);
}

// Expects size * size * 4 bytes in px; the length is passed on without a check here.
Gantry::SmartPtr<Gantry::Texture> MakeRgbaTexture(const std::vector<uint8_t>& px, int size) {
    Gantry::TextureFormat f;
    f.pixelFormat = Gantry::PixelFormats::kRGBA8888;
    f.width = f.height = size;
    Gantry::SmartPtr<Gantry::TextureSource> src(
        new Gantry::MemoryBlockTextureSource(f, px.data(), px.size()));
    return Gantry::Texture2D::Create(src.Get(), 0, 1);
}

std::vector<uint8_t> GradientRgba(uint8_t seed) {
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < 16; ++i) {
        // Reds wrap at 256: texel 7 with seed 0 gives 280, stored as 24. Every third alpha is 255
        // and the others stay at 232 or below.
        const uint8_t texel[4] = {uint8_t(40 * i + seed), uint8_t(255 - 13 * i), uint8_t(7 * i * i % 256),
                                  uint8_t(i % 3 == 0 ? 255 : 120 + 8 * i)};
        std::copy(texel, texel + 4, &px[i * 4]);
    }
    return px;
}

}  // namespace RenderTest
