#include "platform/qt/QtWindowIcon.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QWidget>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/qt/QtXcbConnection.h"
#include "platform/x11/XcbUtil.h"

namespace davlo {
namespace {

// The icon's images as _NET_WM_ICON holds them: each image's width, its height and its 0xAARRGGBB pixels,
// row by row, smallest first, made from the PNGs when the program was built. Empty where the program
// holds no such icon, or the words do not add up to whole images.
std::vector<std::uint32_t> IconWords(int number) {
    const QResource resource(QStringLiteral(":/davlo/icon/%1").arg(number));
    if (!resource.isValid()) return {};
    const QByteArray bytes = resource.uncompressedData();
    std::vector<std::uint32_t> words(static_cast<std::size_t>(bytes.size()) / sizeof(std::uint32_t));
    if (words.empty()) return {};
    std::memcpy(words.data(), bytes.constData(), words.size() * sizeof(std::uint32_t));
    for (std::size_t at = 0; at < words.size();) {
        if (words.size() - at < 2) return {};
        const std::uint64_t pixels = std::uint64_t{words[at]} * words[at + 1];
        if (pixels == 0 || pixels > words.size() - at - 2) return {};
        at += 2 + pixels;
    }
    return words;
}

// The images of the words that fit in mostWords: the largest give way first.
std::size_t WordsThatFit(const std::vector<std::uint32_t>& words, std::size_t mostWords) {
    std::size_t end = 0;
    while (end < words.size()) {
        const std::size_t next = end + 2 + std::size_t{words[end]} * words[end + 1];
        if (next > mostWords) break;
        end = next;
    }
    return end;
}

}  // namespace

bool SetWindowIconFromResources(QWidget& window, int number) {
    const std::vector<std::uint32_t> words = IconWords(number);
    if (words.empty()) return false;
    if (xcb_connection_t* connection = QtXcbConnection()) {
        // A request longer than the server takes would end the whole connection; the request's own six
        // words come on top of the value.
        const std::size_t fit = WordsThatFit(words, xcb_get_maximum_request_length(connection) - 6);
        if (fit == 0) return false;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                            xcb::InternAtom(connection, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(fit), words.data());
        xcb_flush(connection);
        return true;
    }
    QIcon icon;
    for (std::size_t at = 0; at < words.size();) {
        const int width = static_cast<int>(words[at]);
        const int height = static_cast<int>(words[at + 1]);
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            std::memcpy(image.scanLine(y),
                        words.data() + at + 2 + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                        static_cast<std::size_t>(width) * sizeof(std::uint32_t));
        }
        icon.addPixmap(QPixmap::fromImage(image));
        at += 2 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    window.setWindowIcon(icon);
    QGuiApplication::setWindowIcon(icon);
    return true;
}

}  // namespace davlo
