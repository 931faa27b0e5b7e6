/*
 * Drives the About dialog with real key and mouse events and checks its geometry, texts, drawn
 * separator, focus order and the outcome of its buttons. All tests but the last build an
 * AboutFixture, which shows a dialog over a fake registry, launcher and message recorder; they act
 * on the widgets and then read what those fakes recorded. Controls are looked up by object name,
 * so renaming one breaks the tests. Closing deletes the dialog through a deferred event, so its
 * end is asked for through discarded(), which delivers that event first.
 */
#include <memory>
#include <string>

#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QTest>

#include "AboutFakes.h"
#include "about/frmAbout.h"
#include "platform/SysInfoRegistry.h"

using namespace zunk;

namespace {

// Used both as the registry value and as the launcher's one startable command. The fake launcher
// compares whole strings, so a start succeeds only if the command arrives unchanged.
constexpr char kTool[] = "C:\\Tools\\info.exe";

// A dialog over fakes whose registry names a tool that starts, shown and active.
class AboutFixture {
public:
    // The tool is registered and made startable before the dialog exists, so a test that wants a
    // failure has to take one of the two away again.
    AboutFixture()
    {
        registry.SetText(reg::kSysInfoKey, reg::kSysInfoValue, kTool);
        launcher.startable.insert(kTool);
        dialog = new frmAbout(registry, launcher, shower);
        dialog->show();
        dialog->activateWindow();
    }
    // A dialog that has already deleted itself has nulled the pointer, and deleting null does
    // nothing. The fakes are members, so they are destroyed after this body and outlive the dialog
    // that uses them.
    ~AboutFixture() { delete dialog.data(); }
    AboutFixture(const AboutFixture&) = delete;
    AboutFixture& operator=(const AboutFixture&) = delete;

    // Key events and focusWidget() depend on an active window, so tests that use them wait here
    // first. False means the window did not become active within Qt's default wait.
    bool ready() { return QTest::qWaitForWindowActive(dialog); }

    template <typename T>
    T* control(const char* name) const
    {
        // Null when no child has both this name and type T; texts() relies on that to tell a label
        // from a button.
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }

    // True once the dialog has been closed and deleted.
    bool discarded()
    {
        // WA_DeleteOnClose deletes through deleteLater(), which waits for the event loop. Without
        // this call the dialog would still exist right after close() and the answer would be
        // false.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }

    test::FakeRegistry registry;
    test::FakeLauncher launcher;
    test::RecordingShower shower;
    // Becomes null by itself when the dialog is deleted, which is what discarded() tests. A plain
    // pointer would dangle after a close.
    QPointer<frmAbout> dialog;
};

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data supplies the rows for the slot
// it is named after. Rows build their own fixture, so a dialog closed in one does not affect the
// next.
class TestFrmAbout : public QObject {
    Q_OBJECT

private slots:
    void window();
    void controlsInPlace_data();
    void controlsInPlace();
    void texts_data();
    void texts();
    void labelsWrapWithinBounds();
    void separatorPixels_data();
    void separatorPixels();
    void focusOrder();
    void keys_data();
    void keys();
    void altSStartsLauncher();
    void unavailableMessageKeepsDialog();
    void closeButtonDiscards();
    void programDialog();
};

void TestFrmAbout::window()
{
    AboutFixture about;
    QVERIFY(about.ready());
    frmAbout* dialog = about.dialog;

    QCOMPARE(dialog->windowTitle(), QString::fromUtf8("About ZUNK 0.6\xC3\x9F"));
    // The two bytes C3 9F are one character in UTF-8, so the 16 bytes of the literal make 15
    // characters. Text decoded byte by byte would give 16.
    QCOMPARE(dialog->windowTitle().size(), 15);
    const QPoint screen = QGuiApplication::primaryScreen()->geometry().topLeft();
    // The position is measured from the primary screen's corner, which need not be at 0,0 on a
    // desktop with several screens.
    QCOMPARE(dialog->geometry(), QRect(screen + QPoint(156, 129), QSize(382, 237)));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(dialog->minimumSize(), QSize(382, 237));
    QCOMPARE(dialog->maximumSize(), QSize(382, 237));
    QVERIFY(dialog->parentWidget() == nullptr);
    QVERIFY(!dialog->isModal());

    const Qt::WindowFlags flags = dialog->windowFlags();
    QCOMPARE(dialog->windowType(), Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // An open dialog keeps the program running after the main window is closed.
    QVERIFY(dialog->testAttribute(Qt::WA_QuitOnClose));
}

void TestFrmAbout::controlsInPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");

    QTest::newRow("picIcon, sized to its picture") << "picIcon" << QRect(16, 16, 32, 32);
    QTest::newRow("lblTitle") << "lblTitle" << QRect(70, 16, 259, 32);
    QTest::newRow("lblVersion") << "lblVersion" << QRect(70, 52, 259, 15);
    QTest::newRow("lblDescription") << "lblDescription" << QRect(70, 75, 259, 78);
    // The two separator rows give corner points, and QRect counts both corners in: 6 to 377 is 372
    // pixels wide and 1 high, the next row 371 wide and 2 high. The other rows give width and
    // height.
    QTest::newRow("Line1(1)") << "Line1(1)" << QRect(QPoint(6, 163), QPoint(377, 163));
    QTest::newRow("Line1(0)") << "Line1(0)" << QRect(QPoint(7, 164), QPoint(377, 165));
    QTest::newRow("lblDisclaimer") << "lblDisclaimer" << QRect(17, 175, 258, 39);
    QTest::newRow("cmdOK") << "cmdOK" << QRect(283, 175, 84, 23);
    QTest::newRow("cmdSysInfo") << "cmdSysInfo" << QRect(284, 205, 83, 23);
    QTest::newRow("Label1") << "Label1" << QRect(16, 216, 169, 17);
}

void TestFrmAbout::controlsInPlace()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);

    AboutFixture about;
    QVERIFY(about.ready());
    // Asking for QWidget finds labels, buttons and lines alike. The temporary byte array lives
    // until the end of this statement, long enough for the lookup.
    auto* control = about.control<QWidget>(name.toLatin1().constData());
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), place);
    QVERIFY(control->isVisible());
}

void TestFrmAbout::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("lblVersion") << "lblVersion"
                                << "0.6 Beta";
    QTest::newRow("cmdOK") << "cmdOK"
                           << "OK";
    QTest::newRow("cmdSysInfo") << "cmdSysInfo"
                                << "&System Info...";
}

void TestFrmAbout::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    AboutFixture about;
    const QByteArray latin = name.toLatin1();
    // The label lookup gives null for the two button rows, which then go to the second branch. A
    // misspelt name falls through both and fails instead of passing unseen.
    if (auto* label = about.control<QLabel>(latin.constData()))
        QCOMPARE(label->text(), text);
    else if (auto* button = about.control<QPushButton>(latin.constData()))
        QCOMPARE(button->text(), text);
    else
        QFAIL("no such control");
}

// Every label wraps and its text fits its designed box in the toolkit's default font.
void TestFrmAbout::labelsWrapWithinBounds()
{
    AboutFixture about;
    QVERIFY(about.ready());
    for (const char* name : {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer", "Label1"}) {
        auto* label = about.control<QLabel>(name);
        QVERIFY2(label != nullptr, name);
        QVERIFY2(label->wordWrap(), name);
        QVERIFY2(!label->text().isEmpty(), name);
        // heightForWidth() gives the height the wrapped text needs at the label's present width.
        // lblVersion, for instance, has 15 pixels at a width of 259, so text that wrapped to a
        // second line would fail here.
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), name);
    }
    for (const char* name : {"lblTitle", "lblDescription", "lblDisclaimer"})
        QCOMPARE(about.control<QLabel>(name)->palette().color(QPalette::WindowText), QColor(Qt::black));
}

// The etched separator as drawn: grey 6..377 on row 163, white 7..377 on rows 164 and 165.
void TestFrmAbout::separatorPixels_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("colour"); // "grey", "white" or "other"

    // The points lie on the ends of the lines and one pixel beyond, to catch lines that are off by
    // one: 6 and 377 are grey, 5 and 378 are not. White starts at 7, so 6 on row 164 is neither
    // colour.
    QTest::newRow("grey start") << QPoint(6, 163) << "grey";
    QTest::newRow("grey end") << QPoint(377, 163) << "grey";
    QTest::newRow("before grey") << QPoint(5, 163) << "other";
    QTest::newRow("after grey") << QPoint(378, 163) << "other";
    QTest::newRow("white start") << QPoint(7, 164) << "white";
    QTest::newRow("white end, second row") << QPoint(377, 165) << "white";
    QTest::newRow("below grey start") << QPoint(6, 164) << "other";
    QTest::newRow("after white") << QPoint(378, 164) << "other";
    QTest::newRow("below white") << QPoint(7, 166) << "other";
    QTest::newRow("above grey") << QPoint(100, 162) << "other";
}

void TestFrmAbout::separatorPixels()
{
    QFETCH(QPoint, at);
    QFETCH(QString, colour);

    AboutFixture about;
    QVERIFY(about.ready());
    // grab() renders the dialog itself, so other windows on the screen do not matter. Image and
    // widget coordinates agree at a device pixel ratio of 1.
    const QImage image = about.dialog->grab().toImage();
    const QColor pixel = image.pixelColor(at);
    // The background depends on the style, so "other" asks only that the pixel is neither of the
    // two line colours.
    if (colour == QLatin1String("grey"))
        QCOMPARE(pixel, QColor(0x80, 0x80, 0x80));
    else if (colour == QLatin1String("white"))
        QCOMPARE(pixel, QColor(Qt::white));
    else
        QVERIFY2(pixel != QColor(0x80, 0x80, 0x80) && pixel != QColor(Qt::white), qPrintable(pixel.name()));
}

void TestFrmAbout::focusOrder()
{
    AboutFixture about;
    QVERIFY(about.ready());
    QCOMPARE(QApplication::focusWidget(), about.control<QWidget>("cmdOK"));
    // Three tabs make the full round back to cmdOK. The focus widget is asked for anew each time,
    // since the next Tab must go to the control that has just received the focus.
    for (const char* next : {"picIcon", "cmdSysInfo", "cmdOK"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
    }
}

// The focus is moved with Tab and Backtab from cmdOK, then the key is pressed where it is.
void TestFrmAbout::keys_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("backtabs");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");

    // The column holds int, and QTest requires streamed data to match the column's type, so the
    // key enumerators are converted first.
    const int esc = Qt::Key_Escape;
    const int ret = Qt::Key_Return;
    const int enter = Qt::Key_Enter;
    QTest::newRow("Escape on cmdOK") << 0 << 0 << "cmdOK" << esc << true;
    QTest::newRow("Escape on picIcon") << 1 << 0 << "picIcon" << esc << true;
    QTest::newRow("Escape on cmdSysInfo") << 2 << 0 << "cmdSysInfo" << esc << true;
    QTest::newRow("Return on cmdOK") << 0 << 0 << "cmdOK" << ret << true;
    QTest::newRow("Enter on cmdOK") << 0 << 0 << "cmdOK" << enter << true;
    QTest::newRow("Return on picIcon") << 1 << 0 << "picIcon" << ret << true;
    QTest::newRow("Return on cmdSysInfo") << 2 << 0 << "cmdSysInfo" << ret << false;
    QTest::newRow("Enter on cmdSysInfo") << 2 << 0 << "cmdSysInfo" << enter << false;
    // Two tabs go from cmdOK over picIcon to cmdSysInfo, and one Backtab returns to picIcon.
    // Return closes there again, so having passed cmdSysInfo leaves nothing behind.
    QTest::newRow("Return on picIcon, back from cmdSysInfo") << 2 << 1 << "picIcon" << ret << true;
    QTest::newRow("Return on cmdOK, round from cmdSysInfo") << 3 << 0 << "cmdOK" << ret << true;
}

void TestFrmAbout::keys()
{
    QFETCH(int, tabs);
    QFETCH(int, backtabs);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, closes);

    AboutFixture about;
    QVERIFY(about.ready());
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int i = 0; i < backtabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Checked before the key is sent, so a changed tab order fails here and not as a puzzling key
    // result.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);

    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));

    QCOMPARE(about.discarded(), closes);
    // Only Enter on cmdSysInfo starts the tool, and then the dialog stays.
    const bool launches = !closes;
    QCOMPARE(about.launcher.started.size(), std::size_t{launches ? 1u : 0u});
    // After a close the pointer is null, so visibility may be asked only when the dialog stayed.
    if (!closes)
        QVERIFY(about.dialog->isVisible());
}

void TestFrmAbout::altSStartsLauncher()
{
    AboutFixture about;
    QVERIFY(about.ready());
    // The key goes to the dialog, not to the button; the shortcut comes from the ampersand before
    // S in the button's text.
    QTest::keyClick(about.dialog, Qt::Key_S, Qt::AltModifier);
    // An access key clicks its button after the button's short press animation.
    QTRY_COMPARE(about.launcher.started, std::vector<std::string>{kTool});
    QVERIFY(!about.discarded());
}

// With no tool the message appears while the dialog is up, and the dialog stays for another try.
void TestFrmAbout::unavailableMessageKeepsDialog()
{
    AboutFixture about;
    QVERIFY(about.ready());
    // The registry still names the tool, so what fails is the start itself, not the lookup.
    about.launcher.startable.clear();
    bool dialogShownMeanwhile = false;
    // Runs inside ShowMessage, before it returns. A check after the click could not tell whether
    // the dialog had been hidden while the message was up.
    about.shower.onShow = [&about, &dialogShownMeanwhile] { dialogShownMeanwhile = about.dialog->isVisible(); };

    auto* sysInfo = about.control<QPushButton>("cmdSysInfo");
    QTest::mouseClick(sysInfo, Qt::LeftButton);
    QVERIFY(dialogShownMeanwhile);
    QCOMPARE(about.shower.texts, std::vector<std::string>{"System Information Is Unavailable At This Time"});
    QVERIFY(!about.discarded());

    // A second press must report again, which shows that the first failure neither disabled the
    // button nor was remembered.
    QTest::mouseClick(sysInfo, Qt::LeftButton);
    QCOMPARE(about.shower.texts.size(), std::size_t{2});
    QVERIFY(about.dialog->isVisible());
}

// Closing the window and clicking cmdOK must both end in deletion. The first dialog is gone after
// its check, so the second route needs a fixture of its own.
void TestFrmAbout::closeButtonDiscards()
{
    AboutFixture about;
    QVERIFY(about.ready());
    QVERIFY(about.dialog->close());
    QVERIFY(about.discarded());

    AboutFixture clicked;
    QVERIFY(clicked.ready());
    QTest::mouseClick(clicked.control<QPushButton>("cmdOK"), Qt::LeftButton);
    QVERIFY(clicked.discarded());
}

// The program's own dialog, as the main window makes it, has the same face.
void TestFrmAbout::programDialog()
{
    // Made without fakes and never shown, so no close event will delete it and the test does so
    // itself.
    QPointer<frmAbout> dialog = new frmAbout();
    QVERIFY(dialog->parentWidget() == nullptr);
    QCOMPARE(dialog->windowTitle(), QString::fromUtf8("About ZUNK 0.6\xC3\x9F"));
    QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("cmdSysInfo")) != nullptr);
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    delete dialog.data();
}

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
