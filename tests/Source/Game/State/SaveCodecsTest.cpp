/*
 * Checks the forms in which musicians and songs are stored or sent: packed text with fixed
 * columns, XML elements and the result reply. A packed musician has 28 characters, and a packed
 * song has 50 followed by its name. Columns have no separators, so each value must be held to its
 * width when written, or the fields after it would be read from the wrong place. Tests write a
 * record and read it back to see which values survive, which are clamped and which are worked out
 * again from the content tables. The XML and reply forms have their own limits for energy and rest
 * time.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <limits>
#include <memory>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveCodecs.h"

namespace Tunemoor {

namespace {

// The record can be used whether or not the text was accepted, and sound receives the verdict when
// a caller asks for it.
std::unique_ptr<MusicianRecord> FromPacked(const std::string& text, bool* sound = nullptr) {
    auto m = std::make_unique<MusicianRecord>();
    bool ok = ConstructMusicianFromPacked(*m, text);
    if (sound) *sound = ok;
    return m;
}

TEST(PackedMusician, StatesSpaTimeAndCost) {
    std::unique_ptr<MusicianRecord> m(NewMusicianRecord("Cherry Banshee"));
    m->lyrics = 71;
    m->creativity = 72;
    m->melody = 73;
    m->rhythm = 74;
    m->polish = 75;
    m->energy = 7.0f;
    m->challengesDone = 3;
    // The packed text has room for a single cost digit, a flag for zero or not. The amount is
    // worked out again on reading, so this 1 comes back as 80000.
    m->cost = 1;
    m->viewed = 1;
    m->spaTime = 12345.0f;
    struct Case {
        int32_t state;
        int32_t back;
    };
    for (Case c :
         {Case{0x480000, 0x480000}, Case{0x280000, 0x280000}, Case{1, 0}, Case{2, 2}, Case{0x30000, 0}}) {
        // Not every state survives: 1 and 0x30000 come back as 0, while the other three keep their
        // value.
        m->state = c.state;
        std::string text = PackMusicianRecord(*m);
        ASSERT_EQ(text.size(), 28u) << text;
        auto back = FromPacked(text);
        EXPECT_EQ(back->state, c.back) << c.state;
        // The name is not in the text. The sprite id in the first three characters leads back to
        // the template that supplies it.
        EXPECT_EQ(back->name, "Cherry Banshee");
        EXPECT_EQ(back->spriteId, 6);
        EXPECT_EQ(back->lyrics, 71);
        EXPECT_EQ(back->polish, 75);
        EXPECT_EQ(back->energy, 7.0f);
        EXPECT_EQ(back->spaTime, 9999.0f);
        EXPECT_EQ(back->challengesDone, 3);
        EXPECT_EQ(back->cost, 80000);  // "Online and TV Ad": 400000 x 0.2
        EXPECT_EQ(back->viewed, 1);
    }
    EXPECT_EQ(PackMusicianRecord(*m).substr(0, 3), "006");
}

// Values wider than their columns must not shift the columns after them.
TEST(PackedMusician, OverwideValuesAreClamped) {
    std::unique_ptr<MusicianRecord> m(NewMusicianRecord("Yeti Vedder"));
    m->lyrics = 12345;
    m->polish = -4000;
    m->energy = 42.0f;
    m->challengesDone = 17;
    m->spaTime = 1e9f;
    m->viewed = 1;
    std::string text = PackMusicianRecord(*m);
    // The length must hold at 28 even though 12345, -4000, 42 and 17 do not fit their columns.
    ASSERT_EQ(text.size(), 28u);
    auto back = FromPacked(text);
    EXPECT_EQ(back->lyrics, 999);
    EXPECT_EQ(back->polish, 0);
    EXPECT_EQ(back->energy, 9.0f);
    EXPECT_EQ(back->challengesDone, 9);
    EXPECT_EQ(back->spaTime, 9999.0f);
    // The viewed digit comes after the clamped columns, so it would read wrongly if one of them
    // had grown.
    EXPECT_EQ(back->viewed, 1);
    EXPECT_EQ(back->name, "Yeti Vedder");
    EXPECT_EQ(back->cost, 0);  // no campaign lists him; flag 0
}

TEST(PackedMusician, DamagedTextsGiveTheDefaultMusician) {
    // The last text has 27 characters, one short of a full record, and is refused as a whole.
    for (const char* text : {"", "001", "0010010010010010017 0000   "}) {
        bool sound = true;
        auto m = FromPacked(text, &sound);
        EXPECT_FALSE(sound) << text;
        EXPECT_EQ(m->name, "Tiny Huge") << text;
    }
    // Only the first 28 characters are read, each field as far as it is a
    // number.
    bool longer = false;
    auto extra = FromPacked("006 71 72 73 74 757 0011   0 extra", &longer);
    EXPECT_TRUE(longer);
    EXPECT_EQ(extra->name, "Cherry Banshee");
    EXPECT_EQ(extra->lyrics, 71);
    EXPECT_EQ(extra->polish, 75);
    EXPECT_EQ(extra->viewed, 1);
    auto letters = FromPacked("0x6 71 72 73 74 757 0010   0");
    // Reading the id stops at the x and yields 0, not hexadecimal 6. The next field starts at its
    // own column, so the ratings are unharmed.
    EXPECT_EQ(letters->spriteId, 0);
    EXPECT_EQ(letters->lyrics, 71);
    EXPECT_EQ(letters->energy, 7.0f);
    bool sound = false;
    auto unknown = FromPacked("999 10 10 10 10 107 0010   0", &sound);
    // An id without a template is not treated as damage. The record keeps 999 as its sprite id but
    // takes its name and cost from Tiny Huge.
    EXPECT_TRUE(sound);
    EXPECT_EQ(unknown->name, "Tiny Huge");
    EXPECT_EQ(unknown->spriteId, 999);
    EXPECT_EQ(unknown->cost, 40000);  // hired as Tiny Huge ("Media Stunt")
}

// The packed texts column by column: zero-padded ids, space-padded fields,
// a minus sign in a column of its own.
TEST(PackedTexts, KeepTheirColumns) {
    std::unique_ptr<MusicianRecord> m(NewMusicianRecord("Yeti Vedder"));
    m->spriteId = 7;
    m->lyrics = 12345;
    m->creativity = 0;
    m->melody = 5;
    m->rhythm = -3;
    m->polish = 80;
    m->energy = 42.0f;
    m->state = 0;
    m->challengesDone = 17;
    m->cost = 500;
    m->viewed = 1;
    m->spaTime = 1e9f;
    // The columns are id 3, five ratings of 3 each (lyrics, creativity, melody, rhythm, polish),
    // energy 1, state 2, challenges done 1, cost flag 1, viewed 1 and rest time 4. The rhythm of
    // -3 becomes 0, and the cost of 500 shrinks to the flag 1.
    EXPECT_EQ(PackMusicianRecord(*m), "007999  0  5  0 809 09119999");

    PlayerSong s;
    s.id = 42;
    s.label = LabelAt(4);
    s.genre = GenreAt(20)->name;
    s.style = ThemeAt(9);
    s.sales = 123456789;
    s.fame = 0;
    s.cash = -5;
    s.chartHighest = -100;
    s.chartCurrent = 9;
    s.timeAtHighest = 2000;
    s.chartType = 2;
    s.quality = -1;
    s.critical = 1;
    s.genreThemeRating = 2;
    s.name = "B";
    // The columns are id 4, label, genre and style 2 each, sales, fame and cash 8 each, highest
    // place, current place and time at highest 3 each, chart type 1, quality 4, flags 1 and rating
    // 1, then the name. Three columns include the minus sign, so a highest place of -100 is held
    // at -99.
    EXPECT_EQ(PackSongRecord(s), "0042 420 999999999       0      -5-99  99992  -112B");
}

TEST(PackedSong, RoundTripAndClamping) {
    PlayerSong s;
    s.id = 42;
    s.label = LabelAt(4);
    s.genre = GenreAt(20)->name;
    s.style = ThemeAt(9);
    s.sales = 123456789;  // wider than its 8 columns
    s.fame = 77;
    s.cash = -5;
    s.chartHighest = 3;
    s.chartCurrent = 9;
    s.timeAtHighest = 2000;
    s.chartType = 2;
    s.quality = 12345;
    s.critical = 1;
    s.trophy = 1;
    s.genreThemeRating = 2;
    s.name = "Name with  spaces & 123";
    std::string text = PackSongRecord(s);
    // The name comes last and has no width of its own, so it can have any length and keep its
    // spaces.
    EXPECT_EQ(text.size(), 50u + s.name.size());
    PlayerSong back = UnpackSongRecord(text, 4);
    EXPECT_EQ(back.id, 42);
    EXPECT_EQ(back.label, s.label);
    EXPECT_EQ(back.genre, s.genre);
    EXPECT_EQ(back.style, s.style);
    EXPECT_EQ(back.sales, 99999999);
    EXPECT_EQ(back.fame, 77);
    EXPECT_EQ(back.cash, -5);
    EXPECT_EQ(back.chartHighest, 3);
    EXPECT_EQ(back.chartCurrent, 9);
    EXPECT_EQ(back.timeAtHighest, 999);
    EXPECT_EQ(back.chartType, 2);
    EXPECT_EQ(back.quality, 9999);
    EXPECT_EQ(back.critical, 1);
    EXPECT_EQ(back.trophy, 1);
    EXPECT_EQ(back.genreThemeRating, 2);
    // The debut place is not part of the packed text, so a song that is read back has -1 here.
    EXPECT_EQ(back.chartDebut, -1);
    EXPECT_EQ(back.name, s.name);

    s.label = "No Such Label";
    // A label missing from the table is packed as entry 0, so the original name is lost for good.
    EXPECT_EQ(UnpackSongRecord(PackSongRecord(s), 4).label, LabelAt(0));
    // Short texts read as far as they go.
    PlayerSong cut = UnpackSongRecord("0007 1", 4);
    // The text ends after the label column. The id is still read, and the name comes back empty.
    EXPECT_EQ(cut.id, 7);
    EXPECT_EQ(cut.name, "");
}

TEST(MusicianResult, EscapedAndComplete) {
    std::unique_ptr<MusicianRecord> m(NewMusicianRecord("Senator Slap 'n' Pluck"));
    // Quotes, angle brackets and the ampersand would break the attribute if written as they are,
    // and the long tail shows that the reply is not cut at a smaller fixed size.
    m->name = std::string("A \"<&>\" ") + std::string(2000, 'x');
    m->energy = 6.9f;
    m->roleCounts[kRoleCountGuitar] = 5;
    m->roleCounts[kRoleCountWriting] = 8;
    m->roleCounts[kRoleCountHorns] = 99;
    std::string out;
    WriteMusicianResult(out, *m);
    // The raw text is compared because a parser would hide the two spaces before cost, which are
    // part of the expected reply.
    EXPECT_NE(out.find("\" challenge=\"0\"  cost=\""), std::string::npos);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(out.c_str()));
    pugi::xml_node r = doc.child("result");
    EXPECT_EQ(std::string(r.attribute("name").as_string()), m->name);
    EXPECT_EQ(r.attribute("energy").as_int(), 6);
    EXPECT_EQ(r.attribute("num_guitar").as_int(), 5);
    EXPECT_EQ(r.attribute("num_writing").as_int(), 8);
    EXPECT_EQ(r.attribute("sprite").as_string(), m->sprite);
    EXPECT_STREQ(r.attribute("gender").as_string(), m->gender.c_str());
    int count = 0;
    for (pugi::xml_attribute a = r.first_attribute(); a; a = a.next_attribute()) ++count;
    // The exact count fails both when an attribute is lost and when one is added, so a change to
    // the reply must update it.
    EXPECT_EQ(count, 23);
}

TEST(MusicianRecordCopy, AssignAndDefaults) {
    MusicianRecord fresh;
    EXPECT_EQ(fresh.gender, "M");
    EXPECT_EQ(fresh.spriteId, -1);
    std::unique_ptr<MusicianRecord> m(NewMusicianRecord("Fugu Tetsuo"));
    m->roleCounts[3] = 4;
    // Assign has to carry the role counts and the quests along with the plain fields.
    fresh.Assign(*m);
    EXPECT_EQ(fresh.name, "Fugu Tetsuo");
    EXPECT_EQ(fresh.roleCounts[3], 4);
    EXPECT_EQ(fresh.challenges[2].key, m->challenges[2].key);
}

TEST(MusicianXml, WriteThenRead) {
    std::unique_ptr<MusicianRecord> m(NewMusicianRecord("Boney N"));
    m->state = 0x480000;
    m->energy = 3.75f;
    m->cost = 4321;
    m->spaTime = 12.9f;
    pugi::xml_document doc;
    WriteMusicianXml(doc.append_child("muso"), *m);
    std::unique_ptr<MusicianRecord> back(ReadMusicianXml(doc.child("muso")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Boney N");
    // Energy and rest time are written as whole numbers with the fraction cut off, so 3.75 returns
    // as 3 and 12.9 as 12.
    EXPECT_EQ(back->energy, 3.0f);
    EXPECT_EQ(back->state, 0x480000);
    EXPECT_EQ(back->cost, 4321);
    EXPECT_EQ(back->spaTime, 12.0f);
    EXPECT_EQ(back->lyrics, m->lyrics);
    doc.child("muso").remove_attribute("melody");
    // A missing rating makes the read give null instead of a record with a default value, so
    // callers must check the pointer.
    EXPECT_EQ(ReadMusicianXml(doc.child("muso")), nullptr);
}

// A save's energy and rest seconds past what play reaches are held on read,
// and every form a musician is written in again converts its values whole,
// clamped before the conversion (a float past the int range has no int).
TEST(MusicianXml, EnergyAndRestPastWhatPlayReachesAreHeldOnReadAndWrite) {
    // This is 946080000 seconds. It fits in an int and is a multiple of 64, so a float holds it
    // exactly and the cast further down gives the same number.
    constexpr float kThirtyYears = 30.0f * 365 * 24 * 60 * 60;
    const struct {
        const char* energy;
        const char* spaTime;
        float readEnergy;
        float readSpa;
    } read[] = {
        {"2147483647", "2147483647", 9.0f, kThirtyYears},
        {"99999999999", "4294967295", 9.0f, kThirtyYears},
        {"-2147483648", "-5", 0.0f, 0.0f},
        {"6.9", "12.9", 6.0f, 12.0f},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.energy);
        pugi::xml_document doc;
        pugi::xml_node e = doc.append_child("muso");
        e.append_attribute("name") = "Boney N";
        for (const char* attribute : {"creativity", "lyrics", "polish", "rhythm", "melody"})
            e.append_attribute(attribute) = 5;
        // Energy and rest time are given as text, so the cases can include numbers that no 32-bit
        // int can hold.
        e.append_attribute("energy") = c.energy;
        e.append_attribute("spaTime") = c.spaTime;
        std::unique_ptr<MusicianRecord> m(ReadMusicianXml(e));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->energy, c.readEnergy);
        EXPECT_EQ(m->spaTime, c.readSpa);
    }

    // Every form has its own range: one digit of energy and four of rest in the packed text, up to
    // thirty years of rest in XML, and the whole int range for energy in the reply. So 3e9 gives
    // 9, 9999, 946080000 and INT32_MAX. NaN needs a case of its own, since every ordered
    // comparison with it is false and a plain clamp can let it through.
    const struct {
        float value;
        int32_t packedEnergy;
        int32_t packedSpa;
        int32_t xmlSpa;
        int32_t replyEnergy;
    } write[] = {
        {3e9f, 9, 9999, static_cast<int32_t>(kThirtyYears), INT32_MAX},
        {-3e9f, 0, 0, 0, INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 0},
        {4.5f, 4, 4, 4, 4},
        // A reply gives the energy truncated, below 0 or above full too.
        {-1.5f, 0, 0, 0, -1},
        {12.7f, 9, 12, 12, 12},
    };
    for (const auto& c : write) {
        SCOPED_TRACE(c.value);
        std::unique_ptr<MusicianRecord> m(NewMusicianRecord("Boney N"));
        // One value serves as both energy and rest time, so a single row covers all the limits.
        m->energy = c.value;
        m->spaTime = c.value;
        MusicianRecord packed;
        ASSERT_TRUE(ConstructMusicianFromPacked(packed, PackMusicianRecord(*m)));
        EXPECT_EQ(packed.energy, static_cast<float>(c.packedEnergy));
        EXPECT_EQ(packed.spaTime, static_cast<float>(c.packedSpa));
        pugi::xml_document doc;
        WriteMusicianXml(doc.append_child("muso"), *m);
        EXPECT_EQ(doc.child("muso").attribute("spaTime").as_int(), c.xmlSpa);
        std::string reply;
        WriteMusicianResult(reply, *m);
        // The closing quote in the search pins the whole number: without it, an expected 1 would
        // also match 12.
        EXPECT_NE(reply.find("energy=\"" + std::to_string(c.replyEnergy) + "\""), std::string::npos) << reply;
    }
}

}  // namespace

}  // namespace Tunemoor
