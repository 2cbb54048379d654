/*
 * Exercises device facts: model names and speed flags, the class string, the locale split, the
 * hashed identifier and the keyed table. The first three tests pass their input directly, while
 * DeviceIdTest points the identifier code at a file of its own so that the hashed text is known.
 * That path and the key variable are shared by the whole process, so TearDown resets both after
 * each test.
 */
#include "engine/platform/os/DeviceInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/platform/os/PlatformHelpers.h"

namespace {

TEST(DeviceInfo, MarketingNames) {
    struct Case {
        const char *model, *name;
    } cases[] = {
        {"iPhone1,1", "iPhone 1G"},     {"iPhone3,3", "iPhone 4"},    {"iPhone5,2", "iPhone 5"},
        {"iPod4,1", "iPod Touch 4G"},   {"iPad3,4", "iPad 3"},        {"iPad2,5", "iPad Mini"},
        {"x86_64", "iPhone Simulator"}, {"i386", "iPhone Simulator"}, {"iPhone9,9", "iPhone9,9"},
    };
    // A model the table does not know comes back unchanged, as iPhone9,9 does.
    for (const Case& c : cases) EXPECT_STREQ(Gantry::UIDeviceHardware::MarketingName(c.model).CStr(), c.name);

    // iPod2,1 tells the two flags apart: it can use the display link but does not count as fast
    // hardware, while iPhone1,1 has neither.
    Gantry::UIDeviceHardware first("iPhone1,1"), oldPod("iPod2,1"), simulator("x86_64");
    EXPECT_FALSE(first.GetCanUseDisplayLink());
    EXPECT_FALSE(first.GetFastHardWare());
    EXPECT_TRUE(oldPod.GetCanUseDisplayLink());
    EXPECT_FALSE(oldPod.GetFastHardWare());
    EXPECT_TRUE(simulator.IsSimulator());
    EXPECT_FALSE(first.IsSimulator());
    EXPECT_STREQ(simulator.PlatformStringUTF8().CStr(), "iPhone Simulator");
}

TEST(DeviceInfo, DeviceClass) {
    // The tablet flag outranks the name, so even an iPod name gives "tablet".
    EXPECT_STREQ(Gantry::DeviceInfo::DeviceClass(true, "iPod Touch 4G"), "tablet");
    EXPECT_STREQ(Gantry::DeviceInfo::DeviceClass(false, "IPOD touch"), "pod");
    EXPECT_STREQ(Gantry::DeviceInfo::DeviceClass(false, ""), "pod");
    EXPECT_STREQ(Gantry::DeviceInfo::DeviceClass(false, "iPhone 5"), "phone");
}

TEST(DeviceInfo, LocalePieces) {
    struct Case {
        const char *locale, *language, *country;
    } cases[] = {
        {"en_US.UTF-8", "en", "US"},    {"fr_FR", "fr", "FR"}, {"de_DE@euro", "de", "DE"},
        {"pt_PT.UTF-8", "pt-PT", "PT"}, {"pt_BR", "pt", "BR"}, {"zh_TW.UTF-8", "zh-Hant", "TW"},
        {"zh_CN", "zh-Hans", "CN"},     {"C", "en", ""},       {"", "en", ""},
    };
    // Encoding and modifier are dropped. The country can change the language: zh_TW gives zh-Hant
    // and pt_PT gives pt-PT, but pt_BR gives plain pt. "C" and an empty locale fall back to en
    // with no country.
    for (const Case& c : cases) {
        EXPECT_STREQ(Gantry::LanguageFromLocale(c.locale).CStr(), c.language) << c.locale;
        EXPECT_STREQ(Gantry::CountryFromLocale(c.locale).CStr(), c.country) << c.locale;
    }
    EXPECT_STREQ(Gantry::LanguageFromLocale(nullptr).CStr(), "en");
}

class DeviceIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side from overwriting each other's
        // file.
        path = std::string(TUNEMOOR_TEST_BINARY_DIR) + "/machine-id-" + std::to_string(::getpid());
        Write("0123456789abcdef0123456789abcdef");
        Gantry::SetMachineIdPathForTesting(path.c_str());
    }
    void TearDown() override {
        Gantry::SetMachineIdPathForTesting(nullptr);
        std::remove(path.c_str());
        ::unsetenv("TUNEMOOR_DEVICE_ID_KEY");
    }
    // Opening the stream truncates the file, so a second Write replaces the id. The temporary
    // stream closes at the end of the statement, which puts the text in the file before the next
    // read.
    void Write(const std::string& id) { std::ofstream(path) << id << "\n"; }
    std::string Id() {
        Gantry::AsciiString out;
        EXPECT_TRUE(Gantry::GetDeviceIdentifier(out));
        return out.ToStdString();
    }
    std::string path;
};

TEST_F(DeviceIdTest, KeyedHashOfMachineId) {
    std::string id = Id();
    // 40 hex digits spell out a 20-byte hash.
    EXPECT_EQ(id.size(), 40u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(id.find("0123456789abcdef"), std::string::npos);  // never the raw id
    EXPECT_EQ(Id(), id);                                        // stable

    ::setenv("TUNEMOOR_DEVICE_ID_KEY", "another-application", 1);
    EXPECT_NE(Id(), id);
    ::unsetenv("TUNEMOOR_DEVICE_ID_KEY");
    // The key is back to its default here, so just the changed file can account for the new id.
    Write("fedcba9876543210fedcba9876543210");
    EXPECT_NE(Id(), id);

    // Without the file the call fails and must leave the caller's string as it was.
    std::remove(path.c_str());
    Gantry::AsciiString untouched("kept");
    EXPECT_FALSE(Gantry::GetDeviceIdentifier(untouched));
    EXPECT_STREQ(untouched.CStr(), "kept");
}

TEST_F(DeviceIdTest, TableHoldsItsFiveKeysOnly) {
    ::unsetenv("LANGUAGE");
    ::setenv("LC_ALL", "fr_CA.UTF-8", 1);
    // LC_ALL is set just around Create. The table keeps the country it read then, so key 16 still
    // gives CA after the variable is gone.
    Gantry::DeviceInfo::Create();
    ::unsetenv("LC_ALL");
    ASSERT_TRUE(Gantry::DeviceInfo::Exists());
    for (int32_t key = 0; key < 32; ++key) {
        // Language (11), model (14) and maker (15) are left to the readers' defaults.
        bool expected = key == 0 || key == 1 || key == 3 || key == 16 || key == 19;
        EXPECT_EQ(Gantry::DeviceInfo::Has(key), expected) << key;
    }
    // Id() returns a std::string, so this compares text; the pairs of plain pointers below need
    // EXPECT_STREQ for that.
    EXPECT_EQ(Gantry::DeviceInfo::Get(0), Id());
    EXPECT_STREQ(Gantry::DeviceInfo::Get(1), Gantry::UIDeviceHardware().Platform().CStr());
    EXPECT_STREQ(Gantry::DeviceInfo::Get(3), Gantry::GetSystemVersion().CStr());
    EXPECT_STRNE(Gantry::DeviceInfo::Get(3), "");
    EXPECT_STREQ(Gantry::DeviceInfo::Get(16), "CA");
    EXPECT_EQ(Gantry::DeviceInfo::Get(20), nullptr);

    Gantry::DeviceInfo::Set(20, "push");
    EXPECT_STREQ(Gantry::DeviceInfo::Get(20), "push");
    Gantry::DeviceInfo::Create();  // a fresh table
    EXPECT_FALSE(Gantry::DeviceInfo::Has(20));
    // Has and Get must stay callable without a table, answering false and null.
    Gantry::DeviceInfo::Destroy();
    EXPECT_FALSE(Gantry::DeviceInfo::Exists());
    EXPECT_FALSE(Gantry::DeviceInfo::Has(0));
    EXPECT_EQ(Gantry::DeviceInfo::Get(0), nullptr);
}

}  // namespace
