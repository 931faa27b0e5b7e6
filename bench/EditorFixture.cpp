/*
 * Builds one shared editor window around a generated ROM and checks its pixels. Instance() creates
 * the fixture and runs SetUp(), whose failing step leaves its reason in m_error; a failed fixture
 * is kept and not retried until Release(). CompareScreenWithBackBuffer() needs a completed setup,
 * since it dereferences the window, and holds the level view's buffer against two other images of
 * the same area.
 */
#include "bench/EditorFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "bench/FixedPrompts.h"
#include "editor/LevelView.h"
#include "editor/frm_LevEdit.h"
#include "level/RomFile.h"
#include "tests/common/RomFixture.h"

namespace zunk::bench {

namespace {

std::unique_ptr<EditorFixture> g_fixture;

// Lets the event loop run until the window can be painted, then until nothing is pending.
bool WaitUntilExposed(QWidget& window)
{
    QElapsedTimer timer;
    timer.start();
    // windowHandle() is null until the widget has a native window, so it is tested before
    // isExposed().
    while (!(window.windowHandle() && window.windowHandle()->isExposed())) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
    return true;
}

// The sizes are compared first because pixel() is valid only inside an image. Rows are scanned
// from the top, so with differences at (9, 0) and (2, 1) the text names (9, 0). Equal images give
// an empty string, which the callers test with isEmpty().
QString Describe(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("%1x%2 against %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first difference at (%1, %2)").arg(x).arg(y);
    return {};
}

} // namespace

struct EditorFixture::Rom {
    zunk::test::RomFixture files;
};

EditorFixture::EditorFixture() : m_rom(std::make_unique<Rom>())
{}

EditorFixture::~EditorFixture()
{
    // The window holds a reference to the prompts and has the ROM open, so it goes first, then the
    // ROM is closed. The remaining members follow in reverse order of declaration, m_rom last.
    m_window.reset();
    CloseRomFile();
}

EditorFixture& EditorFixture::Instance()
{
    if (!g_fixture) {
        g_fixture.reset(new EditorFixture());
        g_fixture->SetUp();
    }
    return *g_fixture;
}

void EditorFixture::Release()
{
    g_fixture.reset();
}

void EditorFixture::SetUp()
{
    if (!m_rom->files.IsValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_romPath = m_rom->files.WriteRom(QStringLiteral("bench.nes"));
    m_prompts = std::make_unique<FixedPrompts>(m_romPath);
    // The prompts must exist before the window, which is given a reference to them.
    m_window = std::make_unique<frm_LevEdit>(*m_prompts);
    m_window->show();
    if (!WaitUntilExposed(*m_window)) {
        m_error = QStringLiteral("the window was never exposed");
        return;
    }
    m_window->mnu_File_Open_Click();
    if (!zunk::ProcessRomFile().IsOpen()) {
        m_error = QStringLiteral("the ROM could not be opened");
        return;
    }
    m_window->txt_curLevel->setText(QStringLiteral("1"));
    m_window->cmd_load_Click();
    QCoreApplication::processEvents();
    // The prompts only count messages, so a count other than zero reveals a complaint that no
    // dialog would show.
    if (m_window->CurLevel != 1 || m_prompts->Messages() != 0)
        m_error = QStringLiteral("level 1 could not be loaded");
}

QString EditorFixture::CompareScreenWithBackBuffer()
{
    // No event is handled first: the show itself must have put the pixels on the screen.
    LevelView& view = *m_window->pic_level;
    // All three images are converted to RGB32, so that pixel() compares like with like.
    const QImage buffer = view.Surface().convertToFormat(QImage::Format_RGB32);
    const QRect area(LevelView::ToWidget(QPoint(0, 0)), buffer.size());

    // What the window system holds: the offscreen platform keeps each window's last flushed pixels.
    const QPoint inWindow = view.mapTo(m_window.get(), area.topLeft());
    // grabWindow() takes coordinates relative to the window whose id it gets, hence the mapping
    // from the view to the main window.
    const QImage screen = m_window->screen()
                              ->grabWindow(m_window->winId(), inWindow.x(), inWindow.y(), area.width(), area.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    if (const QString diff = Describe(screen, buffer); !diff.isEmpty())
        return QStringLiteral("screen differs from the back buffer: ") + diff;

    const QImage rendered = view.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    if (const QString diff = Describe(rendered, buffer); !diff.isEmpty())
        return QStringLiteral("widget grab differs from the back buffer: ") + diff;
    return {};
}

} // namespace zunk::bench
