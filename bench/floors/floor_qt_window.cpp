// The start-up floor: the smallest Qt Widgets program that shows a window of the editor's size.
// With the argument "text" the window also shows one line of text, so that the price of Qt's
// text stack (fontconfig, FreeType, HarfBuzz) on a first paint can be told apart.

#include <cstring>

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt floor window"));
    window.setFixedSize(500, 500);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        (new QLabel(QStringLiteral("Level"), &window))->move(10, 10);
    window.show();
    return app.exec();
}
