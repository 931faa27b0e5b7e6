#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace zunk {

// The program's name, as message boxes without a caption of their own show it.
inline constexpr char kApplicationTitle[] = "ZUNK";

// The program's one kind of message box: no icon, the text shown as plain text (a system's
// reason is never read as markup), modal over parent, captioned caption or, when that is
// empty, kApplicationTitle, and wide enough for its caption to show whole in the title bar.
// Returns the button chosen.
QMessageBox::StandardButton ShowPlainMessageBox(QWidget* parent, const QString& caption, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// The same box as a question that only its buttons answer: Escape does nothing, and the window
// offers no close button and ignores any request to close it, as a question without a Cancel
// button behaves where it is native.
QMessageBox::StandardButton AskPlainQuestion(QWidget* parent, const QString& caption, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton);

} // namespace zunk
