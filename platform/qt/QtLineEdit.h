#pragma once

// The binding's line edit: a QLineEdit like any other for the user, with a cheaper way to show a running
// text (the program's running time). Forty times a second the line edit would lay its text out twice,
// shape it, restroke its antialiased frame, have the window background painted under it and wait for the
// next pass of the event loop to paint. While texts run and the box has no focus, each is drawn at once
// over a cached picture of the frame, from glyphs laid out once for the font, and only its changed
// characters reach the screen; pixel for pixel what the line edit draws. The line edit takes the text as
// soon as anything could look at it (the focus, input, assistive technology), so that the user never
// meets a stale text. Only the binding's files and the widget tests include this header.

#include <QGlyphRun>
#include <QLineEdit>
#include <QPixmap>
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace davlo {

class WindowImagePut;

class QtLineEdit final : public QLineEdit {
  public:
    QtLineEdit(const QString& text, QWidget* parent);
    ~QtLineEdit() override;

    // A text that the next one replaces within moments (a running time): drawn the cheap way when it
    // can be, else set as any text.
    void ShowRunningText(const QString& text);
    // Any other text: the line edit takes it, and the cheap way ends.
    void ShowText(const QString& text);
    // The width that a line of text has in the box, inside its frame and margins.
    int TextRoom() const;
    // Whether the last running time was drawn the cheap way, and the text that the box shows; for the
    // tests.
    bool DrawsCheaply() const { return cheap_; }
    QString ShownText() const { return cheap_ ? shown_ : text(); }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The characters of running times (digits, colon, point), each in its slot.
    static constexpr std::size_t kSlots = 12;
    // A running character as the line edit lays it out: its glyph, and how far it moves the next
    // character's origin on, by that character, or the end of the text, in 64ths of a pixel as Qt
    // measures text.
    struct Glyph {
        quint32 index = 0;
        std::array<int, kSlots> toNext{};
        int toEnd = 0;
        QRectF ink;  // Around the glyph's origin on the baseline, in pixels.
    };

    bool CanDrawCheaply(const QString& text);
    bool PrepareFrame();
    bool PrepareGlyphs();
    bool PlaceGlyphs(const QString& text);
    // Where the character's ink may lie, with its origin x (in 64ths) from the line's start.
    QRect InkOf(QChar c, int x) const;
    bool LooksAsTheLineEditDraws(const QString& text);
    // The cached frame and the glyphs, in that part of the box.
    void PaintCheaply(QPainter& painter, const QRect& area);
    void DrawNow(const QRect& changed);
    bool PutOnScreen(const QImage& image, const QRect& place);
    void HandTextToLineEdit();

    bool cheap_ = false;
    bool settled_ =
        false;  // It could be drawn the cheap way last time, and nothing has happened to it since.
    bool checked_ = false;  // The cheap pictures have been compared with the line edit's own.
    bool usable_ = true;    // False for good once they differed.
    QString shown_;
    QPixmap frame_;
    bool frameRebuilt_ = false;  // Since the last running time: the whole box is drawn anew.
    qint64 frameKey_[4] = {};
    QPoint textOrigin_;
    QRect textClip_;

    bool glyphsReady_ =
        false;  // For the line edit's font; false where its layout is not one glyph a character.
    std::array<signed char, 128> slotOf_{};  // Each character's slot; -1 for any other.
    std::array<Glyph, kSlots> glyphs_{};
    qreal baseline_ = 0;  // From the top of the line.
    qreal ascent_ = 0;
    QGlyphRun run_;            // The shown text's glyphs at their places, from the line's origin.
    std::vector<int> x_;       // Where each of its characters begins, and where the last ends, in 64ths.
    std::vector<int> shownX_;  // The same for the text shown before it.
    std::unique_ptr<WindowImagePut> put_;
};

}  // namespace davlo
