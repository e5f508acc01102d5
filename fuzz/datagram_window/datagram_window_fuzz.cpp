// SPDX-License-Identifier: MIT
// Raw datagrams on the two receive ports, through the receive threads' rules,
// the window's mailbox and the coalesced rendering, into a real window. A
// second window renders every handed-on datagram at once, one by one; at every
// point where the first window's loop runs the two must agree.
//
// Input: records of [tag][length][bytes]. Tag bit 0: settings-mode port 50027
// (else application-mode port 50025); bit 1: the window's loop runs after this
// datagram. Length: one byte, or 0xFF and two more (little-endian) for the real
// length recv reports; only the first 256 bytes are taken from the input (the
// rest the kernel drops), zero-filled when the input ends first.
#include <QApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "net/reply_sink.h"
#include "net/udps.h"
#include "net/udps_receive.h"
#include "platform/dialog/dialog_ids.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog/qt/qt_text.h"
#include "platform/sys/sys.h"
#include "protocol/can_speed.h"
#include "protocol/config_packet.h"
#include "ui/orvel_configdlg.h"

namespace {

using orvel::dialog::CString;
using orvel::dialog::kIdOk;
using orvel::dialog::qt::ToQString;

constexpr int kMaxDatagram = 65507;

// Hands each datagram to the window under test (its mailbox, as the receive
// threads do) and renders it straight away into the reference window.
class FanOut final : public orvel::ReplySink {
public:
    FanOut(COrvel_configDlg& queued, COrvel_configDlg& direct) : m_queued(queued), m_direct(direct) {}

    void OnConfigDatagram(const std::uint8_t* reply, int length) override
    {
        FUZZ_CHECK(length >= orvel::CONFIG_REPLY_MIN_SIZE && length <= orvel::UDPS_RECEIVE_BUFFER_SIZE);
        FUZZ_CHECK(reply[0] == orvel::OP_GET_CONFIG);
        m_queued.OnConfigDatagram(reply, length);
        m_direct.OnConfigReply(reply);
    }
    void OnAppAnnounce(const std::uint8_t* message, int length) override
    {
        FUZZ_CHECK(length >= 6 && length <= orvel::FRAME_MAX_PAYLOAD);
        m_queued.OnAppAnnounce(message, length);
        m_direct.AddDeviceToList(message, true);
    }

private:
    COrvel_configDlg& m_queued;
    COrvel_configDlg& m_direct;
};

struct Harness {
    QApplication* app = nullptr;
    COrvel_configDlg* queued = nullptr;
    COrvel_configDlg* direct = nullptr;
    FanOut* sink = nullptr;
    QRegularExpression line;
    QRegularExpression address;
    QRegularExpression mac;
    QRegularExpression macByte;
    QRegularExpression octet;
    QStringList speeds;
};

Harness* g_harness = nullptr;

COrvel_configDlg* MakeWindow()
{
    // No transport: the fuzzer is the only source of datagrams.
    auto* window = new COrvel_configDlg(nullptr, orvel::sys::Current());
    window->Create();
    // Only the fuzzer decides when the loop runs; the refresh tick stays off.
    window->KillTimer(window->m_nTimer);
    return window;
}

std::vector<CString*> ValueMembers(COrvel_configDlg& w)
{
    std::vector<CString*> values{&w.m_strMac, &w.m_strIp, &w.m_strMask, &w.m_strGateway};
    for (CString& s : w.m_strNewMac)
        values.push_back(&s);
    for (CString& s : w.m_strNewIp)
        values.push_back(&s);
    for (CString& s : w.m_strNewMask)
        values.push_back(&s);
    for (CString& s : w.m_strNewGateway)
        values.push_back(&s);
    values.push_back(&w.m_strCanSpeed);
    values.push_back(&w.m_strNewCanSpeed);
    return values;
}

QStringList Lines(const COrvel_configDlg& w)
{
    QStringList lines;
    for (const CString& line : w.m_listDevices.Lines())
        lines << ToQString(line);
    return lines;
}

// Back to the state after start-up, through the window's own list operations.
void Clear(COrvel_configDlg& w)
{
    for (int i = w.m_listDevices.GetCount() - 1; i >= 0; --i)
        w.m_listDevices.DeleteString(i);
    for (CString* value : ValueMembers(w))
        *value = CString();
    w.m_strMode = "Отключен";
    w.m_strInfo = CString();
    w.m_bRefreshPending = false;
}

bool Matches(const QRegularExpression& pattern, const CString& text)
{
    return pattern.match(ToQString(text)).hasMatch();
}

void CheckList(const Harness& h, const QStringList& lines)
{
    QStringList addresses;
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = h.line.match(lines[i]);
        FUZZ_CHECK(match.hasMatch());
        FUZZ_CHECK(lines[i].size() == match.captured(1).size() + 12);
        addresses << match.captured(1);
        if (i > 0)
            FUZZ_CHECK(QString::compare(lines[i - 1], lines[i], Qt::CaseInsensitive) <= 0);
    }
    addresses.sort();
    FUZZ_CHECK(std::adjacent_find(addresses.begin(), addresses.end()) == addresses.end());
}

void CheckMembers(const Harness& h, COrvel_configDlg& w)
{
    const CString none = "--";
    const std::vector<CString*> values = ValueMembers(w);
    const bool allEmpty = std::all_of(values.begin(), values.end(), [](const CString* s) { return s->IsEmpty(); });
    const bool allNone = std::all_of(values.begin(), values.end(), [&](const CString* s) { return *s == none; });
    FUZZ_CHECK(QStringList({"Отключен", "Приложение", "Настройка"}).contains(ToQString(w.m_strMode)));
    // A rendering writes every value member at once: never a mixture.
    if (allEmpty || allNone)
        return;
    FUZZ_CHECK(Matches(h.mac, w.m_strMac));
    QStringList macParts;
    for (const CString& part : w.m_strNewMac) {
        FUZZ_CHECK(Matches(h.macByte, part));
        macParts << ToQString(part);
    }
    FUZZ_CHECK(macParts.join(" : ") == ToQString(w.m_strMac));
    const std::pair<const CString*, const CString*> groups[] = {
        {&w.m_strIp, w.m_strNewIp}, {&w.m_strMask, w.m_strNewMask}, {&w.m_strGateway, w.m_strNewGateway}};
    for (const auto& [shown, edits] : groups) {
        FUZZ_CHECK(Matches(h.address, *shown));
        QStringList parts;
        for (int i = 0; i < 4; ++i) {
            FUZZ_CHECK(Matches(h.octet, edits[i]));
            parts << ToQString(edits[i]);
        }
        FUZZ_CHECK(parts.join('.') == ToQString(*shown));
    }
    FUZZ_CHECK(h.speeds.contains(ToQString(w.m_strCanSpeed)));
    FUZZ_CHECK(w.m_strNewCanSpeed == w.m_strCanSpeed);
}

// The window's loop has run: what was handed over is rendered and equals the
// one-by-one rendering.
void CheckRendered(Harness& h)
{
    // Its posted calls, and the render timer's look that a flood relies on
    // (answers after an empty look wait for it, not for a wake-up).
    do {
        QCoreApplication::sendPostedEvents();
        h.queued->ApplyPendingRenderings();
    } while (h.queued->RenderingsWaiting());
    const QStringList lines = Lines(*h.queued);
    CheckList(h, lines);
    CheckMembers(h, *h.queued);
    FUZZ_CHECK(lines == Lines(*h.direct));
    const std::vector<CString*> queued = ValueMembers(*h.queued);
    const std::vector<CString*> direct = ValueMembers(*h.direct);
    for (std::size_t i = 0; i < queued.size(); ++i)
        FUZZ_CHECK(*queued[i] == *direct[i]);
    FUZZ_CHECK(h.queued->m_strMode == h.direct->m_strMode);
    FUZZ_CHECK(h.queued->m_strInfo == h.direct->m_strInfo);
    FUZZ_CHECK(h.queued->m_bRefreshPending == h.direct->m_bRefreshPending);
}

Harness* Start(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed, like the windows: Qt's own exit-time teardown would run
    // after the fuzzer's.
    auto* app = new QApplication(*argc, *argv);
    // No modal box.
    orvel::dialog::SetMessageBoxHook([](const orvel::dialog::MessageBoxCall&) { return kIdOk; });
    auto* h = new Harness;
    h->app = app;
    h->queued = MakeWindow();
    h->direct = MakeWindow();
    h->sink = new FanOut(*h->queued, *h->direct);
    const QString octet = QStringLiteral("(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])");
    const QString address = QStringLiteral("%1\\.%1\\.%1\\.%1").arg(octet);
    h->line = QRegularExpression(QStringLiteral("^(%1)(?:  Приложение|  Настройка )$").arg(address));
    h->address = QRegularExpression(QStringLiteral("^%1$").arg(address));
    h->octet = QRegularExpression(QStringLiteral("^%1$").arg(octet));
    const QString hex = QStringLiteral("(?: [0-9a-f]|[1-9a-f][0-9a-f])");  // "%2x"
    h->macByte = QRegularExpression(QStringLiteral("^%1$").arg(hex));
    h->mac = QRegularExpression(QStringLiteral("^(?:%1 : ){5}%1$").arg(hex));
    for (int code = 0; code < 256; ++code) {
        const std::string_view text = orvel::CanSpeedText(static_cast<std::uint8_t>(code));
        const QString speed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        if (!h->speeds.contains(speed))
            h->speeds << speed;
    }
    FUZZ_CHECK(h->speeds.size() == 6);
    // The first exchange loads the fonts; keep that out of the first input.
    Clear(*h->queued);
    Clear(*h->direct);
    h->queued->UpdateData(false);
    return h;
}

}  // namespace

// fontconfig keeps its caches unreachable until exit (one-time, not ours).
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks up
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_harness = Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Harness& h = *g_harness;
    orvel::FrameCodec codec;
    codec.Init();

    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t tag = data[at++];
        std::size_t received = data[at++];
        if (received == 0xFF && at + 2 <= size) {
            received = std::min<std::size_t>(data[at] | data[at + 1] << 8, kMaxDatagram);
            at += 2;
        }
        // recv fills at most the buffer; an exactly sized copy lets ASan see any
        // read beyond what arrived.
        const std::size_t stored = std::min<std::size_t>(received, orvel::UDPS_RECEIVE_BUFFER_SIZE);
        const std::size_t taken = std::min(stored, size - at);
        auto buffer = std::make_unique<std::uint8_t[]>(stored);
        std::memcpy(buffer.get(), data + at, taken);
        std::memset(buffer.get() + taken, 0, stored - taken);
        at += taken;

        if (tag & 1)
            orvel::HandleBootDatagram(buffer.get(), received, h.sink);
        else
            orvel::HandleAppDatagram(codec, buffer.get(), received, h.sink);
        FUZZ_CHECK(codec.decodeCount >= 0 && codec.decodeCount <= orvel::FRAME_MAX_PAYLOAD);
        if (tag & 2)
            CheckRendered(h);
    }
    CheckRendered(h);
    // The members into the controls, through the window's own exchange.
    h.queued->UpdateData(false);
    // Nothing of this input stays allocated (so libFuzzer's leak check, which
    // runs whenever an input ends with more allocations than frees, stays off).
    Clear(*h.queued);
    Clear(*h.direct);
    h.queued->UpdateData(false);
    return 0;
}
