// Finding a value's line and column in JSON text along a path: strings that hold brackets,
// commas and escaped quotes are stepped over whole, columns count characters, a key given twice
// is found where the parser takes it from (the last), and a path the text does not have is not found.
#include <QtTest>

#include "formats/tiled/TiledJsonPlace.h"

using namespace zunk;
using Path = TiledJsonPlace::Path;

// Qt's meta-type system must know Path, because addColumn<Path> and QFETCH keep each table value
// in type-erased storage and look it up by type. It stands at global scope, as the macro requires.
Q_DECLARE_METATYPE(Path)

namespace {

class TiledJsonPlaceTest : public QObject {
    Q_OBJECT

private slots:
    void find_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Path>("path");
        QTest::addColumn<int>("line"); // 0: not found
        QTest::addColumn<int>("column");

        // The first value holds brackets, a comma, braces and escaped quotes, so a search that
        // counts brackets without stepping over strings loses its way before it reaches "layers".
        const QByteArray map = "{ \"name\": \"a [tricky], \\\"quoted\\\" {name}\",\n"
                               "  \"layers\": [\n"
                               "    {\"type\": \"group\", \"layers\": [{\"data\": [1, 2]}]},\n"
                               "    {\"data\": [7,\n"
                               "              8, 9]}\n"
                               "  ],\n"
                               "  \"width\": 28\n"
                               "}\n";
        QTest::newRow("member after a tricky string") << map << Path{QStringLiteral("width")} << 7 << 12;
        QTest::newRow("element on its own line")
            << map << Path{QStringLiteral("layers"), 1, QStringLiteral("data"), 1} << 5 << 15;
        QTest::newRow("first element") << map << Path{QStringLiteral("layers"), 1, QStringLiteral("data"), 0} << 4
                                       << 15;
        QTest::newRow("inside a group") << map << Path{QStringLiteral("layers"), 0, QStringLiteral("layers"), 0,
                                                       QStringLiteral("data"),   1}
                                        << 3 << 47;
        QTest::newRow("a whole array") << map << Path{QStringLiteral("layers")} << 2 << 13;
        QTest::newRow("the document") << map << Path{} << 1 << 1;
        QTest::newRow("no such member") << map << Path{QStringLiteral("height")} << 0 << 0;
        QTest::newRow("past the last element") << map << Path{QStringLiteral("layers"), 2} << 0 << 0;
        // The path asks an array for a key, where only an index fits. That is told as not found,
        // and no element is searched in its stead.
        QTest::newRow("a member of an array")
            << map << Path{QStringLiteral("layers"), QStringLiteral("data")} << 0 << 0;
        QTest::newRow("a key only in a string") << map << Path{QStringLiteral("quoted")} << 0 << 0;
        // The three letters with two dots take two bytes each in UTF-8. The value 5 is the 21st
        // character but the 24th byte, and the column expected is 21.
        QTest::newRow("characters, not bytes")
            << QByteArray("{\"n\u00e4me\": \"\u00fc\u00fc\", \"x\": 5}") << Path{QStringLiteral("x")} << 1 << 21;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"x\": 5}") << Path{QStringLiteral("x")} << 1 << 8;
        QTest::newRow("cut short") << QByteArray("{\"a\": \"never ends") << Path{QStringLiteral("b")} << 0 << 0;
        // The text ends with the backslash itself, so there is no escaped character to step over,
        // and the search must stop at the end of the bytes.
        QTest::newRow("backslash at the end") << QByteArray("{\"a\": \"\\") << Path{QStringLiteral("b")} << 0 << 0;
        QTest::newRow("empty") << QByteArray() << Path{QStringLiteral("x")} << 0 << 0;
        // The first value of "x" is at column 7 and the last at column 23. The search may not stop
        // at the first match.
        QTest::newRow("a key twice: the last")
            << QByteArray("{\"x\": 1, \"y\": 0, \"x\": 2}") << Path{QStringLiteral("x")} << 1 << 23;
        QTest::newRow("a key twice, then into the last")
            << QByteArray("{\"a\": {\"x\": 1},\n \"a\": {\"y\": 3, \"x\": 2}}")
            << Path{QStringLiteral("a"), QStringLiteral("x")} << 2 << 21;
    }

    void find()
    {
        QFETCH(QByteArray, text);
        QFETCH(Path, path);
        QFETCH(int, line);
        QFETCH(int, column);
        int foundLine = 0;
        int foundColumn = 0;
        const bool found = TiledJsonPlace::Find(text, path, foundLine, foundColumn);
        QCOMPARE(found, line != 0);
        if (found) {
            QCOMPARE(foundLine, line);
            QCOMPARE(foundColumn, column);
        }
    }
};

} // namespace

QTEST_GUILESS_MAIN(TiledJsonPlaceTest)
#include "tst_tiledjsonplace.moc"
