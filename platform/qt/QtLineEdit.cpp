#include "platform/qt/QtLineEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace davlo {
namespace {

// The room QLineEdit leaves between its contents rectangle and its line of text.
constexpr int kHorizontalMargin = 2;

bool IsWhole(double value) { return std::abs(value - std::round(value)) < 1e-9; }

}  // namespace

QtLineEdit::QtLineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

bool QtLineEdit::event(QEvent* event) {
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
        case QEvent::FontChange:
            withinLine_.clear();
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
    if (!CanDrawCheaply(text)) {
        ShowText(text);
        return;
    }
    layout_.setText(text);
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    layout_.endLayout();
    const QFontMetrics metrics = fontMetrics();
    const int lineWidth = textClip_.width() - 2 * kHorizontalMargin;
    if (!line.isValid() || std::lround(line.naturalTextWidth()) + 1 > lineWidth) {
        ShowText(text);
        return;
    }
    const int top = textClip_.y() + (textClip_.height() - metrics.height() + 1) / 2;
    const QPoint origin = textOrigin_;
    textOrigin_ = QPoint(textClip_.x() + kHorizontalMargin,
                         top - (static_cast<int>(std::lround(line.ascent())) - metrics.ascent()));
    // Only what follows the first changed character is drawn anew, from the start of the character before
    // it, which the new one may touch: the characters in front keep their glyphs and their places.
    QRect changed = rect();
    if (cheap_ && origin == textOrigin_ && !frameRebuilt_) {
        int first = 0;
        while (first < text.size() && first < shown_.size() && text[first] == shown_[first]) ++first;
        if (first == text.size() && first == shown_.size()) return;
        const int left =
            first > 0 ? textOrigin_.x() + static_cast<int>(std::floor(line.cursorToX(first - 1))) - 1 : 0;
        changed = QRect(QPoint(std::max(0, left), 0), rect().bottomRight());
    }
    frameRebuilt_ = false;
    shown_ = text;
    if (!checked_) {
        // Once, before the first cheap picture is shown: it must be the line edit's own, or it is never used.
        checked_ = true;
        cheap_ = false;
        setText(text);
        const QImage own = window()->grab(geometry()).toImage();
        cheap_ = true;
        const QImage cheap = window()->grab(geometry()).toImage();
        usable_ = own == cheap;
        if (!usable_) {
            ShowText(text);
            return;
        }
    }
    cheap_ = true;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    update(changed);
}

bool QtLineEdit::CanDrawCheaply(const QString& text) {
    if (!usable_ || hasFocus() || !isVisible() || QAccessible::isActive() || !StandsWithinTheLine(text))
        return false;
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
    return PrepareFrame();
}

bool QtLineEdit::StandsWithinTheLine(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        if (withinLine_.contains(c)) continue;
        const QFontMetrics metrics = fontMetrics();
        if (metrics.boundingRect(c).height() > metrics.height()) return false;
        withinLine_.append(c);
    }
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

    layout_.setFont(font());
    QTextOption textOption;
    textOption.setFlags(QTextOption::IncludeTrailingSpaces);
    textOption.setTextDirection(layoutDirection());
    layout_.setTextOption(textOption);
    layout_.setCacheEnabled(true);
    return true;
}

void QtLineEdit::paintEvent(QPaintEvent* event) {
    if (cheap_) {
        // The frame's look follows the window's state; if that changed, the line edit paints for itself.
        QStyleOptionFrame option;
        initStyleOption(&option);
        if (static_cast<qint64>(option.state) == frameKey_[3]) {
            QPainter painter(this);
            PaintCheaply(painter);
            return;
        }
        HandTextToLineEdit();
    }
    QLineEdit::paintEvent(event);
}

void QtLineEdit::PaintCheaply(QPainter& painter) {
    painter.drawPixmap(0, 0, frame_);
    painter.setClipRect(textClip_);
    painter.setPen(palette().text().color());
    layout_.draw(&painter, textOrigin_);
}

}  // namespace davlo
