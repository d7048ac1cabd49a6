#include "platform/qt/QtListBox.h"

#include <QMimeData>

namespace davlo {
namespace {

bool OffersAnything(const QMimeData* source) { return source && !source->formats().isEmpty(); }

}  // namespace

QtListBox::QtListBox(QWidget* parent) : QPlainTextEdit(parent) {}

bool QtListBox::canInsertFromMimeData(const QMimeData* source) const {
    return OffersAnything(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void QtListBox::insertFromMimeData(const QMimeData* source) {
    if (OffersAnything(source)) QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace davlo
