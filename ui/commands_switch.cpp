// SPDX-License-Identifier: MIT
// Switching the selected device between its two modes.
#include "net/udps.h"
#include "platform/sys/sys.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "ui/command_timeline.h"
#include "ui/operator_input.h"
#include "ui/orvel_configdlg.h"

void COrvel_configDlg::OnSwitch()
{
    if (m_pUdp == nullptr)
        return;
    UpdateData(true);
    const orvel::DestinationText selected(m_strSelected.ToUtf8());

    if (m_strMode == "Настройка") {
        m_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_TO_APP));
        RunTimeline(orvel::TO_APP_WAIT);
        m_progress.SetPos(0);
        // The window shows the application-mode state without waiting for the
        // device: a configuration of our own.
        ShowDeviceConfig(orvel::DeviceConfig{.modeFlag = orvel::MODE_FLAG_APP});
    } else {
        const std::uint8_t toSettings[1] = {orvel::MSG_APP_TO_SETTINGS};
        m_pUdp->SendAppRequest(selected.c_str(), toSettings, 1);
        RunTimeline(orvel::SETTINGS_POLL);
        m_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
        m_progress.SetPos(0);
    }
    UpdateData(false);
}
