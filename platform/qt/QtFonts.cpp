#include "platform/qt/QtFonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace davlo {
namespace {

// Below this a caption would be unreadable: it is cut rather than shrunk further.
constexpr int kSmallestPixels = 6;

// Makes font smaller, a pixel at a time, until fits(font) holds or it reaches the smallest readable size.
template <typename Fits>
QFont Shrunk(QFont font, Fits fits) {
    while (!fits(font) && font.pixelSize() > kSmallestPixels) font.setPixelSize(font.pixelSize() - 1);
    return font;
}

}  // namespace

void RegisterFaceStandIns() {
    // Liberation Sans, Arimo and Nimbus Sans keep Arial's widths, so a time fits the display as designed.
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("Nimbus Sans L")});
}

QFont StockGuiFont() {
    QFont font = QApplication::font();
    font.setPixelSize(kStockGuiFontPixels);
    font.setWeight(QFont::Normal);
    return font;
}

QFont FitCaption(QFont font, const QString& caption, int width) {
    const qreal room = width - 2 * kCaptionMarginPx;
    return Shrunk(std::move(font), [&](const QFont& candidate) {
        return QFontMetricsF(candidate).horizontalAdvance(caption) <= room;
    });
}

QFont FitWidestText(QFont font, const QString& widest, int room) {
    return Shrunk(std::move(font), [&](const QFont& candidate) {
        // One pixel for the caret after the last character.
        return QFontMetricsF(candidate).horizontalAdvance(widest) + 1 <= room;
    });
}

}  // namespace davlo
