// SPDX-License-Identifier: MIT
// One whole setting command in real time against the real transport: the
// process runs in a private network namespace of its own, linked by a veth
// pair to a "device" namespace where a socket on port 50026 takes down every
// datagram with its arrival time. A measurement with generous bounds, not a
// timing benchmark.
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/udps.h"
#include "platform/dialog/message_box.h"
#include "protocol/config_packet.h"
#include "platform/sys/sys.h"
#include "tests/support/child_process.h"
#include "tests/support/netns_lab.h"
#include "tests/support/udp_endpoint.h"
#include "tests/support/window_harness.h"
#include "ui/orvel_configdlg.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvel::dialog::CString;

std::string g_noNetwork;  // why the private network could not be entered

struct Arrival {
    orvel::test::ReceivedDatagram datagram;
    Clock::time_point at;
};

bool IpHere(const std::vector<std::string>& args, std::string* output)
{
    std::vector<std::string> argv{"ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    return orvel::test::RunInNamespace(-1, argv, 10000, output);
}

}  // namespace

class TestSetOnWire : public QObject {
    Q_OBJECT

private slots:
    void testSetCanSpeedOnTheWire();
};

void TestSetOnWire::testSetCanSpeedOnTheWire()
{
    if (!g_noNetwork.empty())
        QSKIP(("needs a private network namespace: " + g_noNetwork).c_str());

    orvel::test::NetnsLab lab;
    const int device = lab.AddNamespace("device");
    QVERIFY2(device >= 0, lab.Error().c_str());
    std::string output;
    QVERIFY2(IpHere({"link", "add", "h0", "type", "veth", "peer", "name", "d0", "netns", lab.Path(device)}, &output),
             output.c_str());
    QVERIFY2(IpHere({"addr", "add", "10.77.0.1/24", "dev", "h0"}, &output), output.c_str());
    QVERIFY2(IpHere({"link", "set", "h0", "up"}, &output), output.c_str());
    QVERIFY2(lab.AddAddress(device, "d0", "10.77.0.2/24"), lab.Error().c_str());
    QVERIFY2(lab.Ip(device, {"link", "set", "d0", "up"}), lab.Error().c_str());

    orvel::test::UdpEndpoint boot(lab, device, orvel::PORT_BOOT_DEVICE);
    QVERIFY2(boot.Ok(), boot.Error().c_str());
    std::vector<Arrival> arrivals;
    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        // Bounded: the command takes about 9 s; 30 s is the most this waits.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (!stop && Clock::now() < deadline)
            if (std::optional<orvel::test::ReceivedDatagram> d = boot.Receive(100))
                arrivals.push_back({std::move(*d), Clock::now()});
    });

    orvel::test::WindowHarness harness;
    COrvel_configDlg& dlg = *harness.Start(orvel::sys::Current(),
                                           [](orvel::ReplySink* sink) { return std::make_unique<orvel::UDPs>(sink); });
    QVERIFY(g_pUdp != nullptr);
    QCOMPARE(g_pUdp->m_nAddrCount, 1);
    QCOMPARE(QString::fromLatin1(g_pUdp->m_bcastAddrText[0]), QStringLiteral("10.77.0.255"));
    dlg.m_strMode = CString("Настройка");
    dlg.m_strIp = CString("10.77.0.2");
    dlg.m_strNewCanSpeed = CString("250");
    dlg.UpdateData(false);

    const Clock::time_point start = Clock::now();
    dlg.OnSetCanSpeed();
    const double elapsedS = std::chrono::duration<double>(Clock::now() - start).count();
    QTest::qWait(300);  // let the last datagram arrive
    stop = true;
    receiver.join();
    const std::vector<orvel::dialog::MessageBoxCall> boxes = harness.boxes;
    harness.Stop();

    qInfo("setting command took %.3f s, %zu datagrams arrived", elapsedS, arrivals.size());
    QVERIFY(boxes.empty());
    QVERIFY2(elapsedS > 9.0 && elapsedS < 10.1, qPrintable(QString::number(elapsedS)));

    struct Expected {
        std::uint8_t opcode;
        const char* to;
        int atMs;  // after the setting request
    };
    std::vector<Expected> expected{{0xA4, "10.77.0.2", 0}, {0xAD, "10.77.0.2", 1000}, {0xAD, "10.77.0.2", 3000}};
    for (int i = 0; i < 12; ++i)
        expected.push_back({0xAA, "10.77.0.255", 3500 + 500 * i});
    expected.push_back({0xAB, "10.77.0.2", 9100});
    QCOMPARE(arrivals.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const orvel::test::ReceivedDatagram& d = arrivals[k].datagram;
        QCOMPARE(d.bytes.size(), std::size_t{orvel::CONFIG_PACKET_SIZE});
        QCOMPARE(d.bytes[0], expected[k].opcode);
        QCOMPARE(QString::fromStdString(d.to), QString::fromLatin1(expected[k].to));
        QCOMPARE(QString::fromStdString(d.from), QStringLiteral("10.77.0.1"));
        const auto atMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(arrivals[k].at - arrivals[0].at).count();
        // Sleeps only ever overrun; a loaded CI machine may overrun a lot.
        QVERIFY2(atMs >= expected[k].atMs - 30 && atMs <= expected[k].atMs + 700,
                 qPrintable(QStringLiteral("datagram %1 at %2 ms").arg(k).arg(atMs)));
    }
    orvel::ConfigPacket request{};
    std::copy_n(arrivals[0].datagram.bytes.begin(), request.size(), request.begin());
    QCOMPARE(orvel::DecodeSetCanSpeedRequest(request), std::uint8_t{29});  // "250"
}

int main(int argc, char** argv)
{
    // Before QApplication: only a process without threads can move wholly.
    std::string why;
    if (!orvel::test::EnterPrivateNetwork(&why))
        g_noNetwork = why.empty() ? std::string("unknown reason") : why;
    QApplication app(argc, argv);
    TestSetOnWire test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_set_on_wire.moc"
