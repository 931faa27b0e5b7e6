#include "about/AnswerRequired.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace zunk {

bool AnswerRequired::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        // A button's answer closes the box through the dialog's own filter, which comes first;
        // every close that reaches this one came from outside.
        event->ignore();
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zunk
