// The start-up floor: the smallest Qt Widgets program that shows a window of the editor's size,
// framed by a line so that its first paint holds more than its background's colour (which the
// first-paint watch takes for a window not painted yet). With the argument "text" the window
// also shows one line of text, so that the price of Qt's text stack (fontconfig, FreeType,
// HarfBuzz) on a first paint can be told apart.

#include <cstring>

#include <QApplication>
#include <QFrame>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QFrame window;
    window.setFrameStyle(QFrame::Box | QFrame::Plain);
    window.setWindowTitle(QStringLiteral("Qt floor window"));
    window.setFixedSize(500, 500);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        (new QLabel(QStringLiteral("Level"), &window))->move(10, 10);
    window.show();
    return app.exec();
}
