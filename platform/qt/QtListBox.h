#pragma once

// The multi-line box: a QPlainTextEdit that takes a paste only where there is something to paste. It holds
// nothing of the program's; the toolkit watches it as it watches any box. Only the binding's files include
// this header.

#include <QPlainTextEdit>

namespace davlo {

class QtListBox final : public QPlainTextEdit {
  public:
    explicit QtListBox(QWidget* parent);

  protected:
    // A middle click, Ctrl+V, Shift+Insert and the context menu's Paste all come here. A selection that no
    // program owns offers data with no formats at all, and Qt 6.4 reads the first of them unchecked and
    // crashes: such a paste, like any paste without text on newer Qt, inserts nothing.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace davlo
