// SPDX-License-Identifier: MIT
// The widget for each kind of template row, as the Qt window makes them.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/dialog/dialog_template.h"

namespace orvel::dialog::qt {

/// Object name of a control's widget: "ctl<id>", labels "label<template index>".
QString ControlObjectName(int id, int templateIndex);

/// A new widget for the row, with the look its styles ask for; the window
/// places it, names it and connects it.
QWidget* MakeControl(const ControlTemplate& control, QWidget* parent);

}  // namespace orvel::dialog::qt
