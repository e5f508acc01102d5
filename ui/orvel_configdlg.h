// SPDX-License-Identifier: MIT
// The main window: its members (the device view), the device list rendering,
// start-up and refresh, the bindings and the routing of its buttons. The
// command sequences live in commands_*.cpp.
#pragma once

#include <cstdint>
#include <iterator>
#include <functional>
#include <memory>

#include "net/reply_sink.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/icon.h"
#include "platform/dialog/list_box.h"
#include "platform/dialog/progress_ctrl.h"
#include "platform/dialog/static_ctrl.h"
#include "platform/dialog/window_string.h"
#include "protocol/config_packet.h"

namespace orvel {
struct ProgressTimeline;
class UDPs;
class WindowMailbox;
namespace sys {
class Sys;
}
}  // namespace orvel

class COrvel_configDlg : public orvel::dialog::CDialog, public orvel::ReplySink {
public:
    /// Makes the transport in window initialisation, with the window's mailbox
    /// as its sink; may return nullptr (no transport). The window owns what it
    /// returns and destroys it before the mailbox.
    using TransportFactory = std::function<std::unique_ptr<orvel::UDPs>(orvel::ReplySink* sink)>;

    /// The window sleeps, starts the ARP command and logs through os.
    COrvel_configDlg(TransportFactory makeTransport, orvel::sys::Sys& os);
    ~COrvel_configDlg() override;

    // The device view, on the window's thread. Each does nothing while no
    // window is published in g_pDlg.
    void AddDeviceToList(const std::uint8_t* message, bool isApp);
    /// Renders a decoded configuration reply into the members.
    void ShowDeviceConfig(const orvel::DeviceConfig& config);
    /// AddDeviceToList(reply, false), then ShowDeviceConfig of the decoded reply.
    void OnConfigReply(const std::uint8_t* reply);

    // ReplySink, on the receive threads: the datagram goes to the window's
    // mailbox, which queues it for the window's thread; nothing renders here.
    void OnConfigDatagram(const std::uint8_t* reply, int length) override;
    void OnAppAnnounce(const std::uint8_t* message, int length) override;

    /// Renders everything the receive threads handed over; runs from the
    /// window's event loop (a queued call) and from the tests. Called inside
    /// an exchange, it leaves the batch queued until the exchange has ended.
    void ApplyPendingRenderings();
    /// Whether answers wait that ApplyPendingRenderings left for a later turn
    /// (it renders a bounded slice per call).
    bool RenderingsWaiting() const;

    // Command sequences (commands_*.cpp), on the window's thread.
    void OnSearch();
    void OnSelect();
    void OnSwitch();
    void OnSetMac();
    void OnSetNet();
    void OnSetCanSpeed();
    void CommitAndRediscover();

    void OnTimer(std::uintptr_t id) override;
    orvel::dialog::IconHandle OnQueryDragIcon() const;

    std::uintptr_t m_nTimer = 0;
    orvel::dialog::IconHandle m_hIcon;
    orvel::dialog::CString m_strMac;
    orvel::dialog::CString m_strMode;
    orvel::dialog::CStatic m_stcIp;
    orvel::dialog::CString m_strIp;
    orvel::dialog::CString m_strMask;
    orvel::dialog::CString m_strGateway;
    orvel::dialog::CString m_strNewMac[6];
    orvel::dialog::CString m_strNewIp[4];
    orvel::dialog::CString m_strNewMask[4];
    orvel::dialog::CString m_strNewGateway[4];
    orvel::dialog::CString m_strCanSpeed;
    orvel::dialog::CString m_strNewCanSpeed;
    bool m_bRefreshPending = false;
    orvel::dialog::CListBox m_listDevices;
    orvel::dialog::CProgressCtrl m_progress;
    orvel::dialog::CString m_strInfo;
    orvel::dialog::CString m_strSelected;
    orvel::dialog::CString m_strDebugInfo;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(orvel::dialog::CDataExchange* pDX) override;
    bool OnCommand(int id, int notifyCode) override;
    void OnPaint() override;
    void OnEndModal(int result) override;

private:
    class ListTarget;

    /// The window timer that looks for more answers while a flood goes on.
    static constexpr std::uintptr_t kRenderTimer = 2;

    /// Queues ApplyPendingRenderings on the window's event loop.
    void PostRenderings();
    /// The search's two broadcasts: the configuration query and the discovery.
    void AskEveryone();
    /// Plays one of the progress timelines of command_timeline.h.
    void RunTimeline(const orvel::ProgressTimeline& timeline);
    /// Starts the ARP command for the shown address; false (logged) when it
    /// could not start.
    bool ForgetNeighbour();
    /// A unicast settings-mode request to the address text shown in a member.
    void Request(const orvel::dialog::CString& address, const orvel::ConfigPacket& packet);

    const TransportFactory m_makeTransport;
    orvel::sys::Sys& m_os;
    const std::unique_ptr<orvel::WindowMailbox> m_mailbox;  // the transport's sink: declared before it, outlives it
    std::unique_ptr<orvel::UDPs> m_pUdp;                    // made in initialisation, published in g_pUdp
    int m_exchangeDepth = 0;                                // exchanges running (a tick may nest one)
    bool m_renderingDeferred = false;                       // a batch came due inside an exchange
};

/// The published window: set in window initialisation, cleared when the modal
/// run ends. Window's thread only; the receive threads consult the queue.
extern COrvel_configDlg* g_pDlg;
/// The one transport, published once in window initialisation and cleared
/// when the window that made it goes; the window itself uses its own.
/// Window's thread only.
extern orvel::UDPs* g_pUdp;

/// List-line suffixes, SUFFIX_LENGTH characters each.
inline constexpr char16_t SUFFIX_APPLICATION[] = u"  Приложение";
inline constexpr char16_t SUFFIX_SETTINGS[] = u"  Настройка ";
inline constexpr int SUFFIX_LENGTH = 12;
static_assert(std::size(SUFFIX_APPLICATION) == SUFFIX_LENGTH + 1 && std::size(SUFFIX_SETTINGS) == SUFFIX_LENGTH + 1);
/// The first letter of the mode word: where the two suffixes differ.
inline constexpr int SUFFIX_MODE_LETTER = 2;
static_assert(SUFFIX_APPLICATION[SUFFIX_MODE_LETTER] != SUFFIX_SETTINGS[SUFFIX_MODE_LETTER]);
