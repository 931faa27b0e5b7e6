// A Windows program, built with mingw-w64 and run under Wine by run_registry_probe.sh: it
// reads the values that script put into the registry through the registry layer and
// GetKeyValue, and reports every case that does not read as it must.

#include <cstdio>
#include <string>
#include <vector>

#include "about/GetKeyValue.h"
#include "about/MessageShower.h"
#include "about/SysInfoLauncher.h"
#include "platform/ProcessLauncher.h"
#include "platform/RegistryApi.h"

namespace {

using namespace zunk;

constexpr char kKey[] = "SOFTWARE\\ZUNK Registry Probe";
// 44 characters, so sizeof gives 45 with the terminator, the size CheckRawAnswers expects back.
constexpr char kText[] = "C:\\Program Files\\Probe Tool\\tool.exe /report";
constexpr char kSysInfoCommand[] = "C:\\Program Files\\Common Files\\Probe Shared\\MSInfo\\msinfo32.exe";

// Passes every call on to the real registry, counting the keys opened and closed and
// noting any open that asks for more than KEY_READ.
class CountingRegistry : public reg::RegistryApi {
public:
    explicit CountingRegistry(reg::RegistryApi& real) : m_real(real) {}

    reg::LONG RegOpenKeyExA(reg::HKEY key, reg::LPCSTR subKey, reg::DWORD options, reg::REGSAM samDesired,
                            reg::PHKEY result) override
    {
        if (samDesired != reg::KEY_READ)
            ++otherAccess;
        const reg::LONG rc = m_real.RegOpenKeyExA(key, subKey, options, samDesired, result);
        // A failed open hands out no key, so it must not count: the missing key case would
        // otherwise leave the totals unequal.
        if (rc == reg::ERROR_SUCCESS)
            ++opened;
        return rc;
    }

    reg::LONG RegQueryValueExA(reg::HKEY key, reg::LPCSTR valueName, reg::LPDWORD reserved, reg::LPDWORD type,
                               reg::LPBYTE data, reg::LPDWORD dataSize) override
    {
        return m_real.RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
    }

    reg::LONG RegCloseKey(reg::HKEY key) override
    {
        const reg::LONG rc = m_real.RegCloseKey(key);
        if (rc == reg::ERROR_SUCCESS)
            ++closed;
        return rc;
    }

    int opened = 0;
    int closed = 0;
    int otherAccess = 0;

private:
    reg::RegistryApi& m_real;
};

// Records what the launcher would start instead of starting it.
class RecordingLauncher : public ProcessLauncher {
public:
    // Reports success, so StartSysInfo takes the tool for started and shows no message.
    bool StartDetached(const std::string& commandLine) override
    {
        started.push_back(commandLine);
        return true;
    }
    // No file exists for this launcher, so the second route cannot supply the start that
    // CheckFirstRoute looks for.
    bool IsOrdinaryFile(const std::string& /*path*/) override { return false; }

    std::vector<std::string> started;
};

class RecordingShower : public MessageShower {
public:
    void ShowMessage(const std::string& text) override { texts.push_back(text); }

    std::vector<std::string> texts;
};

struct Case {
    const char* name;
    std::string key;
    const char* value;
    std::string before;  // KeyVal on entry
    bool read;           // what GetKeyValue returns
    std::string after;   // KeyVal on return
    bool throws = false; // a value that is read but gives no text
};

// Check adds to this and carries on, so one failure does not hide later ones; main turns the total
// into the exit status.
int failures = 0;

void Check(bool ok, const std::string& what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok)
        ++failures;
}

// Keeps long values readable: 1023 letters print as the first 20 followed by the size, while up to
// 60 characters are shown whole.
std::string Shown(const std::string& text)
{
    return text.size() > 60 ? text.substr(0, 20) + "... (" + std::to_string(text.size()) + " bytes)" : text;
}

void RunCase(reg::RegistryApi& registry, const Case& c)
{
    // GetKeyValue writes into this text, so it starts from the case's own before value, to show
    // whether it was replaced, cleared or left alone.
    std::string keyVal = c.before;
    bool read = false;
    bool threw = false;
    try {
        read = GetKeyValue(registry, reg::HKEY_LOCAL_MACHINE, c.key, c.value, keyVal);
    } catch (const RegistryValueError&) {
        threw = true;
    }
    // When an error is expected there is no return value to compare, so read is ignored, but the
    // text still counts: the error has to leave it untouched.
    const bool ok = threw == c.throws && (c.throws || read == c.read) && keyVal == c.after;
    std::string what = c.name;
    if (!ok) {
        what += ": got "
                + std::string(threw  ? "an error"
                              : read ? "true"
                                     : "false")
                + " and \"" + Shown(keyVal) + "\", expected "
                + (c.throws ? "an error"
                   : c.read ? "true"
                            : "false")
                + " and \"" + Shown(c.after) + "\"";
    }
    Check(ok, what);
}

// The raw answers behind the cases: how the real registry stores text and refuses long values.
void CheckRawAnswers(reg::RegistryApi& registry)
{
    reg::HKEY key{};
    // The later checks need an open key, so a failure ends the function here and is counted once.
    if (registry.RegOpenKeyExA(reg::HKEY_LOCAL_MACHINE, kKey, 0, reg::KEY_READ, &key) != reg::ERROR_SUCCESS) {
        Check(false, "probe key opens with KEY_READ");
        return;
    }
    std::vector<reg::BYTE> buffer(1024, 0);
    // The size goes both ways: the room in the buffer on entry, the bytes of the value on return.
    // That is why it is set to 1024 again before each query.
    reg::DWORD size = 1024;
    reg::DWORD type = reg::REG_NONE;
    reg::LONG rc = registry.RegQueryValueExA(key, "Text", nullptr, &type, buffer.data(), &size);
    Check(rc == reg::ERROR_SUCCESS && type == reg::REG_SZ && size == sizeof(kText) && buffer[size - 1] == 0,
          "REG_SZ is returned with its terminator (size " + std::to_string(size) + ")");

    size = 1024;
    rc = registry.RegQueryValueExA(key, "Long", nullptr, &type, buffer.data(), &size);
    // On this error the size is what the value needs, 1101, and not the 1024 that were offered.
    Check(rc == reg::ERROR_MORE_DATA && size == 1101, "value over 1024 bytes: ERROR_MORE_DATA (" + std::to_string(rc)
                                                          + ") with its size (" + std::to_string(size) + ")");

    size = 1024;
    rc = registry.RegQueryValueExA(key, "Small", nullptr, &type, buffer.data(), &size);
    // 0x00010203 is stored as 03 02 01 00, which is why buffer[0] holds 0x03 and buffer[3] holds
    // zero.
    Check(rc == reg::ERROR_SUCCESS && type == reg::REG_DWORD && size == 4 && buffer[0] == 0x03 && buffer[3] == 0x00,
          "REG_DWORD is 4 bytes, least significant first");

    Check(registry.RegCloseKey(key) == reg::ERROR_SUCCESS, "probe key closes");
}

// The launcher's first route over the real registry: the command under the tool's own key is
// what gets started, and no message is shown.
void CheckFirstRoute(reg::RegistryApi& registry)
{
    RecordingLauncher launcher;
    RecordingShower shower;
    StartSysInfo(registry, launcher, shower);
    // front() is reached only once exactly one command is known to be there. The started command
    // is added to the text, so a wrong one can be seen in the output.
    Check(launcher.started.size() == 1 && launcher.started.front() == kSysInfoCommand && shower.texts.empty(),
          "System Information starts with the command of the first route"
              + (launcher.started.empty() ? std::string() : " (" + launcher.started.front() + ")"));
}

} // namespace

int main()
{
    CountingRegistry registry(reg::PlatformRegistry());
    const std::string missingKey = std::string(kKey) + "\\Missing";
    // "stale" before a read shows that a success replaces the text and a failure clears it; "kept"
    // marks the cases that leave it alone. Numbers are written highest byte first, two hex digits
    // each, without a zero byte at the top: 0x00010203 gives &h010203, 0x12345678 gives
    // &h12345678. A text of 1023 characters fills the 1024 bytes exactly and still reads.
    const Case cases[] = {
        {"REG_SZ stored with its terminator", kKey, "Text", "stale", true, kText},
        {"REG_SZ of no characters", kKey, "EmptyText", "stale", true, ""},
        {"REG_DWORD 0x00010203", kKey, "Small", "", true, "&h010203"},
        {"REG_DWORD 0x12345678", kKey, "Large", "", true, "&h12345678"},
        {"REG_SZ of 1024 bytes with its terminator", kKey, "Fits", "", true, std::string(1023, 'x')},
        {"REG_SZ over 1024 bytes", kKey, "Long", "stale", false, ""},
        {"REG_EXPAND_SZ keeps KeyVal", kKey, "Expand", "kept", true, "kept"},
        {"REG_BINARY of no bytes is an error", kKey, "NoBytes", "kept", false, "kept", true},
        {"missing value", kKey, "Absent", "stale", false, ""},
        {"missing key", missingKey, "Text", "stale", false, ""},
    };
    for (const Case& c : cases)
        RunCase(registry, c);

    // Both totals are checked before the calls below use the same registry, so they cover the
    // opens of GetKeyValue alone. The NoBytes case ends in an error, so equal totals also show
    // that the key is closed on that path.
    Check(registry.otherAccess == 0, "every key is opened with KEY_READ only");
    Check(registry.opened == registry.closed, "every opened key is closed (" + std::to_string(registry.opened)
                                                  + " opened, " + std::to_string(registry.closed) + " closed)");

    CheckRawAnswers(registry);
    CheckFirstRoute(registry);

    std::printf("%s\n", failures == 0 ? "all cases read as expected" : "some cases failed");
    return failures == 0 ? 0 : 1;
}
