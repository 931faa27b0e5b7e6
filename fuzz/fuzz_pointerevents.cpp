// Fuzzes painting on the real level view of a real main window: each input is a sequence of
// pointer moves (any button set, any coordinates: far outside, NaN, infinite, huge), clicks,
// palette selections and look switches, sent both through the window's handlers and as real
// mouse events. After every step the grid must equal an independent model of what may be
// painted (so nothing is stored outside 0..671, no code outside 0..15, and no cell whose column
// lies past either edge); after the sequence a redraw must make the view equal the grid.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>

#include "RomFixture.h"
#include "ScriptedPrompts.h"
#include "editor/LevelView.h"
#include "editor/PictureBox.h"
#include "editor/TileCodes.h"
#include "editor/frm_LevEdit.h"
#include "level/RomFile.h"
#include "level/mdl_Const.h"

namespace {

constexpr int kCell = 16;
using Grid = std::array<std::int16_t, zunk::kCellCount>;

// Everything the run shares: made once and kept to the end. It is not destroyed at exit, where
// Qt's own globals may already be gone.
struct Harness {
    zunk::test::ScriptedPrompts prompts;
    frm_LevEdit* window = nullptr;
    int viewClicks = 0;
};
Harness* g = nullptr;

[[noreturn]] void Fail(const char* what, long long detail = 0)
{
    std::fprintf(stderr, "pointer events: %s (%lld)\n", what, detail);
    std::abort();
}

// Reads the input front to back; past its end every value is 0.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_pos >= m_size; }
    template <typename T>
    T Take()
    {
        T value{};
        const std::size_t n = std::min(sizeof(T), m_size - std::min(m_pos, m_size));
        std::memcpy(&value, m_data + m_pos, n);
        m_pos += sizeof(T);
        return value;
    }
    std::uint8_t Byte() { return Take<std::uint8_t>(); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// A coordinate in drawing-area pixels: mostly near the grid, but also raw bit patterns and the
// values where rounding, truncation toward zero and the 32-bit range turn.
float Coordinate(Input& in)
{
    static constexpr float kSpecial[] = {
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::denorm_min(),
        -0.0f,
        2147483648.0f,
        -2147483648.0f,
        2147483520.0f,
        -2147483904.0f,
        1e10f,
        -1e10f,
        447.5f,
        448.0f,
        447.49997f,
        383.5f,
        384.0f,
        -15.5f,
        -16.0f,
        -16.5f,
        -0.5f,
        0.5f,
        7.5f,
        8.5f,
        15.5f,
        16777216.0f,
        4294967296.0f,
        1e30f,
    };
    switch (in.Byte() % 4) {
    case 0:
        return static_cast<float>(in.Take<std::int16_t>());
    case 1:
        return in.Take<float>();
    case 2:
        return kSpecial[in.Byte() % std::size(kSpecial)];
    default: {
        const int whole = in.Byte() * 2 - 32; // -32..478: the grid and a cell or two around it
        return static_cast<float>(whole) + static_cast<float>(in.Byte()) / 256.0f;
    }
    }
}

// A widget position as the window system could report one, or any double at all.
double WidgetCoordinate(Input& in)
{
    if (in.Byte() % 5 == 0)
        return in.Take<double>();
    return static_cast<double>(Coordinate(in)) + PictureBox::kBorder;
}

Qt::MouseButtons ButtonsFrom(std::uint8_t bits)
{
    Qt::MouseButtons buttons;
    buttons.setFlag(Qt::LeftButton, bits & 1);
    buttons.setFlag(Qt::RightButton, bits & 2);
    buttons.setFlag(Qt::MiddleButton, bits & 4);
    buttons.setFlag(Qt::BackButton, bits & 8);
    buttons.setFlag(Qt::ForwardButton, bits & 16);
    return buttons;
}

Qt::MouseButton OneButton(std::uint8_t b)
{
    static constexpr Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton,
                                                   Qt::NoButton};
    return kButtons[b % std::size(kButtons)];
}

Qt::KeyboardModifiers ModifiersFrom(std::uint8_t bits)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, bits & 1);
    modifiers.setFlag(Qt::ControlModifier, bits & 2);
    modifiers.setFlag(Qt::AltModifier, bits & 4);
    modifiers.setFlag(Qt::MetaModifier, bits & 8);
    return modifiers;
}

void Send(QWidget* target, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = {})
{
    QMouseEvent event(type, pos, pos, button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// What the editor may do, worked out apart from its code: a position is rounded to the nearest
// integer (ties to even, saturating at the 32-bit range), divided by 16 toward zero, and names a
// cell only when the column is 0..27 and the row 0..23.
std::optional<int> ExpectedCell(float x, float y)
{
    const auto quotient = [](float v) -> std::optional<long long> {
        if (std::isnan(v))
            return std::nullopt;
        const double n = std::clamp(std::nearbyint(static_cast<double>(v)), -2147483648.0, 2147483647.0);
        return static_cast<long long>(n) / kCell;
    };
    const auto column = quotient(x);
    const auto row = quotient(y);
    if (!column || !row || *column < 0 || *column >= zunk::kColumns || *row < 0 || *row >= zunk::kRows)
        return std::nullopt;
    return static_cast<int>(*row * zunk::kColumns + *column);
}

// The model the grid is checked against, with the pointer state it depends on.
struct Model {
    Grid tiles{};
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    bool leftPressedOnView = false;

    void PaintAtMouse(int code)
    {
        if (const auto cell = ExpectedCell(mouseX, mouseY))
            tiles[static_cast<std::size_t>(*cell)] = static_cast<std::int16_t>(code);
    }
};

void CheckGrid(const Model& model, int step)
{
    frm_LevEdit& w = *g->window;
    if (w.m_iBitmapChoisie < 0 || w.m_iBitmapChoisie > 15)
        Fail("selected code outside 0..15", w.m_iBitmapChoisie);
    for (std::size_t i = 0; i < LevelTiles.size(); ++i) {
        if (LevelTiles[i] < 0 || LevelTiles[i] > 15)
            Fail("code outside 0..15 in the grid", static_cast<long long>(i));
        if (LevelTiles[i] != model.tiles[i]) {
            std::fprintf(stderr, "step %d: cell %zu (row %zu, column %zu) is %d, expected %d\n", step, i,
                         i / zunk::kColumns, i % zunk::kColumns, LevelTiles[i], model.tiles[i]);
            Fail("the grid changed where nothing may be painted", static_cast<long long>(i));
        }
    }
}

// After a redraw every cell of the view shows its palette entry's image.
void CheckViewEqualsGrid()
{
    frm_LevEdit& w = *g->window;
    w.Affiche();
    const QImage& view = w.pic_level->Surface();
    for (int i = 0; i < zunk::kCellCount; ++i) {
        const auto code = static_cast<std::size_t>(LevelTiles[static_cast<std::size_t>(i)]);
        const QImage& tile = w.pic_tileset[code]->Surface();
        const int x0 = i % zunk::kColumns * kCell;
        const int y0 = i / zunk::kColumns * kCell;
        for (int r = 0; r < kCell; ++r) {
            const auto* shown = reinterpret_cast<const QRgb*>(view.constScanLine(y0 + r)) + x0;
            const auto* image = reinterpret_cast<const QRgb*>(tile.constScanLine(r));
            if (std::memcmp(shown, image, kCell * sizeof(QRgb)) != 0)
                Fail("after Affiche the view differs from the grid at cell", i);
        }
    }
}

// Puts the window back to a known state: the level of the first byte loaded in the plain look,
// code 0 selected, no button held anywhere, the pointer fields at 0.
void Reset(frm_LevEdit& w, Model& model, std::uint8_t levelByte)
{
    for (PictureBox* box : w.pic_tileset)
        Send(box, QEvent::MouseButtonRelease, QPointF(-1000, -1000), Qt::LeftButton, Qt::NoButton);
    Send(w.pic_level, QEvent::MouseButtonRelease, QPointF(-1000, -1000), Qt::LeftButton, Qt::NoButton);
    if (w.chk_showsymbols->isChecked())
        w.chk_showsymbols->click();
    w.pic_tileset_Click(0);
    w.m_sngMouseX = w.m_sngMouseY = w.m_sngCellX = w.m_sngCellY = 0.0f;
    w.txt_curLevel->setText(QString::number(1 + levelByte % zunk::kLevelCount));
    w.cmd_load_Click();
    if (!g->prompts.shown.empty() || !w.pic_level->isEnabled())
        Fail("loading a level of the synthetic ROM failed");
    model = Model{};
    std::copy(LevelTiles.begin(), LevelTiles.end(), model.tiles.begin());
    g->viewClicks = 0;
}

// Each full redraw costs 672 cell copies; a few per input keep the run fast where it counts.
constexpr int kMostRedraws = 4;

void Step(frm_LevEdit& w, Model& model, Input& in, int& redraws)
{
    const int clicksBefore = g->viewClicks;
    int op = in.Byte() % 10;
    if ((op == 4 || op == 9) && ++redraws > kMostRedraws)
        op = 2; // a palette selection instead
    switch (op) {
    case 0: { // a move through the handler, with any button number at all
        const std::uint8_t b = in.Byte();
        const int button = (b & 0x80) ? static_cast<std::int8_t>(b) * 1000003 : (b & 7);
        const int shift = in.Byte();
        const float x = Coordinate(in);
        const float y = Coordinate(in);
        w.pic_level_MouseMove(button, shift, x, y);
        model.mouseX = x;
        model.mouseY = y;
        if (button == 1)
            model.PaintAtMouse(w.m_iBitmapChoisie);
        break;
    }
    case 1: // a click through the handler
        w.pic_level_Click();
        model.PaintAtMouse(w.m_iBitmapChoisie);
        break;
    case 2: // a palette selection through the handler
        w.pic_tileset_Click(in.Byte() % zunk::kTileCodeCount);
        break;
    case 3: { // a palette selection by a real click on the entry
        const int k = in.Byte() % zunk::kTileCodeCount;
        PictureBox* entry = w.pic_tileset[static_cast<std::size_t>(k)];
        Send(entry, QEvent::MouseButtonPress, QPointF(9, 9), Qt::LeftButton, Qt::LeftButton);
        Send(entry, QEvent::MouseButtonRelease, QPointF(9, 9), Qt::LeftButton, Qt::NoButton);
        if (w.m_iBitmapChoisie != k)
            Fail("a click on a palette entry did not select it", k);
        break;
    }
    case 4: // the other look
        w.chk_showsymbols->click();
        break;
    case 5: { // a real move: the view reports drawing-area positions in single precision
        const Qt::MouseButtons buttons = ButtonsFrom(in.Byte());
        const Qt::KeyboardModifiers modifiers = ModifiersFrom(in.Byte());
        const QPointF pos(WidgetCoordinate(in), WidgetCoordinate(in));
        Send(w.pic_level, QEvent::MouseMove, pos, Qt::NoButton, buttons, modifiers);
        model.mouseX = static_cast<float>(pos.x() - PictureBox::kBorder);
        model.mouseY = static_cast<float>(pos.y() - PictureBox::kBorder);
        if ((buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) == Qt::LeftButton)
            model.PaintAtMouse(w.m_iBitmapChoisie);
        break;
    }
    case 6:
    case 7:
    case 8: { // a real press, release or double click
        static constexpr QEvent::Type kTypes[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                                  QEvent::MouseButtonDblClick};
        const QEvent::Type type = kTypes[(in.Byte() % 3)];
        const Qt::MouseButton button = OneButton(in.Byte());
        const Qt::MouseButtons buttons = ButtonsFrom(in.Byte());
        const QPointF pos(WidgetCoordinate(in), WidgetCoordinate(in));
        Send(w.pic_level, type, pos, button, buttons);
        if (button == Qt::LeftButton) {
            if (type == QEvent::MouseButtonRelease) {
                // A click is a left press and release over the box, whatever the toolkit rounds the
                // position to: the border belongs to it, the far outside never does.
                // (QRectF::contains takes NaN for inside, so the bounds are compared here.)
                const auto within = [&pos](double margin, double width, double height) {
                    return pos.x() >= -margin && pos.x() <= width + margin && pos.y() >= -margin
                           && pos.y() <= height + margin;
                };
                const double width = w.pic_level->width() - 1;
                const double height = w.pic_level->height() - 1;
                const bool clicked = g->viewClicks != clicksBefore;
                if (clicked && !(model.leftPressedOnView && within(1.0, width, height)))
                    Fail("a click that no press and release over the view made");
                if (!clicked && model.leftPressedOnView && within(-1.0, width, height))
                    Fail("a press and release over the view made no click");
                if (clicked)
                    model.PaintAtMouse(w.m_iBitmapChoisie);
                model.leftPressedOnView = false;
            } else {
                model.leftPressedOnView = true;
            }
        }
        break;
    }
    default: // a redraw in the middle of the sequence
        CheckViewEqualsGrid();
        break;
    }
    if (g->viewClicks != clicksBefore && g->viewClicks != clicksBefore + 1)
        Fail("one event made several clicks", g->viewClicks - clicksBefore);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argc > 0 ? (*argv)[0] : const_cast<char*>("fuzz_pointerevents")), nullptr};
    new QApplication(qtArgc, qtArgv);
    g = new Harness;

    // The ROM's folder goes away at once; the open file stays readable, so nothing is left behind.
    const zunk::test::RomFixture fixture;
    g->prompts.files.push_back(fixture.WriteRom(QStringLiteral("fuzz.nes")));
    g->window = new frm_LevEdit(g->prompts);
    g->window->SetEndProcess([] {});
    g->window->show();
    g->window->mnu_File_Open_Click();
    if (!zunk::ProcessRomFile().IsOpen())
        Fail("the synthetic ROM did not open");
    g->prompts.shown.clear();
    QObject::connect(g->window->pic_level, &PictureBox::Clicked, [](int) { ++g->viewClicks; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    frm_LevEdit& w = *g->window;
    Input in(data, size);
    Model model;
    Reset(w, model, in.Byte());
    int redraws = 0;
    for (int step = 0; !in.AtEnd(); ++step) {
        Step(w, model, in, redraws);
        CheckGrid(model, step);
    }
    CheckViewEqualsGrid();
    // Let the queued repaints of the labels and the palette run too.
    QApplication::processEvents();
    return 0;
}
