// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/qt_dialog_window.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimerEvent>

#include "platform/dialog/dialog_ids.h"
#include "platform/dialog/qt/limited_edit.h"
#include "platform/dialog/qt/line_list_model.h"
#include "platform/dialog/qt/posted_call.h"
#include "platform/dialog/qt/qt_control_factory.h"
#include "platform/dialog/qt/qt_icon.h"
#include "platform/dialog/qt/qt_paint_surface.h"
#include "platform/dialog/qt/qt_text.h"
#include "platform/dialog/qt/whole_lines_label.h"

namespace orvel::dialog::qt {

namespace {

Qt::WindowFlags FlagsOf(const DialogTemplate& dialogTemplate)
{
    // An application window is a window of its own with a taskbar button:
    // Qt::Dialog would make it transient for the application, which taskbars
    // leave out.
    Qt::WindowFlags flags = (dialogTemplate.exStyle & EXSTYLE_APPWINDOW) != 0 ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint;
    if ((dialogTemplate.style & STYLE_CAPTION) == STYLE_CAPTION)
        flags |= Qt::WindowTitleHint;
    // Caption buttons come only with a system menu, as on Windows.
    if ((dialogTemplate.style & STYLE_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((dialogTemplate.style & STYLE_MINIMIZEBOX) != 0)
            flags |= Qt::WindowMinimizeButtonHint;
    }
    return flags;
}

// A write while a command blocks the event loop would wait for it: paint now.
void RepaintNow(QWidget* widget)
{
    if (widget->isVisible())
        widget->repaint();
}

}  // namespace

QtDialogWindow::QtDialogWindow(const DialogTemplate& dialogTemplate, WindowEvents& events)
    : QDialog(nullptr, FlagsOf(dialogTemplate)), m_template(dialogTemplate), m_events(events), m_units(DialogFont())
{
    setFont(DialogFont());
    setWindowTitle(QString::fromUtf8(m_template.caption));
    setFixedSize(m_units.ToPixelsX(m_template.width), m_units.ToPixelsY(m_template.height));
    setSizeGripEnabled(false);
    m_focusRingFollower = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        update(FocusRingRect(old));
        update(FocusRingRect(now));
    });
}

QRect QtDialogWindow::FocusRingRect(const QWidget* control) const
{
    if (control == nullptr || control->parentWidget() != this)
        return QRect();
    return control->geometry().adjusted(-kFocusRingWidth, -kFocusRingWidth, kFocusRingWidth, kFocusRingWidth);
}

QtDialogWindow::~QtDialogWindow()
{
    // The children's destruction below moves the focus; this is no window then.
    disconnect(m_focusRingFollower);
}

void QtDialogWindow::CreateControls()
{
    int index = 0;
    // Widgets made in template order: their focus chain is the tab order.
    for (const ControlTemplate& control : m_template.controls) {
        QWidget* widget = MakeControl(control, this);
        widget->setObjectName(ControlObjectName(control.id, index));
        widget->setGeometry(m_units.ToPixels(control.x, control.y, control.width, control.height));
        widget->setFocusPolicy((control.style & STYLE_TABSTOP) != 0 ? Qt::StrongFocus : Qt::NoFocus);
        if (control.accessibleName != nullptr)
            widget->setAccessibleName(QString::fromUtf8(control.accessibleName));
        if (control.id != ID_STATIC)
            m_items.insert(control.id, widget);
        const int id = control.id;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            connect(button, &QPushButton::clicked, this, [this, id] { m_events.OnCommand(id, NOTIFY_CLICKED); });
        } else if (auto* list = qobject_cast<QListView*>(widget)) {
            connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    [this, id] { m_events.OnCommand(id, NOTIFY_SELCHANGE); });
        }
        ++index;
    }
    WrapLabelsBeforeCoveringControls();
    // A label's buddy is what assistive technology reports it as the label of.
    index = 0;
    for (const ControlTemplate& control : m_template.controls) {
        if (control.labelFor != 0) {
            auto* label = findChild<QLabel*>(ControlObjectName(control.id, index), Qt::FindDirectChildrenOnly);
            if (label != nullptr)
                label->setBuddy(Item(control.labelFor));
        }
        ++index;
    }
}

void QtDialogWindow::WrapLabelsBeforeCoveringControls()
{
    // A label's box may reach under a control to its right (the CAN speed
    // label's runs 10 units into its display), which paints over it: the text
    // wraps at that control's edge, so no word of it is hidden.
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* widget : controls) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label == nullptr || label->frameWidth() != 0)
            continue;
        int right = label->geometry().right();
        for (const QWidget* other : controls) {
            const auto* plain = qobject_cast<const QLabel*>(other);
            if (other == label || (plain != nullptr && plain->frameWidth() == 0))
                continue;
            if (other->geometry().intersects(label->geometry()) && other->x() > label->x())
                right = std::min(right, other->x() - 1);
        }
        label->setContentsMargins(0, 0, label->geometry().right() - right, 0);
    }
}

bool QtDialogWindow::Create()
{
    if (m_created)
        return false;
    m_created = true;
    CreateControls();
    if (m_events.OnCreated()) {
        for (const ControlTemplate& control : m_template.controls) {
            if ((control.style & STYLE_TABSTOP) != 0 && control.id != ID_STATIC) {
                Item(control.id)->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    return true;
}

int QtDialogWindow::RunModal()
{
    return exec();  // shows the window centred on the screen
}

void QtDialogWindow::EndModal(int result)
{
    done(result);
}

void QtDialogWindow::done(int result)
{
    m_events.OnEndModal(result);
    QDialog::done(result);
}

// Enter presses the button that has the focus and nothing else: in an edit
// box or the list it runs no command, so a command runs only from its own
// button, whichever of the default-styled buttons that is.
void QtDialogWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);  // Escape: reject()
}

void QtDialogWindow::reject()
{
    m_events.OnCommand(kIdCancel, NOTIFY_CLICKED);
}

bool QtDialogWindow::HasControl(int id) const
{
    return m_items.contains(id);
}

std::u16string QtDialogWindow::GetText(int id) const
{
    const QWidget* widget = Item(id);
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return ToText(edit->text());
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return ToText(label->text());
    return std::u16string();
}

void QtDialogWindow::SetText(int id, const std::u16string& text)
{
    QWidget* widget = Item(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(ToQString(text));
        edit->setCursorPosition(0);  // a text set by the program shows from its start
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (auto* display = dynamic_cast<WholeLinesLabel*>(label))
            display->SetText(ToQString(text));
        else
            label->setText(ToQString(text));
        // A display named after its label tells what it shows as its description.
        if (!label->accessibleName().isEmpty())
            label->setAccessibleDescription(label->text());
    } else {
        return;
    }
    RepaintNow(widget);
}

void QtDialogWindow::SetEditLimit(int id, int maxChars)
{
    if (auto* edit = qobject_cast<LimitedEdit*>(Item(id)))
        edit->SetLimit(maxChars);
}

void QtDialogWindow::FocusAndSelect(int id)
{
    QWidget* widget = Item(id);
    if (widget == nullptr)
        return;
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->selectAll();
}

namespace {

QListView* ListOf(QWidget* widget)
{
    return qobject_cast<QListView*>(widget);
}

LineListModel* ModelOf(QWidget* widget)
{
    const QListView* list = ListOf(widget);
    return list != nullptr ? static_cast<LineListModel*>(list->model()) : nullptr;
}

}  // namespace

int QtDialogWindow::ListCount(int id) const
{
    const LineListModel* model = ModelOf(Item(id));
    return model != nullptr ? model->Count() : LIST_ERROR;
}

int QtDialogWindow::ListAdd(int id, const std::u16string& line)
{
    LineListModel* model = ModelOf(Item(id));
    return model != nullptr ? model->Add(line) : LIST_ERROR;
}

void QtDialogWindow::ListAddMany(int id, std::vector<std::u16string> lines)
{
    if (LineListModel* model = ModelOf(Item(id)))
        model->AddMany(std::move(lines));
}

int QtDialogWindow::ListDelete(int id, int index)
{
    LineListModel* model = ModelOf(Item(id));
    if (model == nullptr || !model->Remove(index))
        return LIST_ERROR;
    return model->Count();
}

void QtDialogWindow::ListReset(int id)
{
    if (LineListModel* model = ModelOf(Item(id)))
        model->Clear();
}

int QtDialogWindow::ListGetSelection(int id) const
{
    const QListView* list = ListOf(Item(id));
    if (list == nullptr)
        return LIST_ERROR;
    const QModelIndex current = list->currentIndex();
    return current.isValid() && list->selectionModel()->isSelected(current) ? current.row() : LIST_ERROR;
}

int QtDialogWindow::ListSetSelection(int id, int index)
{
    QListView* list = ListOf(Item(id));
    if (list == nullptr)
        return LIST_ERROR;
    QItemSelectionModel* selection = list->selectionModel();
    if (index < 0 || index >= list->model()->rowCount()) {
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
        return LIST_ERROR;
    }
    selection->setCurrentIndex(list->model()->index(index, 0), QItemSelectionModel::ClearAndSelect);
    return index;
}

bool QtDialogWindow::ListGetText(int id, int index, std::u16string* line) const
{
    const LineListModel* model = ModelOf(Item(id));
    if (model == nullptr || index < 0 || index >= model->Count())
        return false;
    *line = model->Line(index);
    return true;
}

void QtDialogWindow::ProgressSetRange(int id, int lower, int upper)
{
    if (auto* bar = qobject_cast<QProgressBar*>(Item(id)))
        bar->setRange(lower, upper);
}

int QtDialogWindow::ProgressSetPos(int id, int position)
{
    auto* bar = qobject_cast<QProgressBar*>(Item(id));
    if (bar == nullptr)
        return 0;
    const int previous = bar->value();
    bar->setValue(position);
    RepaintNow(bar);
    return previous;
}

int QtDialogWindow::ProgressGetPos(int id) const
{
    const auto* bar = qobject_cast<const QProgressBar*>(Item(id));
    return bar != nullptr ? bar->value() : 0;
}

bool QtDialogWindow::SetTimer(std::uintptr_t id, unsigned elapseMs)
{
    KillTimer(id);
    const int qtId = startTimer(static_cast<int>(elapseMs));
    if (qtId == 0)
        return false;
    m_timersByQtId.insert(qtId, id);
    m_qtIdsByTimer.insert(id, qtId);
    return true;
}

bool QtDialogWindow::KillTimer(std::uintptr_t id)
{
    const auto found = m_qtIdsByTimer.find(id);
    if (found == m_qtIdsByTimer.end())
        return false;
    killTimer(found.value());
    m_timersByQtId.remove(found.value());
    m_qtIdsByTimer.erase(found);
    return true;
}

void QtDialogWindow::timerEvent(QTimerEvent* event)
{
    const auto found = m_timersByQtId.find(event->timerId());
    if (found == m_timersByQtId.end()) {
        QDialog::timerEvent(event);
        return;
    }
    m_events.OnTimer(found.value());
}

void QtDialogWindow::SetIcon(int iconId)
{
    setWindowIcon(IconFromResource(iconId));  // large and small alike
}

bool QtDialogWindow::IsIconic() const
{
    return isMinimized();
}

void QtDialogWindow::Post(std::function<void()> call)
{
    // Posted events die with the widget, so none runs after the window is gone.
    QCoreApplication::postEvent(this, new PostedCall(std::move(call)));
}

void QtDialogWindow::customEvent(QEvent* event)
{
    if (event->type() == PostedCall::EventType()) {
        static_cast<PostedCall*>(event)->Run();
        return;
    }
    QDialog::customEvent(event);
}

void QtDialogWindow::paintEvent(QPaintEvent* event)
{
    QtPaintSurface surface(*this);
    if (m_events.OnPaint(surface))
        return;
    QDialog::paintEvent(event);
    // The style's own focus marks are faint (on the list about 1.2:1) or
    // look like the default-button frame: a dark ring in the gap around the
    // focused control, over 6:1 against the window's background.
    const QRect ring = FocusRingRect(focusWidget());
    if (ring.isNull())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight).darker(150), kFocusRingWidth, Qt::SolidLine, Qt::SquareCap,
                        Qt::MiterJoin));
    painter.drawRect(QRectF(ring).adjusted(kFocusRingWidth / 2.0, kFocusRingWidth / 2.0, -kFocusRingWidth / 2.0,
                                           -kFocusRingWidth / 2.0));
}

}  // namespace orvel::dialog::qt
