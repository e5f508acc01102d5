// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QDialog>

// Runs an empty Qt dialog until it closes, without using any application code.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("bare dialog"));
    return dialog.exec();
}
