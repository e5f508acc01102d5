// SPDX-License-Identifier: MIT
// The main window: its members (the device view), the device list rendering,
// start-up and refresh, the bindings and the routing of its buttons. The
// command sequences live in commands_*.cpp.
#pragma once

#include <cstdint>
#include <functional>

#include <QIcon>
#include <QString>

#include "net/reply_sink.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/list_box.h"
#include "platform/dialog/progress_ctrl.h"
#include "platform/dialog/static_ctrl.h"

namespace orvel {
class UDPs;
class WindowMailbox;
}  // namespace orvel

class COrvel_configDlg : public orvel::dialog::CDialog, public orvel::ReplySink {
public:
    explicit COrvel_configDlg(QWidget* parent = nullptr);
    ~COrvel_configDlg() override;

    /// Makes the transport in window initialisation, with the window's mailbox
    /// as its sink; the default makes a real UDPs. Tests install one that
    /// returns a fake or nullptr (no transport).
    using TransportFactory = std::function<orvel::UDPs*(orvel::ReplySink* sink)>;
    static void SetTransportFactory(TransportFactory factory);

    // The device view, on the window's thread. Each does nothing while no
    // window is published in g_pDlg.
    void AddDeviceToList(const std::uint8_t* message, bool isApp);
    /// Renders a configuration reply (bytes 0..23 are read) into the members.
    void ShowDeviceConfig(const std::uint8_t* reply);
    /// AddDeviceToList(reply, false), then ShowDeviceConfig(reply).
    void OnConfigReply(const std::uint8_t* reply);

    // ReplySink, on the receive threads: the datagram goes to the window's
    // mailbox, which queues it for the window's thread; nothing renders here.
    void OnConfigReply(const std::uint8_t* reply, int length) override;
    void OnAppAnnounce(const std::uint8_t* message, int length) override;

    /// Renders everything the receive threads handed over; runs from the
    /// window's event loop (a queued call) and from the tests. Called inside
    /// an exchange, it leaves the batch queued until the exchange has ended.
    void ApplyPendingRenderings();

    // Command sequences (commands_*.cpp), on the window's thread.
    void OnSearch();
    void OnSelect();
    void OnSwitch();
    void OnSetMac();
    void OnSetNet();
    void OnSetCanSpeed();
    void CommitAndRediscover();

    void OnTimer(UINT_PTR id) override;
    QIcon OnQueryDragIcon() const;

    UINT_PTR m_nTimer = 0;
    QIcon m_hIcon;
    QString m_strMac;
    QString m_strMode;
    orvel::dialog::CStatic m_stcIp;
    QString m_strIp;
    QString m_strMask;
    QString m_strGateway;
    QString m_strNewMac[6];
    QString m_strNewIp[4];
    QString m_strNewMask[4];
    QString m_strNewGateway[4];
    QString m_strCanSpeed;
    QString m_strNewCanSpeed;
    bool m_bRefreshPending = false;
    orvel::dialog::CListBox m_listDevices;
    orvel::dialog::CProgressCtrl m_progress;
    QString m_strInfo;
    QString m_strSelected;
    QString m_strDebugInfo;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(orvel::dialog::CDataExchange* pDX) override;
    bool OnCommand(int id, int notifyCode) override;
    void OnPaint() override;
    void OnEndModal(int result) override;

private:
    class ListTarget;

    /// Queues ApplyPendingRenderings on the window's event loop.
    void PostRenderings();
    /// The settings-mode wait shared by the switch and the commit sequence:
    /// twelve steps of progress, push, 500 ms, presence poll; then 100 %,
    /// push and 100 ms.
    void PollTwelveSteps();

    orvel::WindowMailbox* const m_mailbox;  // outlives the window
    int m_exchangeDepth = 0;                // exchanges running (a tick may nest one)
    bool m_renderingDeferred = false;       // a batch came due inside an exchange
};

/// The published window: set in window initialisation, cleared when the modal
/// run ends. Window's thread only; the receive threads consult the queue.
extern COrvel_configDlg* g_pDlg;
/// The one transport, set once in window initialisation. Window's thread only.
extern orvel::UDPs* g_pUdp;

/// List-line suffixes, 12 characters each.
inline constexpr char16_t SUFFIX_APPLICATION[] = u"  Приложение";
inline constexpr char16_t SUFFIX_SETTINGS[] = u"  Настройка ";
