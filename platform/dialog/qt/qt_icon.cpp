// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/qt_icon.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QResource>

namespace orvel::dialog::qt {

namespace {

constexpr qint64 kHeaderBytes = 8;

quint32 BigEndianAt(const uchar* bytes)
{
    return quint32{bytes[0]} << 24 | quint32{bytes[1]} << 16 | quint32{bytes[2]} << 8 | quint32{bytes[3]};
}

// An image as icon_pixels wrote it; null when the resource is not one.
QImage ImageOf(const QResource& resource)
{
    const uchar* data = resource.data();
    if (data == nullptr || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() < kHeaderBytes)
        return QImage();
    const quint32 width = BigEndianAt(data);
    const quint32 height = BigEndianAt(data + 4);
    if (width == 0 || height == 0 || width > 1024 || height > 1024 ||
        resource.size() != kHeaderBytes + qint64{width} * height * 4)
        return QImage();
    // The pixels stay where they are: the resource lives as long as the program.
    return QImage(data + kHeaderBytes, static_cast<int>(width), static_cast<int>(height),
                  static_cast<qsizetype>(width) * 4, QImage::Format_RGBA8888_Premultiplied);
}

}  // namespace

QIcon IconFromResource(int resourceId)
{
    QIcon icon;
    const QDir folder(QStringLiteral(":/orvel/icon%1").arg(resourceId));
    // No name filter: a wildcard is matched by a regular expression, whose
    // engine is more than what it spares.
    for (const QString& file : folder.entryList(QDir::Files, QDir::Name)) {
        if (!file.endsWith(QLatin1String(".pixels")))
            continue;
        const QImage image = ImageOf(QResource(folder.filePath(file)));
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace orvel::dialog::qt
