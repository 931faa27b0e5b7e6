#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;
class QShowEvent;

// Declared, not included: the registry layer's header must come before <windows.h>, and
// whoever includes this one need not care.
namespace zunk {
class MessageShower;
class ProcessLauncher;
namespace reg {
class RegistryApi;
enum class HKEY : std::uintptr_t;
} // namespace reg
} // namespace zunk

// The About dialog: the program's icon, title line, version, acknowledgements and beta
// warning, "OK", and "&System Info..." to start the System Information tool. Modeless, with
// no owner window; it deletes itself when closed.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    // A dialog over this system's registry and process start, reporting in a message box.
    frmAbout();
    // A dialog over the services given, which must outlive it.
    frmAbout(zunk::reg::RegistryApi& registry, zunk::ProcessLauncher& launcher, zunk::MessageShower& shower);
    ~frmAbout() override;

    // Starts the System Information tool, or tells the user that it is unavailable.
    void StartSysInfo();
    // Reads one registry value as text into KeyVal; true when it was read.
    bool GetKeyValue(zunk::reg::HKEY KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                     std::string& KeyVal);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();

    zunk::reg::RegistryApi& m_registry;
    zunk::ProcessLauncher& m_launcher;
    std::unique_ptr<zunk::MessageShower> m_ownShower; // only for the dialog of the program
    zunk::MessageShower& m_shower;

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    std::array<QWidget*, 2> Line1{};
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QLabel* Label1 = nullptr;
};
