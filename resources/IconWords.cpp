// Build-time tool: turns the icon's PNG images into one file of the words that X11's _NET_WM_ICON holds
// (each image's width, height and 0xAARRGGBB pixels, row by row, smallest image first, in this machine's
// byte order), so that the program hands its icon to the window manager without decoding images.
// usage: davlo_icon_words OUTPUT IMAGE...

#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT IMAGE...\n", argv[0]);
        return 2;
    }
    std::vector<QImage> images;
    for (int i = 2; i < argc; ++i) {
        QImage image(QString::fromLocal8Bit(argv[i]));
        if (image.isNull()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
        images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    std::sort(images.begin(), images.end(), [](const QImage& a, const QImage& b) {
        return a.width() * a.height() < b.width() * b.height();
    });
    std::vector<std::uint32_t> words;
    for (const QImage& image : images) {
        words.push_back(static_cast<std::uint32_t>(image.width()));
        words.push_back(static_cast<std::uint32_t>(image.height()));
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            words.insert(words.end(), row, row + image.width());
        }
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    const auto bytes = static_cast<qint64>(words.size() * sizeof(std::uint32_t));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(words.data()), bytes) != bytes) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
