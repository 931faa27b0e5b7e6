#pragma once

#include <memory>

#include <QString>

class frm_LevEdit;

namespace zunk::bench {

class FixedPrompts;

// The real main window on the offscreen platform, shown, with a synthetic ROM in a temporary
// folder open and level 1 loaded. The redraw, painting and store figures all go through it.
class EditorFixture {
public:
    ~EditorFixture();
    EditorFixture(const EditorFixture&) = delete;
    EditorFixture& operator=(const EditorFixture&) = delete;

    // The one fixture, made on first use; check Error() before using it.
    static EditorFixture& Instance();
    // Destroys the fixture; call it before the application object goes.
    static void Release();

    // Why the fixture could not be set up; empty when it is ready.
    const QString& Error() const { return m_error; }
    // The window under test.
    frm_LevEdit& Window() { return *m_window; }
    // The synthetic ROM file the window has open.
    const QString& RomPath() const { return m_romPath; }
    // Empty when what the screen shows of the level view equals its back buffer, both as the
    // window system holds it and as the widget renders itself; otherwise what differs.
    QString CompareScreenWithBackBuffer();

private:
    EditorFixture();
    void SetUp();

    struct Rom;
    std::unique_ptr<Rom> m_rom;
    QString m_romPath;
    std::unique_ptr<FixedPrompts> m_prompts;
    std::unique_ptr<frm_LevEdit> m_window;
    QString m_error;
};

} // namespace zunk::bench
