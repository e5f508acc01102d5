// SPDX-License-Identifier: MIT
// Switching the selected device between its two modes.
#include "net/udps.h"
#include "platform/sys/sys.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "ui/operator_input.h"
#include "ui/orvel_configdlg.h"

namespace {

constexpr int kSteps = 12;

}  // namespace

void COrvel_configDlg::OnSwitch()
{
    if (m_pUdp == nullptr)
        return;
    UpdateData(true);
    const orvel::AddressText selected(m_strSelected.ToUtf8());

    if (m_strMode == "Настройка") {
        m_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_TO_APP));
        for (int i = 0; i < kSteps; ++i) {
            m_progress.SetPos(i * 100 / kSteps);
            UpdateData(false);
            m_os.Sleep(500);
        }
        m_progress.SetPos(100);
        UpdateData(false);
        m_os.Sleep(100);
        m_progress.SetPos(0);
        // The window shows the application-mode state without waiting for the
        // device: a configuration of our own whose mode flag is 0.
        ShowDeviceConfig(orvel::DeviceConfig{});
    } else {
        const std::uint8_t toSettings[1] = {orvel::MSG_APP_TO_SETTINGS};
        m_pUdp->SendAppRequest(selected.c_str(), toSettings, 1);
        PollTwelveSteps();
        m_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
        m_progress.SetPos(0);
    }
    UpdateData(false);
}
