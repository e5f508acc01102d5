// SPDX-License-Identifier: MIT
#include "ui/orvel_configdlg.h"

#include <span>

#include "net/udps.h"
#include "platform/dialog/data_exchange.h"
#include "platform/sys/sys.h"
#include "ui/dialog_template_102.h"
#include "ui/resource_ids.h"
#include "ui/window_mailbox.h"

using namespace orvel::dialog;

COrvel_configDlg* g_pDlg = nullptr;
orvel::UDPs* g_pUdp = nullptr;

namespace {

constexpr std::uintptr_t kRefreshTimer = 1;
constexpr unsigned kRefreshPeriodMs = 1000;

// The routing table of the window's controls; paint, drag icon and timer
// reach their handlers through the dialog layer's overrides.
struct Route {
    int notifyCode;
    int id;
    void (COrvel_configDlg::*handler)();  // null: accepted, nothing happens
};

constexpr Route kRoutes[] = {
    {NOTIFY_CLICKED, IDC_BUTTON_SWITCH, &COrvel_configDlg::OnSwitch},
    {NOTIFY_CLICKED, IDC_BUTTON_SET_IP, &COrvel_configDlg::OnSetNet},
    {NOTIFY_CLICKED, IDC_BUTTON_SET_MASK, &COrvel_configDlg::OnSetNet},
    {NOTIFY_CLICKED, IDC_BUTTON_SET_GATEWAY, &COrvel_configDlg::OnSetNet},
    {NOTIFY_CLICKED, IDC_BUTTON_SET_CAN, &COrvel_configDlg::OnSetCanSpeed},
    {NOTIFY_CLICKED, IDC_BUTTON_SET_MAC, &COrvel_configDlg::OnSetMac},
    {NOTIFY_SELCHANGE, IDC_LIST_DEVICES, nullptr},
    {NOTIFY_CLICKED, IDC_BUTTON_SEARCH, &COrvel_configDlg::OnSearch},
    {NOTIFY_CLICKED, IDC_BUTTON_SELECT, &COrvel_configDlg::OnSelect},
};

// A row of edits for the new values: each edit bound to its member and held
// to the same length.
struct EditRow {
    std::span<const int> ids;
    std::span<CString> members;
    int maxChars;
};

constexpr int kMacDigits = 2;    // hexadecimal, one byte
constexpr int kOctetDigits = 3;  // decimal, one octet
constexpr int kCanDigits = 4;    // the speed in kbit/s

void Exchange(CDataExchange* pDX, const EditRow& row)
{
    for (std::size_t i = 0; i < row.ids.size(); ++i) {
        DDX_Text(pDX, row.ids[i], row.members[i]);
        DDV_MaxChars(pDX, row.members[i], row.maxChars);
    }
}

}  // namespace

COrvel_configDlg::COrvel_configDlg(TransportFactory makeTransport, orvel::sys::Sys& os)
    : CDialog(kOrvelConfigTemplate), m_hIcon(LoadIconResource(IDR_MAINFRAME)),
      m_makeTransport(std::move(makeTransport)), m_os(os), m_mailbox(std::make_unique<orvel::WindowMailbox>())
{
}

COrvel_configDlg::~COrvel_configDlg()
{
    m_mailbox->Detach();
    if (g_pDlg == this)
        g_pDlg = nullptr;
    if (g_pUdp == m_pUdp.get())
        g_pUdp = nullptr;
    // The transport's threads are joined here, before the mailbox they call goes.
    m_pUdp.reset();
}

bool COrvel_configDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    SetIcon(m_hIcon.resourceId);  // large and small alike

    g_pDlg = this;
    // The receive threads only post; the batch renders from this thread's loop.
    m_mailbox->Attach([this] { PostRenderings(); });

    // The second start-up after the application's own is kept on purpose:
    // the window checks the sockets again, as it always did, and says so in
    // its own box when they fail here.
    if (!m_os.SocketStartup()) {
        MessageBox("Can't init WinSock by func WSAStartup");
        return true;
    }

    m_pUdp = m_makeTransport ? m_makeTransport(m_mailbox.get()) : nullptr;
    g_pUdp = m_pUdp.get();

    m_strMode = "Отключен";
    m_nTimer = SetTimer(kRefreshTimer, kRefreshPeriodMs);
    m_bRefreshPending = true;
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    m_strInfo = "Выполните поиск устройств нажав на кнопку 'Поиск устройств'. \nДалее выберете "
                "устройство и подключитесь к нему нажав кнопку 'Выбрать'";
    return true;
}

void COrvel_configDlg::PostRenderings()
{
    Post([this] { ApplyPendingRenderings(); });
}

void COrvel_configDlg::DoDataExchange(CDataExchange* pDX)
{
    // The length message of a read-back runs a loop of its own; a batch that
    // comes due there waits for the exchange to end, so the members a command
    // reads afterwards are what the window showed.
    ++m_exchangeDepth;
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STATIC_MAC, m_strMac);
    DDX_Text(pDX, IDC_STATIC_MODE, m_strMode);
    DDX_Control(pDX, IDC_STATIC_IP, m_stcIp);
    DDX_Text(pDX, IDC_STATIC_IP, m_strIp);
    DDX_Text(pDX, IDC_STATIC_MASK, m_strMask);
    DDX_Text(pDX, IDC_STATIC_GATEWAY, m_strGateway);
    const EditRow newValues[] = {
        {IDC_EDIT_MAC, m_strNewMac, kMacDigits},
        {IDC_EDIT_IP, m_strNewIp, kOctetDigits},
        {IDC_EDIT_MASK, m_strNewMask, kOctetDigits},
        {IDC_EDIT_GATEWAY, m_strNewGateway, kOctetDigits},
    };
    for (const EditRow& row : newValues)
        Exchange(pDX, row);
    DDX_Text(pDX, IDC_STATIC_CAN, m_strCanSpeed);
    Exchange(pDX, {std::span(&IDC_EDIT_CAN, 1), std::span(&m_strNewCanSpeed, 1), kCanDigits});
    DDX_Control(pDX, IDC_LIST_DEVICES, m_listDevices);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Text(pDX, IDC_STATIC_INFO, m_strInfo);
    DDX_Text(pDX, IDC_STATIC_DEBUG, m_strDebugInfo);
    if (--m_exchangeDepth == 0 && m_renderingDeferred) {
        m_renderingDeferred = false;
        PostRenderings();
    }
}

bool COrvel_configDlg::OnCommand(int id, int notifyCode)
{
    for (const Route& route : kRoutes) {
        if (route.id == id && route.notifyCode == notifyCode) {
            if (route.handler != nullptr)
                (this->*route.handler)();
            return true;
        }
    }
    return CDialog::OnCommand(id, notifyCode);
}

void COrvel_configDlg::OnTimer(std::uintptr_t id)
{
    // Renderings happen on this thread too, so test, push and lowering are one step.
    if (id == kRefreshTimer && m_bRefreshPending) {
        UpdateData(false);
        m_bRefreshPending = false;
    }
    if (id == kRenderTimer) {
        KillTimer(kRenderTimer);
        ApplyPendingRenderings();
    }
    CDialog::OnTimer(id);
}

void COrvel_configDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    PaintSurface& dc = *PaintContext();
    dc.FillBackground();  // the icon's background
    const int x = (dc.Width() - kStandardIconSize + 1) / 2;
    const int y = (dc.Height() - kStandardIconSize + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon.resourceId);
}

IconHandle COrvel_configDlg::OnQueryDragIcon() const
{
    return m_hIcon;
}

void COrvel_configDlg::OnEndModal(int result)
{
    // From here on whatever the receive threads deliver is dropped.
    m_mailbox->Detach();
    if (g_pDlg == this)
        g_pDlg = nullptr;
    CDialog::OnEndModal(result);
}
