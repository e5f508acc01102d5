// SPDX-License-Identifier: MIT
// The window backend on Qt Widgets: a QDialog with one widget per template
// row, fixed in size, centred, with a caption and no close box when the
// template's style gives no system menu.
#pragma once

#include <QDialog>
#include <QHash>

#include "platform/dialog/dialog_template.h"
#include "platform/dialog/qt/dialog_units.h"
#include "platform/dialog/window_backend.h"

namespace orvel::dialog::qt {

class QtDialogWindow final : public QDialog, public WindowBackend {
public:
    QtDialogWindow(const DialogTemplate& dialogTemplate, WindowEvents& events);
    ~QtDialogWindow() override;

    /// The widget of control id, or null.
    QWidget* Item(int id) const
    {
        return m_items.value(id, nullptr);
    }
    const DialogUnits& Units() const
    {
        return m_units;
    }

    bool Create() override;
    int RunModal() override;
    void EndModal(int result) override;

    bool HasControl(int id) const override;
    std::u16string GetText(int id) const override;
    void SetText(int id, const std::u16string& text) override;
    void SetEditLimit(int id, int maxChars) override;
    void FocusAndSelect(int id) override;

    int ListCount(int id) const override;
    int ListAdd(int id, const std::u16string& line) override;
    void ListAddMany(int id, std::vector<std::u16string> lines) override;
    int ListDelete(int id, int index) override;
    void ListReset(int id) override;
    int ListGetSelection(int id) const override;
    int ListSetSelection(int id, int index) override;
    bool ListGetText(int id, int index, std::u16string* line) const override;

    void ProgressSetRange(int id, int lower, int upper) override;
    int ProgressSetPos(int id, int position) override;
    int ProgressGetPos(int id) const override;

    bool SetTimer(std::uintptr_t id, unsigned elapseMs) override;
    bool KillTimer(std::uintptr_t id) override;

    void SetIcon(int iconId) override;
    bool IsIconic() const override;

    void Post(std::function<void()> call) override;

    void reject() override;  // Escape

protected:
    void customEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void done(int result) override;

private:
    void CreateControls();
    /// Where the focus ring around control lies; empty for none of ours.
    QRect FocusRingRect(const QWidget* control) const;
    static constexpr int kFocusRingWidth = 2;
    void WrapLabelsBeforeCoveringControls();

    const DialogTemplate& m_template;
    WindowEvents& m_events;
    DialogUnits m_units;
    QHash<int, QWidget*> m_items;
    QHash<int, std::uintptr_t> m_timersByQtId;
    QHash<std::uintptr_t, int> m_qtIdsByTimer;
    bool m_created = false;
    QMetaObject::Connection m_focusRingFollower;
};

}  // namespace orvel::dialog::qt
