// SPDX-License-Identifier: MIT
#include "command_bench.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "net/address_readings.h"
#include "net/udps.h"
#include "platform/dialog/data_exchange.h"
#include "platform/dialog/message_box.h"
#include "platform/sys/arp_command.h"
#include "protocol/config_packet.h"
#include "protocol/frame_codec.h"

namespace orvel::test {

namespace {

// Turns what a window command does into text lines that a test can compare. The constructor sets
// hooks on the fake system, the message boxes and the window's data exchange; Begin clears what
// was recorded and sets the time origin, the command runs, and Timeline renders the recorded
// events in order. Sends are shown through the protocol's own decoders, so a request that carries
// something unexpected shows up byte by byte. Table brings the expected text into the same form,
// and SameLines reports the first difference.
std::string Hex(std::uint8_t byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02x", byte);
    return text;
}

// Starts at index 1 because the callers print byte 0 themselves. Positions are decimal and values
// hex, so a 7 in byte 12 reads " [12]=07"; zero bytes stay out.
std::string NonZeroBytes(const std::uint8_t* bytes, std::size_t length)
{
    std::string text;
    for (std::size_t i = 1; i < length; ++i)
        if (bytes[i] != 0)
            text += " [" + std::to_string(i) + "]=" + Hex(bytes[i]);
    return text;
}

// A request as what it carries, read by the protocol's decoders; one with
// anything besides (a stray byte, a wrong size) as its opcode and every
// other non-zero byte instead.
std::string ConfigPayload(const std::vector<std::uint8_t>& b)
{
    const std::string opcode = "cfg " + Hex(b[0]);
    if (b.size() == CONFIG_PACKET_SIZE) {
        ConfigPacket p{};
        std::copy(b.begin(), b.end(), p.begin());
        // Encoding the decoded MAC again and comparing whole packets shows that the packet holds
        // just what the encoder writes for it. One stray non-zero byte makes them differ, and the
        // packet falls through to the byte listing.
        if (p[0] == OP_SET_MAC && MakeSetMacRequest(DecodeSetMacRequest(p)) == p)
            return opcode + " mac=" + FormatMac(DecodeSetMacRequest(p));
        const NetSettings net = DecodeSetNetRequest(p);
        if (p[0] == OP_SET_NET && MakeSetNetRequest(net.ip, net.mask, net.gateway) == p)
            return opcode + " ip=" + FormatIpv4(net.ip) + " mask=" + FormatIpv4(net.mask) +
                   " gw=" + FormatIpv4(net.gateway);
        if (p[0] == OP_SET_CAN_SPEED && MakeSetCanSpeedRequest(DecodeSetCanSpeedRequest(p)) == p)
            return opcode + " can=" + std::to_string(DecodeSetCanSpeedRequest(p));
        if (MakeConfigRequest(p[0]) == p)
            return opcode;
        return opcode + NonZeroBytes(b.data(), b.size());
    }
    return opcode + NonZeroBytes(b.data(), b.size()) + " /" + std::to_string(b.size());
}

std::string Payload(const SentDatagram& sent)
{
    const std::vector<std::uint8_t>& b = sent.bytes;
    if (sent.port == PORT_APP_DEVICE) {
        FrameCodec codec;
        codec.Init();
        std::int32_t position = 0;
        std::int32_t length = 0;
        const std::uint8_t* message = codec.Decode(b.data(), &position, static_cast<std::int32_t>(b.size()), &length);
        // A frame counts only if it ends exactly at the datagram's last byte; one with bytes
        // behind it, an incomplete one or an empty message is printed raw instead.
        if (message != nullptr && length > 0 && position == static_cast<std::int32_t>(b.size()))
            return "app " + Hex(message[0]) + "/" + std::to_string(length) +
                   NonZeroBytes(message, static_cast<std::size_t>(length));
    } else if (!b.empty()) {
        return ConfigPayload(b);
    }
    std::string raw = "raw";
    for (std::uint8_t byte : b)
        raw += " " + Hex(byte);
    return raw;
}

// A line break inside a box or log text would split one event over two lines, so it becomes a
// backslash and an n, the way the tables spell it.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

std::string Joined(const std::vector<std::string>& words, char separator)
{
    std::string all;
    for (std::size_t i = 0; i < words.size(); ++i)
        all += (i == 0 ? "" : std::string(1, separator)) + words[i];
    return all;
}

std::string Trimmed(const std::string& line)
{
    constexpr const char* kBlanks = " \t\n\v\f\r";
    const std::size_t first = line.find_first_not_of(kBlanks);
    // With no non-blank character there is no range to cut; past this test find_last_not_of is
    // sure to find one.
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    // Goes on behind the inserted text, so a replacement that contains the searched text isn't
    // replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

void RecordingDlg::DoDataExchange(orvel::dialog::CDataExchange* pDX)
{
    // The base exchange runs first: Failed() can tell its outcome only afterwards.
    COrvel_configDlg::DoDataExchange(pDX);
    if (onExchange)
        onExchange(pDX->m_bSaveAndValidate, pDX->Failed());
}

CommandBench::CommandBench(std::vector<sys::AdapterAddress> adapters, bool withTransport)
{
    m_fake.adapters = std::move(adapters);
    m_harness.onBox = [this](const dialog::MessageBoxCall& call) {
        const std::string caption =
            call.caption == dialog::CString(dialog::ApplicationName()) ? std::string("(app)") : call.caption.ToUtf8();
        m_fake.Note("box " + caption + ": " + Escaped(call.text.ToUtf8()));
    };
    WindowHarness::TransportFactory makeTransport;
    if (withTransport) {
        makeTransport = [](ReplySink* sink) { return std::make_unique<UDPs>(sink); };
    }
    m_dlg = m_harness.Start<RecordingDlg>(m_fake, std::move(makeTransport));
    m_dlg->onExchange = [this](bool save, bool failed) {
        if (!m_recording)
            return;
        if (save)
            m_fake.Note(failed ? "read stopped" : "read");
        else
            m_fake.Note("push @" + std::to_string(m_dlg->m_progress.GetPos()));
    };
    // The position is read as the sleep happens; Timeline prints this text behind the duration, as
    // in "sleep 500 @8".
    m_fake.onSleep = [this](unsigned) { return "@" + std::to_string(m_dlg->m_progress.GetPos()); };
}

CommandBench::~CommandBench()
{
    // The hook reads the dialog, so it goes before the harness stops the window.
    m_fake.onSleep = nullptr;
    m_harness.Stop();
}

void CommandBench::Begin()
{
    // Recording is off while the members are pushed, so this push leaves no line. The push itself
    // is needed because a command's read-back overwrites the members with the controls' texts, and
    // values a test had set only in the members would be lost.
    m_recording = false;
    m_dlg->UpdateData(false);
    m_fake.ClearRecords();
    m_startMs = m_fake.NowMs();
    m_recording = true;
}

Lines CommandBench::Timeline() const
{
    const std::vector<SentDatagram> sends = m_fake.Sends();
    Lines lines;
    for (const FakeEvent& event : m_fake.Events()) {
        std::string what;
        switch (event.kind) {
        case FakeEvent::Kind::Send: {
            const SentDatagram& sent = sends[event.sendIndex];
            what = "send " + sent.destination + ":" + std::to_string(sent.port) + " " + Payload(sent) +
                   (sent.error != 0 ? " refused" : "");
            break;
        }
        case FakeEvent::Kind::Sleep:
            what = "sleep " + std::to_string(event.sleepMs) + " " + event.text;
            break;
        case FakeEvent::Kind::Spawn:
            what = "spawn " + Joined(event.argv, ' ');
            break;
        case FakeEvent::Kind::Log:
            what = "log " + Escaped(event.text);
            break;
        case FakeEvent::Kind::Note:
            what = event.text;
            break;
        }
        lines.push_back(std::to_string(event.atMs - m_startMs) + " " + what);
    }
    return lines;
}

Lines CommandBench::Table(const std::string& text)
{
    Lines lines;
    std::size_t begin = 0;
    // end is capped at the text's size, so the last piece needs no separator behind it; begin then
    // becomes size + 1 and the loop ends.
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\n|", begin), text.size());
        const std::string trimmed = Trimmed(text.substr(begin, end - begin));
        if (!trimmed.empty())
            lines.push_back(ReplacedAll(trimmed, "{arp}", ArpWords()));
        begin = end + 1;
    }
    return lines;
}

std::string CommandBench::ArpWords()
{
    // The words before the address: those of an empty address.
    return Joined(ArpFlushArgv(""), ' ');
}

Lines Replaced(Lines lines, const std::string& from, const std::string& to)
{
    for (std::string& line : lines)
        line = ReplacedAll(line, from, to);
    return lines;
}

::testing::AssertionResult SameLines(const char* actualExpr, const char* expectedExpr, const Lines& actual,
                                     const Lines& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t first = 0;
    // If one list is the start of the other, this stops at the shorter one's size, and the missing
    // side is printed as "(none)".
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first])
        ++first;
    std::ostringstream out;
    out << actualExpr << " differs from " << expectedExpr << " first at line " << first << " (" << actual.size()
        << " lines, " << expected.size() << " expected)\n";
    out << "  line " << first << ": " << (first < actual.size() ? actual[first] : std::string("(none)"))
        << "\n  expected: " << (first < expected.size() ? expected[first] : std::string("(none)")) << "\n  actual:\n";
    for (const std::string& line : actual)
        out << "    " << line << "\n";
    out << "  expected lines:\n";
    for (const std::string& line : expected)
        out << "    " << line << "\n";
    return ::testing::AssertionFailure() << out.str();
}

}  // namespace orvel::test
