// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/qt_control_factory.h"

#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/dialog/dialog_ids.h"
#include "platform/dialog/qt/limited_edit.h"
#include "platform/dialog/qt/line_list_model.h"
#include "platform/dialog/qt/whole_lines_label.h"

namespace orvel::dialog::qt {

namespace {

// A push button of the template. One with the default-button style is drawn
// as Qt draws a dialog's default button; it takes no part in the dialog's
// default-button logic, so Enter in an edit box presses none of them.
class TemplateButton final : public QPushButton {
public:
    TemplateButton(const QString& text, bool defaultLook, QWidget* parent)
        : QPushButton(text, parent), m_defaultLook(defaultLook)
    {
        // Qt would make the first auto-default button take Enter in every
        // edit; here Enter presses only a button that has the focus.
        setAutoDefault(false);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        if (m_defaultLook)
            option.features |= QStyleOptionButton::DefaultButton;
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    const bool m_defaultLook;
};

}  // namespace

QString ControlObjectName(int id, int templateIndex)
{
    return id == ID_STATIC ? QStringLiteral("label%1").arg(templateIndex) : QStringLiteral("ctl%1").arg(id);
}

QWidget* MakeControl(const ControlTemplate& control, QWidget* parent)
{
    const QString text = QString::fromUtf8(control.text != nullptr ? control.text : "");
    switch (control.controlClass) {
    case ControlClass::Button: {
        return new TemplateButton(text, (control.style & BUTTON_TYPEMASK) == BUTTON_DEFPUSH, parent);
    }
    case ControlClass::Static: {
        // A framed display whose text breaks into lines shows whole ones only.
        const bool wordBreaking = (control.style & STATIC_TYPEMASK) == STATIC_LEFT;
        const bool framed = (control.exStyle & EXSTYLE_CLIENTEDGE) != 0;
        auto* label = control.id != ID_STATIC && wordBreaking && framed ? new WholeLinesLabel(text, parent)
                                                                        : new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap((control.style & STATIC_TYPEMASK) != STATIC_LEFTNOWORDWRAP);
        label->setTextFormat(Qt::PlainText);
        label->setMargin(0);
        // A framed label would indent its text by half an x on the left and
        // at the top, which clips a display's value; the platform's text
        // starts at the inner edge.
        label->setIndent(0);
        if (framed)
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
        auto* list = new QListView(parent);
        list->setModel(new LineListModel(list));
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

}  // namespace orvel::dialog::qt
