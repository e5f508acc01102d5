// SPDX-License-Identifier: MIT
// The device view: rendering device answers into the window's members and
// list, and the hand-over of those answers from the receive threads.
#include "protocol/can_speed.h"
#include "ui/orvel_configdlg.h"
#include "ui/window_mailbox.h"

namespace {

constexpr int kModeFlag = 16;

QString AddressText(std::uint8_t first, std::uint8_t second, std::uint8_t third, std::uint8_t fourth)
{
    return QString::asprintf("%d.%d.%d.%d", first, second, third, fourth);
}

QString Decimal(std::uint8_t value)
{
    return QString::asprintf("%d", value);
}

QString ApplicationLine(const QString& address)
{
    return address + QString::fromUtf16(SUFFIX_APPLICATION);
}

QString SettingsLine(const QString& address)
{
    return address + QString::fromUtf16(SUFFIX_SETTINGS);
}

}  // namespace

// The window as the target of a coalesced batch.
class COrvel_configDlg::ListTarget : public orvel::RenderTarget {
public:
    explicit ListTarget(COrvel_configDlg& dialog) : m_dialog(dialog) {}

    bool IsListed(const orvel::LineCandidate& line) const override
    {
        const QString address = AddressText(line.address[0], line.address[1], line.address[2], line.address[3]);
        return m_dialog.m_listDevices.ContainsLine(ApplicationLine(address)) ||
               m_dialog.m_listDevices.ContainsLine(SettingsLine(address));
    }
    void AddLine(const orvel::LineCandidate& line) override
    {
        const QString address = AddressText(line.address[0], line.address[1], line.address[2], line.address[3]);
        m_dialog.m_listDevices.AddString(line.isApp ? ApplicationLine(address) : SettingsLine(address));
    }
    void ShowReply(const orvel::ReplyBytes& reply) override
    {
        m_dialog.ShowDeviceConfig(reply.data());
    }
    void SetModeApplication() override
    {
        m_dialog.m_strMode = QStringLiteral("Приложение");
    }
    void RaiseRefresh() override
    {
        m_dialog.m_bRefreshPending = true;
    }

private:
    COrvel_configDlg& m_dialog;
};

void COrvel_configDlg::AddDeviceToList(const std::uint8_t* message, bool isApp)
{
    if (g_pDlg == nullptr)
        return;
    const QString address = isApp ? AddressText(message[5], message[4], message[3], message[2])
                                  : AddressText(message[23], message[22], message[21], message[20]);
    // A line is its address and a 12-character suffix, so the prefix lookup of
    // a whole line is an exact lookup: the list's index answers it in O(1).
    if (m_listDevices.ContainsLine(ApplicationLine(address)) || m_listDevices.ContainsLine(SettingsLine(address)))
        return;
    m_listDevices.AddString(isApp ? ApplicationLine(address) : SettingsLine(address));
    m_strMode = QStringLiteral("Приложение");
    m_bRefreshPending = true;
}

void COrvel_configDlg::ShowDeviceConfig(const std::uint8_t* reply)
{
    if (g_pDlg == nullptr)
        return;
    const std::uint8_t flag = reply[kModeFlag];
    if (flag == 1) {
        m_strInfo = QStringLiteral(
            "В режиме настройки вы можете просмотреть и изменить все отображаемые параметры устройства. Для этого "
            "выполните редактирование и нажмите кнопку 'Установить' соответствующего элемента.\nДля перехода в "
            "операционный режим нажмите кнопку 'Переключить'");
        m_strMode = QStringLiteral("Настройка");
        m_strMac = QString::asprintf("%2x : %2x : %2x : %2x : %2x : %2x", reply[1], reply[2], reply[3], reply[4],
                                     reply[5], reply[6]);
        for (int i = 0; i < 6; ++i)
            m_strNewMac[i] = QString::asprintf("%2x", reply[1 + i]);
        m_strIp = AddressText(reply[23], reply[22], reply[21], reply[20]);
        for (int i = 0; i < 4; ++i)
            m_strNewIp[i] = Decimal(reply[23 - i]);
        m_strMask = AddressText(reply[10], reply[9], reply[8], reply[7]);
        for (int i = 0; i < 4; ++i)
            m_strNewMask[i] = Decimal(reply[10 - i]);
        m_strGateway = AddressText(reply[14], reply[13], reply[12], reply[11]);
        for (int i = 0; i < 4; ++i)
            m_strNewGateway[i] = Decimal(reply[14 - i]);
        const std::string_view speed = orvel::CanSpeedText(reply[15]);
        m_strNewCanSpeed = QString::fromUtf8(speed.data(), static_cast<qsizetype>(speed.size()));
        m_strCanSpeed = m_strNewCanSpeed;
    } else if (flag == 0) {
        m_strInfo = QStringLiteral("В режиме приложения параметры недоступны для просмотра и редактирования. Для "
                                   "перехода в режим настройки нажмите кнопку 'Переключить'");
        m_strMode = QStringLiteral("Приложение");
        const QString none = QStringLiteral("--");
        m_strMac = none;
        for (QString& text : m_strNewMac)
            text = none;
        m_strIp = none;
        m_strMask = none;
        m_strGateway = none;
        for (int i = 0; i < 4; ++i) {
            m_strNewIp[i] = none;
            m_strNewMask[i] = none;
            m_strNewGateway[i] = none;
        }
        m_strNewCanSpeed = none;
        m_strCanSpeed = none;
    }
    m_bRefreshPending = true;
}

void COrvel_configDlg::OnConfigReply(const std::uint8_t* reply)
{
    if (g_pDlg != nullptr)
        AddDeviceToList(reply, false);
    ShowDeviceConfig(reply);
}

void COrvel_configDlg::OnConfigReply(const std::uint8_t* reply, int length)
{
    m_mailbox->OnConfigReply(reply, length);
}

void COrvel_configDlg::OnAppAnnounce(const std::uint8_t* message, int length)
{
    m_mailbox->OnAppAnnounce(message, length);
}

void COrvel_configDlg::ApplyPendingRenderings()
{
    if (m_exchangeDepth > 0) {
        // The batch stays queued (so no new wake-up comes); the exchange posts again.
        m_renderingDeferred = true;
        return;
    }
    const orvel::RenderBatch batch = m_mailbox->Take();
    if (g_pDlg == nullptr)
        return;
    ListTarget target(*this);
    orvel::ApplyBatch(batch, target);
}
