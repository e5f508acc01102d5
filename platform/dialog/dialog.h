// SPDX-License-Identifier: MIT
// A modal dialog built from a template table: fixed size in dialog units,
// centred, a caption without close box or system menu, the window timer,
// and IDCANCEL (button 2 or Escape) ending the run with result 2.
#pragma once

#include <QDialog>
#include <QHash>

#include "dialog_template.h"
#include "dialog_units.h"
#include "win_types.h"

namespace orvel::dialog {

class CDataExchange;

inline constexpr int NOTIFY_CLICKED = 0;
inline constexpr int NOTIFY_SELCHANGE = 1;

/// Object name of a control's widget: "ctl<id>", labels "label<template index>".
QString ControlObjectName(int id, int templateIndex);

class CDialog : public QDialog {
public:
    explicit CDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~CDialog() override;

    /// Creates the window and its controls, runs OnInitDialog, gives the focus
    /// to the first tab stop when it returns true; false if created already.
    bool Create();
    /// Create, show and run the modal loop; returns the end result.
    int DoModal();
    void EndDialog(int result);

    /// FALSE pushes members into controls; TRUE reads them back and returns
    /// false when a length check stopped it.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    QWidget* GetDlgItem(int id) const;
    /// Modal box owned by this window; an empty caption gives the app name.
    int MessageBox(const QString& text, const QString& caption = QString(), UINT type = MB_OK);

    /// Starts (or restarts) window timer id; returns id, 0 on failure.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);

    const DialogTemplate& Template() const
    {
        return m_template;
    }
    const DialogUnits& Units() const
    {
        return m_units;
    }
    bool IsIconic() const
    {
        return isMinimized();
    }

    void reject() override;  // Escape

protected:
    /// Base: the first push exchange. Return true to focus the first tab stop.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnTimer(UINT_PTR id);
    /// A control's notification (NOTIFY_CLICKED for buttons, NOTIFY_SELCHANGE
    /// for lists); base ends the run on IDCANCEL. True when handled.
    virtual bool OnCommand(int id, int notifyCode);
    virtual void OnPaint();
    /// Called when the modal run ends, before the controls go.
    virtual void OnEndModal(int result);

    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void done(int result) override;

private:
    void CreateControls();

    const DialogTemplate& m_template;
    DialogUnits m_units;
    QHash<int, QWidget*> m_items;
    QHash<int, UINT_PTR> m_timersByQtId;
    QHash<UINT_PTR, int> m_qtIdsByTimer;
    bool m_created = false;
    bool m_painting = false;
};

}  // namespace orvel::dialog
