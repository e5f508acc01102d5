// SPDX-License-Identifier: MIT
// The three setting commands and the commit sequence that follows each.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "net/udps.h"
#include "platform/sys/sys.h"
#include "protocol/can_speed.h"
#include "protocol/config_packet.h"
#include "platform/sys/arp_command.h"
#include "ui/operator_input.h"
#include "ui/orvel_configdlg.h"

using orvel::dialog::CString;

namespace {

constexpr int kSteps = 12;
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
    m_pUdp->SendRequest(orvel::AddressText(address.ToUtf8()).c_str(), packet);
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
    if (orvel::DecimalValue(m_strNewIp[0].ToUtf8()) == 0) {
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
    m_os.Sleep(1000);
    Request(m_strIp, orvel::MakeConfigRequest(orvel::OP_COMMIT));
    m_os.Sleep(1000);

    // The device may come back with a new MAC or address: drop the stale
    // neighbour entry so the next unicast is resolved afresh.
    const int code = m_os.SpawnDetached(orvel::ArpFlushArgv(m_strIp.ToUtf8()));
    if (code != 0) {
        char line[64];
        std::snprintf(line, sizeof line, "CreateProcess failed (%d).\n", code);
        m_os.Log(line);
        return;
    }
    m_os.Sleep(1000);
    UpdateData(true);
    Request(m_strIp, orvel::MakeConfigRequest(orvel::OP_COMMIT));
    PollTwelveSteps();
    m_progress.SetPos(0);
}

void COrvel_configDlg::PollTwelveSteps()
{
    for (int i = 0; i < kSteps; ++i) {
        m_progress.SetPos(i * 100 / kSteps);
        UpdateData(false);
        m_os.Sleep(500);
        m_pUdp->SendBroadcastRequest(orvel::MakeConfigRequest(orvel::OP_PRESENCE));
    }
    m_progress.SetPos(100);
    UpdateData(false);
    m_os.Sleep(100);
}
