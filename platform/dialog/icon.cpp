// SPDX-License-Identifier: MIT
#include "icon.h"

#include <QDir>

namespace orvel::dialog {

// Gathers each PNG in the resource folder named by the id into one icon; a folder without any
// gives a null icon.
QIcon LoadIcon(int resourceId)
{
    QIcon icon;
    const QDir folder(QStringLiteral(":/orvel/icon%1").arg(resourceId));
    for (const QString& file : folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        icon.addFile(folder.filePath(file));
    return icon;
}

}  // namespace orvel::dialog
