// SPDX-License-Identifier: MIT
// The device view: rendering device answers into the window's members and
// list, and the hand-over of those answers from the receive threads.
#include "net/address_readings.h"
#include "protocol/app_messages.h"
#include "protocol/can_speed.h"
#include "ui/orvel_configdlg.h"
#include "ui/window_mailbox.h"

using orvel::dialog::CString;

namespace {

// Arrivals rendered in one turn of the event loop: a few milliseconds' work.
constexpr std::size_t kRenderSlice = 2048;
constexpr unsigned kRenderPollMs = 2;

CString ShownAddress(const orvel::Octets& address)
{
    return CString::FromUtf8(orvel::FormatIpv4(address));
}

CString Decimal(std::uint8_t value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

CString ApplicationLine(const CString& address)
{
    return address + SUFFIX_APPLICATION;
}

CString SettingsLine(const CString& address)
{
    return address + SUFFIX_SETTINGS;
}

}  // namespace

// The window as the target of a coalesced batch.
class COrvel_configDlg::ListTarget : public orvel::RenderTarget {
public:
    explicit ListTarget(COrvel_configDlg& dialog) : m_dialog(dialog) {}

    bool IsListed(const orvel::LineCandidate& line) const override
    {
        const CString address = ShownAddress(line.address);
        return m_dialog.m_listDevices.ContainsLine(ApplicationLine(address)) ||
               m_dialog.m_listDevices.ContainsLine(SettingsLine(address));
    }
    void AddLine(const orvel::LineCandidate& line) override
    {
        // The batch's addresses are distinct, so no line waiting here is asked for by IsListed.
        const CString address = ShownAddress(line.address);
        m_added.push_back(line.isApp ? ApplicationLine(address) : SettingsLine(address));
    }
    /// The batch's new lines into the list, all at once.
    void Flush()
    {
        m_dialog.m_listDevices.AddStrings(m_added);
        m_added.clear();
    }
    void ShowReply(const orvel::DeviceConfig& reply) override
    {
        m_dialog.ShowDeviceConfig(reply);
    }
    void SetModeApplication() override
    {
        m_dialog.m_strMode = "Приложение";
    }
    void RaiseRefresh() override
    {
        m_dialog.m_bRefreshPending = true;
    }

private:
    COrvel_configDlg& m_dialog;
    std::vector<CString> m_added;
};

void COrvel_configDlg::AddDeviceToList(const std::uint8_t* message, bool isApp)
{
    if (g_pDlg == nullptr)
        return;
    const CString address = ShownAddress(
        isApp ? orvel::DecodeAppAnnounce(message, orvel::APP_ANNOUNCE_MIN_SIZE).ip
              : orvel::DecodeReplyAddress(message, orvel::CONFIG_REPLY_MIN_SIZE).value_or(orvel::Octets{}));
    // A line is its address and a 12-character suffix, so the prefix lookup of
    // a whole line is an exact lookup: the list's index answers it in O(1).
    if (m_listDevices.ContainsLine(ApplicationLine(address)) || m_listDevices.ContainsLine(SettingsLine(address)))
        return;
    m_listDevices.AddString(isApp ? ApplicationLine(address) : SettingsLine(address));
    m_strMode = "Приложение";
    m_bRefreshPending = true;
}

void COrvel_configDlg::ShowDeviceConfig(const orvel::DeviceConfig& config)
{
    if (g_pDlg == nullptr)
        return;
    if (config.modeFlag == orvel::MODE_FLAG_SETTINGS) {
        m_strInfo = "В режиме настройки вы можете просмотреть и изменить все отображаемые параметры устройства. Для "
                    "этого выполните редактирование и нажмите кнопку 'Установить' соответствующего элемента.\nДля "
                    "перехода в операционный режим нажмите кнопку 'Переключить'";
        m_strMode = "Настройка";
        const orvel::MacBytes& mac = config.mac;
        m_strMac.Format("%2x : %2x : %2x : %2x : %2x : %2x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
        for (int i = 0; i < 6; ++i)
            m_strNewMac[i].Format("%2x", mac[static_cast<std::size_t>(i)]);
        m_strIp = ShownAddress(config.ip);
        m_strMask = ShownAddress(config.mask);
        m_strGateway = ShownAddress(config.gateway);
        for (std::size_t i = 0; i < 4; ++i) {
            m_strNewIp[i] = Decimal(config.ip[i]);
            m_strNewMask[i] = Decimal(config.mask[i]);
            m_strNewGateway[i] = Decimal(config.gateway[i]);
        }
        m_strNewCanSpeed = CString::FromUtf8(orvel::CanSpeedText(config.canSpeedCode));
        m_strCanSpeed = m_strNewCanSpeed;
    } else if (config.modeFlag == orvel::MODE_FLAG_APP) {
        m_strInfo = "В режиме приложения параметры недоступны для просмотра и редактирования. Для перехода в режим "
                    "настройки нажмите кнопку 'Переключить'";
        m_strMode = "Приложение";
        const CString none = "--";
        m_strMac = none;
        for (CString& text : m_strNewMac)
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
    ShowDeviceConfig(orvel::DecodeConfigReply(reply, orvel::CONFIG_REPLY_MIN_SIZE).value_or(orvel::DeviceConfig{}));
}

void COrvel_configDlg::OnConfigDatagram(const std::uint8_t* reply, int length)
{
    m_mailbox->OnConfigDatagram(reply, length);
}

void COrvel_configDlg::OnAppAnnounce(const std::uint8_t* message, int length)
{
    m_mailbox->OnAppAnnounce(message, length);
}

bool COrvel_configDlg::RenderingsWaiting() const
{
    return m_mailbox->Waiting();
}

void COrvel_configDlg::ApplyPendingRenderings()
{
    if (m_exchangeDepth > 0) {
        // The batch stays queued (so no new wake-up comes); the exchange posts again.
        m_renderingDeferred = true;
        return;
    }
    const orvel::RenderBatch batch = m_mailbox->Take(kRenderSlice);
    if (batch.arrivals == 0) {
        if (m_mailbox->Rest())
            PostRenderings();
        return;
    }
    // More waiting: the next slice after one turn of the loop (paints and
    // input between slices). Else a look again shortly: in a flood that
    // look finds the next answers, and the receive threads post nothing.
    if (m_mailbox->Waiting())
        PostRenderings();
    else
        SetTimer(kRenderTimer, kRenderPollMs);
    if (g_pDlg == nullptr)
        return;
    ListTarget target(*this);
    orvel::ApplyBatch(batch, target);
    target.Flush();
}
