#pragma once

// The binding's line edit: a QLineEdit like any other for the user, with a cheaper way to show a running
// text (the program's running time). Forty times a second the line edit would lay its text out twice,
// shape it, restroke its antialiased frame and have the window background painted under it. While texts
// run and the box has no focus, each is laid out once and drawn over a cached picture of the frame,
// pixel for pixel what the line edit draws; the line edit takes the text as soon as anything could look
// at it (the focus, input, assistive technology), so that the user never meets a stale text. Only the
// binding's files and the widget tests include this header.

#include <QLineEdit>
#include <QPixmap>
#include <QTextLayout>

namespace davlo {

class QtLineEdit final : public QLineEdit {
  public:
    QtLineEdit(const QString& text, QWidget* parent);

    // A text that the next one replaces within moments (a running time): drawn the cheap way when it
    // can be, else set as any text.
    void ShowRunningText(const QString& text);
    // Any other text: the line edit takes it, and the cheap way ends.
    void ShowText(const QString& text);
    // The width that a line of text has in the box, inside its frame and margins.
    int TextRoom() const;
    // Whether the last running time was drawn the cheap way; for the tests.
    bool DrawsCheaply() const { return cheap_; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    bool CanDrawCheaply(const QString& text);
    // Whether every character of the text stands within the font's line height, inside the box's text
    // clip; the characters found to do so are remembered until the font changes.
    bool StandsWithinTheLine(const QString& text);
    bool PrepareFrame();
    void PaintCheaply(QPainter& painter);
    void HandTextToLineEdit();

    bool cheap_ = false;
    bool checked_ = false;  // The cheap picture has been compared with the line edit's own, once.
    bool usable_ = true;    // False for good once they differed.
    QString shown_;
    QString withinLine_;
    QTextLayout layout_;
    QPixmap frame_;
    bool frameRebuilt_ = false;  // Since the last running time: the whole box is drawn anew.
    qint64 frameKey_[4] = {};
    QPoint textOrigin_;
    QRect textClip_;
};

}  // namespace davlo
