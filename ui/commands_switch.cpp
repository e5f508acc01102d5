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
    if (g_pUdp == nullptr)
        return;
    UpdateData(TRUE);
    const orvel::AddressText selected(m_strSelected.toStdString());
    orvel::sys::Sys& os = orvel::sys::Current();

    if (m_strMode == QStringLiteral("Настройка")) {
        g_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_TO_APP));
        for (int i = 0; i < kSteps; ++i) {
            m_progress.SetPos(i * 100 / kSteps);
            UpdateData(FALSE);
            os.Sleep(500);
        }
        m_progress.SetPos(100);
        UpdateData(FALSE);
        os.Sleep(100);
        m_progress.SetPos(0);
        // The window shows the application-mode state without waiting for the
        // device: a reply of our own whose mode flag (byte 16) is 0.
        const orvel::ConfigPacket appMode{};
        ShowDeviceConfig(appMode.data());
    } else {
        const std::uint8_t toSettings[1] = {orvel::MSG_APP_TO_SETTINGS};
        g_pUdp->SendAppRequest(selected.c_str(), toSettings, 1);
        PollTwelveSteps();
        g_pUdp->SendRequest(selected.c_str(), orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
        m_progress.SetPos(0);
    }
    UpdateData(FALSE);
}
