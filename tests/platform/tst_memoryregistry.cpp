/*
 * Checks that MemoryRegistry gives the result codes, sizes and handle behaviour of the Windows
 * registry calls. Each test builds a fresh registry with one value, opens a key in it and then
 * queries or closes that key, so no handles or data pass from one test to the next. OpenKeyCount
 * is used beside the result codes to show that only successful opens leave a key open.
 */
#include <array>
#include <string>
#include <vector>

#include <QTest>

#include "platform/MemoryRegistry.h"

using namespace zunk::reg;

namespace {

constexpr char kKey[] = "SOFTWARE\\Zunk Test";

// A registry with one text value "Tool" = "info.exe" (with terminator) under kKey.
MemoryRegistry MakeRegistry()
{
    MemoryRegistry registry;
    const std::string text = "info.exe";
    std::vector<BYTE> data(text.begin(), text.end());
    // The terminator is part of the stored data: 8 characters and one zero byte make the 9 bytes
    // that the size checks below expect.
    data.push_back(0);
    registry.SetValue(HKEY_LOCAL_MACHINE, kKey, "Tool", REG_SZ, data);
    return registry;
}

} // namespace

// The in-memory registry answers as the Windows registry does: the launcher's tests and the
// stand-in registry rely on it.
class TestMemoryRegistry : public QObject {
    Q_OBJECT

private slots:
    void refusesRightsToChange_data();
    void refusesRightsToChange();
    void shortBufferGetsNeededSize();
    void sizeOnlyQuery();
    void namesIgnoreCase();
    void opensBelowOpenKey();
    void closedKeyIsInvalid();
};

void TestMemoryRegistry::refusesRightsToChange_data()
{
    QTest::addColumn<uint>("access");
    QTest::addColumn<int>("result");

    QTest::newRow("KEY_READ") << uint{KEY_READ} << int{ERROR_SUCCESS};
    QTest::newRow("KEY_QUERY_VALUE") << uint{KEY_QUERY_VALUE} << int{ERROR_SUCCESS};
    // The mask mixes rights to read with rights to change. The whole request is refused, not cut
    // down to its read part.
    QTest::newRow("0x2003F, read and write") << 0x2003Fu << int{ERROR_ACCESS_DENIED};
    QTest::newRow("KEY_SET_VALUE") << uint{KEY_SET_VALUE} << int{ERROR_ACCESS_DENIED};
    QTest::newRow("KEY_CREATE_SUB_KEY") << uint{KEY_CREATE_SUB_KEY} << int{ERROR_ACCESS_DENIED};
    QTest::newRow("KEY_CREATE_LINK") << uint{KEY_CREATE_LINK} << int{ERROR_ACCESS_DENIED};
    QTest::newRow("DELETE") << uint{DELETE} << int{ERROR_ACCESS_DENIED};
    QTest::newRow("WRITE_DAC") << uint{WRITE_DAC} << int{ERROR_ACCESS_DENIED};
}

void TestMemoryRegistry::refusesRightsToChange()
{
    QFETCH(uint, access);
    QFETCH(int, result);

    MemoryRegistry registry = MakeRegistry();
    HKEY key{};
    QCOMPARE(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, access, &key), result);
    // A refused open must not leave a key behind: the count is 1 after success and 0 after a
    // refusal.
    QCOMPARE(registry.OpenKeyCount(), std::size_t{result == ERROR_SUCCESS ? 1u : 0u});
}

void TestMemoryRegistry::shortBufferGetsNeededSize()
{
    MemoryRegistry registry = MakeRegistry();
    HKEY key{};
    QCOMPARE(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    std::array<BYTE, 4> buffer{};
    // The size goes in as the room in the buffer, 4 bytes, and comes back as the room needed, 9.
    DWORD size = buffer.size();
    DWORD type = REG_NONE;
    QCOMPARE(registry.RegQueryValueExA(key, "Tool", nullptr, &type, buffer.data(), &size), ERROR_MORE_DATA);
    QCOMPARE(size, DWORD{9});
    // The type is filled in even though the data did not fit.
    QCOMPARE(type, REG_SZ);
    QCOMPARE(registry.RegCloseKey(key), ERROR_SUCCESS);
}

void TestMemoryRegistry::sizeOnlyQuery()
{
    MemoryRegistry registry = MakeRegistry();
    HKEY key{};
    QCOMPARE(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    // Without a data pointer the call is a question about the size, so it succeeds where a short
    // buffer would give ERROR_MORE_DATA.
    QCOMPARE(registry.RegQueryValueExA(key, "Tool", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    QCOMPARE(size, DWORD{9});
    // The reserved parameter must be null; a pointer to a zero is refused just the same.
    DWORD reserved = 0;
    QCOMPARE(registry.RegQueryValueExA(key, "Tool", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
    registry.RegCloseKey(key);
}

void TestMemoryRegistry::namesIgnoreCase()
{
    MemoryRegistry registry = MakeRegistry();
    HKEY key{};
    // Both the key path and, below, the value name differ in case from what MakeRegistry stored.
    QCOMPARE(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\ZUNK test", 0, KEY_READ, &key), ERROR_SUCCESS);
    std::array<BYTE, 16> buffer{};
    DWORD size = buffer.size();
    QCOMPARE(registry.RegQueryValueExA(key, "TOOL", nullptr, nullptr, buffer.data(), &size), ERROR_SUCCESS);
    // The string is read up to its first zero byte, so this compares the text without the stored
    // terminator.
    QCOMPARE(std::string(reinterpret_cast<const char*>(buffer.data())), std::string("info.exe"));
    registry.RegCloseKey(key);
}

void TestMemoryRegistry::opensBelowOpenKey()
{
    MemoryRegistry registry = MakeRegistry();
    HKEY software{};
    HKEY key{};
    // Only the full path was given to SetValue, yet its parent "SOFTWARE" must open as a key too.
    QCOMPARE(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
    QCOMPARE(registry.RegOpenKeyExA(software, "Zunk Test", 0, KEY_READ, &key), ERROR_SUCCESS);
    QCOMPARE(registry.RegOpenKeyExA(software, "Other", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // The two keys are software and "Zunk Test"; the failed open of "Other" adds none.
    QCOMPARE(registry.OpenKeyCount(), std::size_t{2});
}

void TestMemoryRegistry::closedKeyIsInvalid()
{
    MemoryRegistry registry = MakeRegistry();
    HKEY key{};
    QCOMPARE(registry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    QCOMPARE(registry.RegCloseKey(key), ERROR_SUCCESS);
    QCOMPARE(registry.OpenKeyCount(), std::size_t{0});
    // RegCloseKey takes the handle by value, so key still holds the old one. Closing it again or
    // querying through it must be refused.
    QCOMPARE(registry.RegCloseKey(key), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    QCOMPARE(registry.RegQueryValueExA(key, "Tool", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

QTEST_GUILESS_MAIN(TestMemoryRegistry)
#include "tst_memoryregistry.moc"
