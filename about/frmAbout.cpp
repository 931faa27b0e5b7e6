#include "about/frmAbout.h"

#include <QColor>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QShowEvent>
#include <QString>

#include "about/GetKeyValue.h"
#include "about/QtMessageShower.h"
#include "about/SysInfoLauncher.h"
#include "platform/ProcessLauncher.h"
#include "platform/RegistryApi.h"
#include "platform/TaskbarHint.h"
#include "platform/WindowTypeHint.h"
#include "resources/ResourcePaths.h"

namespace {

// Designed client area and where its top-left corner opens on the screen.
constexpr QRect kClientArea(156, 129, 382, 237);

// The texts of the dialog.
const char* const kTitleText = "ZUNK, a level editor for NES ROM images, written by Varnik";
const char* const kVersionText = "0.6 Beta";
const char* const kDescriptionText =
    "Thanks to everyone who worked out where the levels lie in the ROM, drew the tile symbols and "
    "tried the early builds: this editor would not exist without their help.";
const char* const kDisclaimerText =
    "This is a beta version: keep a copy of your ROM, and please report any fault you find.";
const char* const kAddressText = "https://zunk.example.org";

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, const QRect& place, bool blackText)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setGeometry(place);
    if (blackText) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }
    return label;
}

// One stroke of a line control: a solid band of colour.
QWidget* MakeLine(QWidget* parent, const char* name, const QColor& colour, const QRect& place)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QString::fromLatin1(name));
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    line->setAutoFillBackground(true);
    line->setGeometry(place);
    return line;
}

} // namespace

frmAbout::frmAbout()
    : QDialog(nullptr), m_registry(zunk::reg::PlatformRegistry()), m_launcher(zunk::PlatformLauncher()),
      m_ownShower(std::make_unique<zunk::QtMessageShower>(this)), m_shower(*m_ownShower)
{
    BuildControls();
}

frmAbout::frmAbout(zunk::reg::RegistryApi& registry, zunk::ProcessLauncher& launcher, zunk::MessageShower& shower)
    : QDialog(nullptr), m_registry(registry), m_launcher(launcher), m_shower(shower)
{
    BuildControls();
}

frmAbout::~frmAbout() = default;

void frmAbout::BuildControls()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ZUNK 0.6\u00DF"));
    // Fixed dialog border: a title with a close button only, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(false);
    setFixedSize(kClientArea.size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen != nullptr ? screen->geometry().topLeft() : QPoint();
    setGeometry(kClientArea.translated(origin));

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setFocusPolicy(Qt::StrongFocus);
    picIcon->setGeometry(16, 16, 36, 36);
    const QPixmap icon(QString::fromLatin1(zunk::kAboutIcon));
    if (!icon.isNull()) {
        // The picture box sizes itself to its picture.
        picIcon->setPixmap(icon);
        picIcon->resize(icon.size());
    }

    lblTitle = MakeLabel(this, "lblTitle", kTitleText, QRect(70, 16, 259, 32), true);
    lblVersion = MakeLabel(this, "lblVersion", kVersionText, QRect(70, 52, 259, 15), false);
    lblDescription = MakeLabel(this, "lblDescription", kDescriptionText, QRect(70, 75, 259, 78), true);

    // Etched separator: grey over a white line twice as thick, which starts a pixel further right.
    Line1[1] = MakeLine(this, "Line1(1)", QColor(0x80, 0x80, 0x80), QRect(QPoint(6, 163), QPoint(377, 163)));
    Line1[0] = MakeLine(this, "Line1(0)", Qt::white, QRect(QPoint(7, 164), QPoint(377, 165)));

    lblDisclaimer = MakeLabel(this, "lblDisclaimer", kDisclaimerText, QRect(17, 175, 258, 39), true);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(283, 175, 84, 23);
    cmdOK->setDefault(true);

    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setGeometry(284, 205, 83, 23);
    // Stays auto-default, so Enter starts the launcher while it has the focus and closes the
    // dialog through cmdOK otherwise.
    cmdSysInfo->setAutoDefault(true);

    Label1 = MakeLabel(this, "Label1", kAddressText, QRect(16, 216, 169, 17), false);

    setTabOrder(cmdOK, picIcon);
    setTabOrder(picIcon, cmdSysInfo);
    cmdOK->setFocus();

    // OK is also the cancel button: Escape reaches QDialog::reject, which closes the dialog too.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

void frmAbout::StartSysInfo()
{
    zunk::StartSysInfo(m_registry, m_launcher, m_shower);
}

bool frmAbout::GetKeyValue(zunk::reg::HKEY KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                           std::string& KeyVal)
{
    return zunk::GetKeyValue(m_registry, KeyRoot, KeyName, SubKeyRef, KeyVal);
}

void frmAbout::showEvent(QShowEvent* event)
{
    // The native window exists now and is not mapped yet: the last moment for the hints a
    // window manager reads when it maps the window.
    if (!event->spontaneous()) {
        zunk::KeepOffTaskbar(windowHandle());
        zunk::OfferNoMinimise(windowHandle());
    }
    QDialog::showEvent(event);
}
