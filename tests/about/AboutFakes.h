#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "about/MessageShower.h"
#include "platform/MemoryRegistry.h"
#include "platform/ProcessLauncher.h"

namespace zunk::test {

// A registry in memory that also records how it is used: which keys are opened with which
// rights, which values are read, and whether every opened key is closed again.
class FakeRegistry : public reg::MemoryRegistry {
public:
    struct Open {
        std::string key;
        reg::REGSAM access;
        reg::LONG result;
    };

    // A REG_SZ value stored with its terminating zero byte, as Windows stores text.
    void SetText(const std::string& key, const std::string& name, const std::string& text)
    {
        std::vector<reg::BYTE> data(text.begin(), text.end());
        data.push_back(0);
        SetValue(reg::HKEY_LOCAL_MACHINE, key, name, reg::REG_SZ, std::move(data));
    }

    reg::LONG RegOpenKeyExA(reg::HKEY key, reg::LPCSTR subKey, reg::DWORD options, reg::REGSAM samDesired,
                            reg::PHKEY result) override
    {
        const reg::LONG rc = MemoryRegistry::RegOpenKeyExA(key, subKey, options, samDesired, result);
        opens.push_back({subKey != nullptr ? subKey : "", samDesired, rc});
        if (rc == reg::ERROR_SUCCESS)
            ++openedKeys;
        return rc;
    }

    reg::LONG RegQueryValueExA(reg::HKEY key, reg::LPCSTR valueName, reg::LPDWORD reserved, reg::LPDWORD type,
                               reg::LPBYTE data, reg::LPDWORD dataSize) override
    {
        queried.emplace_back(valueName != nullptr ? valueName : "");
        return MemoryRegistry::RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
    }

    reg::LONG RegCloseKey(reg::HKEY key) override
    {
        const reg::LONG rc = MemoryRegistry::RegCloseKey(key);
        if (rc == reg::ERROR_SUCCESS)
            ++closedKeys;
        return rc;
    }

    // Whether a key of this path was asked for, successfully or not.
    bool WasOpened(const std::string& key) const
    {
        for (const Open& open : opens) {
            if (open.key == key)
                return true;
        }
        return false;
    }

    std::vector<Open> opens;
    std::vector<std::string> queried;
    int openedKeys = 0;
    int closedKeys = 0;
};

// A launcher that starts nothing: it knows which files exist and which commands would start
// a program, and records what it was asked.
class FakeLauncher : public ProcessLauncher {
public:
    bool StartDetached(const std::string& commandLine) override
    {
        startRequests.push_back(commandLine);
        const bool ok = startable.count(commandLine) != 0;
        if (ok)
            started.push_back(commandLine);
        return ok;
    }

    bool IsOrdinaryFile(const std::string& path) override
    {
        fileTests.push_back(path);
        return files.count(path) != 0;
    }

    std::set<std::string> startable;
    std::set<std::string> files;
    std::vector<std::string> startRequests;
    std::vector<std::string> started;
    std::vector<std::string> fileTests;
};

// Records every message instead of showing it; onShow runs while the "message" is up.
class RecordingShower : public MessageShower {
public:
    void ShowMessage(const std::string& text) override
    {
        texts.push_back(text);
        if (onShow)
            onShow();
    }

    std::vector<std::string> texts;
    std::function<void()> onShow;
};

} // namespace zunk::test
