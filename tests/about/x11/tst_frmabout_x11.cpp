#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QWindow>

#include "../AboutFakes.h"
#include "about/frmAbout.h"

using namespace zunk;

namespace {

// What an X tool prints about the window, empty when it cannot run.
QString Run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The numbers of an xprop line "NAME = a, b, c".
QList<qlonglong> Numbers(const QString& xprop, const QString& name)
{
    QList<qlonglong> numbers;
    const QRegularExpression line(u'^' + QRegularExpression::escape(name) + QStringLiteral(" = (.*)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(xprop);
    if (!match.hasMatch())
        return numbers;
    for (const QString& part : match.captured(1).split(u',')) {
        bool ok = false;
        const qlonglong n = part.trimmed().toLongLong(&ok, 0);
        if (ok)
            numbers.append(n);
    }
    return numbers;
}

// The atoms of an xprop line "NAME = A, B, C".
QStringList Atoms(const QString& xprop, const QString& name)
{
    const QRegularExpression line(u'^' + QRegularExpression::escape(name) + QStringLiteral(" = (.*)$"),
                                  QRegularExpression::MultilineOption);
    QStringList atoms;
    for (const QString& part : line.match(xprop).captured(1).split(u',', Qt::SkipEmptyParts))
        atoms.append(part.trimmed());
    return atoms;
}

} // namespace

// The dialog on a real X server with a window manager: where it opens, what the window
// manager is told about its border, that it asks for no taskbar button and cannot be minimised.
class TestFrmAboutX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAsDesigned();
    void cannotBeMinimised();

private:
    test::FakeRegistry m_registry;
    test::FakeLauncher m_launcher;
    test::RecordingShower m_shower;
};

void TestFrmAboutX11::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run through run_x11_test.sh)");
}

void TestFrmAboutX11::opensAsDesigned()
{
    auto* dialog = new frmAbout(m_registry, m_launcher, m_shower);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Framed by the window manager: the frame lies outside the client area.
    QTRY_VERIFY(dialog->frameGeometry().top() < dialog->geometry().top());
    QCOMPARE(dialog->geometry(), QRect(156, 129, 382, 237));

    const QString id = QString::number(dialog->winId());
    const QString info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Absolute upper-left X: +156\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Absolute upper-left Y: +129\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Width: 382\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Height: 237\\n"))), qPrintable(info));

    const QString props = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("-notype")});
    QVERIFY2(!props.isEmpty(), "xprop gave nothing");
    QVERIFY2(props.contains(QStringLiteral("_NET_WM_NAME = \"About ZUNK 0.6\u00DF\"")), qPrintable(props));
    QVERIFY2(props.contains(QRegularExpression(QStringLiteral("_NET_WM_STATE = .*_NET_WM_STATE_SKIP_TASKBAR"))),
             qPrintable(props));
    // Declared a dialog; openbox, which drops minimising only for toolbar windows, is told that
    // type first, the dialog type staying behind it for any other reader.
    QVERIFY2(props.contains(QRegularExpression(
                 QStringLiteral("_NET_WM_WINDOW_TYPE = (_NET_WM_WINDOW_TYPE_TOOLBAR, )?_NET_WM_WINDOW_TYPE_DIALOG"))),
             qPrintable(props));
    QVERIFY2(props.contains(QStringLiteral("program specified minimum size: 382 by 237")), qPrintable(props));
    QVERIFY2(props.contains(QStringLiteral("program specified maximum size: 382 by 237")), qPrintable(props));

    // Motif hints: flags, functions, decorations. A close button and a title; no minimise or
    // maximise, neither as a function nor as a button.
    const QList<qlonglong> motif = Numbers(props, QStringLiteral("_MOTIF_WM_HINTS"));
    QVERIFY2(motif.size() >= 3, qPrintable(props));
    const qlonglong functions = motif.at(1);
    const qlonglong decorations = motif.at(2);
    QVERIFY((functions & 0x01) == 0);            // not "all functions"
    QVERIFY((functions & 0x20) != 0);            // close
    QVERIFY((functions & (0x08 | 0x10)) == 0);   // minimise, maximise
    QVERIFY((decorations & 0x01) == 0);          // not "all decorations"
    QVERIFY((decorations & 0x08) != 0);          // title
    QVERIFY((decorations & (0x20 | 0x40)) == 0); // minimise and maximise buttons

    // What the window manager made of all that: it offers closing and moving, and neither
    // minimising, maximising nor resizing.
    const QStringList actions = Atoms(props, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")), qPrintable(actions.join(u' ')));
    for (const char* action : {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE", "FULLSCREEN"})
        QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_") + QLatin1String(action)),
                 qPrintable(QLatin1String(action) + u' ' + actions.join(u' ')));

    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A request to minimise (what a title-bar button, a key binding or a taskbar would send) is
// refused: the dialog stays on the screen, where About can always find it.
void TestFrmAboutX11::cannotBeMinimised()
{
    QPointer<frmAbout> dialog = new frmAbout(m_registry, m_launcher, m_shower);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QString id = QString::number(dialog->winId());
    QTRY_VERIFY(Run(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), id, QStringLiteral("-notype"), QStringLiteral("_NET_FRAME_EXTENTS")})
                    .contains(u'='));
    dialog->windowHandle()->showMinimized(); // WM_CHANGE_STATE to IconicState, as a pager sends it
    Run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"), id});
    QTest::qWait(500); // a refusal has no event to wait for
    const QString info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    QVERIFY2(info.contains(QStringLiteral("Map State: IsViewable")), qPrintable(info));
    const QString state = Run(QStringLiteral("xprop"),
                              {QStringLiteral("-id"), id, QStringLiteral("-notype"), QStringLiteral("_NET_WM_STATE")});
    QVERIFY2(!state.contains(QStringLiteral("_NET_WM_STATE_HIDDEN")), qPrintable(state));
    dialog->close();
    QTRY_VERIFY(!dialog);
}

QTEST_MAIN(TestFrmAboutX11)
#include "tst_frmabout_x11.moc"
