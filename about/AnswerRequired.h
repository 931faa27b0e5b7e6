#pragma once

#include <QObject>

class QEvent;

namespace zunk {

// Keeps a question open until one of its buttons answers it: installed on a message box, it
// swallows Escape and every request to close the window (its close button, Alt+F4, a pager's
// close), which a box without a Cancel button would otherwise take as an answer.
class AnswerRequired : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zunk
