// SPDX-License-Identifier: MIT
// The search for devices and the selection of one.
#include <string>

#include "net/udps.h"
#include "platform/sys/sys.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "ui/operator_input.h"
#include "ui/orvel_configdlg.h"

using orvel::dialog::CString;

namespace {

// Sends the requests that find devices and opens the one the operator picks. OnSearch empties the
// list and broadcasts both kinds of query; the replies come in through the mailbox and fill the
// list later. OnSelect takes the address and the mode back out of the chosen line's text, so the
// two constants below must keep step with the suffixes that device_view.cpp appends.
constexpr int kSuffixLength = 12;
constexpr int kModeLetterFromEnd = 10;  // first letter of the mode word
constexpr int kShortSteps = 10;
constexpr int kLongSteps = 12;

}  // namespace

void COrvel_configDlg::OnSearch()
{
    if (m_pUdp == nullptr)
        return;
    // Deleting from the end keeps the remaining indices valid. The list is emptied before the
    // broadcasts, so replies to this search are not wiped.
    for (int i = m_listDevices.GetCount() - 1; i >= 0; --i)
        m_listDevices.DeleteString(i);

    m_pUdp->SendBroadcastRequest(orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
    const orvel::AppDiscoverMessage discover = orvel::MakeAppDiscover();
    m_pUdp->SendAppBroadcast(discover.data(), orvel::APP_DISCOVER_SIZE);

    m_strDebugInfo.Format("Обнаружено %d сети:\n", static_cast<int>(m_pUdp->m_nAddrCount));
    CString searched = "\nПоиск выполнен по следующим адресам: ";
    for (std::int32_t k = 0; k < m_pUdp->m_nAddrCount; ++k) {
        const CString local = CString::FromUtf8(m_pUdp->m_localAddrText[k]);
        m_strDebugInfo += local + "\n";
        if (k > 0)
            searched += ";  ";
        searched += local;
    }
    m_strInfo += searched + ".";

    for (int j = 0; j < kShortSteps; ++j) {
        m_progress.SetPos(j * 10);
        UpdateData(false);
        m_os.Sleep(100);
    }
    m_progress.SetPos(0);
}

void COrvel_configDlg::OnSelect()
{
    if (m_pUdp == nullptr)
        return;
    const int index = m_listDevices.GetCurSel();
    CString line;
    if (index == orvel::dialog::LIST_ERROR || m_listDevices.GetText(index, line) == orvel::dialog::LIST_ERROR)
        return;

    const int length = line.GetLength();
    m_strSelected = length > kSuffixLength ? line.Left(length - kSuffixLength) : CString();
    const bool isApp = length >= kModeLetterFromEnd && line.GetAt(length - kModeLetterFromEnd) == u'П';
    const orvel::AddressText selected(m_strSelected.ToUtf8());

    if (isApp) {
        const std::uint8_t toSettings[1] = {orvel::MSG_APP_TO_SETTINGS};
        m_pUdp->SendAppRequest(selected.c_str(), toSettings, 1);
        m_progress.SetPos(0);
        // Sleep first: the device needs the time to restart in settings mode.
        for (int i = 0; i < kLongSteps; ++i) {
            m_os.Sleep(500);
            // Integer division gives 0, 8, 16, 25 and so on up to 91; the 100 is set after the
            // loop.
            m_progress.SetPos(i * 100 / kLongSteps);
            UpdateData(false);
            m_pUdp->SendBroadcastRequest(orvel::MakeConfigRequest(orvel::OP_PRESENCE));
        }
        m_progress.SetPos(100);
        UpdateData(false);
        m_os.Sleep(100);
        // Sent only after about six seconds of presence broadcasts.
        m_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
    } else {
        m_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
        for (int j = 0; j < kShortSteps; ++j) {
            m_progress.SetPos(j * 10);
            UpdateData(false);
            m_os.Sleep(100);
        }
        m_progress.SetPos(0);
    }
    m_progress.SetPos(0);
    UpdateData(false);
}
