// SPDX-License-Identifier: MIT
#include "command_bench.h"

#include <QRegularExpression>

#include <algorithm>

#include "net/address_text.h"
#include "net/udps.h"
#include "platform/dialog/data_exchange.h"
#include "platform/dialog/message_box.h"
#include "protocol/config_packet.h"
#include "protocol/frame_codec.h"
#include "tests/support/qt_window_test.h"
#include "platform/sys/arp_command.h"

namespace orvel::test {

using dialog::qt::ToQString;

namespace {

QString NonZeroBytes(const std::uint8_t* bytes, std::size_t length)
{
    QString text;
    for (std::size_t i = 1; i < length; ++i)
        if (bytes[i] != 0)
            text += QStringLiteral(" [%1]=%2").arg(i).arg(bytes[i], 2, 16, QLatin1Char('0'));
    return text;
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// A request as what it carries, read by the protocol's decoders; one with
// anything besides (a stray byte, a wrong size) as its opcode and every
// other non-zero byte instead.
QString ConfigPayload(const std::vector<std::uint8_t>& b)
{
    const QString opcode = QStringLiteral("cfg %1").arg(b[0], 2, 16, QLatin1Char('0'));
    if (b.size() == CONFIG_PACKET_SIZE) {
        ConfigPacket p{};
        std::copy(b.begin(), b.end(), p.begin());
        if (p[0] == OP_SET_MAC && MakeSetMacRequest(DecodeSetMacRequest(p)) == p)
            return opcode + QStringLiteral(" mac=") + Text(FormatMac(DecodeSetMacRequest(p)));
        const NetSettings net = DecodeSetNetRequest(p);
        if (p[0] == OP_SET_NET && MakeSetNetRequest(net.ip, net.mask, net.gateway) == p)
            return opcode +
                   QStringLiteral(" ip=%1 mask=%2 gw=%3")
                       .arg(Text(FormatIpv4(net.ip)), Text(FormatIpv4(net.mask)), Text(FormatIpv4(net.gateway)));
        if (p[0] == OP_SET_CAN_SPEED && MakeSetCanSpeedRequest(DecodeSetCanSpeedRequest(p)) == p)
            return opcode + QStringLiteral(" can=%1").arg(DecodeSetCanSpeedRequest(p));
        if (MakeConfigRequest(p[0]) == p)
            return opcode;
        return opcode + NonZeroBytes(b.data(), b.size());
    }
    return opcode + NonZeroBytes(b.data(), b.size()) + QStringLiteral(" /%1").arg(b.size());
}

QString Payload(const SentDatagram& sent)
{
    const std::vector<std::uint8_t>& b = sent.bytes;
    if (sent.port == PORT_APP_DEVICE) {
        FrameCodec codec;
        codec.Init();
        std::int32_t position = 0;
        std::int32_t length = 0;
        const std::uint8_t* message = codec.Decode(b.data(), &position, static_cast<std::int32_t>(b.size()), &length);
        if (message != nullptr && length > 0 && position == static_cast<std::int32_t>(b.size()))
            return QStringLiteral("app %1/%2").arg(message[0], 2, 16, QLatin1Char('0')).arg(length) +
                   NonZeroBytes(message, static_cast<std::size_t>(length));
    } else if (!b.empty()) {
        return ConfigPayload(b);
    }
    QString raw = QStringLiteral("raw");
    for (std::uint8_t byte : b)
        raw += QStringLiteral(" %1").arg(byte, 2, 16, QLatin1Char('0'));
    return raw;
}

QString Escaped(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

}  // namespace

void RecordingDlg::DoDataExchange(orvel::dialog::CDataExchange* pDX)
{
    COrvel_configDlg::DoDataExchange(pDX);
    if (onExchange)
        onExchange(pDX->m_bSaveAndValidate, pDX->Failed());
}

CommandBench::CommandBench(std::vector<sys::AdapterAddress> adapters, bool withTransport)
{
    m_fake.adapters = std::move(adapters);
    m_harness.onBox = [this](const dialog::MessageBoxCall& call) {
        const QString caption = call.caption == dialog::AppName() ? QStringLiteral("(app)") : ToQString(call.caption);
        m_fake.Note(QStringLiteral("box %1: %2").arg(caption, Escaped(ToQString(call.text))).toStdString());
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
    m_fake.onSleep = [this](unsigned) { return "@" + std::to_string(m_dlg->m_progress.GetPos()); };
}

CommandBench::~CommandBench()
{
    m_fake.onSleep = nullptr;
    m_harness.Stop();
}

void CommandBench::Begin()
{
    m_recording = false;
    m_dlg->UpdateData(false);
    m_fake.ClearRecords();
    m_startMs = m_fake.NowMs();
    m_recording = true;
}

QStringList CommandBench::Timeline() const
{
    const std::vector<SentDatagram> sends = m_fake.Sends();
    QStringList lines;
    for (const FakeEvent& event : m_fake.Events()) {
        QString what;
        switch (event.kind) {
        case FakeEvent::Kind::Send: {
            const SentDatagram& sent = sends[event.sendIndex];
            what = QStringLiteral("send %1:%2 ").arg(QString::fromStdString(sent.destination)).arg(sent.port) +
                   Payload(sent) + (sent.error != 0 ? QStringLiteral(" refused") : QString());
            break;
        }
        case FakeEvent::Kind::Sleep:
            what = QStringLiteral("sleep %1 %2").arg(event.sleepMs).arg(QString::fromStdString(event.text));
            break;
        case FakeEvent::Kind::Spawn: {
            QStringList words;
            for (const std::string& word : event.argv)
                words << QString::fromStdString(word);
            what = QStringLiteral("spawn ") + words.join(QLatin1Char(' '));
            break;
        }
        case FakeEvent::Kind::Log:
            what = QStringLiteral("log ") + Escaped(QString::fromStdString(event.text));
            break;
        case FakeEvent::Kind::Note:
            what = QString::fromStdString(event.text);
            break;
        }
        lines << QStringLiteral("%1 %2").arg(event.atMs - m_startMs).arg(what);
    }
    return lines;
}

QStringList CommandBench::Table(const char* text)
{
    QStringList lines;
    const QString all = QString::fromUtf8(text);
    for (const QString& line : all.split(QRegularExpression(QStringLiteral("[\n|]")))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << QString(trimmed).replace(QStringLiteral("{arp}"), ArpWords());
    }
    return lines;
}

QString CommandBench::ArpWords()
{
    // The words before the address: those of an empty address.
    QStringList words;
    for (const std::string& word : ArpFlushArgv(""))
        words << QString::fromStdString(word);
    return words.join(QLatin1Char(' '));
}

}  // namespace orvel::test
