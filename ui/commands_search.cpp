// SPDX-License-Identifier: MIT
// The search for devices and the selection of one.
#include <string>
#include <unordered_set>

#include "net/udps.h"
#include "platform/sys/sys.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "ui/command_timeline.h"
#include "ui/operator_input.h"
#include "ui/orvel_configdlg.h"
#include "ui/search_rounds.h"
#include "ui/window_mailbox.h"

using orvel::dialog::CString;

void COrvel_configDlg::OnSearch()
{
    if (m_pUdp == nullptr)
        return;
    for (int i = m_listDevices.GetCount() - 1; i >= 0; --i)
        m_listDevices.DeleteString(i);

    std::uint64_t drops = 0;
    // Where the system keeps no count (Windows Sockets) the search is one round.
    const bool counted = m_pUdp->ReceiveDrops(&drops) == 0;
    AskEveryone();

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

    RunTimeline(orvel::SHORT_WAIT);
    m_progress.SetPos(0);

    // Who answered is looked at only once a round lost answers; the lines
    // themselves still wait for the search's end, as every answer does.
    std::unordered_set<std::uint32_t> heard;
    for (int round = 1; counted; ++round) {
        std::uint64_t dropsNow = drops;
        m_pUdp->ReceiveDrops(&dropsNow);
        const std::uint64_t dropped = dropsNow - drops;
        drops = dropsNow;
        const std::size_t newDevices = dropped > 0 || round > 1 ? m_mailbox->Hear(&heard) : 0;
        const orvel::SearchNext next = orvel::AfterSearchRound(round, dropped, newDevices);
        if (next == orvel::SearchNext::Done)
            return;
        const std::string what =
            "Search round " + std::to_string(round) + ": " +
            (dropped > 0
                 ? "the system dropped " + std::to_string(dropped) + (dropped == 1 ? " answer" : " answers")
                 : std::to_string(newDevices) + (newDevices == 1 ? " more device answered" : " more devices answered"));
        if (next == orvel::SearchNext::GiveUp) {
            m_os.Log((what + "; the last round, the list may lack devices\n").c_str());
            return;
        }
        m_os.Log((what + "; asking again (round " + std::to_string(round + 1) + " of " +
                  std::to_string(orvel::SEARCH_MAX_ROUNDS) + ")\n")
                     .c_str());
        AskEveryone();
        RunTimeline(orvel::SEARCH_AGAIN);
        m_progress.SetPos(0);
    }
}

void COrvel_configDlg::AskEveryone()
{
    m_pUdp->SendBroadcastRequest(orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
    const orvel::AppDiscoverMessage discover = orvel::MakeAppDiscover();
    m_pUdp->SendAppBroadcast(discover.data(), orvel::APP_DISCOVER_SIZE);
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
    m_strSelected = length > SUFFIX_LENGTH ? line.Left(length - SUFFIX_LENGTH) : CString();
    // Only the letter where the two suffixes differ is looked at.
    const int modeLetterAt = length - SUFFIX_LENGTH + SUFFIX_MODE_LETTER;
    const bool isApp = modeLetterAt >= 0 && line.GetAt(modeLetterAt) == SUFFIX_APPLICATION[SUFFIX_MODE_LETTER];
    const orvel::DestinationText selected(m_strSelected.ToUtf8());

    if (isApp) {
        const std::uint8_t toSettings[1] = {orvel::MSG_APP_TO_SETTINGS};
        m_pUdp->SendAppRequest(selected.c_str(), toSettings, 1);
        m_progress.SetPos(0);
        RunTimeline(orvel::RESTART_POLL);
        m_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
    } else {
        m_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
        RunTimeline(orvel::SHORT_WAIT);
        m_progress.SetPos(0);
    }
    m_progress.SetPos(0);
    UpdateData(false);
}
