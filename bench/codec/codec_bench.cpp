// SPDX-License-Identifier: MIT
// Throughput of the frame codec and the reply decoders. Every codec case has
// a memcpy twin over the same bytes ("Memcpy/<case>"), so a report can give
// the codec's cost as a multiple of copying, which does not depend on the
// machine the way MB/s does.
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "protocol/frame_codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The messages the system really frames, and the two ends of the escaping range.
enum Case : int {
    // The values index the name table in CaseName and bound the loop in main, so a new case needs
    // a name at the same position and must lie within that loop.
    DISCOVER,
    ANNOUNCE,
    RANDOM_128,
    ALL_ESCAPED_128
};

// Builds the unframed bytes of a case. A value outside the first three falls through to the
// all-escape message.
Bytes Message(int which)
{
    switch (which) {
    case DISCOVER: {
        const orvel::AppDiscoverMessage discover = orvel::MakeAppDiscover();
        return Bytes(discover.begin(), discover.end());
    }
    case ANNOUNCE: {
        // Two trailing bytes a device may add, which the decoder passes over.
        const orvel::AppAnnounceMessage announce = orvel::EncodeAppAnnounce({{192, 168, 1, 20}});
        Bytes bytes(announce.begin(), announce.end());
        bytes.resize(bytes.size() + 2, 0);
        return bytes;
    }
    case RANDOM_128: {
        // The fixed seed yields the same bytes on each call and in each run, so figures from
        // different builds compare the same input.
        std::mt19937 random(7);
        Bytes bytes(orvel::FRAME_MAX_PAYLOAD);
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(random());
        return bytes;
    }
    default:
        // Nothing but escape bytes, the input with the most escaping for its length.
        return Bytes(orvel::FRAME_MAX_PAYLOAD, orvel::FRAME_ESCAPE);
    }
}

const char* CaseName(int which)
{
    // In the order of Case, whose value is used as the index without a range check.
    static const char* const names[] = {"discover_104", "announce_8", "random_128", "all_escaped_128"};
    return names[which];
}

// Encodes with a codec of its own and copies the frame into a vector while that codec still
// exists, so the result does not depend on storage the codec may own.
Bytes Frame(const Bytes& message)
{
    orvel::FrameCodec codec;
    codec.Init();
    std::int32_t length = 0;
    const std::uint8_t* frame = codec.Encode(message.data(), static_cast<std::int32_t>(message.size()), &length);
    return Bytes(frame, frame + length);
}

void SetBytes(benchmark::State& state, std::size_t perIteration)
{
    // Both factors are widened to 64 bits before the product: 1,000,000 iterations of 128 bytes
    // count as 128,000,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(perIteration));
}

// Message and codec are made before the loop, so only Encode is timed, on one codec reused
// throughout. Throughput counts message bytes, as MemcpyMessage does, and not the longer frame.
void FrameEncode(benchmark::State& state, int which)
{
    const Bytes message = Message(which);
    orvel::FrameCodec codec;
    codec.Init();
    std::int32_t length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.Encode(message.data(), static_cast<std::int32_t>(message.size()), &length));
        // Makes the compiler assume that memory is read here, so the writes of the encoder cannot
        // be dropped as unused.
        benchmark::ClobberMemory();
    }
    SetBytes(state, message.size());
}

// Throughput counts frame bytes, the decoder's input, which matches MemcpyFrame. The frame is
// encoded once, outside the timing.
void FrameDecode(benchmark::State& state, int which)
{
    const Bytes frame = Frame(Message(which));
    orvel::FrameCodec codec;
    codec.Init();
    std::int32_t messageLength = 0;
    for (auto _ : state) {
        // Set anew in each pass because Decode receives it by pointer and may move it; each pass
        // has to begin at the first byte of the frame.
        std::int32_t position = 0;
        benchmark::DoNotOptimize(
            codec.Decode(frame.data(), &position, static_cast<std::int32_t>(frame.size()), &messageLength));
        benchmark::ClobberMemory();
    }
    // Compares the length left by the last pass. It stands after the loop so that the check adds
    // nothing to the measured time.
    if (messageLength != static_cast<std::int32_t>(Message(which).size()))
        state.SkipWithError("the frame did not decode to its message");
    SetBytes(state, frame.size());
}

// The bytes the codec case reads: the message for the encoder's twin, the
// frame for the decoder's.
void Memcpy(benchmark::State& state, const Bytes& source)
{
    // Large enough for an encoded frame and so for a message too; the copy below does not check
    // the size.
    std::uint8_t target[orvel::FRAME_ENCODE_BUFFER_SIZE] = {};
    for (auto _ : state) {
        // Hides the source from the optimizer, which could otherwise treat the contents as known
        // and take the copy out of the loop.
        benchmark::DoNotOptimize(source.data());
        std::memcpy(target, source.data(), source.size());
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    SetBytes(state, source.size());
}

void MemcpyMessage(benchmark::State& state, int which)
{
    Memcpy(state, Message(which));
}

void MemcpyFrame(benchmark::State& state, int which)
{
    // The temporary frame lives until Memcpy returns, so the reference it receives stays valid for
    // the whole run.
    Memcpy(state, Frame(Message(which)));
}

orvel::ConfigPacket Reply()
{
    orvel::DeviceConfig config;
    config.mac = {0x02, 0xC0, 0x0A, 0x14, 0x00, 0x07};
    config.mask = {255, 255, 0, 0};
    config.gateway = {10, 20, 0, 1};
    config.canSpeedCode = 28;
    config.modeFlag = orvel::MODE_FLAG_SETTINGS;
    config.ip = {10, 20, 0, 7};
    return orvel::EncodeConfigReply(config);
}

void ConfigReplyDecode(benchmark::State& state)
{
    const orvel::ConfigPacket reply = Reply();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reply.data());
        benchmark::DoNotOptimize(orvel::DecodeConfigReply(reply.data(), orvel::CONFIG_PACKET_SIZE));
    }
    // Decodes once more outside the timing, since the loop throws its results away. An empty
    // result is tested before the address is read from it.
    const std::optional<orvel::DeviceConfig> decoded =
        orvel::DecodeConfigReply(reply.data(), orvel::CONFIG_PACKET_SIZE);
    if (!decoded || decoded->ip != orvel::Octets{10, 20, 0, 7})
        state.SkipWithError("the reply decoded to the wrong address");
    SetBytes(state, orvel::CONFIG_PACKET_SIZE);
}

void MemcpyReply(benchmark::State& state)
{
    const orvel::ConfigPacket reply = Reply();
    orvel::ConfigPacket target{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(reply.data());
        std::memcpy(target.data(), reply.data(), reply.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, orvel::CONFIG_PACKET_SIZE);
}

// Decodes the announcement with its two trailing bytes, and these count towards the throughput as
// well.
void AppAnnounceDecode(benchmark::State& state)
{
    const Bytes message = Message(ANNOUNCE);
    for (auto _ : state) {
        benchmark::DoNotOptimize(message.data());
        benchmark::DoNotOptimize(orvel::DecodeAppAnnounce(message.data(), static_cast<int>(message.size())));
    }
    SetBytes(state, message.size());
}

}  // namespace

int main(int argc, char** argv)
{
    for (int which = DISCOVER; which <= ALL_ESCAPED_128; ++which) {
        const std::string name = CaseName(which);
        // Codec case and twin share the part after the slash: FrameEncode/random_128 belongs to
        // MemcpyMessage/random_128, and FrameDecode/random_128 to MemcpyFrame/random_128.
        benchmark::RegisterBenchmark(("FrameEncode/" + name).c_str(), FrameEncode, which);
        benchmark::RegisterBenchmark(("MemcpyMessage/" + name).c_str(), MemcpyMessage, which);
        benchmark::RegisterBenchmark(("FrameDecode/" + name).c_str(), FrameDecode, which);
        benchmark::RegisterBenchmark(("MemcpyFrame/" + name).c_str(), MemcpyFrame, which);
    }
    benchmark::RegisterBenchmark("ConfigReplyDecode", ConfigReplyDecode);
    benchmark::RegisterBenchmark("MemcpyReply", MemcpyReply);
    benchmark::RegisterBenchmark("AppAnnounceDecode", AppAnnounceDecode);
    // Takes the library's own flags, such as a filter, out of argv; they must be known before the
    // registered cases run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
