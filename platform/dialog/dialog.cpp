// SPDX-License-Identifier: MIT
#include "dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>

#include "data_exchange.h"
#include "limited_edit.h"
#include "message_box.h"

namespace orvel::dialog {

QString ControlObjectName(int id, int templateIndex)
{
    return id == ID_STATIC ? QStringLiteral("label%1").arg(templateIndex) : QStringLiteral("ctl%1").arg(id);
}

CDialog::CDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    // A window of its own with a taskbar button: Qt::Dialog would make it
    // transient for the application, which taskbars leave out.
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_template(dialogTemplate),
      m_units(DialogFont())
{
    setFont(DialogFont());
    setWindowTitle(QString::fromUtf8(m_template.caption));
    setFixedSize(m_units.ToPixelsX(m_template.width), m_units.ToPixelsY(m_template.height));
    setSizeGripEnabled(false);
}

CDialog::~CDialog() = default;

namespace {

constexpr const char* kDefaultButtonProperty = "orvelDefaultButton";

QWidget* MakeControl(const ControlTemplate& control, QWidget* parent)
{
    const QString text = QString::fromUtf8(control.text != nullptr ? control.text : "");
    switch (control.controlClass) {
    case ControlClass::Button: {
        auto* button = new QPushButton(text, parent);
        // Qt would make the first auto-default button take Enter in every
        // edit; here Enter presses only a button that has the focus.
        button->setAutoDefault(false);
        button->setProperty(kDefaultButtonProperty, (control.style & BUTTON_TYPEMASK) == BUTTON_DEFPUSH);
        return button;
    }
    case ControlClass::Static: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap((control.style & STATIC_TYPEMASK) != STATIC_LEFTNOWORDWRAP);
        label->setTextFormat(Qt::PlainText);
        label->setMargin(0);
        if ((control.exStyle & EXSTYLE_CLIENTEDGE) != 0)
            label->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        return label;
    }
    case ControlClass::Edit: {
        auto* edit = new LimitedEdit(parent);
        edit->setText(text);
        edit->setFrame((control.style & STYLE_BORDER) != 0);
        edit->setPlaceholderText(QString());
        return edit;
    }
    case ControlClass::ListBox: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy((control.style & STYLE_VSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                              : Qt::ScrollBarAlwaysOff);
        if ((control.style & STYLE_BORDER) == 0)
            list->setFrameShape(QFrame::NoFrame);
        return list;
    }
    case ControlClass::Progress: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    }
    return nullptr;
}

}  // namespace

void CDialog::CreateControls()
{
    int index = 0;
    // Widgets made in template order: their focus chain is the tab order.
    for (const ControlTemplate& control : m_template.controls) {
        QWidget* widget = MakeControl(control, this);
        widget->setObjectName(ControlObjectName(control.id, index));
        widget->setGeometry(m_units.ToPixels(control.x, control.y, control.width, control.height));
        widget->setFocusPolicy((control.style & STYLE_TABSTOP) != 0 ? Qt::StrongFocus : Qt::NoFocus);
        if (control.id != ID_STATIC)
            m_items.insert(control.id, widget);
        const int id = control.id;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id, NOTIFY_CLICKED); });
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            connect(list, &QListWidget::itemSelectionChanged, this, [this, id] { OnCommand(id, NOTIFY_SELCHANGE); });
        }
        ++index;
    }
}

bool CDialog::Create()
{
    if (m_created)
        return false;
    m_created = true;
    CreateControls();
    if (OnInitDialog()) {
        for (const ControlTemplate& control : m_template.controls) {
            if ((control.style & STYLE_TABSTOP) != 0 && control.id != ID_STATIC) {
                GetDlgItem(control.id)->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    return true;
}

int CDialog::DoModal()
{
    Create();
    return exec();  // shows the window centred on the screen
}

void CDialog::EndDialog(int result)
{
    done(result);
}

void CDialog::done(int result)
{
    OnEndModal(result);
    QDialog::done(result);
}

void CDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);  // Escape: reject()
}

void CDialog::reject()
{
    OnCommand(IDCANCEL, NOTIFY_CLICKED);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange exchange(this, bSaveAndValidate != FALSE);
    DoDataExchange(&exchange);
    return exchange.Failed() ? FALSE : TRUE;
}

QWidget* CDialog::GetDlgItem(int id) const
{
    return m_items.value(id, nullptr);
}

int CDialog::MessageBox(const QString& text, const QString& caption, UINT type)
{
    return ShowMessageBox(this, text, caption, type);
}

UINT_PTR CDialog::SetTimer(UINT_PTR id, UINT elapseMs)
{
    KillTimer(id);
    const int qtId = startTimer(static_cast<int>(elapseMs));
    if (qtId == 0)
        return 0;
    m_timersByQtId.insert(qtId, id);
    m_qtIdsByTimer.insert(id, qtId);
    return id;
}

BOOL CDialog::KillTimer(UINT_PTR id)
{
    const auto found = m_qtIdsByTimer.find(id);
    if (found == m_qtIdsByTimer.end())
        return FALSE;
    killTimer(found.value());
    m_timersByQtId.remove(found.value());
    m_qtIdsByTimer.erase(found);
    return TRUE;
}

void CDialog::timerEvent(QTimerEvent* event)
{
    const auto found = m_timersByQtId.find(event->timerId());
    if (found == m_timersByQtId.end()) {
        QDialog::timerEvent(event);
        return;
    }
    OnTimer(found.value());
}

void CDialog::paintEvent(QPaintEvent* /*event*/)
{
    OnPaint();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

void CDialog::OnTimer(UINT_PTR /*id*/) {}

bool CDialog::OnCommand(int id, int /*notifyCode*/)
{
    if (id != IDCANCEL)
        return false;
    EndDialog(IDCANCEL);
    return true;
}

void CDialog::OnPaint() {}

void CDialog::OnEndModal(int /*result*/) {}

}  // namespace orvel::dialog
