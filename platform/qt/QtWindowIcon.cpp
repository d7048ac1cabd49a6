#include "platform/qt/QtWindowIcon.h"

#include <xcb/xcb.h>

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/qt/QtXcbConnection.h"
#include "platform/x11/XcbUtil.h"

namespace davlo {
namespace {

// The icon's images, one file for each size, smallest first.
std::vector<QImage> IconImages(int number) {
    const QDir folder(QStringLiteral(":/davlo/icon/%1").arg(number));
    std::vector<QImage> images;
    // Listed without a name filter: Qt matches a filter as a regular expression, which would load the
    // regular-expression library for the life of the program.
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (!name.endsWith(QLatin1String(".png"))) continue;
        // Told the format, the reader does not load every image plugin to ask which of them reads the file.
        QImageReader reader(folder.filePath(name), "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull()) images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    std::sort(images.begin(), images.end(), [](const QImage& a, const QImage& b) {
        return a.width() * a.height() < b.width() * b.height();
    });
    return images;
}

// _NET_WM_ICON's value: each image as its width, its height and its pixels, 0xAARRGGBB, row by row.
std::vector<uint32_t> NetWmIcon(const std::vector<QImage>& images, std::size_t mostWords) {
    std::vector<uint32_t> value;
    for (const QImage& image : images) {
        const std::size_t words =
            2 + static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
        // A request longer than the server takes would end the whole connection: the largest images give way.
        if (value.size() + words > mostWords) break;
        value.push_back(static_cast<uint32_t>(image.width()));
        value.push_back(static_cast<uint32_t>(image.height()));
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            value.insert(value.end(), row, row + image.width());
        }
    }
    return value;
}

}  // namespace

bool SetWindowIconFromResources(QWidget& window, int number) {
    const std::vector<QImage> images = IconImages(number);
    if (images.empty()) return false;
    if (xcb_connection_t* connection = QtXcbConnection()) {
        // The request's own six words come on top of the value.
        const std::size_t mostWords = xcb_get_maximum_request_length(connection) - 6;
        const std::vector<uint32_t> value = NetWmIcon(images, mostWords);
        if (value.empty()) return false;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                            xcb::InternAtom(connection, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                            static_cast<uint32_t>(value.size()), value.data());
        xcb_flush(connection);
        return true;
    }
    QIcon icon;
    for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
    window.setWindowIcon(icon);
    QGuiApplication::setWindowIcon(icon);
    return true;
}

}  // namespace davlo
