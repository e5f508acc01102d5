// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/qt_icon.h"

#include <QDir>

namespace orvel::dialog::qt {

QIcon IconFromResource(int resourceId)
{
    QIcon icon;
    const QDir folder(QStringLiteral(":/orvel/icon%1").arg(resourceId));
    for (const QString& file : folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        icon.addFile(folder.filePath(file));
    return icon;
}

}  // namespace orvel::dialog::qt
