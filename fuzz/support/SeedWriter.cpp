// Writes the seed corpora that the engine's and the game's own writers make:
// saves, cloud documents, packed records, DNS messages, script arguments,
// parameter blobs, input bindings, raw images and SVG, and the remote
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

#include "Source/Game/Model/SongRecord.h"
#include "Source/Game/State/PlayerCloudSave.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveCodecs.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/core/ParamBlock.h"
#include "engine/platform/DnsMessage.h"
#include "fuzz/support/OrbwireSeeds.h"
#include "tests/Source/Game/FakeCloud.h"

using namespace Tunemoor;

namespace {

std::string g_seeds;
bool g_ok = true;

void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    std::ofstream out(g_seeds + "/" + target + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz-seed-writer: cannot write %s/%s\n", target.c_str(), name.c_str());
        g_ok = false;
    }
}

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

std::string TxtReply(const std::string& owner, const std::string& text) {
    Gantry::DnsMessage reply;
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

void RemoteConfigSeeds(const std::string& prefix, const std::string& jsonPath) {
    Write("remote_config", "cdn.seed", std::string(1, '\0') + Read(prefix + "json"));
    Write("remote_config", "saved.seed", "\x02" + Read(prefix + ".sig") + Read(prefix + ".dat"));
    Write("remote_config", "text.seed", "\x03" + Read(jsonPath));
    // The records file: "owner TAB text" lines, root first, then the signature and the pieces.
    std::istringstream records(Read(prefix + "txt"));
    std::string dns = "\x01", line;
    while (std::getline(records, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string reply = TxtReply(line.substr(0, tab), line.substr(tab + 1));
        dns.push_back(static_cast<char>(reply.size() & 0xFF));
        dns.push_back(static_cast<char>(reply.size() >> 8));
        dns += reply;
    }
    Write("remote_config", "dns.seed", dns);
    Write("dns_message", "txt_reply.bin", dns.substr(3));
}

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

    GameTesting::ScopedCloud cloud;
    PlayerCloudSave(player).Save(true);
    std::string lines;
    for (auto& [user, docs] : cloud.cloud.users) {
        for (auto& [name, doc] : docs) {
            for (auto& [key, value] : doc->values) {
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
    envelope.group.items.emplace_back(int32_t{42});
    envelope.group.items.emplace_back();
    Gantry::BinaryWriter writer(64, Gantry::kEndianSwapped);
    envelope.Write(writer);
    Write("param_blob", "envelope.bin",
          std::string(reinterpret_cast<const char*>(writer.GetData()), writer.GetSize()));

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

}  // namespace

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
    OrbwireFuzzSeeds::WriteSeeds(Write);
    return g_ok ? 0 : 1;
}
