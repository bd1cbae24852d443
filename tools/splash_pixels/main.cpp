#include <QFile>
#include <QImage>

#include <cstdio>

// Writes a picture as the splash reads it at start: its width and height (32 bits each, in the
// machine's order), then its rows in premultiplied 32-bit ARGB. A start then copies the pixels
// instead of decoding a PNG, which costs it more than a millisecond before its first frame.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s picture.png pixels.argb\n", argv[0]);
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    const quint32 size[2] = {quint32(image.width()), quint32(image.height())};
    bool written = out.write(reinterpret_cast<const char*>(size), sizeof size) == qint64(sizeof size);
    const qint64 rowBytes = qint64(image.width()) * 4;
    for (int y = 0; written && y < image.height(); ++y)
        written = out.write(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes) == rowBytes;
    if (!written || !out.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
