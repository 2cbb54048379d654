/*
 * Builds JSON texts and reply bodies for three fuzz targets and hands each one to the caller's
 * callback as target, file name and bytes. SyncReply makes the large reply that several seeds
 * share; WriteSeeds sends it out plain, encrypted and packed, and cuts out its result to nest it
 * in a login reply. The packed body is also sent twice more with one of its leading numbers
 * falsified by PutU32. The value trees are released here, and where the bytes end up is left to
 * the callback.
 */
#include "fuzz/support/OrbwireSeeds.h"

#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/Envelope.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/Value.h"

namespace OrbwireFuzzSeeds {

namespace {

using Orbwire::Value;

constexpr const char* kJsonTarget = "orbwire_json";
constexpr const char* kReplyTarget = "orbwire_reply";
constexpr const char* kRepliesTarget = "orbwire_replies";

// Overwrites four bytes in place, lowest byte first: 0xFFFFFFF0 is stored as F0 FF FF FF. The
// string does not grow, so it must already hold at + 4 bytes.
void PutU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A "game"/"sync"-shaped reply: confirmed groups, user data and a cloud object.
std::string SyncReply(int edits) {
    Value* reply = Value::Create();
    reply->GetMemberByString("error");
    Value* result = reply->GetMemberByString("result");
    Value* groups = result->GetMemberByString("transactionGroups");
    for (int i = 0; i < 3; ++i) groups->AppendInt(100 + i);
    Value* user = result->GetMemberByString("user");
    user->GetMemberByString("orbwireId")->SetAsString("1234567");
    user->GetMemberByString("displayName")->SetAsString("Guest");
    user->GetMemberByString("isMember")->SetAsBool(false);
    Value* save = result->GetMemberByString("cloudObjectData")->GetMemberByString("save");
    // Above 2147483647, so a signed 32-bit setter could not carry it.
    save->GetMemberByString("crc")->SetAsUInt(3405691582u);
    Value* data = save->GetMemberByString("data");
    for (int i = 0; i < edits; ++i) {
        Value* song = data->GetMemberByString("songs")->GetMemberByInt(i);
        // The quotes and the newline in the title have to be escaped by the writer, the quality is
        // mostly a fraction, and the plays go negative: song 2 gets about 0.667 and -2.
        song->GetMemberByString("title")->SetAsString(("Song \"" + std::to_string(i) + "\"\n").c_str());
        song->GetMemberByString("quality")->SetAsFloat(static_cast<float>(i) / 3.0f);
        song->GetMemberByString("plays")->SetAsInt(-i);
    }
    result->GetMemberByString("staticData")
        ->Parse(
            R"({"hash":"0123456789abcdef0123456789abcdef01234567","url":"https://example.com/s/","hashTable":{"Items":"Items.v2"}})");
    std::string json = reply->ToJson();
    // Release comes after the text is taken. The root is the one value created here, so it is the
    // one released; the members were reached through it.
    reply->Release();
    return json;
}

}  // namespace

void WriteSeeds(const WriteSeed& write) {
    // JSON: the dialect's corners, a request envelope, replies.
    write(kJsonTarget, "dialect.json",
          "/* comment */ {5:\"five\", \"a\":[1,-2,3.5e2,true,false,null], // line\n"
          "\"s\":\"\\u0001\\\"\\\\\\/\\b\\f\\n\\r\\t\\q\", \"o\":{}, \"e\":[]}");
    // Values at the edges of the number types: 4294967296 is one past the unsigned 32-bit range,
    // -2147483649 one below the signed one, and 1e50 and 1e-50 lie outside what a float can hold.
    // The forms -.5, 1.e2 and 00012 are not standard JSON.
    write(kJsonTarget, "numbers.json", "[4294967296,-2147483649,1e50,1e-50,-.5,1.e2,00012,-0,0.1]");
    write(kJsonTarget, "deep.json", std::string(200, '[') + std::string(200, ']'));
    write(kJsonTarget, "error-reply.json", "{\"error\":[1,\"invalid token\"],\"result\":null}");
    write(kJsonTarget, "sync-reply.json", SyncReply(20));
    Value* params = Value::Create();
    params->AppendString("auth-token");
    params->AppendString("device-1");
    // The two strings took indices 0 and 1, so index 2 is the next one and the parsed object
    // becomes the third parameter.
    params->GetMemberByInt(2)->Parse(
        "{\"staticData\":\"da39a3ee5e6b4b0d3255bfef95601890afd80709\",\"groups\":[]}");
    write(kJsonTarget, "envelope.json",
          Orbwire::Request::BuildEnvelope("sync", 7, "en", 1797130000u, *params));
    params->Release();

    // Reply bodies: encrypted with the message cipher, and already decrypted.
    const std::string reply = SyncReply(40);
    std::string body;
    if (Orbwire::EncodeMessage(Orbwire::GetMessageCipher(), reply, body) == Orbwire::BodyError::kNone)
        write(kReplyTarget, "sync.env", body);
    if (Orbwire::EncodeMessage(Orbwire::GetMessageCipher(), "{\"error\":null,\"result\":5}", body) ==
        Orbwire::BodyError::kNone)
        write(kReplyTarget, "small.env", body);
    // Replies to each call of the reply-handler target: byte 0 picks the
    // calls ('P' + n picks call n), the rest is the reply.
    struct Answer {
        // 'P' stands for call 0, so the last one used here, 'Y', is call 9.
        char calls;
        const char* name;
        std::string json;
    };
    const std::string sync = SyncReply(2);
    const size_t syncResult = sync.find("\"result\":") + std::string("\"result\":").size();
    // The cut runs to the end of the sync reply, so it brings one closing brace too many for the
    // nested object. That brace closes the login's result, and the one added here closes the whole
    // reply. This relies on "result" being the last member.
    const std::string login =
        "{\"error\":null,\"result\":{\"id\":\"100001\",\"token\":\"t2\",\"sync\":" + sync.substr(syncResult) +
        "}";
    const Answer answers[] = {
        {'P', "sync.json", SyncReply(3)},
        {'Q', "guest.json", login},
        {'R', "login.json", login},
        {'R', "login-error.json", "{\"error\":[1,\"invalid password\"],\"result\":null}"},
        {'S', "changed.json", "{\"error\":null,\"result\":{\"displayName\":\"Fuzz\",\"email\":\"a@b.c\"}}"},
        {'T', "merge.json", "{\"error\":null,\"result\":{\"shouldMerge\":true,\"token\":\"t3\"}}"},
        {'U', "objects.json",
         "{\"error\":null,\"result\":{\"100002\":{\"profile\":{\"data\":{\"a\":1},\"meta\":{},\"crc\":7}}}}"},
        {'V', "leagues.json",
         "{\"error\":null,\"result\":{\"ttl\":60,\"results\":{\"Club\":{\"score\":3}}}}"},
        {'W', "news.json",
         "{\"error\":null,\"result\":{\"hash\":\"h1\",\"ttl\":60,\"news\":[{\"id\":\"n1\",\"type\":1,"
         "\"title\":\"T\",\"text\":\"X\",\"image\":\"p.png\",\"links\":[{\"x\":1,\"y\":2,\"w\":3,\"h\":4,"
         "\"url\":\"tunemoor://store\"}]}]}}"},
        {'X', "friends.json",
         "{\"error\":null,\"result\":[{\"orbwireId\":\"100002\",\"displayName\":\"Bo\",\"picture\":\"p.png\"}"
         "]}"},
        {'Y', "update.json", "{\"error\":null,\"result\":2}"},
    };
    for (const Answer& a : answers) write(kRepliesTarget, a.name, std::string(1, a.calls) + a.json);

    std::string packed;
    if (Orbwire::PackBody(reply, packed) == Orbwire::BodyError::kNone) {
        write(kReplyTarget, "sync.packed", packed);
        std::string lying = packed;
        // The full size counts the four bytes of the number itself too, so it claims more data
        // than can follow it.
        PutU32(lying, 0, static_cast<uint32_t>(lying.size()));
        write(kReplyTarget, "compressed-too-long.packed", lying);
        // Start again from the valid body, so that each seed has a single wrong number.
        lying = packed;
        // 4294967280 is 16 below 2^32: adding 16 or more to it in 32 bits wraps round to a small
        // number.
        PutU32(lying, 4, 0xFFFFFFF0u);
        write(kReplyTarget, "huge-length.packed", lying);
    }
}

}  // namespace OrbwireFuzzSeeds
