// SPDX-License-Identifier: MIT
// The search for devices and the selection of one.
#include <string>

#include "net/udps.h"
#include "platform/sys/sys.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "ui/operator_input.h"
#include "ui/orvel_configdlg.h"

namespace {

constexpr int kSuffixLength = 12;
constexpr int kModeLetterFromEnd = 10;  // first letter of the mode word
constexpr int kShortSteps = 10;
constexpr int kLongSteps = 12;

}  // namespace

void COrvel_configDlg::OnSearch()
{
    if (g_pUdp == nullptr)
        return;
    for (int i = m_listDevices.GetCount() - 1; i >= 0; --i)
        m_listDevices.DeleteString(i);

    g_pUdp->SendBroadcastRequest(orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
    const orvel::AppDiscoverMessage discover = orvel::MakeAppDiscover();
    g_pUdp->SendAppBroadcast(discover.data(), orvel::APP_DISCOVER_SIZE);

    m_strDebugInfo = QStringLiteral("Обнаружено ") + QString::number(g_pUdp->m_nAddrCount) + QStringLiteral(" сети:\n");
    QString searched = QStringLiteral("\nПоиск выполнен по следующим адресам: ");
    for (std::int32_t k = 0; k < g_pUdp->m_nAddrCount; ++k) {
        const QString local = QString::fromUtf8(g_pUdp->m_localAddrText[k]);
        m_strDebugInfo += local + QStringLiteral("\n");
        if (k > 0)
            searched += QStringLiteral(";  ");
        searched += local;
    }
    m_strInfo += searched + QStringLiteral(".");

    orvel::sys::Sys& os = orvel::sys::Current();
    for (int j = 0; j < kShortSteps; ++j) {
        m_progress.SetPos(j * 10);
        UpdateData(FALSE);
        os.Sleep(100);
    }
    m_progress.SetPos(0);
}

void COrvel_configDlg::OnSelect()
{
    if (g_pUdp == nullptr)
        return;
    const int index = m_listDevices.GetCurSel();
    QString line;
    if (index == orvel::dialog::LB_ERR || m_listDevices.GetText(index, line) == orvel::dialog::LB_ERR)
        return;

    m_strSelected = line.size() > kSuffixLength ? line.left(line.size() - kSuffixLength) : QString();
    const bool isApp = line.size() >= kModeLetterFromEnd && line.at(line.size() - kModeLetterFromEnd) == u'П';
    const orvel::AddressText selected(m_strSelected.toStdString());
    orvel::sys::Sys& os = orvel::sys::Current();

    if (isApp) {
        const std::uint8_t toSettings[1] = {orvel::MSG_APP_TO_SETTINGS};
        g_pUdp->SendAppRequest(selected.c_str(), toSettings, 1);
        m_progress.SetPos(0);
        // Sleep first: the device needs the time to restart in settings mode.
        for (int i = 0; i < kLongSteps; ++i) {
            os.Sleep(500);
            m_progress.SetPos(i * 100 / kLongSteps);
            UpdateData(FALSE);
            g_pUdp->SendBroadcastRequest(orvel::MakeConfigRequest(orvel::OP_PRESENCE));
        }
        m_progress.SetPos(100);
        UpdateData(FALSE);
        os.Sleep(100);
        g_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
    } else {
        g_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
        for (int j = 0; j < kShortSteps; ++j) {
            m_progress.SetPos(j * 10);
            UpdateData(FALSE);
            os.Sleep(100);
        }
        m_progress.SetPos(0);
    }
    m_progress.SetPos(0);
    UpdateData(FALSE);
}
