// The request envelope both ways on sync-shaped payloads, against the raw
// limit of the same JSON bytes: compress2 level 9 + AES-CBC, and back.
// Encode: value -> JSON -> zlib 9 -> AES. Decode: AES -> inflate -> parse.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>

#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/Envelope.h"
#include "OrbwireAPI/Public/Value.h"

namespace {

// A "game"/"sync"-like request: pending transactions and journal edits of the
// cloud saves, grown to about the given size.
Orbwire::Value* MakeSyncPayload(size_t bytes) {
    Orbwire::Value* v = Orbwire::Value::Create();
    v->GetMemberByString("method")->SetAsString("sync");
    v->GetMemberByString("id")->SetAsInt(42);
    Orbwire::Value* params = v->GetMemberByString("params");
    params->AppendString("auth-token-0123456789abcdef");
    params->AppendString("device-0123456789");
    // Index 2 follows the two strings just appended at 0 and 1, so the data object becomes the
    // third parameter. The chained calls rely on a missing member being made when it is asked for.
    Orbwire::Value* data = params->GetMemberByInt(2);
    Orbwire::Value* edits = data->GetMemberByString("cloudObjectData")->GetMemberByString("user-1");
    // The text grows by each edit's own text and a comma: measuring the
    // whole payload after every edit would make the setup quadratic.
    Orbwire::Value* save = edits->GetMemberByString("save");
    size_t size = v->ToJson().size();
    // The loop ends with the first edit that reaches the target, so the text may overshoot by part
    // of one edit. A target no larger than the bare request adds no edits.
    for (int i = 0; size < bytes; ++i) {
        Orbwire::Value* edit = save->GetMemberByInt(i);
        edit->GetMemberByString("op")->SetAsString(i % 3 == 0 ? "set" : "add");
        edit->GetMemberByString("path")->SetAsString(
            ("band/musicians/" + std::to_string(i % 7) + "/skills").c_str());
        edit->GetMemberByString("value")->SetAsInt(i * 37 % 1000);
        edit->GetMemberByString("time")->SetAsUInt(1797130000u + static_cast<uint32_t>(i));
        edit->GetMemberByString("ratio")->SetAsFloat(static_cast<float>(i) / 7.0f);
        // The first edit also changes the text of "save" itself, so the whole payload is measured
        // once more. After that an edit adds its own length plus 1 for the comma: a 90-character
        // edit takes size from 500 to 591.
        size = i == 0 ? v->ToJson().size() : size + edit->ToJson().size() + 1;
    }
    return v;
}

void Encode_Envelope(benchmark::State& state) {
    Orbwire::Value* payload = MakeSyncPayload(static_cast<size_t>(state.range(0)));
    const size_t jsonSize = payload->ToJson().size();
    std::string out;
    for (auto _ : state) {
        // Serialising stays inside the loop because it belongs to the path being timed; jsonSize
        // was taken outside it.
        const std::string json = payload->ToJson();
        Orbwire::EncodeMessage(Orbwire::GetMessageCipher(), json, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * jsonSize));
    payload->Release();
}

void Encode_RawLimit(benchmark::State& state) {
    Orbwire::Value* payload = MakeSyncPayload(static_cast<size_t>(state.range(0)));
    const std::string json = payload->ToJson();
    payload->Release();
    // The zlib stream is written 8 bytes in, leaving room for a prefix as long as the one
    // Decode_RawLimit skips. compressBound covers the worst case, so incompressible text still
    // fits.
    std::string buffer(compressBound(json.size()) + 8, '\0');
    for (auto _ : state) {
        // compress2 reads length as the room available and overwrites it with the compressed size,
        // so it must be set back to the full bound before the next call.
        uLongf length = compressBound(json.size());
        compress2(reinterpret_cast<Bytef*>(buffer.data() + 8), &length,
                  reinterpret_cast<const Bytef*>(json.data()), json.size(), 9);
        std::string out = Orbwire::GetMessageCipher().EncryptToString(buffer.data(), length + 8);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate counts JSON bytes, not compressed ones, so it can be compared directly with
    // Encode_Envelope.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

void Decode_Envelope(benchmark::State& state) {
    Orbwire::Value* payload = MakeSyncPayload(static_cast<size_t>(state.range(0)));
    const std::string json = payload->ToJson();
    payload->Release();
    std::string body;
    Orbwire::EncodeMessage(Orbwire::GetMessageCipher(), json, body);
    for (auto _ : state) {
        // A fresh string in each iteration keeps the cost of growing the output in the timing,
        // unlike the raw limit, which reuses one buffer.
        std::string text;
        Orbwire::DecodeMessage(Orbwire::GetMessageCipher(), body.data(), body.size(),
                               Orbwire::GetMaxInflatedSize(), text);
        // The tree is made and released inside the loop, so building and freeing its values count
        // as part of decoding.
        Orbwire::Value* v = Orbwire::Value::Create();
        v->Parse(text);
        benchmark::DoNotOptimize(v);
        v->Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

void Decode_RawLimit(benchmark::State& state) {
    Orbwire::Value* payload = MakeSyncPayload(static_cast<size_t>(state.range(0)));
    const std::string json = payload->ToJson();
    payload->Release();
    std::string body;
    Orbwire::EncodeMessage(Orbwire::GetMessageCipher(), json, body);
    // The inflated size is known from the JSON, so the limit needs no growing or second attempt.
    // uncompress overwrites length with the bytes written, hence its reset in the loop.
    std::string out(json.size(), '\0');
    for (auto _ : state) {
        const std::string plain = Orbwire::GetMessageCipher().DecryptToString(body.data(), body.size());
        uLongf length = out.size();
        uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                   reinterpret_cast<const Bytef*>(plain.data() + 8), body.size() - 8);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

BENCHMARK(Encode_Envelope)->Arg(1024)->Arg(200 * 1024);
BENCHMARK(Encode_RawLimit)->Arg(1024)->Arg(200 * 1024);
BENCHMARK(Decode_Envelope)->Arg(1024)->Arg(200 * 1024);
BENCHMARK(Decode_RawLimit)->Arg(1024)->Arg(200 * 1024);

}  // namespace

BENCHMARK_MAIN();
