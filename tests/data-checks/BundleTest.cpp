// The built bundle against the code that reads it: the archive holds the
// staged tree as the game expects it, every file start-up names is there and
// reads through the game's own readers, and nothing the player writes ships.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "BundleSupport.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "config/Deployment.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/text/HashName.h"
#include "engine/core/text/StringTable.h"
#include "engine/platform/audio/AudioSource.h"
#include "engine/platform/audio/SoundManager.h"
#include "engine/platform/input/InputBindings.h"
#include "engine/services/Service.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"

using namespace Gantry;

namespace {

// Reads in binary mode so that the bytes can be compared exactly. A file that cannot be opened
// gives an empty string, so a caller that must tell the two apart checks for existence first.
std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names below the staging tree, folders with a trailing '/', sorted.
std::vector<std::string> StagedNames() {
    std::vector<std::string> names;
    const std::filesystem::path stage = DataChecks::StageDir();
    for (const auto& e : std::filesystem::recursive_directory_iterator(stage)) {
        const std::string rel = e.path().lexically_relative(stage).generic_string();
        names.push_back(e.is_directory() ? rel + "/" : rel);
    }
    // The trailing '/' takes part in the sort: "a.txt" comes before "a/", because '.' is below
    // '/', while a bare "a" would come before "a.txt". The archive's order is compared with this
    // one.
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the order of the archive's entries and does not sort them, so that the caller can check
// the order too.
std::vector<std::string> ArchiveNames(zip_t* za) {
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names.push_back(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
    return names;
}

// A failure to open or a short read comes back as a marker text in place of the bytes, so the
// caller's comparison with the staged file fails and shows which step went wrong. Encrypted
// entries need the default password set on the archive beforehand.
std::string ReadEntry(zip_t* za, zip_uint64_t index) {
    zip_stat_t st;
    zip_stat_index(za, index, 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f) return "<cannot open>";
    const zip_int64_t n = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    return n == static_cast<zip_int64_t>(st.size) ? bytes : "<cannot read>";
}

// Compares names first and contents second. The name comparison covers both directions: a staged
// file absent from the archive and an entry with no staged file each make the lists differ.
TEST(Bundle, ArchiveHoldsTheStagedTreeBelowItsFolderEntryInOrder) {
    int error = 0;
    zip_t* za = zip_open(DataChecks::ArchivePath().c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(za, nullptr) << "the build packs " << DataChecks::ArchivePath();
    zip_set_default_password(za, Tunemoor::Config::Get("ARCHIVE_PASSWORD").c_str());
    const std::vector<std::string> names = ArchiveNames(za);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "DataIOS/");
    std::vector<std::string> below;
    // Starts at 1 because entry 0 is the folder itself. "DataIOS/" is 8 characters long, so
    // substr(8) leaves the path below it, and names[i] belongs to below[i - 1]: names[3] is the
    // full form of below[2].
    for (size_t i = 1; i < names.size(); ++i) {
        ASSERT_EQ(names[i].rfind("DataIOS/", 0), 0u) << names[i];
        below.push_back(names[i].substr(8));
    }
    EXPECT_TRUE(std::is_sorted(below.begin(), below.end()));
    EXPECT_EQ(below, StagedNames());
    // Every file decrypts with the deployment's password to the staged bytes.
    for (size_t i = 1; i < names.size(); ++i) {
        // Folder entries have no bytes to compare.
        if (names[i].back() == '/') continue;
        EXPECT_EQ(ReadEntry(za, i), ReadHostFile(DataChecks::StageDir() + "/" + below[i - 1])) << names[i];
    }
    // Closes the archive without writing anything back.
    zip_discard(za);
}

// Searches raw bytes, so the archive is looked at as it lies on disk, next to the staged files and
// two files of the build. The password must not be empty, since an empty string is found at
// position 0 of any content.
TEST(Bundle, PasswordIsInNoShippedFileAndNoBuildCommand) {
    const std::string password = Tunemoor::Config::Get("ARCHIVE_PASSWORD");
    ASSERT_FALSE(password.empty());
    std::vector<std::filesystem::path> looked = {DataChecks::ArchivePath(),
                                                 std::string(TUNEMOOR_BUILD_DIR) + "/build.ninja",
                                                 std::string(TUNEMOOR_BUILD_DIR) + "/bundle-restage.cmake"};
    for (const std::string& name : StagedNames())
        if (name.back() != '/') looked.push_back(DataChecks::StageDir() + "/" + name);
    for (const auto& path : looked) {
        // A file that cannot be read would count as not holding the password, so its existence is
        // asserted before the search.
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(ReadHostFile(path).find(password), std::string::npos) << path;
    }
}

TEST(Bundle, ShipsNoFileTheGameWrites) {
    // The archive outranks the documents and save folders: a shipped copy
    // would hide the player's own.
    static const std::regex kWritten(
        "settings\\.xml|tunemoor[0-9]*\\.xml|UserStore/.*|Users/.*|Tunemoor/.*|caches/"
        ".*|(Local)?KeyStore\\..*|"
        "kontagent.*|otherlevels_.*|.*\\.tmp",
        std::regex::icase);
    // regex_match has to cover the whole path below the staging folder, so "settings.xml" at the
    // top is refused while "xml/settings.xml" is not. Folder names end in '/', so an empty
    // "Users/" folder is refused as well. Case is ignored.
    for (const std::string& name : StagedNames()) EXPECT_FALSE(std::regex_match(name, kWritten)) << name;
}

// Mounts the bundle afresh for each test and drops all sources after it, so mounts do not pile up
// in the singleton. When the mount fails, the test body is skipped but TearDown still runs.
class MountedBundle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DataChecks::MountBundle()); }
    void TearDown() override { FileSystem::GetInstance().Clear(); }
};

// Collects the absent names before checking, so that one failure lists them all.
TEST_F(MountedBundle, EveryFileStartUpNamesIsThere) {
    std::vector<std::string> missing;
    for (const std::string& name : DataChecks::StartUpFiles())
        if (!FileSystem::GetInstance().Exists(name.c_str())) missing.push_back(name);
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
}

TEST_F(MountedBundle, PreloadListNamesOnlySoundsThatExist) {
    File info("sfx/info.txt");
    ASSERT_TRUE(info.ReadAll());
    const std::string text(reinterpret_cast<const char*>(info.GetData()), info.GetSize());
    ASSERT_FALSE(text.empty());
    // The game drops whatever follows the last comma.
    EXPECT_EQ(text.back(), ',');
    // Each name ends at a comma: "a,b," gives "a" from 0 to 1 and "b" from 2 to 3, then no comma
    // is found from 4 and the loop ends. Text after the last comma would go unchecked here, which
    // is why the comma at the end is expected above.
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
        const std::string path = "sound/" + text.substr(start, comma - start) + ".ogg";
        EXPECT_TRUE(FileSystem::GetInstance().Exists(path.c_str())) << path;
    }
}

// Takes the sounds out of the start-up list by their folder prefix, where case matters. A music
// track's loop start must lie after its first position and before its end, so that an intro plays
// once and something is left to repeat.
TEST_F(MountedBundle, SoundsDecodeAndMusicLoopsAfterItsIntro) {
    int effects = 0, tracks = 0;
    for (const std::string& name : DataChecks::StartUpFiles()) {
        const bool music = name.rfind("Music/", 0) == 0;
        if (!music && name.rfind("sound/", 0) != 0) continue;
        SmartPtr<BufferedAudioSource> sound = SoundManager::LoadSound(name.c_str(), music);
        ASSERT_NE(sound.Get(), nullptr) << name;
        EXPECT_GT(sound->GetLength(), 0u) << name;
        if (music) {
            EXPECT_GT(sound->GetLoopStart(), 0u) << name;
            EXPECT_LT(sound->GetLoopStart(), sound->GetLength()) << name;
        }
        ++(music ? tracks : effects);
    }
    // Both lists come from text files that give no names when they cannot be opened; without these
    // counts the loop would then pass with nothing checked.
    EXPECT_GT(effects, 0);
    EXPECT_GT(tracks, 0);
}

// Bindings are compared by position, so their order in the configuration matters as well as their
// content.
TEST_F(MountedBundle, InputBindingsGiveThePointerAndFastMode) {
    File conf("xml/Input.conf");
    ASSERT_TRUE(conf.ReadAll());
    const auto bindings = ParseBindings(reinterpret_cast<const char*>(conf.GetData()), conf.GetSize());
    struct Expected {
        const char* name;
        std::vector<uint32_t> codes;
        uint32_t kinds;
    };
    // Fed by the touch pointer device: MouseButton1 126, MouseAxisX/Y 134/135.
    const Expected expected[] = {{"PointerPressed", {126}, 1},
                                 {"PointerReleased", {126}, 4},
                                 {"PointerMove", {134, 135}, 16},
                                 {"FastMode", {128}, 1}};
    // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(bindings.size(), std::size(expected));
    for (size_t i = 0; i < bindings.size(); ++i) {
        EXPECT_EQ(bindings[i].id, HashName(expected[i].name)) << expected[i].name;
        EXPECT_EQ(bindings[i].codes, expected[i].codes) << expected[i].name;
        EXPECT_EQ(bindings[i].kinds, expected[i].kinds) << expected[i].name;
    }
}

// Loading the table and reading the screens both go through the mounted bundle. A key that several
// screens share is looked up more than once, which does no harm.
TEST_F(MountedBundle, TranslationsHoldEveryKeyTheCodeAndScreensAsk) {
    StringTable table;
    ASSERT_TRUE(table.Load("stringtables", "translations", "english_us", "english_us"));
    std::vector<std::string> keys = {"POST_MESSAGE_URL", "POST_MESSAGE_TWITTER", "POST_MESSAGE_FACEBOOK",
                                     "POST_MESSAGE_BYLINE"};
    for (const std::string& key : DataChecks::LocalisedScreenTexts()) keys.push_back(key);
    for (const std::string& key : keys) EXPECT_NE(table.Find(key.c_str()), nullptr) << key;
}

// The screens show these names through the translations table (genre, lyrics
// and label lists, the band manager's quotes, the audition adverts), so a
// missing one reaches the player as "*" and the key.
TEST_F(MountedBundle, TranslationsHoldEveryNameTheContentTablesGiveTheScreens) {
    StringTable table;
    ASSERT_TRUE(table.Load("stringtables", "translations", "english_us", "english_us"));
    std::vector<std::string> keys;
    for (int i = 0; i < Tunemoor::GetGenreCount(); ++i) keys.push_back(Tunemoor::GetGenreTable()[i].name);
    for (int i = 0; i < Tunemoor::kLyricalThemeCount; ++i) keys.push_back(Tunemoor::GetLyricalThemes()[i]);
    // Each label needs two entries, its name and the name with "_info" added; each musician below
    // likewise needs the name and the name with "_desc".
    for (int i = 0; i < Tunemoor::GetLabelCount(); ++i) {
        keys.push_back(Tunemoor::GetLabelTable()[i].name);
        keys.push_back(std::string(Tunemoor::GetLabelTable()[i].name) + "_info");
    }
    for (int i = 0; i < Tunemoor::kMusicianCount; ++i) {
        const std::string name = Tunemoor::GetMusicianTable()[i].name;
        keys.push_back(name);
        keys.push_back(name + "_desc");
    }
    for (int i = 0; i < Tunemoor::GetAuditionCampaignCount(); ++i)
        keys.push_back(Tunemoor::GetAuditionCampaignTable()[i].name);
    // Guards against content tables that are empty or cut short, which would let the loop below
    // pass with little to check.
    ASSERT_GT(keys.size(), 100u);
    for (const std::string& key : keys) EXPECT_NE(table.Find(key.c_str()), nullptr) << key;
}

// Stands in for each of the game's providers: the configuration decides
// which of them the manager takes.
class NamedProvider : public Provider {
public:
    // Keeps the pointer and not a copy, so the text must outlive the provider. The test passes
    // string literals, which last for the whole run.
    explicit NamedProvider(const char* name) : name_(name) {}
    bool Init() override { return true; }
    const char* GetName() const override { return name_; }

private:
    const char* name_;
};

class NamedFactory : public ProviderFactory {
public:
    explicit NamedFactory(const char* name) : name_(name) {}
    // Hands on the name pointer and nothing of the factory itself, so the provider's name stays
    // valid after the factory is gone.
    Provider* Create(ServiceManager&) override { return new NamedProvider(name_); }
    const char* GetName() const override { return name_; }

private:
    const char* name_;
};

// Offers eight providers and expects six of them back, in registration order, behind
// "Provider_Default", which the test does not register itself. The manager is a singleton, so it
// is reset before the test to start without earlier providers and after it to leave none behind.
TEST_F(MountedBundle, ServiceConfigurationOnLinuxLeavesOutOnlyThePushBrokerAndGameCenter) {
    ServiceManager::ResetForTests();
    ServiceManager& manager = ServiceManager::GetInstance();
    manager.Initialise("xml/services/", "1.0.0");
    // The game's registration order.
    for (const char* name :
         {"Provider_Kontagent", "Provider_Orbwire", "Provider_Owui", "Provider_Facebook", "Provider_Twitter",
          "Provider_Apple", "Provider_GameCenter", "Provider_OtherLevels"}) {
        // Lives for one pass of the loop only, so the manager has to be done with the factory when
        // the registration call returns.
        NamedFactory factory(name);
        manager.RegisterProviderFactory(factory);
    }
    std::vector<std::string> taken;
    for (Provider* p : manager.GetProviders()) taken.push_back(p->GetName());
    EXPECT_EQ(taken, (std::vector<std::string>{"Provider_Default", "Provider_Kontagent", "Provider_Orbwire",
                                               "Provider_Owui", "Provider_Facebook", "Provider_Twitter",
                                               "Provider_Apple"}));
    // The development build fetches no remote configuration.
    EXPECT_TRUE(manager.GetConfig()->GetRemoteConfigName().IsEmpty());
    // The online provider finds its settings; its client needs a game family.
    pugi::xml_node family = manager.GetConfig()->GetProviderElement("Provider_Orbwire", "gameFamily");
    // pugixml gives an empty string for an absent node or attribute, so this fails for a missing
    // element as well as for an empty value.
    EXPECT_STRNE(family.attribute("value").value(), "");
    ServiceManager::ResetForTests();
}

// The first four bytes tell the binary form from plain XML text. The size is asserted first so
// that four bytes are there to read, and the length is passed because the data need not end in a
// null.
TEST_F(MountedBundle, ServiceConfigurationShipsAsBinaryXml) {
    File config("xml/services/ServiceManager.xml");
    ASSERT_TRUE(config.ReadAll());
    ASSERT_GT(config.GetSize(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(config.GetData()), 4), "bxml");
}

}  // namespace
