#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "about/PlainMessageBox.h"
#include "editor/QtUserPrompts.h"
#include "editor/ScaledTextStyle.h"
#include "editor/frm_LevEdit.h"
#include "platform/DisplayCheck.h"

int main(int argc, char* argv[])
{
    // Without a display the toolkit would abort with advice to reinstall: say what is missing.
    if (const auto missing = zunk::MissingDisplay(argc, argv, [](const char* name) { return std::getenv(name); })) {
        std::fprintf(stderr, "zunk: no graphical display (%s); ZUNK is a desktop program\n", missing->c_str());
        return 1;
    }

    // The scale stays the system's own (Qt's default, a fraction passed through): rounded up,
    // 150 % would become 200 % and the window outgrow a 1080-line screen; rounded down, the window
    // would stay at 100 % beside menus in the system's 150 % font. The fractions' faults are in
    // the text, and the style draws that in device pixels (ScaledTextStyle, FastLabel).
    QApplication app(argc, argv);
    QApplication::setStyle(new ScaledTextStyle);
    // The name is the title of message boxes; no display name, which Qt would append to every caption.
    QApplication::setApplicationName(QString::fromLatin1(zunk::kApplicationTitle));
    // The main window decides when the program ends (frm_LevEdit::closeEvent says how).
    QApplication::setQuitOnLastWindowClosed(false);

    QtUserPrompts prompts;
    frm_LevEdit window(prompts);
    window.show();
    return app.exec();
}
