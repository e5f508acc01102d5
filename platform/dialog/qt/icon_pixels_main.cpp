// SPDX-License-Identifier: MIT
// Build step: an icon image as the pixels the window takes as they are,
//   icon_pixels IN.png OUT
// OUT holds the width and the height (4 bytes each, most significant first)
// and then the rows, top first, as premultiplied R, G, B, A bytes. Decoding at
// build time spares the program the image reader, which looks through Qt's
// image format plugins before it reads anything.
#include <QImage>

#include <cstdio>

namespace {

void PutBigEndian(quint32 value, FILE* file)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    std::fwrite(bytes, 1, sizeof bytes, file);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: icon_pixels IN.png OUT\n", stderr);
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "icon_pixels: cannot read %s\n", argv[1]);
        return 1;
    }
    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    PutBigEndian(static_cast<quint32>(image.width()), out);
    PutBigEndian(static_cast<quint32>(image.height()), out);
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
    bool written = true;
    for (int y = 0; y < image.height(); ++y)
        written = written && std::fwrite(image.constScanLine(y), 1, rowBytes, out) == rowBytes;
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
