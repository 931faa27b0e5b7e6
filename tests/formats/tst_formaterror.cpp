// How a message that quotes input is shown: control characters (C0, DEL, C1) escaped, so a name
// from a file cannot drive the terminal; everything printable kept; escaping twice the same.
#include <QtTest>

#include "formats/FormatError.h"

using namespace zunk;

namespace {

class FormatErrorTest : public QObject {
    Q_OBJECT

private slots:
    void escaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "level 'a b' \\ ok"
                               << "level 'a b' \\ ok";
        QTest::newRow("ESC and BEL, a title sequence") << "\x1b]0;pwned\x07"
                                                       << "\\x1B]0;pwned\\x07";
        QTest::newRow("C1 CSI") << QStringLiteral("a\u009b2Jb") << "a\\x9B2Jb";
        QTest::newRow("DEL") << "x\x7fy"
                             << "x\\x7Fy";
        QTest::newRow("line ends and tab") << "a\nb\r\tc"
                                           << "a\\nb\\r\\tc";
        QTest::newRow("NUL") << QString(QChar(0)) << "\\x00";
        QTest::newRow("printable beyond ASCII")
            << QStringLiteral("\u00a0\u00e9\u20ac\U0001F600") << QStringLiteral("\u00a0\u00e9\u20ac\U0001F600");
        QTest::newRow("the edges of C1") << QStringLiteral("\u007e\u0080\u009f\u00a0")
                                         << QStringLiteral("~\\x80\\x9F\u00a0");
    }

    void escaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(FormatError::Escaped(text), shown);
        QCOMPARE(FormatError::Escaped(shown), shown);
    }

    // Both the file's name and the message are shown escaped; what is kept is the raw text.
    void toString()
    {
        const FormatError error(QStringLiteral("a\x1b.tmx"), QStringLiteral("layer 'x\u009b' is 20 x 24"), 3, 4);
        QCOMPARE(error.ToString(), QStringLiteral("a\\x1B.tmx:3:4: layer 'x\\x9B' is 20 x 24"));
        QCOMPARE(error.File(), QStringLiteral("a\x1b.tmx"));
    }
};

} // namespace

QTEST_GUILESS_MAIN(FormatErrorTest)
#include "tst_formaterror.moc"
