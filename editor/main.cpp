#include <QApplication>

#include "editor/QtUserPrompts.h"
#include "editor/frm_LevEdit.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The name is the title of message boxes; no display name, which Qt would append to every caption.
    QApplication::setApplicationName(QStringLiteral("ZUNK"));
    // The main window decides when the program ends: an open About dialog keeps it running.
    QApplication::setQuitOnLastWindowClosed(false);

    QtUserPrompts prompts;
    frm_LevEdit window(prompts);
    window.show();
    return app.exec();
}
