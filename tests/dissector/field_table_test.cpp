// SPDX-License-Identifier: MIT
// The dissector keeps a field table of its own, in Lua. Here datagrams built
// by the protocol's encoders are written to a capture file, tshark decodes
// them with the dissector, and every field it shows must be what the
// protocol's decoders read from the same bytes. No packet is sent.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "net/address_readings.h"
#include "net/udps.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "protocol/frame_codec.h"
#include "tests/support/child_process.h"
#include "tests/support/program_in_path.h"

namespace orvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Datagram {
    std::uint16_t port;
    Bytes payload;
};

void Put16(Bytes* out, std::uint16_t value)  // network byte order
{
    out->push_back(static_cast<std::uint8_t>(value >> 8));
    out->push_back(static_cast<std::uint8_t>(value));
}

void Put32Le(Bytes* out, std::uint32_t value)  // the capture file's own fields
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<std::uint8_t>(value >> shift));
}

// IPv4 and UDP headers from 10.0.0.1 to 10.0.0.2 around the payload; the UDP
// checksum is left out (zero), as IPv4 allows.
Bytes IpPacket(const Datagram& d)
{
    const auto udpLength = static_cast<std::uint16_t>(8 + d.payload.size());
    Bytes ip = {0x45, 0x00};
    Put16(&ip, static_cast<std::uint16_t>(20 + udpLength));
    ip.insert(ip.end(), {0x00, 0x01, 0x00, 0x00, 64, 17, 0x00, 0x00, 10, 0, 0, 1, 10, 0, 0, 2});
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < ip.size(); i += 2)
        sum += static_cast<std::uint32_t>(ip[i] << 8 | ip[i + 1]);
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    ip[10] = static_cast<std::uint8_t>(~sum >> 8);
    ip[11] = static_cast<std::uint8_t>(~sum);
    Put16(&ip, 40000);
    Put16(&ip, d.port);
    Put16(&ip, udpLength);
    Put16(&ip, 0);
    ip.insert(ip.end(), d.payload.begin(), d.payload.end());
    return ip;
}

bool WriteCapture(const std::string& path, const std::vector<Datagram>& datagrams)
{
    constexpr std::uint32_t LINKTYPE_RAW = 101;  // bare IPv4 packets
    Bytes file;
    Put32Le(&file, 0xA1B2C3D4u);
    Put32Le(&file, 2 | 4u << 16);  // version 2.4
    Put32Le(&file, 0);
    Put32Le(&file, 0);
    Put32Le(&file, 65535);
    Put32Le(&file, LINKTYPE_RAW);
    std::uint32_t second = 1;
    for (const Datagram& d : datagrams) {
        const Bytes packet = IpPacket(d);
        Put32Le(&file, second++);
        Put32Le(&file, 0);
        Put32Le(&file, static_cast<std::uint32_t>(packet.size()));
        Put32Le(&file, static_cast<std::uint32_t>(packet.size()));
        file.insert(file.end(), packet.begin(), packet.end());
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

Bytes Of(const ConfigPacket& packet, std::size_t length = CONFIG_PACKET_SIZE)
{
    return Bytes(packet.begin(), packet.begin() + static_cast<long>(length));
}

Bytes Framed(const AppAnnounceMessage& message)
{
    FrameCodec codec;
    codec.Init();
    std::int32_t length = 0;
    const std::uint8_t* frame = codec.Encode(message.data(), static_cast<std::int32_t>(message.size()), &length);
    return Bytes(frame, frame + length);
}

std::string Hex(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

// One row as tshark prints the fields asked for below.
struct Row {
    std::uint16_t port = 0;
    std::string opcode, type, ip, mask, gateway, mac, can, mode;

    std::string Text() const
    {
        return std::to_string(port) + "\t" + opcode + "\t" + type + "\t" + ip + "\t" + mask + "\t" + gateway + "\t" +
               mac + "\t" + can + "\t" + mode;
    }
};

Row RowOf(std::uint16_t port, std::string opcode, std::string type = "")
{
    Row row;
    row.port = port;
    row.opcode = std::move(opcode);
    row.type = std::move(type);
    return row;
}

const std::vector<std::string> kFields = {"udp.dstport", "orvel.opcode",         "orvel.msg_type",
                                          "orvel.ip",    "orvel.mask",           "orvel.gateway",
                                          "orvel.mac",   "orvel.can_speed_code", "orvel.mode_flag"};

// The row of a configuration reply as the workstation decodes it; a reply too
// short to decode shows its port alone.
Row ReplyRow(const Bytes& reply)
{
    // The dissector names the opcode of a reply it can't decode.
    Row row = RowOf(PORT_BOOT_HOST, reply.empty() ? "" : Hex(reply[0]));
    const std::optional<DeviceConfig> config = DecodeConfigReply(reply.data(), static_cast<int>(reply.size()));
    if (!config)
        return row;
    row.ip = FormatIpv4(config->ip);
    row.mask = FormatIpv4(config->mask);
    row.gateway = FormatIpv4(config->gateway);
    row.mac = FormatMac(config->mac);
    row.can = std::to_string(config->canSpeedCode);
    row.mode = std::to_string(config->modeFlag);
    return row;
}

TEST(DissectorFieldTable, AgreesWithTheProtocolOnEveryField)
{
    std::string output;
    if (!test::ProgramInPath("tshark"))
        GTEST_SKIP() << "tshark is not installed (Debian package tshark)";
    ASSERT_TRUE(test::RunInNamespace(-1, {"tshark", "--version"}, 10000, &output))
        << "tshark --version failed or took over 10 s: " << output;

    // Every field holds a value of its own and every address four distinct
    // octets, so a field read from a neighbour's bytes or in the wrong order shows.
    const ConfigPacket reply = EncodeConfigReply(DeviceConfig{.mac = {0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
                                                              .mask = {255, 255, 240, 0},
                                                              .gateway = {172, 16, 9, 1},
                                                              .canSpeedCode = 27,
                                                              .modeFlag = MODE_FLAG_APP,
                                                              .ip = {172, 16, 5, 4}});
    const ConfigPacket presence = EncodePresenceReply({192, 168, 7, 20});
    const ConfigPacket setNet = MakeSetNetRequest({10, 1, 2, 3}, {255, 255, 255, 128}, {10, 1, 2, 126});
    const ConfigPacket setMac = MakeSetMacRequest({0x02, 0x00, 0x5E, 0x10, 0x20, 0x30});
    const ConfigPacket setCan = MakeSetCanSpeedRequest(29);
    const AppAnnounceMessage announce = EncodeAppAnnounce(AppAnnounce{{10, 1, 3, 26}});

    const std::vector<Datagram> datagrams = {
        {PORT_BOOT_HOST, Of(reply)},
        {PORT_BOOT_HOST, Of(reply, CONFIG_REPLY_MIN_SIZE)},
        {PORT_BOOT_HOST, Of(reply, CONFIG_REPLY_MIN_SIZE - 1)},
        {PORT_BOOT_HOST, Of(presence)},
        {PORT_BOOT_DEVICE, Of(setNet)},
        {PORT_BOOT_DEVICE, Of(setMac)},
        {PORT_BOOT_DEVICE, Of(setCan)},
        {PORT_APP_HOST, Framed(announce)},
    };

    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.push_back(ReplyRow(datagrams[static_cast<std::size_t>(i)].payload).Text());
    Row row = RowOf(PORT_BOOT_HOST, Hex(presence[0]));
    row.ip = FormatIpv4(DecodeReplyAddress(presence.data(), CONFIG_PACKET_SIZE).value());
    expected.push_back(row.Text());
    const NetSettings net = DecodeSetNetRequest(setNet);
    row = RowOf(PORT_BOOT_DEVICE, Hex(setNet[0]));
    row.ip = FormatIpv4(net.ip);
    row.mask = FormatIpv4(net.mask);
    row.gateway = FormatIpv4(net.gateway);
    expected.push_back(row.Text());
    row = RowOf(PORT_BOOT_DEVICE, Hex(setMac[0]));
    row.mac = FormatMac(DecodeSetMacRequest(setMac));
    expected.push_back(row.Text());
    row = RowOf(PORT_BOOT_DEVICE, Hex(setCan[0]));
    row.can = std::to_string(DecodeSetCanSpeedRequest(setCan));
    expected.push_back(row.Text());
    row = RowOf(PORT_APP_HOST, "", Hex(announce[0]));
    row.ip = FormatIpv4(DecodeAppAnnounce(announce.data(), APP_ANNOUNCE_MIN_SIZE).ip);
    expected.push_back(row.Text());

    char folder[] = "/tmp/orvel-dissector-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string capture = std::string(folder) + "/built.pcap";
    ASSERT_TRUE(WriteCapture(capture, datagrams));
    std::vector<std::string> argv = {
        "tshark", "-n", "-r", capture, "-X", std::string("lua_script:") + ORVEL_DISSECTOR, "-T", "fields"};
    for (const std::string& field : kFields)
        argv.insert(argv.end(), {"-e", field});
    const bool ran = test::RunInNamespace(-1, argv, 30000, &output);
    std::remove(capture.c_str());
    ::rmdir(folder);
    ASSERT_TRUE(ran) << output;

    std::vector<std::string> rows;
    std::istringstream stream(output);
    // tshark warns about running as root; keep only the decoded rows.
    for (std::string line; std::getline(stream, line);)
        if (!line.empty() && line.find("Running as user") == std::string::npos)
            rows.push_back(line);
    EXPECT_EQ(rows, expected) << output;
}

}  // namespace
}  // namespace orvel
