// The start-up floor: the smallest Qt Widgets program that shows a window of the editor's size.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt floor window"));
    window.setFixedSize(500, 500);
    window.show();
    return app.exec();
}
