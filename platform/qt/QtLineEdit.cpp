#include "platform/qt/QtLineEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "platform/qt/QtXcbConnection.h"
#include "platform/x11/WindowImagePut.h"

namespace davlo {
namespace {

// The room QLineEdit leaves between its contents rectangle and its line of text.
constexpr int kHorizontalMargin = 2;
// The characters of running times; any other text is set as any text.
constexpr char kRunningCharacters[] = "0123456789:.";

bool IsWhole(double value) { return std::abs(value - std::round(value)) < 1e-9; }

int In64ths(qreal pixels) { return static_cast<int>(std::lround(pixels * 64)); }

// The whole numbers below and above, for the few sums of each update: without the maths library's calls,
// whose pages the running display would otherwise keep resident.
int Below(qreal value) {
    const int whole = static_cast<int>(value);
    return value < whole ? whole - 1 : whole;
}
int Above(qreal value) {
    const int whole = static_cast<int>(value);
    return value > whole ? whole + 1 : whole;
}

// Texts that hold every running character, to compare the cheap picture with the line edit's own.
const QString kLooks[] = {QStringLiteral("01:23:45.67"), QStringLiteral("89:01:23.45")};

}  // namespace

QtLineEdit::QtLineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) { slotOf_.fill(-1); }

QtLineEdit::~QtLineEdit() = default;

bool QtLineEdit::event(QEvent* event) {
    // Whatever happens to the box may change whether and how it can be drawn the cheap way; nothing
    // happens to it while times run, unless the user or the desktop does something.
    settled_ = false;
    switch (event->type()) {
        // Whatever may read, edit or select the text, or show it otherwise, gets the line edit's own.
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::InputMethodQuery:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::ContextMenu:
        case QEvent::Wheel:
            HandTextToLineEdit();
            break;
        case QEvent::FontChange:
            glyphsReady_ = false;
            HandTextToLineEdit();
            break;
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::Hide:
            HandTextToLineEdit();
            break;
        default:
            break;
    }
    return QLineEdit::event(event);
}

int QtLineEdit::TextRoom() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width() -
           2 * kHorizontalMargin;
}

void QtLineEdit::ShowText(const QString& text) {
    cheap_ = false;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setText(text);
}

void QtLineEdit::HandTextToLineEdit() {
    if (!cheap_) return;
    ShowText(shown_);
}

void QtLineEdit::ShowRunningText(const QString& text) {
    shownX_.assign(x_.begin(), x_.end());
    if (!CanDrawCheaply(text) || !PlaceGlyphs(text)) {
        ShowText(text);
        return;
    }
    // Only the ink of the characters that changed, or moved, is drawn anew (what was there and what comes):
    // the others keep their glyphs and their places, the frame stays as it is.
    QRect changed = rect();
    if (cheap_ && !frameRebuilt_) {
        changed = QRect();
        for (qsizetype i = 0; i < std::max(text.size(), shown_.size()); ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (i < text.size() && i < shown_.size() && text[i] == shown_[i] && x_[at] == shownX_[at])
                continue;
            if (i < shown_.size()) changed |= InkOf(shown_[i], shownX_[at]);
            if (i < text.size()) changed |= InkOf(text[i], x_[at]);
        }
        changed &= textClip_;
        if (changed.isEmpty()) return;
    }
    frameRebuilt_ = false;
    shown_ = text;
    if (!checked_) {
        // Before the first cheap picture is shown: it must be the line edit's own, or it is never used.
        checked_ = true;
        usable_ = LooksAsTheLineEditDraws(text);
        if (!usable_) {
            ShowText(text);
            return;
        }
    }
    cheap_ = true;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    DrawNow(changed);
}

bool QtLineEdit::LooksAsTheLineEditDraws(const QString& text) {
    const auto look = [this] { return window()->grab(geometry()).toImage(); };
    bool same = true;
    for (const QString& sample : {kLooks[0], kLooks[1], text}) {
        if (!PlaceGlyphs(sample)) continue;  // A sample too wide for the box.
        cheap_ = false;
        setText(sample);
        const QImage own = look();
        cheap_ = true;
        same = same && own == look();
    }
    // The line edit holds the shown text again, for whatever reads it before the cheap way ends.
    cheap_ = false;
    setText(text);
    PlaceGlyphs(text);
    return same;
}

bool QtLineEdit::CanDrawCheaply(const QString& text) {
    if (!usable_ || text.isEmpty() || hasFocus() || !isVisible() || QAccessible::isActive()) return false;
    if (settled_) return true;
    // Only the plain line edit is drawn this way: left-aligned, without margins, mask, placeholder, style
    // sheet or side widgets, left to right.
    if (echoMode() != QLineEdit::Normal || alignment() != (Qt::AlignLeft | Qt::AlignVCenter) ||
        !textMargins().isNull() || !inputMask().isEmpty() || isClearButtonEnabled() || !actions().isEmpty() ||
        layoutDirection() != Qt::LeftToRight || !styleSheet().isEmpty() || !qApp->styleSheet().isEmpty()) {
        return false;
    }
    // A cached picture is copied pixel for pixel only where the box sits on whole device pixels.
    const double ratio = devicePixelRatioF();
    const QPoint place = mapTo(window(), QPoint(0, 0));
    if (!IsWhole(place.x() * ratio) || !IsWhole(place.y() * ratio) || !IsWhole(width() * ratio) ||
        !IsWhole(height() * ratio)) {
        return false;
    }
    if (!PrepareFrame() || (!glyphsReady_ && !PrepareGlyphs())) return false;
    const QFontMetrics metrics = fontMetrics();
    const int top = textClip_.y() + (textClip_.height() - metrics.height() + 1) / 2;
    const QPoint origin(textClip_.x() + kHorizontalMargin,
                        top - (static_cast<int>(std::lround(ascent_)) - metrics.ascent()));
    if (origin != textOrigin_) frameRebuilt_ = true;  // The whole box is drawn anew.
    textOrigin_ = origin;
    settled_ = true;
    return true;
}

namespace {

// A text laid out on one line as the line edit lays out its text.
struct LaidOut {
    LaidOut(const QString& text, const QFont& font) : layout(text, font) {
        QTextOption option;
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        layout.endLayout();
    }
    QTextLayout layout;
    QTextLine line;
};

}  // namespace

bool QtLineEdit::PrepareGlyphs() {
    // Every pair of running characters side by side, laid out as the line edit lays out its text. Where
    // each character is one glyph, the same whatever its neighbours, in one font, and each pair sets its
    // characters the same distance apart wherever it stands (kerning goes by pairs: Arial's "11" is
    // kerned), a running text can be put together from the characters' glyphs and the pairs' distances
    // without being laid out again. The last character takes its own advance, as when it stands alone.
    const std::string_view characters(kRunningCharacters);
    static_assert(std::size(kRunningCharacters) - 1 == kSlots);
    std::array<signed char, 128> slotOf;
    slotOf.fill(-1);
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        slotOf[static_cast<unsigned char>(characters[slot])] = static_cast<signed char>(slot);
    }
    QString pairs;
    for (const char a : characters) {
        for (const char b : characters) {
            pairs += QLatin1Char(a);
            pairs += QLatin1Char(b);
        }
    }
    const LaidOut laidOut(pairs, font());
    if (!laidOut.line.isValid()) return false;
    const QList<QGlyphRun> runs = laidOut.line.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != pairs.size()) return false;
    const QList<quint32> indexes = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    const auto slotAt = [&](qsizetype i) { return static_cast<std::size_t>(slotOf[pairs[i].unicode()]); };

    std::array<Glyph, kSlots> glyphs{};
    std::array<bool, kSlots> seen{};
    std::array<std::array<bool, kSlots>, kSlots> measured{};
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        Glyph& glyph = glyphs[slotAt(i)];
        if (positions[i].y() != positions[0].y() || (seen[slotAt(i)] && glyph.index != indexes[i]))
            return false;
        seen[slotAt(i)] = true;
        glyph.index = indexes[i];
        if (i + 1 == pairs.size()) break;
        const int distance = In64ths(positions[i + 1].x()) - In64ths(positions[i].x());
        bool& known = measured[slotAt(i)][slotAt(i + 1)];
        if (known && glyph.toNext[slotAt(i + 1)] != distance) return false;
        known = true;
        glyph.toNext[slotAt(i + 1)] = distance;
    }
    const QFontMetricsF metrics(font(), this);
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        const LaidOut alone(QString(QLatin1Char(characters[slot])), font());
        if (!alone.line.isValid()) return false;
        glyphs[slot].toEnd = In64ths(alone.line.naturalTextWidth());
        // Where the glyph's ink may lie around its origin on the baseline: what a change of it repaints.
        glyphs[slot].ink = metrics.boundingRect(QLatin1Char(characters[slot]));
    }
    // The pairs' own end agrees.
    const qsizetype last = pairs.size() - 1;
    if (In64ths(laidOut.line.naturalTextWidth()) - In64ths(positions[last].x()) !=
        glyphs[slotAt(last)].toEnd) {
        return false;
    }
    slotOf_ = slotOf;
    glyphs_ = glyphs;
    baseline_ = positions[0].y() - laidOut.line.y();
    ascent_ = laidOut.line.ascent();
    run_ = QGlyphRun();
    run_.setRawFont(runs[0].rawFont());
    glyphsReady_ = true;
    checked_ = false;  // A new font is compared anew.
    return true;
}

QRect QtLineEdit::InkOf(QChar c, int x) const {
    // A pixel more on each side for the antialiased edges, and for the rounding of the glyph's outline to
    // the pixels at the window's scale.
    const QRectF& ink = glyphs_[static_cast<std::size_t>(slotOf_[c.unicode()])].ink;
    const QPointF at = QPointF(textOrigin_) + QPointF(x / 64.0, baseline_);
    return QRect(QPoint(Below(at.x() + ink.left()) - 1, Below(at.y() + ink.top()) - 1),
                 QPoint(Above(at.x() + ink.right()) + 1, Above(at.y() + ink.bottom()) + 1));
}

bool QtLineEdit::PlaceGlyphs(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= slotOf_.size() || slotOf_[c.unicode()] < 0) return false;
    }
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    x_.clear();
    int x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Glyph& glyph = glyphs_[static_cast<std::size_t>(slotOf_[text[i].unicode()])];
        indexes.append(glyph.index);
        positions.append(QPointF(x / 64.0, baseline_));
        x_.push_back(x);
        x += i + 1 < text.size() ? glyph.toNext[static_cast<std::size_t>(slotOf_[text[i + 1].unicode()])]
                                 : glyph.toEnd;
    }
    x_.push_back(x);
    // The line edit scrolls a text that leaves no room for its caret: such a text is not drawn cheaply.
    if ((x + 32) / 64 + 1 > textClip_.width() - 2 * kHorizontalMargin) return false;
    run_.setGlyphIndexes(indexes);
    run_.setPositions(positions);
    return true;
}

bool QtLineEdit::PrepareFrame() {
    QWidget* parent = parentWidget();
    if (!parent) return false;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const double ratio = devicePixelRatioF();
    const qint64 key[4] = {(static_cast<qint64>(width()) << 32) | height(), std::llround(ratio * 1000),
                           palette().cacheKey() ^ (parent->palette().cacheKey() << 1),
                           static_cast<qint64>(option.state)};
    if (!frame_.isNull() && std::equal(std::begin(key), std::end(key), std::begin(frameKey_))) return true;

    // The window's background under the box, as the window paints it, and the frame over it.
    QPixmap frame(static_cast<int>(std::lround(width() * ratio)),
                  static_cast<int>(std::lround(height() * ratio)));
    frame.setDevicePixelRatio(ratio);
    parent->render(&frame, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    {
        QPainter painter(&frame);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    }
    frame_ = frame;
    frameRebuilt_ = true;
    std::copy(std::begin(key), std::end(key), std::begin(frameKey_));
    textClip_ = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    glyphsReady_ = false;  // Glyphs are laid out again at the new scale, and compared again.
    return true;
}

void QtLineEdit::paintEvent(QPaintEvent* event) {
    if (cheap_) {
        // The frame's look follows the window's state; if that changed, the line edit paints for itself.
        QStyleOptionFrame option;
        initStyleOption(&option);
        if (static_cast<qint64>(option.state) == frameKey_[3]) {
            QPainter painter(this);
            PaintCheaply(painter, rect());
            return;
        }
        HandTextToLineEdit();
    }
    QLineEdit::paintEvent(event);
}

void QtLineEdit::PaintCheaply(QPainter& painter, const QRect& area) {
    const qreal ratio = frame_.devicePixelRatio();
    painter.drawPixmap(
        QRectF(area), frame_,
        QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
    painter.setClipRect(area & textClip_, Qt::IntersectClip);
    painter.setPen(palette().text().color());
    painter.drawGlyphRun(textOrigin_, run_);
}

void QtLineEdit::DrawNow(const QRect& changed) {
    // Painted through Qt, a running time would wait for the event loop's next pass (one more wake-up), go
    // through the whole of widget painting for a few glyphs, and reach the screen by way of a copy that Qt
    // keeps on the X server: five requests and two drawings there. Its picture is known: it goes straight
    // into the window's backing store, which stays the whole window's picture for Qt, and from there
    // into the window in one request. Wherever the window may not take it so (not shown, being resized,
    // another platform), Qt paints it; where its pixels are of another kind, Qt puts them on the screen.
    static const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    QWidget* top = window();
    QWindow* native = top->windowHandle();
    QBackingStore* store = top->backingStore();
    if (!onX11 || !native || !native->isExposed() || !store || store->size() != top->size()) {
        update(changed);
        return;
    }
    const QRect place = changed.translated(mapTo(top, QPoint(0, 0)));
    store->beginPaint(place);
    QPaintDevice* device = store->paintDevice();
    {
        QPainter painter(device);
        painter.translate(place.topLeft() - changed.topLeft());
        PaintCheaply(painter, changed);
    }
    const bool put =
        device->devType() == QInternal::Image && PutOnScreen(*static_cast<QImage*>(device), place);
    store->endPaint();
    if (!put) store->flush(place, native);
}

bool QtLineEdit::PutOnScreen(const QImage& image, const QRect& place) {
    // The window's 0x00RRGGBB words, as Qt itself sends them to a window of depth 24; for an opaque window
    // Qt paints premultiplied, with every alpha 255.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels =
        QRect(QPoint(Below(place.left() * ratio), Below(place.top() * ratio)),
              QPoint(Above((place.right() + 1) * ratio) - 1, Above((place.bottom() + 1) * ratio) - 1)) &
        QRect(QPoint(0, 0), image.size());
    if (pixels.isEmpty()) return true;
    const auto id = static_cast<xcb_window_t>(window()->winId());
    if (!put_ || put_->Window() != id) put_ = std::make_unique<WindowImagePut>(QtXcbConnection(), id);
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(pixels.y()));
    return put_->Put(row + pixels.x(), static_cast<std::size_t>(image.bytesPerLine()), pixels.x(), pixels.y(),
                     pixels.width(), pixels.height());
}

}  // namespace davlo
