// SPDX-License-Identifier: MIT
// A control member: a handle on one control of a dialog, attached by the
// first exchange (DDX_Control) and used only on the window's thread.
#pragma once

class QWidget;

namespace orvel::dialog {

class CControl {
public:
    CControl() = default;
    virtual ~CControl() = default;
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    /// Attaches once; false when already attached or the widget is not of the
    /// control's kind.
    bool Attach(QWidget* widget);
    bool IsAttached() const
    {
        return m_widget != nullptr;
    }
    QWidget* GetWidget() const
    {
        return m_widget;
    }

protected:
    virtual bool Accepts(QWidget* widget) const = 0;
    virtual void OnAttached() {}

private:
    QWidget* m_widget = nullptr;
};

}  // namespace orvel::dialog
