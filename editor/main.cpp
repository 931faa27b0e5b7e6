#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "about/PlainMessageBox.h"
#include "editor/QtUserPrompts.h"
#include "editor/frm_LevEdit.h"
#include "platform/DisplayCheck.h"

int main(int argc, char* argv[])
{
    // Without a display the toolkit would abort with advice to reinstall: say what is missing.
    if (const auto missing = zunk::MissingDisplay(argc, argv, [](const char* name) { return std::getenv(name); })) {
        std::fprintf(stderr, "zunk: no graphical display (%s); ZUNK is a desktop program\n", missing->c_str());
        return 1;
    }

    QApplication app(argc, argv);
    // The name is the title of message boxes; no display name, which Qt would append to every caption.
    QApplication::setApplicationName(QString::fromLatin1(zunk::kApplicationTitle));
    // The main window decides when the program ends (frm_LevEdit::closeEvent says how).
    QApplication::setQuitOnLastWindowClosed(false);

    QtUserPrompts prompts;
    frm_LevEdit window(prompts);
    window.show();
    return app.exec();
}
