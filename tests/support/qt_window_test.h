// SPDX-License-Identifier: MIT
// Qt Test and the window's own texts: comparisons of CString and UTF-8 texts
// with QString and the way failures print them.
#pragma once

#include <QStringList>
#include <QTest>

#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/qt/qt_text.h"
#include "tests/support/widget_access.h"
#include "platform/dialog/window_string.h"
#include "tests/support/spin_until.h"

namespace orvel::dialog {

/// For QTRY_COMPARE, which compares with == itself.
inline bool operator==(const CString& a, const QString& b)
{
    return qt::ToQString(a) == b;
}

/// How Qt Test prints a CString.
inline char* toString(const CString& text)
{
    return QTest::toString(qt::ToQString(text));
}

}  // namespace orvel::dialog

namespace orvel::test {

/// The dialog's Qt window, shown and active, or null when it is not.
inline QWidget* ShownWindow(const dialog::CDialog& dialog)
{
    QWidget* window = dialog::qt::DialogWidget(dialog);
    if (window == nullptr)
        return nullptr;
    window->show();
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

inline QString Q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

inline QStringList Q(const std::vector<std::string>& utf8)
{
    QStringList list;
    for (const std::string& text : utf8)
        list << Q(text);
    return list;
}

}  // namespace orvel::test

namespace QTest {

inline bool qCompare(const orvel::dialog::CString& t1, const QString& t2, const char* actual, const char* expected,
                     const char* file, int line)
{
    return qCompare(orvel::dialog::qt::ToQString(t1), t2, actual, expected, file, line);
}

inline bool qCompare(const std::string& t1, const QString& t2, const char* actual, const char* expected,
                     const char* file, int line)
{
    return qCompare(QString::fromStdString(t1), t2, actual, expected, file, line);
}

inline bool qCompare(const std::vector<std::string>& t1, const QStringList& t2, const char* actual,
                     const char* expected, const char* file, int line)
{
    return qCompare(orvel::test::Q(t1), t2, actual, expected, file, line);
}

}  // namespace QTest
