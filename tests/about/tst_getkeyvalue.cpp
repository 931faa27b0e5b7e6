/*
 * Checks what GetKeyValue makes of a registry value and what it leaves in its output string when
 * there is nothing to read. Tests fill a FakeRegistry, call the function once and compare the
 * result, the output and the fake's record of opened and closed keys. The output starts with a
 * marker, "kept" or "stale", so that untouched and emptied can be told apart. Keys must be closed
 * on success, on failure and when an exception leaves the function.
 */
#include <string>

#include <QByteArray>
#include <QString>
#include <QTest>

#include "AboutFakes.h"
#include "about/GetKeyValue.h"

using namespace zunk;

namespace {

constexpr char kKey[] = "SOFTWARE\\Zunk Test\\Values";

QByteArray Repeated(char c, int count)
{
    return QByteArray(count, c);
}

} // namespace

class TestGetKeyValue : public QObject {
    Q_OBJECT

private slots:
    void readsValue_data();
    void readsValue();
    void valueWithoutBytesIsAnError();
    void missingKeyOrValue_data();
    void missingKeyOrValue();
};

// What one value of each kind and length reads as. KeyVal starts as "kept" in every row.
void TestGetKeyValue::readsValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("keyVal");

    const int sz = static_cast<int>(reg::REG_SZ);
    const int dword = static_cast<int>(reg::REG_DWORD);
    // The length is given because a QByteArray made from a plain literal stops at the first zero
    // byte. The path has 17 characters, so 18 bytes include the terminator, and 17 are expected
    // back.
    QTest::newRow("REG_SZ with its terminator")
        << sz << QByteArray("C:\\Tools\\info.exe\0", 18) << true << QByteArray("C:\\Tools\\info.exe");
    QTest::newRow("REG_SZ without a terminator")
        << sz << QByteArray("C:\\Tools\\info.exe") << true << QByteArray("C:\\Tools\\info.exe");
    QTest::newRow("REG_SZ of a terminator only") << sz << QByteArray("\0", 1) << true << QByteArray();
    // Only the last zero byte goes: four stored bytes give three, the third still zero.
    QTest::newRow("REG_SZ drops one terminator only") << sz << QByteArray("ab\0\0", 4) << true << QByteArray("ab\0", 3);
    QTest::newRow("REG_SZ keeps bytes above 127") << sz << QByteArray("caf\xE9\0", 5) << true << QByteArray("caf\xE9");
    // The limit of 1024 counts stored bytes, terminator included. 1023 characters and a zero just
    // fit, 1024 characters without a zero fit too, and one byte more is refused with the output
    // emptied.
    QTest::newRow("REG_SZ of 1024 bytes with terminator")
        << sz << (Repeated('x', 1023) + '\0') << true << Repeated('x', 1023);
    QTest::newRow("REG_SZ of 1024 bytes without terminator")
        << sz << Repeated('x', 1024) << true << Repeated('x', 1024);
    QTest::newRow("REG_SZ of 1025 bytes") << sz << (Repeated('x', 1024) + '\0') << false << QByteArray();
    // A REG_DWORD is stored lowest byte first, so 03 02 01 00 is 0x00010203. Its text has six
    // digits when the top byte is zero, as in &h010203 and &h0000AB, and all eight in the rows for
    // 0x12345678 and 0xABCDEF01.
    QTest::newRow("REG_DWORD 0x00010203")
        << dword << QByteArray("\x03\x02\x01\x00", 4) << true << QByteArray("&h010203");
    QTest::newRow("REG_DWORD 0x12345678")
        << dword << QByteArray("\x78\x56\x34\x12", 4) << true << QByteArray("&h12345678");
    QTest::newRow("REG_DWORD 0xABCDEF01")
        << dword << QByteArray("\x01\xEF\xCD\xAB", 4) << true << QByteArray("&hABCDEF01");
    QTest::newRow("REG_DWORD 0x000000AB")
        << dword << QByteArray("\xAB\x00\x00\x00", 4) << true << QByteArray("&h0000AB");
    QTest::newRow("REG_DWORD 0") << dword << QByteArray(4, '\0') << true << QByteArray("&h000000");
    // Other types return true yet leave the output alone, so true does not prove that text was
    // written.
    QTest::newRow("REG_EXPAND_SZ keeps KeyVal")
        << static_cast<int>(reg::REG_EXPAND_SZ) << QByteArray("%ROOT%\\info.exe\0", 16) << true << QByteArray("kept");
    QTest::newRow("REG_BINARY keeps KeyVal")
        << static_cast<int>(reg::REG_BINARY) << QByteArray("\x01\x02", 2) << true << QByteArray("kept");
    QTest::newRow("REG_MULTI_SZ keeps KeyVal")
        << static_cast<int>(reg::REG_MULTI_SZ) << QByteArray("a\0b\0\0", 5) << true << QByteArray("kept");
    // Size is decided before type: two bytes of REG_BINARY return true and keep the output, 2000
    // bytes return false and empty it.
    QTest::newRow("REG_BINARY over 1024 bytes clears KeyVal")
        << static_cast<int>(reg::REG_BINARY) << Repeated('\1', 2000) << false << QByteArray();
}

void TestGetKeyValue::readsValue()
{
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QFETCH(bool, read);
    QFETCH(QByteArray, keyVal);

    test::FakeRegistry registry;
    registry.SetValue(reg::HKEY_LOCAL_MACHINE, kKey, "Value", static_cast<reg::DWORD>(type),
                      std::vector<reg::BYTE>(data.begin(), data.end()));
    // Named strings, so that the end of the test can show the call left both of them unchanged.
    const std::string keyName = kKey;
    const std::string valueName = "Value";
    std::string value = "kept";

    QCOMPARE(GetKeyValue(registry, reg::HKEY_LOCAL_MACHINE, keyName, valueName, value), read);
    // fromStdString() copies the full length, so a zero byte inside the text is compared too.
    QCOMPARE(QByteArray::fromStdString(value), keyVal);

    // One key opened, for reading only, and closed again.
    QCOMPARE(registry.opens.size(), std::size_t{1});
    QCOMPARE(registry.opens.front().key, std::string(kKey));
    QCOMPARE(registry.opens.front().access, reg::REGSAM{0x20019});
    QCOMPARE(registry.closedKeys, 1);
    QCOMPARE(registry.OpenKeyCount(), std::size_t{0});
    QCOMPARE(keyName, std::string(kKey));
    QCOMPARE(valueName, std::string("Value"));
}

void TestGetKeyValue::valueWithoutBytesIsAnError()
{
    test::FakeRegistry registry;
    // No bytes at all differs from a lone terminator, which reads as empty text. This case throws,
    // and unlike the failures that return false it leaves the output as it was.
    registry.SetValue(reg::HKEY_LOCAL_MACHINE, kKey, "Empty", reg::REG_SZ, {});
    std::string value = "kept";

    QVERIFY_THROWS_EXCEPTION(RegistryValueError, GetKeyValue(registry, reg::HKEY_LOCAL_MACHINE, kKey, "Empty", value));
    QCOMPARE(value, std::string("kept"));
    QCOMPARE(registry.closedKeys, 1);
    QCOMPARE(registry.OpenKeyCount(), std::size_t{0});
}

// Nothing to read: false, KeyVal emptied, and a key that was opened is closed again.
void TestGetKeyValue::missingKeyOrValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("closes");

    // A key that could not be opened leaves nothing to close, hence 0; a missing value is noticed
    // only after its key was opened, hence 1.
    QTest::newRow("missing key") << QStringLiteral("SOFTWARE\\Zunk Test\\Other") << QStringLiteral("Value") << 0;
    QTest::newRow("missing value") << QString::fromLatin1(kKey) << QStringLiteral("Other") << 1;
}

void TestGetKeyValue::missingKeyOrValue()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(int, closes);

    test::FakeRegistry registry;
    registry.SetText(kKey, "Value", "C:\\Tools\\info.exe");
    std::string value = "stale";

    QVERIFY(!GetKeyValue(registry, reg::HKEY_LOCAL_MACHINE, key.toStdString(), name.toStdString(), value));
    QCOMPARE(value, std::string());
    QCOMPARE(registry.closedKeys, closes);
    QCOMPARE(registry.OpenKeyCount(), std::size_t{0});
}

// No widgets are used, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestGetKeyValue)
#include "tst_getkeyvalue.moc"
