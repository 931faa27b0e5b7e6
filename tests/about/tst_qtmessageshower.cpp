/*
 * Shows a real message box through QtMessageShower and reads its properties while it is open. A
 * timer queued beforehand does the reading and then clicks OK, which lets ShowMessage return.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "about/QtMessageShower.h"

using namespace zunk;

// The real message box: no icon, the application title as caption, a single OK button.
class TestQtMessageShower : public QObject {
    Q_OBJECT

private slots:
    void showsPlainMessage();
};

void TestQtMessageShower::showsPlainMessage()
{
    QWidget owner;
    owner.show();
    // Starts as an icon the test does not expect, so it fails if the timer finds no box.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QString title;
    QString text;
    int buttons = 0;
    bool ok = false;
    bool modal = false;
    // Must be queued before ShowMessage, whose event loop fires it. The captured locals outlive
    // that call.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        buttons = static_cast<int>(box->buttons().size());
        ok = box->standardButtons() == QMessageBox::Ok;
        modal = box->isModal();
        box->button(QMessageBox::Ok)->click();
    });

    QtMessageShower shower(&owner);
    shower.ShowMessage("System Information Is Unavailable At This Time");

    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(title, QStringLiteral("ZUNK"));
    QCOMPARE(text, QStringLiteral("System Information Is Unavailable At This Time"));
    QCOMPARE(buttons, 1);
    QVERIFY(ok);
    QVERIFY(modal);
}

QTEST_MAIN(TestQtMessageShower)
#include "tst_qtmessageshower.moc"
