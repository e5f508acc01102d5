// SPDX-License-Identifier: MIT
// The three setting commands and the commit sequence that follows each.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "net/udps.h"
#include "platform/sys/sys.h"
#include "protocol/can_speed.h"
#include "protocol/config_packet.h"
#include "ui/arp_command.h"
#include "ui/operator_input.h"
#include "ui/orvel_configdlg.h"

namespace {

constexpr int kSteps = 12;

QString Caption()
{
    return QStringLiteral("Предупреждение");
}

// Warns about the mode and carries on: the operator may know better than the display.
void BeginSetting(COrvel_configDlg& dlg)
{
    if (dlg.m_strMode != QStringLiteral("Настройка"))
        dlg.MessageBox(QStringLiteral("Установка и отображение параметров возможна только в Режиме работы: Настройка"),
                       Caption(), MB_OK);
    dlg.UpdateData(TRUE);
}

void Request(const QString& address, const orvel::ConfigPacket& packet)
{
    g_pUdp->SendRequest(orvel::AddressText(address.toStdString()).c_str(), packet);
}

template <std::size_t N>
std::array<std::uint8_t, N> Converted(const QString (&texts)[N], std::uint8_t (*convert)(std::string_view))
{
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t k = 0; k < N; ++k)
        bytes[k] = convert(texts[k].toStdString());
    return bytes;
}

}  // namespace

void COrvel_configDlg::OnSetMac()
{
    if (g_pUdp == nullptr)
        return;
    BeginSetting(*this);
    Request(m_strIp, orvel::MakeSetMacRequest(Converted(m_strNewMac, orvel::MacByte)));
    CommitAndRediscover();
    Request(m_strIp, orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
}

void COrvel_configDlg::OnSetNet()
{
    if (g_pUdp == nullptr)
        return;
    BeginSetting(*this);
    // Only the first octet is checked; 256 reads as 256 here and goes out as 0.
    if (orvel::DecimalValue(m_strNewIp[0].toStdString()) == 0) {
        MessageBox(QStringLiteral("Недопустимое значение IP адреса. Код ошибки № 01"), Caption(), MB_OK);
        return;
    }
    const orvel::ConfigPacket request =
        orvel::MakeSetNetRequest(Converted(m_strNewIp, orvel::OctetByte), Converted(m_strNewMask, orvel::OctetByte),
                                 Converted(m_strNewGateway, orvel::OctetByte));
    // The device answers at its new address, spelt as the operator typed it.
    const std::string typed[4] = {m_strNewIp[0].toStdString(), m_strNewIp[1].toStdString(), m_strNewIp[2].toStdString(),
                                  m_strNewIp[3].toStdString()};
    const std::string_view pieces[4] = {typed[0], typed[1], typed[2], typed[3]};
    char newIp[orvel::ADDRESS_TEXT_SIZE];
    orvel::JoinDottedText(pieces, newIp);

    Request(m_strIp, request);
    CommitAndRediscover();
    g_pUdp->SendRequest(newIp, orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
}

void COrvel_configDlg::OnSetCanSpeed()
{
    if (g_pUdp == nullptr)
        return;
    BeginSetting(*this);
    const std::optional<std::uint8_t> code = orvel::CanSpeedCode(m_strNewCanSpeed.toStdString());
    if (!code) {
        MessageBox(
            QStringLiteral("Скорость не поддерживается.\n Используйте следующие значения: 1000, 800, 500, 250, 100"),
            Caption(), MB_OK);
        return;
    }
    Request(m_strIp, orvel::MakeSetCanSpeedRequest(*code));
    CommitAndRediscover();
    Request(m_strIp, orvel::MakeConfigRequest(orvel::OP_GET_CONFIG));
}

void COrvel_configDlg::CommitAndRediscover()
{
    if (g_pUdp == nullptr)
        return;
    orvel::sys::Sys& os = orvel::sys::Current();
    os.Sleep(1000);
    Request(m_strIp, orvel::MakeConfigRequest(orvel::OP_COMMIT));
    os.Sleep(1000);

    // The device may come back with a new MAC or address: drop the stale
    // neighbour entry so the next unicast is resolved afresh.
    const int code = os.SpawnDetached(orvel::ArpFlushArgv(m_strIp.toStdString(), orvel::ArpProgramAvailable()));
    if (code != 0) {
        orvel::sys::LogF("CreateProcess failed (%d).\n", code);
        return;
    }
    os.Sleep(1000);
    UpdateData(TRUE);
    Request(m_strIp, orvel::MakeConfigRequest(orvel::OP_COMMIT));
    PollTwelveSteps();
    m_progress.SetPos(0);
}

void COrvel_configDlg::PollTwelveSteps()
{
    orvel::sys::Sys& os = orvel::sys::Current();
    for (int i = 0; i < kSteps; ++i) {
        m_progress.SetPos(i * 100 / kSteps);
        UpdateData(FALSE);
        os.Sleep(500);
        g_pUdp->SendBroadcastRequest(orvel::MakeConfigRequest(orvel::OP_PRESENCE));
    }
    m_progress.SetPos(100);
    UpdateData(FALSE);
    os.Sleep(100);
}
