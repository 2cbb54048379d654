// Writes the seed corpora that the engine's and the game's own writers make:
// saves, songs in progress, cloud documents, packed records, DNS messages, script arguments,
// parameter blobs, input bindings, raw images, SVG, composed-texture cache
// files and stamps, models, texture templates, and the remote
// configurations that the signer made (turned into each form the fetchers read).
//   fuzz-seed-writer SEEDS_DIR SIGNED_PREFIX CONFIG_JSON
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/BandPhase.h"
#include "Source/Game/State/PlayerCloudSave.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveCodecs.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/ParamBlock.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/platform/net/DnsMessage.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/TextureWriter.h"
#include "fuzz/support/OrbwireSeeds.h"
#include "tests/Source/Game/FakeCloud.h"
#include "tests/engine/render/model/ModelWriters.h"

using namespace Tunemoor;

namespace {

// Set once by main before the first seed is made; Write puts it in front of each path.
std::string g_seeds;
// Goes from true to false on the first failure and stays there. The run carries on, so one run
// reports further failures too, and main turns the flag into the exit code.
bool g_ok = true;

// Writes one seed, replacing a file of the same name. Opening a stream makes no folders, so the
// target's folder must exist already. A failed open leaves the stream in error after the write as
// well, so one test reports both.
void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    std::ofstream out(g_seeds + "/" + target + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz-seed-writer: cannot write %s/%s\n", target.c_str(), name.c_str());
        g_ok = false;
    }
}

// A file that cannot be opened gives an empty string and clears g_ok; the caller goes on and
// writes its seed without that part.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz-seed-writer: cannot read %s\n", path.c_str());
        g_ok = false;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// Builds the wire form of a DNS answer to a TXT question: the question and the answer carry the
// same owner, type and class. TXT data is a length byte followed by the text, so "abc" becomes 3,
// 'a', 'b', 'c', and the text must not exceed 255 bytes.
std::string TxtReply(const std::string& owner, const std::string& text) {
    Gantry::DnsMessage reply;
    // In the DNS header these bits mark a response with recursion desired and available, and an
    // error code of zero.
    reply.flags = 0x8180;
    Gantry::DnsQuestion& q = reply.AddQuestion();
    q.name = owner;
    q.type = Gantry::kDnsTypeTxt;
    q.dnsClass = Gantry::kDnsClassIn;
    Gantry::DnsRecord& a = reply.AddAnswer();
    a.name = owner;
    a.type = Gantry::kDnsTypeTxt;
    a.dnsClass = Gantry::kDnsClassIn;
    a.ttl = 300;
    a.data.push_back(static_cast<uint8_t>(text.size()));
    a.data.insert(a.data.end(), text.begin(), text.end());
    std::vector<uint8_t> wire;
    reply.Serialise(wire);
    return Bytes(wire);
}

// The first byte of each seed tells the forms apart: 0 cdn, 1 dns, 2 saved, 3 text. The prefix is
// joined to the endings as it stands, so "p" reads pjson, ptxt, p.sig and p.dat.
void RemoteConfigSeeds(const std::string& prefix, const std::string& jsonPath) {
    // The zero byte is built by count, because a "\0" literal would be taken as an empty C string
    // and add nothing.
    Write("remote_config", "cdn.seed", std::string(1, '\0') + Read(prefix + "json"));
    Write("remote_config", "saved.seed", "\x02" + Read(prefix + ".sig") + Read(prefix + ".dat"));
    Write("remote_config", "text.seed", "\x03" + Read(jsonPath));
    // The records file: "owner TAB text" lines, root first, then the signature and the pieces.
    std::istringstream records(Read(prefix + "txt"));
    std::string dns = "\x01", line;
    while (std::getline(records, line)) {
        const size_t tab = line.find('\t');
        // Lines without a tab have no owner and are left out.
        if (tab == std::string::npos) continue;
        const std::string reply = TxtReply(line.substr(0, tab), line.substr(tab + 1));
        // Each reply is preceded by its size in two bytes, low byte first: 300 bytes give 2C 01.
        dns.push_back(static_cast<char>(reply.size() & 0xFF));
        dns.push_back(static_cast<char>(reply.size() >> 8));
        dns += reply;
    }
    Write("remote_config", "dns.seed", dns);
    // Bytes 0 to 2 are the form byte and the first reply's size, so this text begins at the first
    // reply's DNS header.
    Write("dns_message", "txt_reply.bin", dns.substr(3));
}

// Puts something in each list and map it touches, so that the writers have entries to write. It
// appends, so it expects a player that was just reset. SaveSeeds later relies on there being a
// first band member and a first song. The songs' sales come out as 7, 1007 and 2007.
void FillPlayer(PlayerState& p) {
    p.bandName = "The Seeds";
    p.nickname = "seed";
    p.band.push_back(NewMusicianRecord("Cherry Banshee"));
    p.band.push_back(NewMusicianRecord("Tiny Huge"));
    p.vipLounge.push_back(NewMusicianRecord("Saturn Cat"));
    p.firedMusicians.push_back(NewMusicianRecord("Zeke Zodiac"));
    p.stats["fame"] = 1234;
    p.stats["tutorial"] = 12;
    p.stats["cash"] = 5000;
    p.purchases["studio_lamp"] = 1;
    for (int i = 0; i < 3; ++i) {
        PlayerSong s;
        s.id = i;
        s.name = "Song " + std::to_string(i);
        s.label = "Indie";
        s.genre = "Rock";
        s.style = "Love";
        s.sales = 1000 * i + 7;
        s.chartHighest = 10 + i;
        p.songs.push_back(s);
    }
}

// Writes one filled player in three ways: as save XML, as cloud documents and as packed records.
void SaveSeeds() {
    PlayerState player;
    player.Initialise();
    player.Reset();
    FillPlayer(player);
    pugi::xml_document xml;
    PlayerSaveFile(player).SaveToXml(xml);
    std::ostringstream text;
    xml.save(text);
    Write("player_save_xml", "save.xml", text.str());

    // The cloud has to be in place before Save runs, because the documents are read back from it
    // below.
    GameTesting::ScopedCloud cloud;
    PlayerCloudSave(player).Save(true);
    std::string lines;
    for (auto& [user, docs] : cloud.cloud.users) {
        for (auto& [name, doc] : docs) {
            for (auto& [key, value] : doc->values) {
                // One line per value: document, key, type letter and value, separated by tabs. The
                // number 5 under key k of document d becomes d, k, i, 5; a text has s in place of
                // i. The user is not written.
                lines += name + "\t" + key + "\t" +
                         (value.isText ? "s\t" + value.text : "i\t" + std::to_string(value.number)) + "\n";
            }
        }
    }
    Write("cloud_documents", "save.txt", lines);

    Write("packed_records", "musician.txt", PackMusicianRecord(*player.band[0]));
    Write("packed_records", "song.txt", PackSongRecord(player.songs[0]));
    SongRecord record;
    record.id = 7;
    record.recordingPhases = {"lyrics", "melody"};
    // One event with default values, so the record's event list is not empty.
    record.events.push_back({});
    Write("packed_records", "record.txt", record.Serialise());
}

void ScriptSeeds() {
    const char* calls[][2] = {
        {"start_audition", "{\"index\":1}"},
        {"set_basement_viewed", "{\"name\":\"Zeke Zodiac\"}"},
        {"choose_starter_band", "{\"name1\":\"Zeke Zodiac\"}"},
        {"set_tutorial_flag", "{\"flag\":5,\"stat\":\"tutorial\"}"},
        {"increment_stat", "{\"challenge\":false,\"delta\":-40,\"stat\":\"inspirado\"}"},
        {"energy_drink", "{\"index\":0,\"phase\":\"singer\",\"musician_id\":\"424242\"}"},
        {"train", "{\"musician_id\":\"1\",\"training\":\"Sing in the Shower\"}"},
        {"public_check", "{\"name\":\"A Song\"}"},
        {"add_song", "{\"name\":\"A Song\",\"genre\":\"Rock\",\"style\":\"Love\"}"},
        {"list_songs", "{}"},
        {"use_gift_code", "{\"code\":\"ABCD-1234\"}"},
    };
    // A seed is the call's name, a newline and its JSON arguments, such as list_songs followed by
    // {}. The name is also the file name, so a second row for the same call would overwrite the
    // first.
    for (const auto& call : calls)
        Write("script_args", std::string(call[0]) + ".json", std::string(call[0]) + "\n" + call[1]);
}

void EngineSeeds() {
    Gantry::DnsMessage query;
    query.flags = Gantry::kDnsFlagRecursionDesired;
    Gantry::DnsQuestion& q = query.AddQuestion();
    q.name = "cfg.fuzz.test.";
    q.type = Gantry::kDnsTypeTxt;
    q.dnsClass = Gantry::kDnsClassIn;
    std::vector<uint8_t> wire;
    query.Serialise(wire);
    Write("dns_message", "query.bin", Bytes(wire));

    Gantry::ParamBlockEnvelope envelope;
    envelope.value1 = 1;
    envelope.value2 = 2;
    // The typed braces make this item a 32-bit integer; the next item is default-constructed.
    envelope.group.items.emplace_back(int32_t{42});
    envelope.group.items.emplace_back();
    Gantry::BinaryWriter writer(64, Gantry::kEndianSwapped);
    envelope.Write(writer);
    // Pointer and size are passed together because the blob may hold zero bytes, at which a plain
    // C string would end.
    Write("param_blob", "envelope.bin",
          std::string(reinterpret_cast<const char*>(writer.GetData()), writer.GetSize()));

    // The lines differ in layout on purpose of coverage: no spaces, spaces around the separators
    // with two inputs, and a last line without a colon.
    Write("input_bindings", "bindings.txt",
          "PointerPressed:MouseButton1;pressed\nPointer Move: MouseAxisX , MouseAxisY ; "
          "move\nA:Touch1;down\nB;up\n");
    // 4 x 2 pixels of 4 bytes after the three-byte header (log2 width, log2 height, bytes per pixel).
    Write("raw_image", "small.raw", std::string("\x02\x01\x04", 3) + std::string(4 * 2 * 4, '\x7F'));
    Write("svg", "shapes.svg",
          "<svg viewBox='0 0 32 32'><rect x='2' y='2' width='10' height='8' fill='#f00'/>"
          "<circle cx='20' cy='20' r='6' stroke='blue' fill='none'/>"
          "<path d='M1 30 L16 18 Q24 10 31 30 Z' fill='green'/></svg>");
}

// The composed-texture cache: a stamp of another bundle listing a cache file
// and the outside names a tampered stamp reaches for, and a cache file as the
// cache writes it (as a container, whole, and for a low-end device).
void ComposedTextureSeeds() {
    const std::string key = "texture_templates_generic.raw_skins_001_skin.raw";
    // Byte 0 selects the stamp form. After the first line come names, one to a line: the cache
    // key, then parent-relative paths, two plain file names and an absolute path.
    Write("composed_textures", "stamp.txt",
          std::string(1, '\0') + "123 456.789\n" + key +
              "\n../outside/save.xml\n../outside/folder\n..\na_b.raw\n" + "c_d.raw\n/tmp\n");
    Gantry::TextureFormat format;
    format.pixelFormat = Gantry::PixelFormats::kRGBA8888;
    format.width = 4;
    format.height = 2;
    format.contentWidth = 4;
    format.contentHeight = 2;
    // 4 x 2 pixels of 4 bytes, 32 in all, which must agree with the format above.
    std::vector<uint8_t> pixels(4 * 2 * 4);
    // The bytes differ from one another and wrap at 256: index 8 gives 235, index 9 gives 264,
    // stored as 8.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 29 + 3);
    Gantry::SmartPtr<Gantry::MemoryBlockTextureSource> source(
        new Gantry::MemoryBlockTextureSource(format, pixels.data(), pixels.size(), true));
    std::vector<uint8_t> container;
    {
        Gantry::TextureImageLock lock(source.Get());
        // The null test must come first, since the image is dereferenced for encoding. On failure
        // the three container seeds are left out, while the stamp is already written.
        if (lock.GetImage() == nullptr || !Gantry::EncodeTextureImage(*lock.GetImage(), &container)) {
            std::fprintf(stderr, "fuzz-seed-writer: cannot encode a texture\n");
            g_ok = false;
            return;
        }
    }
    const uint32_t length = static_cast<uint32_t>(container.size());
    // The four bytes of the length in the machine's own order; on a little-endian machine 200
    // becomes C8 00 00 00.
    const std::string lengthField(reinterpret_cast<const char*>(&length), sizeof length);
    Write("composed_textures", "container.bin", "\x01" + Bytes(container));
    Write("composed_textures", "cache_file.bin", "\x02" + lengthField + Bytes(container));
    Write("composed_textures", "low_end.bin", "\x04" + Bytes(container));
}

// Models as the model tests write them: a ".binmodel" of two meshes, and an
// object tree of one mesh with its material and geometry.
void ModelSeeds() {
    using ModelTest::BinModelWriter;
    using ModelTest::ByteWriter;
    BinModelWriter two;
    // The count of 2 has to match the meshes that follow: the first comes from Triangle, the
    // second is spelled out key by key.
    two.Header().Key("MESHCOUNT").U32(2).Key("NAME").Str("first").Triangle(1.5f);
    // 70000 does not fit in 16 bits.
    two.Key("Name").Str("second").Key("faces").Fs({1, 70000, 1, 2, 0}).Key("verts").Fs({1, 0});
    two.Fs({0, 0, 0, 0, 0, 1, 0, 0.25f, -0.5f, 0, 0, 1});
    // Twelve numbers: the three rows of an identity matrix, then 7, 8, 9.
    two.Key("matrix0").Fs({1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9});
    two.End();
    Write("binmodel", "two_meshes.binmodel", Bytes(two.bytes));

    ByteWriter list;
    list.U32(10).U32(3).S16("Tint").Fs({0.5f, 0.25f, 2}).U32(8).U32(1).S16("Map").S16("Tex/Wood.TGA").U32(0);
    ByteWriter material;
    material.S16("mat").U32(0).U32(0xFF0080FF).U32(0xFFFFFFFF).U32(0).U32(0x00000000).F(30).U32(1);
    ByteWriter geometry;
    geometry.U16(0).U8(0x21).U32(3).U16(0).U16(1).U16(2).U8(0).U32(3u << 7).U32(3);
    // Nine floats, 0 to 8, three for each of the indices 0, 1 and 2 written above.
    for (int i = 0; i < 9; ++i) geometry.F(float(i));
    ByteWriter model;
    model.S16("tree").U32(1).S16("bone0").U32(0xFFFFFFFFu);
    // 32 floats in groups of 16, 3, 4 and 9, with a one at each multiple of 5. In the first group
    // those are places 0, 5, 10 and 15, the diagonal of a 4 x 4 identity. The group of 3 is all
    // zero, the group of 4 is 0, 1, 0, 0, and the last group has ones at its places 2 and 7.
    for (int i = 0; i < 16 + 3 + 4 + 9; ++i) model.F(i % 5 == 0 ? 1.0f : 0.0f);
    model.U32(1).S16("mesh").U32(1).S16("bone0").Fs({0, 0, 0, 1, 1, 1});
    model.U32(1).U32(1).U32(1).U32(2);
    // The buffers become nested nodes: the model holds the material and the geometry, in that
    // order, and the material holds the list.
    Write("object_tree", "tree.bin",
          Bytes(ModelTest::TreeNode(model.bytes,
                                    {ModelTest::TreeNode(material.bytes, {ModelTest::TreeNode(list.bytes)}),
                                     ModelTest::TreeNode(geometry.bytes)})));
}

// Texture compositing: byte 0 the mode, bytes 1-2 where the template ends,
// then an 8 x 8 template of 4 bytes a pixel (a three-byte header: log2 width,
// log2 height, bytes per pixel) and the skins' bytes.
void CompositorSeeds() {
    std::string templ("\x03\x03\x04", 3);
    for (int i = 0; i < 8 * 8; ++i) templ += {char(i * 4), char(i * 3), char(i * 7 + 1), char(0xFF)};
    // The template is 3 + 256 = 259 bytes, stored low byte first as 03 01. The target takes this
    // modulo the remaining size plus one; here 355 bytes remain, so 259 % 356 leaves the split
    // where the template ends. Braces with two chars make a two-character string, not a repeat
    // count and a character.
    const std::string split{char(templ.size() & 0xFF), char(templ.size() >> 8)};
    std::string skinBytes;
    // 96 bytes are 32 pixels of 3 bytes. The target repeats them to fill its 256-pixel rows, so
    // the pattern fits 8 times across and stays aligned to whole pixels.
    for (int i = 0; i < 96; ++i) skinBytes += char(i * 37 + 11);
    Write("texture_compositor", "tiled_skins.bin", std::string(1, '\0') + split + templ + skinBytes);
    // Mode 1 parses the skins too: a 256 x 256 skin of 3 bytes a pixel.
    std::string skin("\x08\x08\x03", 3);
    // 196608 bytes, exactly what the header of 2^8 by 2^8 by 3 calls for.
    for (int i = 0; i < 256 * 256 * 3; ++i) skin += char((i * 13) & 0xFF);
    // The skin goes last because the target reads everything after the split as skin, and with bit
    // 0 of the mode set it parses those same bytes as the head too.
    Write("texture_compositor", "parsed_skins.bin", std::string(1, '\x01') + split + templ + skin);
}

}  // namespace

// Exits with 2 on a wrong argument count, 1 if a seed failed, else 0.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fuzz-seed-writer SEEDS_DIR SIGNED_PREFIX CONFIG_JSON\n");
        return 2;
    }
    g_seeds = argv[1];
    RemoteConfigSeeds(argv[2], argv[3]);
    SaveSeeds();
    ScriptSeeds();
    EngineSeeds();
    ComposedTextureSeeds();
    ModelSeeds();
    CompositorSeeds();
    // Passing Write as the callback puts these seeds under the same folder and counts their
    // failures in g_ok.
    OrbwireFuzzSeeds::WriteSeeds(Write);
    return g_ok ? 0 : 1;
}
