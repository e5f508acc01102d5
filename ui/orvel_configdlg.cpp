// SPDX-License-Identifier: MIT
#include "ui/orvel_configdlg.h"

#include <QPainter>

#include "net/udps.h"
#include "platform/dialog/data_exchange.h"
#include "platform/dialog/icon.h"
#include "platform/sys/sys.h"
#include "ui/dialog_template_102.h"
#include "ui/resource_ids.h"
#include "ui/window_mailbox.h"

using namespace orvel::dialog;

COrvel_configDlg* g_pDlg = nullptr;
orvel::UDPs* g_pUdp = nullptr;

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshPeriodMs = 1000;

COrvel_configDlg::TransportFactory& Factory()
{
    static COrvel_configDlg::TransportFactory factory = [](orvel::ReplySink* sink) { return new orvel::UDPs(sink); };
    return factory;
}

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

}  // namespace

COrvel_configDlg::COrvel_configDlg(QWidget* parent)
    : CDialog(kOrvelConfigTemplate, parent), m_hIcon(LoadIcon(IDR_MAINFRAME)), m_mailbox(orvel::WindowMailbox::Create())
{
}

COrvel_configDlg::~COrvel_configDlg()
{
    m_mailbox->Detach();
    if (g_pDlg == this)
        g_pDlg = nullptr;
}

void COrvel_configDlg::SetTransportFactory(TransportFactory factory)
{
    Factory() = std::move(factory);
}

BOOL COrvel_configDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    setWindowIcon(m_hIcon);  // large and small alike

    g_pDlg = this;
    // The receive threads only post; the batch renders from this thread's loop.
    m_mailbox->Attach([this] { PostRenderings(); });

    if (!orvel::sys::Current().SocketStartup()) {
        MessageBox(QStringLiteral("Can't init WinSock by func WSAStartup"), QString(), MB_OK);
        return TRUE;
    }

    g_pUdp = Factory() ? Factory()(m_mailbox) : nullptr;

    m_strMode = QStringLiteral("Отключен");
    m_nTimer = SetTimer(kRefreshTimer, kRefreshPeriodMs);
    m_bRefreshPending = true;
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    m_strInfo = QStringLiteral("Выполните поиск устройств нажав на кнопку 'Поиск устройств'. \nДалее выберете "
                               "устройство и подключитесь к нему нажав кнопку 'Выбрать'");
    return TRUE;
}

void COrvel_configDlg::PostRenderings()
{
    QMetaObject::invokeMethod(
        this, [this] { ApplyPendingRenderings(); }, Qt::QueuedConnection);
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
    for (int i = 0; i < 6; ++i) {
        DDX_Text(pDX, IDC_EDIT_MAC[i], m_strNewMac[i]);
        DDV_MaxChars(pDX, m_strNewMac[i], 2);
    }
    for (int i = 0; i < 4; ++i) {
        DDX_Text(pDX, IDC_EDIT_IP[i], m_strNewIp[i]);
        DDV_MaxChars(pDX, m_strNewIp[i], 3);
    }
    for (int i = 0; i < 4; ++i) {
        DDX_Text(pDX, IDC_EDIT_MASK[i], m_strNewMask[i]);
        DDV_MaxChars(pDX, m_strNewMask[i], 3);
    }
    for (int i = 0; i < 4; ++i) {
        DDX_Text(pDX, IDC_EDIT_GATEWAY[i], m_strNewGateway[i]);
        DDV_MaxChars(pDX, m_strNewGateway[i], 3);
    }
    DDX_Text(pDX, IDC_STATIC_CAN, m_strCanSpeed);
    DDX_Text(pDX, IDC_EDIT_CAN, m_strNewCanSpeed);
    DDV_MaxChars(pDX, m_strNewCanSpeed, 4);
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

void COrvel_configDlg::OnTimer(UINT_PTR id)
{
    // Renderings happen on this thread too, so test, push and lowering are one step.
    if (id == kRefreshTimer && m_bRefreshPending) {
        UpdateData(FALSE);
        m_bRefreshPending = false;
    }
    CDialog::OnTimer(id);
}

void COrvel_configDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());  // the icon's background
    const int x = (rect().width() - SM_CXICON + 1) / 2;
    const int y = (rect().height() - SM_CYICON + 1) / 2;
    m_hIcon.paint(&painter, x, y, SM_CXICON, SM_CYICON);
}

QIcon COrvel_configDlg::OnQueryDragIcon() const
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
