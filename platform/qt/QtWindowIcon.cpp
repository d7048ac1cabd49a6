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

#include "platform/qt/QtXcbConnection.h"
#include "platform/x11/XcbUtil.h"

namespace davlo {
namespace {

// The icon's images as _NET_WM_ICON holds them: each image's width, its height and its 0xAARRGGBB pixels,
// row by row, smallest first, made from the PNGs when the program was built. Empty where the program
// holds no such icon, or the words do not add up to whole images.
class IconWords {
  public:
    explicit IconWords(int number) {
        const QResource resource(QStringLiteral(":/davlo/icon/%1").arg(number));
        if (!resource.isValid()) return;
        bytes_ = resource.uncompressedData();
        if (!WholeImages()) bytes_.clear();
    }

    std::size_t size() const { return static_cast<std::size_t>(bytes_.size()) / sizeof(std::uint32_t); }
    const char* data() const { return bytes_.constData(); }
    std::uint32_t Word(std::size_t at) const {
        std::uint32_t word = 0;
        std::memcpy(&word, data() + at * sizeof word, sizeof word);
        return word;
    }
    // The images that fit in mostWords, in words: the largest give way first.
    std::size_t Fitting(std::size_t mostWords) const {
        std::size_t end = 0;
        while (end < size()) {
            const std::size_t next = end + 2 + std::size_t{Word(end)} * Word(end + 1);
            if (next > mostWords) break;
            end = next;
        }
        return end;
    }

  private:
    bool WholeImages() const {
        for (std::size_t at = 0; at < size();) {
            if (size() - at < 2) return false;
            const std::uint64_t pixels = std::uint64_t{Word(at)} * Word(at + 1);
            if (pixels == 0 || pixels > size() - at - 2) return false;
            at += 2 + pixels;
        }
        return true;
    }

    QByteArray bytes_;
};

}  // namespace

bool SetWindowIconFromResources(QWidget& window, int number) {
    const IconWords words(number);
    if (words.size() == 0) return false;
    if (xcb_connection_t* connection = QtXcbConnection()) {
        // A request longer than the server takes would end the whole connection; the request's own six
        // words come on top of the value.
        const std::size_t fit = words.Fitting(xcb_get_maximum_request_length(connection) - 6);
        if (fit == 0) return false;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                            xcb::InternAtom(connection, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(fit), words.data());
        xcb_flush(connection);
        return true;
    }
    QIcon icon;
    for (std::size_t at = 0; at < words.size();) {
        const int width = static_cast<int>(words.Word(at));
        const int height = static_cast<int>(words.Word(at + 1));
        const auto rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            std::memcpy(
                image.scanLine(y),
                words.data() + (at + 2) * sizeof(std::uint32_t) + static_cast<std::size_t>(y) * rowBytes,
                rowBytes);
        }
        icon.addPixmap(QPixmap::fromImage(image));
        at += 2 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    window.setWindowIcon(icon);
    QGuiApplication::setWindowIcon(icon);
    return true;
}

}  // namespace davlo
