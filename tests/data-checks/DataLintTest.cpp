// The build's refusals, each on a small fixture: data that would crash or
// loop the game, or hide a player's file, stops the build with a reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class DataLint : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(TUNEMOOR_BUILD_DIR) / "data_lint_scratch" /
               (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) {
        const std::filesystem::path p = dir_ / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // The tool's exit status; its messages go to a file for the assertions.
    int Run(const std::string& arguments, const char* tool = TUNEMOOR_DATA_LINT) {
        const std::string log = (dir_ / "lint.log").string();
        const std::string command =
            "ASAN_OPTIONS=detect_leaks=0 " + std::string(tool) + " " + arguments + " 2>" + log;
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        messages_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path dir_;
    std::string messages_;
};

TEST_F(DataLint, PreloadListNeedsACommaAfterEveryName) {
    const std::string effects = Write("effects.txt", "# sounds\nclick\npop\n");
    const std::string out = (dir_ / "out/sfx/info.txt").string();
    struct Case {
        const char* text;
        int status;
    } cases[] = {
        {"click,pop,\n", 0},                      // the editor's line end is dropped
        {"click,pop", 1},                         // "pop" would never be preloaded
        {"click, pop,", 1},                       // the blank would be part of the name
        {"click,,pop,", 1},  {"click,boom,", 1},  // no such sound
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run("preload-list " + Write("info.txt", c.text) + " " + effects + " " + out), c.status)
            << c.text << "\n"
            << messages_;
    }
    Run("preload-list " + Write("info.txt", "click,pop,\n") + " " + effects + " " + out);
    std::ifstream written(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()),
              "click,pop,");
}

TEST_F(DataLint, StudioNeedsALocationForEveryAssignedActivity) {
    std::string children = R"({"id": "desk"})";
    for (const char* id : {"keys",
                           "drums",
                           "cymbal",
                           "guitar_stand",
                           "bass_stand",
                           "horns_stand",
                           "decks",
                           "mic",
                           "mic_bass",
                           "mic_guitar",
                           "mic_horns",
                           "mic_spare",
                           "cable_spare",
                           "recording_sign",
                           "speaker_wall",
                           "purple_visualiser",
                           "yellow_visualiser",
                           "green_visualiser",
                           "blue_visualiser",
                           "red_visualiser"})
        children += std::string(R"(, {"id": ")") + id + "\"}";
    const std::string room = Write("room.json", R"({"root_sprite_node": {"children": [)" + children + "]}}");
    const std::string all =
        R"("a": {"locations": [{"x": 1, "y": 2, "sprite": "desk"}], "actions": ["idle", "write", "singer",
        "guitar", "dj", "drums", "keys", "rapper", "bass", "polish", "any", "rec_spa", "rec_video_game"]})";
    EXPECT_EQ(Run("studio " + room + " " + Write("ok.json", "{\"slots\": {" + all + "}}")), 0) << messages_;

    const std::string noSpa =
        R"({"slots": {"a": {"locations": [{"x": 1, "y": 2}], "actions": ["idle", "write",
        "singer", "guitar", "dj", "drums", "keys", "rapper", "bass", "polish", "any", "rec_video_game"]}}})";
    EXPECT_EQ(Run("studio " + room + " " + Write("nospa.json", noSpa)), 1);
    EXPECT_NE(messages_.find("rec_spa"), std::string::npos) << messages_;

    // A slot whose actions have nowhere to stand, and a sprite the room lacks.
    EXPECT_EQ(Run("studio " + room + " " +
                  Write("empty.json",
                        "{\"slots\": {" + all + R"(, "b": {"locations": [], "actions": ["keys"]}}})")),
              1);
    EXPECT_EQ(
        Run("studio " + room + " " +
            Write("sprite.json",
                  "{\"slots\": {" + all + R"(, "b": {"locations": [{"x": 0, "y": 0, "sprite": "sofa"}]}}})")),
        1);
    EXPECT_NE(messages_.find("sofa"), std::string::npos) << messages_;
    EXPECT_EQ(Run("studio " + room + " " + Write("broken.json", "{\"slots\": ")), 1);

    // A room without a node the game dresses, and a requirement value that is a number.
    const std::string bare = Write("bare.json", R"({"root_sprite_node": {"children": [{"id": "desk"}]}})");
    EXPECT_EQ(Run("studio " + bare + " " + Write("ok.json", "{\"slots\": {" + all + "}}")), 1);
    EXPECT_NE(messages_.find("mic_spare"), std::string::npos) << messages_;
    EXPECT_EQ(Run("studio " + room + " " +
                  Write("value.json", "{\"slots\": {" + all +
                                          R"(, "b": {"requirement": {"id": "fame", "value": 2},
                                          "locations": [{"x": 0, "y": 0}]}}})")),
              1);
}

TEST_F(DataLint, AnimationsNeedFramesAndALoopThatTakesTime) {
    struct Case {
        const char* animation;
        int status;
    } cases[] = {
        {R"(<a name="walk"><f sprite="w1.png" time="0.1"/><f sprite="w2.png" time="0.2"/></a>)", 0},
        {R"(<a name="pose" loop="false"><f sprite="p.png" time="0"/></a>)", 0},  // shown once, ends at once
        {R"(<a name="empty"/>)", 1},
        {R"(<a name="still"><f sprite="p.png" time="0"/></a>)", 1},  // loops by default, over no time
        {R"(<a name="back" loop="TRUE"><f sprite="a.png" time="0.2"/><f sprite="b.png" time="0.1"/></a>)", 1},
        {R"(<a name="blank"><f time="0.1"/></a>)", 1},
        {R"(<a name="untimed"><f sprite="a.png"/></a>)", 1},
    };
    for (const Case& c : cases) {
        const std::string file =
            Write("anim.xml", std::string("<Animations version=\"1\">") + c.animation + "</Animations>");
        EXPECT_EQ(Run("animations " + file), c.status) << c.animation << "\n" << messages_;
    }
    EXPECT_EQ(Run("animations " + Write("wrong.xml", "<Other/>")), 1);
}

// No frame carries its name: a frame shows what its name stands for, so two
// names that stand for one thing give the same page, and two that stand for
// different things do not. A "plain" frame (the game writes its own text on
// it) carries no words either: two plain frames whose names stand for no
// shape are the same flat field.
TEST_F(DataLint, FramesShowWhatTheyStandForNotTheirNames) {
    const std::string out = (dir_ / "stage").string();
    auto page = [&](const std::string& frame) {
        const std::string source = "sheet ui/b.plist\npage textures/sheets/b.tex\n" + frame + "\n";
        EXPECT_EQ(Run("sheet " + Write("b.txt", source) + " " + out + " " TUNEMOOR_DEJAVU_SANS,
                      TUNEMOOR_PLACEHOLDER_ART),
                  0)
            << messages_;
        std::ifstream in(dir_ / "stage/textures/sheets/b.tex", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string plainA = page("frame name_plate.png 120x48 4A3A2C plain");
    const std::string plainB = page("frame other_name.png 120x48 4A3A2C plain");
    const std::string namedA = page("frame bubble_1.png 120x48 4A3A2C");
    const std::string namedB = page("frame other_name.png 120x48 4A3A2C");
    ASSERT_FALSE(plainA.empty());
    EXPECT_EQ(plainA, plainB);
    EXPECT_NE(namedA, namedB);
    EXPECT_NE(plainA, namedA);

    struct Alike {
        const char* a;
        const char* b;
    };
    const Alike alike[] = {
        {"sofa.png", "old_sofa_2.png"},
        {"speaker_wall.png", "speaker_left.png"},
        {"solo_spotlight.png", "spotlight_infront.png"},
        {"nano_button_drink.png", "nano_button_energydrink.png"},
        {"_PROP_guitar_gold_stand.png", "_PROP_guitar_base_stand.png"},
        {"genre_icon.png", "icon_genre_rock.png"},
        {"studio_floor.png", "floor.png"},
        {"box_center.png", "something_unknown.png"},
    };
    for (const Alike& c : alike) {
        const std::string a = page(std::string("frame ") + c.a + " 96x64 8040A0");
        EXPECT_EQ(a, page(std::string("frame ") + c.b + " 96x64 8040A0")) << c.a << " / " << c.b;
    }
    // Different things look different, and none is the flat field a plain frame is.
    const char* things[] = {"sofa.png",       "coin.png",          "drums.png",          "guitar.png",
                            "giant_hand.png", "energydrink_1.png", "solo_spotlight.png", "panel.png"};
    std::vector<std::string> pages;
    for (const char* t : things) pages.push_back(page(std::string("frame ") + t + " 96x64 8040A0"));
    const std::string flat = page("frame sofa.png 96x64 8040A0 plain");
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NE(pages[i], flat) << things[i];
        for (size_t j = i + 1; j < pages.size(); ++j)
            EXPECT_NE(pages[i], pages[j]) << things[i] << " / " << things[j];
    }
}

TEST_F(DataLint, SheetSourcesRefuseFramesTheGameCannotDraw) {
    const std::string header = "sheet ui/icons.plist\npage textures/sheets/icons.tex\n";
    const std::string out = (dir_ / "stage").string();
    auto make = [&](const std::string& frames) {
        return Run("sheet " + Write("icons.txt", header + frames) + " " + out + " " TUNEMOOR_DEJAVU_SANS,
                   TUNEMOOR_PLACEHOLDER_ART);
    };
    EXPECT_EQ(make("frame coin.png 20x12 E0B020\nframe gem.png 8x30 2080C0 rot full=10/32 off=1/-1\n"), 0)
        << messages_;
    // Named as the frame cache maps the ".plist" name, pointing at its page by its real path.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "stage/binaries/icons.bin"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "stage/textures/sheets/icons.tex"));
    EXPECT_EQ(Run("stage " + out), 0) << messages_;

    EXPECT_NE(make("frame flat.png 0x12 E0B020\n"), 0);
    EXPECT_NE(make("frame a.png 4x4 E0B020\nframe a.png 4x4 E0B020\n"), 0);
    EXPECT_NE(make("frame big.png 4000x4 E0B020\n"), 0);  // fits no page
    EXPECT_NE(make("frame trim.png 20x20 E0B020 full=10/10\n"), 0);
    EXPECT_NE(Run("sheet " + Write("nopage.txt", "sheet a.plist\nframe a.png 4x4 E0B020\n") + " " + out +
                      " " + TUNEMOOR_DEJAVU_SANS,
                  TUNEMOOR_PLACEHOLDER_ART),
              0);
}

// The musicians' placeholder art follows the catalogue list: one figure frame
// per musician on the sheet that asks for them, one big texture each; a
// sheet that asks without a list, a pattern without the id, a line without a
// name or a figure named like a frame already there stop the build.
TEST_F(DataLint, MusicianArtFollowsTheCatalogueList) {
    const std::string header = "sheet ui/band.plist\npage textures/sheets/band.tex\n";
    const std::string out = (dir_ / "stage").string();
    const std::string list = Write("musicians.txt", "_019 Goliath Hairjaw\n_136 Amber Velvets\n");
    auto make = [&](const std::string& lines, const std::string& catalogue) {
        return Run("sheet " + Write("band.txt", header + lines) + " " + out + " " TUNEMOOR_DEJAVU_SANS + " " +
                       catalogue,
                   TUNEMOOR_PLACEHOLDER_ART);
    };
    ASSERT_EQ(make("frame star.png 8x8 F0D040\nmusicians muso%s.png 20x40\n", list), 0) << messages_;
    std::ifstream bin(dir_ / "stage/binaries/band.bin", std::ios::binary);
    const std::string description((std::istreambuf_iterator<char>(bin)), std::istreambuf_iterator<char>());
    for (const char* frame : {"star.png", "muso_019.png", "muso_136.png"})
        EXPECT_NE(description.find(frame), std::string::npos) << frame;
    EXPECT_EQ(Run("stage " + out), 0) << messages_;

    EXPECT_NE(make("musicians muso%s.png 20x40\n", ""), 0);      // no list
    EXPECT_NE(make("musicians muso.png 20x40\n", list), 0);      // every figure one name
    EXPECT_NE(make("musicians muso%s%s.png 20x40\n", list), 0);  // the id twice
    EXPECT_NE(make("frame muso_019.png 8x8 F0D040\nmusicians muso%s.png 20x40\n", list), 0);
    EXPECT_NE(make("musicians muso%s.png 20x40\n", Write("bad.txt", "_019\n")), 0);

    ASSERT_EQ(
        Run("portraits " + list + " " + out + " " TUNEMOOR_DEJAVU_SANS " 64 64", TUNEMOOR_PLACEHOLDER_ART), 0)
        << messages_;
    for (const char* texture : {"_019_big.tex", "_136_big.tex"})
        EXPECT_TRUE(std::filesystem::exists(dir_ / "stage/textures" / texture)) << texture;
    EXPECT_NE(
        Run("portraits " + list + " " + out + " " TUNEMOOR_DEJAVU_SANS " 0 64", TUNEMOOR_PLACEHOLDER_ART), 0);
}

std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return Le32(v);
}

// A one-frame sheet naming its page "p.tex"; the frame's rectangle as given.
std::string Sheet(float x1, float y1, bool end) {
    std::string s = Le32(3) + Le32(5) + "p.tex" + Le32(64) + Le32(64);
    s += Le32(1) + Le32(1) + "a" + Le32(2) + F32(0) + F32(0) + F32(x1) + F32(y1) + Le32(3) + F32(0) + F32(0) +
         Le32(4) + Le32(0) + Le32(6) + F32(0) + F32(0) + F32(x1) + F32(y1) + Le32(7) + F32(x1) + F32(y1);
    return end ? s + Le32(5) : s;
}

TEST_F(DataLint, StageRefusesPlayerFilesAndBrokenSheets) {
    Write("stage/p.tex", "page");
    Write("stage/binaries/good.bin", Sheet(16, 16, true));
    EXPECT_EQ(Run("stage " + (dir_ / "stage").string()), 0) << messages_;

    Write("stage/binaries/open.bin", Sheet(16, 16, false));  // the reader would run off its end
    EXPECT_EQ(Run("stage " + (dir_ / "stage").string()), 1);
    std::filesystem::remove(dir_ / "stage/binaries/open.bin");
    Write("stage/binaries/flat.bin", Sheet(16, 0, true));  // a frame without area
    EXPECT_EQ(Run("stage " + (dir_ / "stage").string()), 1);
    std::filesystem::remove(dir_ / "stage/binaries/flat.bin");

    for (const char* written : {"settings.xml", "tunemoor1.xml", "UserStore/Users", "config.dat"}) {
        Write(std::string("stage/") + written, "x");
        if (std::string(written) == "config.dat") Write("stage/config.sig", "x");
        EXPECT_EQ(Run("stage " + (dir_ / "stage").string()), 1) << written;
        std::filesystem::remove_all(dir_ / "stage" / std::filesystem::path(written).begin()->string());
        std::filesystem::remove(dir_ / "stage/config.sig");
    }
    EXPECT_EQ(Run("stage " + (dir_ / "stage").string()), 0) << messages_;
}

}  // namespace
