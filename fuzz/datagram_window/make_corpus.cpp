// SPDX-License-Identifier: MIT
// Writes the seed corpus and dictionary of orvel_fuzz_datagram_window (input
// format at the top of datagram_window_fuzz.cpp) into the folder given, with
// the protocol's own encoders:
//   orvel_fuzz_datagram_window_seeds fuzz/datagram_window
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "protocol/frame_codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using orvel::Octets;

// The low bit of a record's tag tells APP from BOOT, and LOOP is a separate bit ORed onto either,
// so BOOT | LOOP is 3. The values are part of the input format and must stay in step with the fuzz
// target that reads it.
constexpr std::uint8_t APP = 0;
constexpr std::uint8_t BOOT = 1;
constexpr std::uint8_t LOOP = 2;  // the window's loop runs after this datagram

// Takes the left side by value, so a chain of + appends to a temporary instead of copying both
// sides at each step.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// realLength: what recv reports, when the datagram was longer than its bytes here.
Bytes Record(std::uint8_t tag, const Bytes& data, std::size_t realLength = 0)
{
    // A realLength of 0 stands for "as long as data", so a reported length of 0 comes only from
    // empty data.
    const std::size_t n = realLength != 0 ? realLength : data.size();
    Bytes record{tag};
    if (n < 255) {
        record.push_back(static_cast<std::uint8_t>(n));
    } else {
        // Lengths from 255 up take three bytes, since 0xFF itself is the mark of the long form:
        // 300 becomes FF 2C 01, low byte first. Two bytes hold at most 65535.
        record.insert(record.end(), {0xFF, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)});
    }
    // At most 256 data bytes are stored whatever length was written before them. A 300-byte
    // datagram thus keeps its length of 300 but only its first 256 bytes.
    record.insert(record.end(), data.begin(),
                  data.begin() + static_cast<long>(std::min<std::size_t>(data.size(), 256)));
    return record;
}

// The seeds fill this by position and leave the tail to the defaults, so the order of the fields
// matters: swapping flag and can would still compile and change the seeds.
struct ReplyOf {
    Octets ip;
    std::uint8_t flag = orvel::MODE_FLAG_SETTINGS;
    orvel::MacBytes mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::uint8_t can = 28;
    std::size_t size = orvel::CONFIG_PACKET_SIZE;
};

Bytes Reply(const ReplyOf& r)
{
    const orvel::ConfigPacket packet =
        orvel::EncodeConfigReply(orvel::DeviceConfig{r.mac, {255, 255, 255, 0}, {10, 0, 0, 254}, r.can, r.flag, r.ip});
    Bytes bytes(packet.begin(), packet.end());
    // Cuts the encoded packet or pads it with zeros to the wanted size, which is how replies that
    // are too short or too long are made from a valid one.
    bytes.resize(r.size, 0);
    return bytes;
}

Bytes Announce(const Octets& ip, const Bytes& extra = {})
{
    const orvel::AppAnnounceMessage message = orvel::EncodeAppAnnounce(orvel::AppAnnounce{ip});
    const Bytes whole = Bytes(message.begin(), message.end()) + extra;
    orvel::FrameCodec codec;
    codec.Init();
    std::int32_t length = 0;
    const std::uint8_t* frame = codec.Encode(whole.data(), static_cast<std::int32_t>(whole.size()), &length);
    // The frame lies in the codec's own buffer, so it has to be copied out before the local codec
    // is destroyed.
    return Bytes(frame, frame + length);
}

std::vector<std::pair<std::string, Bytes>> Seeds()
{
    Bytes badSizes;
    // Size 0 gives a record of just tag and length. Size 257 is written as FF 01 01 and is one
    // byte more than a record stores.
    for (const std::size_t n : {0u, 1u, 2u, 23u, 257u})
        badSizes = badSizes + Record(BOOT, Reply({{10, 0, 0, 30}, 1, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 28, n}));
    // Cuts an announcement's opening to 0 to 3 bytes, so no frame here ever reaches its end byte.
    for (const std::size_t n : {0u, 1u, 2u, 3u}) {
        Bytes start = Bytes{orvel::FRAME_START, orvel::MSG_APP_ANNOUNCE, 0};
        start.resize(n, 0);
        badSizes = badSizes + Record(APP, start);
    }
    // More announcements than the window renders in one slice, of a few
    // devices, with replies among them: a flood rendered slice by slice, the
    // later slices bringing new devices too. Few lines keep each run short.
    Bytes flood;
    for (int n = 0; n < 2400; ++n) {
        // Devices 0 to 47 repeat for the first 2048 records, then the cycle widens to 64. Device
        // 48 therefore first appears at n = 2096, deep into the flood.
        const int device = n % (n < 2048 ? 48 : 64);
        const Octets ip{10, 0, static_cast<std::uint8_t>(device >> 4), static_cast<std::uint8_t>(device)};
        // Every 400th record is a reply, six in all, each from a device that announces itself too.
        const Bytes record = n % 400 == 399 ? Record(BOOT, Reply({ip})) : Record(APP, Announce(ip));
        // Appends in place; flood + record would copy the whole growing flood on each of the 2400
        // rounds.
        flood.insert(flood.end(), record.begin(), record.end());
    }
    // The first of each pair becomes a file name, so names must be unique or a later seed
    // overwrites an earlier one. In announce_escaped_address each octet equals a frame control
    // byte, so escaping adds four bytes to the frame. In order_of_lines the devices arrive as 9,
    // 10, 100, 2, which is neither numeric order nor text order (10, 100, 2, 9).
    return {
        {"flood", flood},
        {"reply_settings", Record(BOOT | LOOP, Reply({{10, 0, 0, 1}}))},
        {"reply_shortest", Record(BOOT, Reply({{192, 168, 1, 20},
                                               1,
                                               {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
                                               28,
                                               static_cast<std::size_t>(orvel::CONFIG_REPLY_MIN_SIZE)}))},
        {"reply_application_flag", Record(BOOT, Reply({{10, 0, 0, 2}, orvel::MODE_FLAG_APP}))},
        {"reply_other_flag_unknown_speed",
         Record(BOOT, Reply({{10, 0, 0, 3}, 7, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 99}))},
        {"announce", Record(APP | LOOP, Announce({10, 0, 0, 5}))},
        {"announce_escaped_address", Record(APP, Announce({1, 3, 26, 1}))},
        {"same_device_both_ports", Record(APP, Announce({10, 0, 0, 5})) + Record(BOOT, Reply({{10, 0, 0, 5}})) +
                                       Record(APP | LOOP, Announce({10, 0, 0, 5}))},
        {"mixed_batches", Record(BOOT, Reply({{10, 0, 0, 9}, 1, {1, 2, 3, 4, 5, 6}, 26})) +
                              Record(APP, Announce({10, 0, 0, 10})) +
                              Record(BOOT | LOOP, Reply({{10, 0, 0, 11}, orvel::MODE_FLAG_APP})) +
                              Record(APP, Announce({10, 0, 0, 12})) +
                              Record(BOOT, Reply({{255, 255, 255, 255}, 1, {255, 255, 255, 255, 255, 255}, 30})) +
                              Record(APP, Announce({0, 0, 0, 0}))},
        // Raw frames that no encoder writes: cut, broken and escaped at the end.
        {"frame_split_over_datagrams",
         Record(APP, {0x01, 0x11, 0x00, 0x05, 0x00}) + Record(APP, {0x01, 0x11, 0x00, 0x07, 0x00, 0x00, 0x0A, 0x03})},
        {"stray_start_in_datagram", Record(APP, {0x01, 0x11, 0x01, 0x01, 0x22, 0x00, 0x01, 0x02, 0x03, 0x0A, 0x03})},
        {"open_escape_then_frame", Record(APP, {0x01, 0x11, 0x00, 0x1A}) + Record(APP, Announce({10, 1, 1, 1}))},
        {"oversized_both_ports",
         Record(BOOT, Reply({{10, 0, 0, 20}, 1, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 28, 300})) +
             Record(APP, Announce({10, 0, 0, 21}) + Bytes(300, 0)) + Record(BOOT, Reply({{10, 0, 0, 22}}), 65507) +
             Record(APP, Announce({10, 0, 0, 23}))},
        {"bad_sizes", badSizes},
        {"order_of_lines", Record(APP, Announce({9, 0, 0, 1})) + Record(APP, Announce({10, 0, 0, 1})) +
                               Record(APP, Announce({100, 0, 0, 1})) + Record(BOOT, Reply({{2, 0, 0, 1}}))},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER (corpus/ and the dictionary are written there)\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // An ofstream creates no folders, so corpus/ must already exist in the given folder.
    const std::string corpus = folder + "/corpus/";
    for (const auto& [name, bytes] : Seeds()) {
        // Binary mode matters because seeds contain 0x0A bytes, which text mode would expand on
        // Windows.
        std::ofstream out(corpus + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open leaves the stream in a failed state, so this one test after the write
        // covers it too.
        if (!out) {
            std::fprintf(stderr, "can't write %s/corpus/%s\n", folder.c_str(), name.c_str());
            return 1;
        }
    }
    std::ofstream dict(folder + "/datagram_window.dict");
    // The doubled backslashes put the text \x01 into the file, which libFuzzer turns into the byte
    // itself. Escaped control bytes are 0x1A and the byte plus 0x40, so 0x01 becomes 'A' and 0x03
    // becomes 'C'. largest_length is 65507 in the long form that Record writes.
    dict << "start_announce=\"\\x01\\x11\"\nend=\"\\x03\"\nescape=\"\\x1a\"\nescaped_start=\"\\x1aA\"\n"
            "escaped_end=\"\\x1aC\"\nopcode=\"\\xab\"\nlargest_length=\"\\xff\\xe3\\xff\"\n";
    return dict ? 0 : 1;
}
