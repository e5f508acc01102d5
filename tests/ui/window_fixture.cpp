// SPDX-License-Identifier: MIT
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>

#include "protocol/app_messages.h"
#include "protocol/config_packet.h"

namespace orvel::test {

// Builds encoded device messages for tests and runs one main window with its outside links
// replaced. Prepare resets the records and installs hooks that capture the fixture, Stop undoes
// them, and the readers in between dereference the window, so they need a started one.
Reply MakeReply(const ReplyFields& fields)
{
    // DeviceConfig is filled by position and puts ip last, while ReplyFields puts it first.
    return EncodeConfigReply(
        DeviceConfig{fields.mac, fields.mask, fields.gateway, fields.canCode, fields.modeFlag, fields.ip});
}

Announce MakeAnnounce(const Quad& ip)
{
    return EncodeAppAnnounce(AppAnnounce{ip});
}

void WindowFixture::Prepare()
{
    boxes.clear();
    transportsMade = 0;
    sink = nullptr;
    // No socket in any window test: the factory only counts.
    COrvel_configDlg::SetTransportFactory([this](ReplySink* given) -> UDPs* {
        ++transportsMade;
        sink = given;
        return nullptr;
    });
    dialog::SetMessageBoxHook([this](const dialog::MessageBoxCall& call) {
        boxes.push_back(call);
        return IDOK;
    });
}

void WindowFixture::Stop()
{
    // The window goes first, while the hooks still stand, so a message box raised during its
    // destruction is still recorded and answered.
    m_window.reset();
    dialog::SetMessageBoxHook(nullptr);
    COrvel_configDlg::SetTransportFactory(nullptr);
    g_pDlg = nullptr;
    g_pUdp = nullptr;
}

QString WindowFixture::Text(int id) const
{
    const QWidget* widget = m_window->GetDlgItem(id);
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    // An id without a widget ends here too, since qobject_cast passes null through.
    return QString();
}

QStringList WindowFixture::Lines() const
{
    return m_window->m_listDevices.Lines();
}

std::vector<QString> WindowFixture::ValueMembers() const
{
    const COrvel_configDlg& w = *m_window;
    // The order is fixed: 4 current values, 18 from the four arrays, then 2 speeds, 24 in all.
    std::vector<QString> values{w.m_strMac, w.m_strIp, w.m_strMask, w.m_strGateway};
    values.insert(values.end(), std::begin(w.m_strNewMac), std::end(w.m_strNewMac));
    values.insert(values.end(), std::begin(w.m_strNewIp), std::end(w.m_strNewIp));
    values.insert(values.end(), std::begin(w.m_strNewMask), std::end(w.m_strNewMask));
    values.insert(values.end(), std::begin(w.m_strNewGateway), std::end(w.m_strNewGateway));
    values.push_back(w.m_strCanSpeed);
    values.push_back(w.m_strNewCanSpeed);
    return values;
}

}  // namespace orvel::test
