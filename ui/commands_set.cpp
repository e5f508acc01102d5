// SPDX-License-Identifier: MIT
// The three setting commands and the commit sequence that follows each.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "net/address_readings.h"
#include "net/udps.h"
#include "platform/sys/arp_command.h"
#include "platform/sys/sys.h"
#include "protocol/can_speed.h"
#include "protocol/commit_timeline.h"
#include "protocol/config_packet.h"
#include "ui/command_timeline.h"
#include "ui/operator_input.h"
#include "ui/orvel_configdlg.h"

using orvel::dialog::CString;

namespace {

constexpr char kCaption[] = "Предупреждение";

// Warns about the mode and carries on: the operator may know better than the display.
void BeginSetting(COrvel_configDlg& dlg)
{
    if (dlg.m_strMode != "Настройка")
        dlg.MessageBox("Установка и отображение параметров возможна только в Режиме работы: Настройка", kCaption);
    dlg.UpdateData(true);
}

template <std::size_t N>
std::array<std::uint8_t, N> Converted(const CString (&texts)[N], std::uint8_t (*convert)(std::string_view))
{
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t k = 0; k < N; ++k)
        bytes[k] = convert(texts[k].ToUtf8());
    return bytes;
}

}  // namespace

void COrvel_configDlg::Request(const CString& address, const orvel::ConfigPacket& packet)
{
    m_pUdp->SendRequest(orvel::DestinationText(address.ToUtf8()).c_str(), packet);
}

void COrvel_configDlg::OnSetMac()
{
    if (m_pUdp == nullptr)
        return;
    BeginSetting(*this);
    Request(m_strIp, orvel::MakeSetMacRequest(Converted(m_strNewMac, orvel::MacByte)));
    CommitAndRediscover();
    Request(m_strIp, orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
}

void COrvel_configDlg::OnSetNet()
{
    if (m_pUdp == nullptr)
        return;
    BeginSetting(*this);
    // Only the first octet is checked; 256 reads as 256 here and goes out as 0.
    if (orvel::Atoi(m_strNewIp[0].ToUtf8()) == 0) {
        MessageBox("Недопустимое значение IP адреса. Код ошибки № 01", kCaption);
        return;
    }
    const orvel::ConfigPacket request =
        orvel::MakeSetNetRequest(Converted(m_strNewIp, orvel::OctetByte), Converted(m_strNewMask, orvel::OctetByte),
                                 Converted(m_strNewGateway, orvel::OctetByte));
    // The device answers at its new address, spelt as the operator typed it.
    const std::string typed[4] = {m_strNewIp[0].ToUtf8(), m_strNewIp[1].ToUtf8(), m_strNewIp[2].ToUtf8(),
                                  m_strNewIp[3].ToUtf8()};
    const std::string_view pieces[4] = {typed[0], typed[1], typed[2], typed[3]};
    char newIp[orvel::ADDRESS_TEXT_SIZE];
    orvel::JoinDottedText(pieces, newIp);

    Request(m_strIp, request);
    CommitAndRediscover();
    m_pUdp->SendRequest(newIp, orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
}

void COrvel_configDlg::OnSetCanSpeed()
{
    if (m_pUdp == nullptr)
        return;
    BeginSetting(*this);
    const std::optional<std::uint8_t> code = orvel::CanSpeedCode(m_strNewCanSpeed.ToUtf8());
    if (!code) {
        MessageBox("Скорость не поддерживается.\n Используйте следующие значения: 1000, 800, 500, 250, 100", kCaption);
        return;
    }
    Request(m_strIp, orvel::MakeSetCanSpeedRequest(*code));
    CommitAndRediscover();
    Request(m_strIp, orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
}

void COrvel_configDlg::CommitAndRediscover()
{
    if (m_pUdp == nullptr)
        return;
    for (const orvel::CommitStep step : orvel::WINDOW_COMMIT) {
        switch (step) {
        case orvel::CommitStep::Pause:
            m_os.Sleep(orvel::COMMIT_PAUSE_MS);
            break;
        case orvel::CommitStep::Commit:
            Request(m_strIp, orvel::MakeConfigRequest(orvel::OP_COMMIT));
            break;
        case orvel::CommitStep::ForgetNeighbour:
            if (!ForgetNeighbour())
                return;
            break;
        case orvel::CommitStep::ReadEdits:
            UpdateData(true);
            break;
        }
    }
    RunTimeline(orvel::SETTINGS_POLL);
    m_progress.SetPos(0);
}

bool COrvel_configDlg::ForgetNeighbour()
{
    // The device may come back with a new MAC or address: drop the stale
    // neighbour entry so the next unicast is resolved afresh.
    const int code = m_os.SpawnDetached(orvel::ArpFlushArgv(m_strIp.ToUtf8()));
    if (code == 0)
        return true;
    // Kept word for word on every system, Linux included: what the operator
    // and the logs have always seen when the command could not start.
    char line[64];
    std::snprintf(line, sizeof line, "CreateProcess failed (%d).\n", code);
    m_os.Log(line);
    return false;
}

void COrvel_configDlg::RunTimeline(const orvel::ProgressTimeline& timeline)
{
    for (int i = 0; i < timeline.steps; ++i) {
        if (i == timeline.asksAt)
            AskEveryone();
        for (const orvel::Beat beat : timeline.beats) {
            switch (beat) {
            case orvel::Beat::Progress:
                m_progress.SetPos(i * 100 / timeline.steps);
                break;
            case orvel::Beat::Push:
                UpdateData(false);
                break;
            case orvel::Beat::Wait:
                m_os.Sleep(timeline.stepMs);
                break;
            case orvel::Beat::Poll:
                m_pUdp->SendBroadcastRequest(orvel::MakeConfigRequest(orvel::OP_PRESENCE));
                break;
            }
        }
    }
    if (timeline.endsFull) {
        m_progress.SetPos(100);
        UpdateData(false);
        m_os.Sleep(orvel::SETTLE_MS);
    }
}
