// How zunk-cli splits and joins the paths it writes here: only '/' separates, a backslash is a
// character of a name (as Linux has it), nothing is cleaned, and no name is a device by itself.
#include <QTest>

#include "files/PathSyntax.h"

using namespace zunk;

class TestPathSyntax : public QObject {
    Q_OBJECT

private slots:
    // Each row gives one path and what four functions must say of it. Rows differ in where the
    // last '/' stands, whether the path starts with one, and which other characters might be
    // mistaken for a separator.
    void split_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder"); // FolderOfLastPart
        QTest::addColumn<QString>("last");   // from LastPartStart
        QTest::addColumn<bool>("endsInSeparator");
        QTest::addColumn<qsizetype>("root");
        // With no '/' at all, the folder is ".", so the result can still be used as a folder.
        QTest::newRow("a name") << "a.txt"
                                << "."
                                << "a.txt" << false << qsizetype(0);
        QTest::newRow("in a folder") << "maps/level-005.tmx"
                                     << "maps"
                                     << "level-005.tmx" << false << qsizetype(0);
        // A path ending in '/' has an empty last part, and its folder is the path without that
        // slash.
        QTest::newRow("a folder") << "maps/"
                                  << "maps"
                                  << "" << true << qsizetype(0);
        // The root keeps its slash: cutting it off would leave an empty folder instead of "/".
        QTest::newRow("at the root") << "/x.nes"
                                     << "/"
                                     << "x.nes" << false << qsizetype(1);
        QTest::newRow("the root") << "/"
                                  << "/"
                                  << "" << true << qsizetype(1);
        // The root counts as one character however many slashes follow, and the folder is "/", not
        // "//".
        QTest::newRow("two slashes at the root") << "//x"
                                                 << "/"
                                                 << "x" << false << qsizetype(1);
        // Away from the root, just the one slash before the last part is cut, so the other stays
        // in "a/".
        QTest::newRow("two slashes inside") << "a//b"
                                            << "a/"
                                            << "b" << false << qsizetype(0);
        QTest::newRow("through .., not cleaned") << "x/../y.png"
                                                 << "x/.."
                                                 << "y.png" << false << qsizetype(0);
        QTest::newRow("a backslash is a name's") << "tm2\\level-005.tmx"
                                                 << "."
                                                 << "tm2\\level-005.tmx" << false << qsizetype(0);
        // The C++ literal holds a single backslash. It does not end the path in a separator, so
        // the whole text is the last part.
        QTest::newRow("ending in a backslash") << "maps\\"
                                               << "."
                                               << "maps\\" << false << qsizetype(0);
        // A root length of 0 means the path is relative, whatever its first letters look like.
        QTest::newRow("a drive's letter is a name's") << "C:x.txt"
                                                      << "."
                                                      << "C:x.txt" << false << qsizetype(0);
        QTest::newRow("a backslash in a folder") << "a\\b/c"
                                                 << "a\\b"
                                                 << "c" << false << qsizetype(0);
        // An empty last part does not imply a separator at the end: here both the path and its
        // last part are empty.
        QTest::newRow("empty") << ""
                               << "."
                               << "" << false << qsizetype(0);
    }
    void split()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, last);
        QFETCH(bool, endsInSeparator);
        QFETCH(qsizetype, root);
        QCOMPARE(FolderOfLastPart(path), folder);
        // LastPartStart gives an index: 5 for "maps/level-005.tmx". For "maps/" it is the length
        // of the path, where mid() yields an empty string.
        QCOMPARE(path.mid(LastPartStart(path)), last);
        QCOMPARE(EndsInPathSeparator(path), endsInSeparator);
        QCOMPARE(PathRootLength(path), root);
    }

    // Each row joins a folder and a name, and also gives the folder as it is shown, without a
    // slash at its end.
    void join_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        QTest::addColumn<QString>("shownFolder"); // WithoutTrailingSeparator(folder)
        QTest::newRow("a folder") << "maps"
                                  << "a.tsx"
                                  << "maps/a.tsx"
                                  << "maps";
        // The slash already there is used, not doubled, so "maps" and "maps/" join to the same
        // path.
        QTest::newRow("ending in a slash") << "maps/"
                                           << "a.tsx"
                                           << "maps/a.tsx"
                                           << "maps";
        // The exception to dropping the last slash: without it the root would be shown as nothing.
        QTest::newRow("the root") << "/"
                                  << "a"
                                  << "/a"
                                  << "/";
        // A backslash is part of the folder's name, so a '/' is still added after it and the shown
        // folder keeps it.
        QTest::newRow("ending in a backslash") << "maps\\"
                                               << "a"
                                               << "maps\\/a"
                                               << "maps\\";
        // The "." stays in front: joining does not simplify the path to "a".
        QTest::newRow("the current folder") << "."
                                            << "a"
                                            << "./a"
                                            << ".";
    }
    void join()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, joined);
        QFETCH(QString, shownFolder);
        QCOMPARE(JoinPath(folder, name), joined);
        QCOMPARE(WithoutTrailingSeparator(folder), shownFolder);
    }

    // Windows' device names and help switch are ordinary here: a file "con.txt" or "/?" is a path.
    void windowsWordsAreNames()
    {
        // Upper and lower case, with and without an extension, since each of these forms would
        // name a device on Windows.
        for (const char* name : {"CON", "nul.txt", "com1", "LPT9.nes", "aux"})
            QVERIFY2(!NamesDevice(QString::fromLatin1(name)), name);
        QVERIFY(!IsSystemHelpSwitch("/?"));
    }
};

// Runs without any application object, which is enough for functions that work on strings alone; a
// test here that needs an event loop would call for another main.
QTEST_APPLESS_MAIN(TestPathSyntax)
#include "tst_pathsyntax.moc"
