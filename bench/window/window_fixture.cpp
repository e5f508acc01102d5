// SPDX-License-Identifier: MIT
#include "window_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListView>

#include <algorithm>
#include <random>
#include <unordered_set>

#include "net/address_readings.h"
#include "net/subnet.h"
#include "tests/support/widget_access.h"
#include "protocol/app_messages.h"
#include "ui/resource_ids.h"

namespace orvel::bench {

using dialog::qt::DialogWidget;
using dialog::qt::WidgetOf;

namespace {

// RenderNew cycles through these addresses modulo their number. It takes each line out again after
// its turn, so an address that comes round a second time is still new to the list.
constexpr int kNewcomers = 4096;
// Upper limit of ListDevices: a larger count lists only this many devices and reports nothing.
constexpr int kMostListed = 100000;

// Writes the ids to out and returns how many there are. Nothing checks the room in out, so a
// control added here must still fit the caller's array, 32 entries in the constructor.
int TextBoundIds(int* out)
{
    const int displays[] = {IDC_STATIC_MAC, IDC_STATIC_MODE, IDC_STATIC_IP,   IDC_STATIC_MASK, IDC_STATIC_GATEWAY,
                            IDC_STATIC_CAN, IDC_EDIT_CAN,    IDC_STATIC_INFO, IDC_STATIC_DEBUG};
    int n = 0;
    for (const int id : displays)
        out[n++] = id;
    for (const int id : IDC_EDIT_MAC)
        out[n++] = id;
    for (const int id : IDC_EDIT_IP)
        out[n++] = id;
    for (const int id : IDC_EDIT_MASK)
        out[n++] = id;
    for (const int id : IDC_EDIT_GATEWAY)
        out[n++] = id;
    return n;
}

}  // namespace

ConfigPacket ReplyFrom(const Octets& address, const MacBytes& mac, const Octets& mask, const Octets& gateway,
                       std::uint8_t canCode)
{
    return EncodeConfigReply(DeviceConfig{mac, mask, gateway, canCode, MODE_FLAG_SETTINGS, address});
}

ConfigPacket ReplyFrom(const Octets& address)
{
    return ReplyFrom(address, {0x02, 0xC0, address[0], address[1], address[2], address[3]}, {255, 0, 0, 0},
                     {address[0], 0, 0, 1}, 28);
}

std::vector<std::uint8_t> AnnounceFrom(const Octets& address)
{
    const AppAnnounceMessage message = EncodeAppAnnounce(AppAnnounce{address});
    return std::vector<std::uint8_t>(message.begin(), message.end());
}

orvel::dialog::CString LineOf(const Octets& address, bool isApp)
{
    return orvel::dialog::CString::FromUtf8(test::LineOf(address, isApp));
}

void PaintCounter::Watch(QWidget* widget)
{
    widget->installEventFilter(this);
}

// Counts paint events as they are delivered, and only while armed. The event is passed on, so the
// watched widget still paints.
bool PaintCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (m_armed && event->type() == QEvent::Paint)
        ++m_count;
    return QObject::eventFilter(watched, event);
}

// m_dlg is bound to what m_harness.Start() returns, so m_harness has to be declared before it in
// the class.
WindowFixture::WindowFixture() : m_dlg(*m_harness.Start())
{
    DialogWidget(m_dlg)->show();
    int ids[32];
    const int count = TextBoundIds(ids);
    for (int i = 0; i < count; ++i)
        m_boundPaints.Watch(WidgetOf(m_dlg, ids[i]));
    // An item view paints its rows on its viewport; a filter on the view itself would miss them.
    m_listPaints.Watch(qobject_cast<QListView*>(WidgetOf(m_dlg, IDC_LIST_DEVICES))->viewport());
    Settle();

    // Listed and newcomer addresses from one stream, so they never collide.
    std::mt19937 random(2024);
    std::unordered_set<std::uint32_t> seen;
    const auto next = [&] {
        for (;;) {
            const auto value = static_cast<std::uint32_t>(random());
            const Octets a{10, static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                           static_cast<std::uint8_t>(1 + value % 254)};
            if (seen.insert(AddressValue(a)).second)
                return a;
        }
    };
    for (int i = 0; i < kNewcomers; ++i)
        m_newcomers.push_back(next());
    m_listed.reserve(kMostListed);
    for (int i = 0; i < kMostListed; ++i)
        m_listed.push_back(next());
}

void WindowFixture::ListDevices(int count)
{
    m_dlg.m_listDevices.ResetContent();
    // Takes the first count entries of m_listed, which lets RenderListed pick answering devices by
    // index below its line count.
    for (int i = 0; i < count && i < kMostListed; ++i)
        m_dlg.AddDeviceToList(ReplyFrom(m_listed[static_cast<std::size_t>(i)]).data(), false);
    Settle();
}

bool WindowFixture::RemoveLine(const Octets& address, bool isApp)
{
    // Binary search over the sorted lines: the list's own FindString scans.
    const orvel::dialog::CString line = LineOf(address, isApp);
    orvel::dialog::CListBox& list = m_dlg.m_listDevices;
    int low = 0;
    int high = list.GetCount();
    orvel::dialog::CString text;
    // Finds the first line not below the wanted one, which needs the list sorted by this same
    // caseless order. With four lines and the wanted one at index 2, high drops to 2, low rises to
    // 2, and the loop ends.
    while (low < high) {
        const int middle = (low + high) / 2;
        list.GetText(middle, text);
        if (text.CompareNoCase(line) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // low equals the count when every line sorts before the wanted one. The exact comparison keeps
    // a mere neighbour from being deleted.
    if (low >= list.GetCount() || list.GetText(low, text) < 0 || text != line)
        return false;
    list.DeleteString(low);
    return true;
}

void WindowFixture::Settle()
{
    // Delayed item layouts run from zero timers, paints from posted requests:
    // a few rounds let each schedule the other once.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

}  // namespace orvel::bench
