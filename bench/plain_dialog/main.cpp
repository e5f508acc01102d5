// SPDX-License-Identifier: MIT
// The yardstick for start-up and memory: plain Qt Widgets that build the
// configurator's 65 controls from its template, with the same texts, font,
// geometry and style, shown as one dialog, and nothing else: no sockets,
// threads, icon, timer or dialog layer.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "platform/dialog/qt/dialog_units.h"
#include "ui/dialog_template_102.h"

namespace {

using orvel::dialog::ControlClass;
using orvel::dialog::ControlTemplate;

// Builds one control as a child of parent, which then owns and deletes it. Position and size are
// left to main; a class without a case gives nullptr, which main skips.
QWidget* Make(const ControlTemplate& control, QWidget* parent)
{
    const QString text = QString::fromUtf8(control.text != nullptr ? control.text : "");
    switch (control.controlClass) {
    case ControlClass::Button:
        return new QPushButton(text, parent);
    case ControlClass::Static: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The kind of static is a field inside the style, so it is masked out and compared whole.
        // Every kind but the no-wrap one wraps.
        label->setWordWrap((control.style & orvel::dialog::STATIC_TYPEMASK) != orvel::dialog::STATIC_LEFTNOWORDWRAP);
        // Without this QLabel guesses the format, and text that looks like markup would be
        // rendered as such.
        label->setTextFormat(Qt::PlainText);
        label->setMargin(0);
        if ((control.exStyle & orvel::dialog::EXSTYLE_CLIENTEDGE) != 0)
            label->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        return label;
    }
    case ControlClass::Edit: {
        auto* edit = new QLineEdit(text, parent);
        // QLineEdit has a frame by default, so a template without the border bit has to switch it
        // off.
        edit->setFrame((control.style & orvel::dialog::STYLE_BORDER) != 0);
        return edit;
    }
    case ControlClass::ListBox: {
        auto* list = new QListWidget(parent);
        // Lets the view measure one row and reuse its size for the rest.
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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

int main(int argc, char* argv[])
{
    // Must come before the font and every widget, which need a running application object.
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QFont font = orvel::dialog::qt::DialogFont();
    // Template coordinates are in units derived from the font. The dialog gets the same font and
    // its children inherit it, so text and geometry scale together.
    const orvel::dialog::qt::DialogUnits units(font);
    QDialog dialog;
    dialog.setFont(font);
    dialog.setWindowTitle(QString::fromUtf8(kOrvelConfigTemplate.caption));
    dialog.setFixedSize(units.ToPixelsX(kOrvelConfigTemplate.width), units.ToPixelsY(kOrvelConfigTemplate.height));
    // Qt's default tab order and stacking follow creation order, so the template's sequence
    // decides both.
    for (const ControlTemplate& control : kOrvelConfigTemplate.controls) {
        if (QWidget* widget = Make(control, &dialog))
            widget->setGeometry(units.ToPixels(control.x, control.y, control.width, control.height));
    }
    return dialog.exec();
}
