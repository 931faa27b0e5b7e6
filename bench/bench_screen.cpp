// The real-screen section: the editor, a Qt window with the editor's widgets in the same places,
// a minimal Qt program and a bare Xlib program side by side on one X display, each driven
// through XTest and read back from the server. Each round gives the four the same input in turn
// (the order rotating), so the per-round ratios compare them under the same load.

#include "bench/bench_screen.h"

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <unistd.h>

#include <QImage>

#include <benchmark/benchmark.h>

#include "bench/FirstPaintWatch.h"
#include "bench/Process.h"
#include "bench/Rounds.h"
#include "bench/Samples.h"
#include "bench/XScreen.h"
#include "bench/floors/FloorLayout.h"
#include "level/CellSize.h"
#include "level/mdl_Const.h"
#include "resources/ResourcePaths.h"
#include "tests/common/RomFixture.h"

namespace zunk::bench {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kCell = zunk::kCellSize;
// The editor's layout in its client area below the menu bar, which the like floor shares.
constexpr int kViewX = floors::kViewAt[0] + floors::kBoxBorder;
constexpr int kViewY = floors::kViewAt[1] + floors::kBoxBorder;
constexpr int kPaletteX = floors::kPaletteAt[0] + floors::kBoxBorder;
constexpr int kPaletteY = floors::kPaletteAt[1] + floors::kBoxBorder;
constexpr int kPaletteStep = floors::kPaletteStep;
constexpr int kPreviewX = floors::kSelectedAt[0] + floors::kBoxBorder;
constexpr int kPreviewY = floors::kSelectedAt[1] + floors::kBoxBorder;
constexpr int kShowSymbolsX = floors::kShowSymbols[0] + 8;
constexpr int kShowSymbolsY = floors::kShowSymbols[1] + 12;
// Where the floors' windows go: clear of the centred editor on a 1920 x 1080 screen.
constexpr std::pair<int, int> kQtFloorAt{40, 40};
constexpr std::pair<int, int> kXlibFloorAt{40, 560};
constexpr std::pair<int, int> kLikeFloorAt{1300, 40};
// The cell clicked, and the row dragged along.
constexpr int kClickColumn = 10;
constexpr int kClickRow = 5;
constexpr int kDragRow = 3;
constexpr int kDragMoves = 60;
constexpr auto kDragPace = 4ms;

enum Side { Zunk, Like, Qt, Xlib, kSides };
constexpr const char* kSideNames[kSides] = {"zunk", "like", "qt", "xlib"};

// One value per side, indexed by the side as the measures name it.
template <typename T>
struct PerSide : std::array<T, kSides> {
    T& operator[](int side) { return std::array<T, kSides>::operator[](static_cast<std::size_t>(side)); }
    const T& operator[](int side) const { return std::array<T, kSides>::operator[](static_cast<std::size_t>(side)); }
};

// The two windows laid out as the editor's, with a menu bar above the client area.
bool Windowed(int side)
{
    return side == Zunk || side == Like;
}

std::string Join(const std::pair<int, int>& at)
{
    return std::to_string(at.first) + "," + std::to_string(at.second);
}

class Session {
public:
    Session(const std::string& display, const ScreenPrograms& programs) : m_display(display), m_screen(display)
    {
        if (!m_screen.Error().empty()) {
            m_error = m_screen.Error();
            return;
        }
        if (!WriteRom())
            return;
        const std::vector<std::string> env = {"DISPLAY=" + display};
        if (!Start(Zunk, {programs.editor}, "ZUNK")
            || !Start(Like, {programs.likeFloor, Join(kLikeFloorAt)}, "Qt like floor")
            || !Start(Qt, {programs.qtFloor, Join(kQtFloorAt)}, "Qt floor")
            || !Start(Xlib, {programs.xlibFloor, Join(kXlibFloorAt)}, "Xlib floor"))
            return;
        for (int side = 0; side < kSides; ++side) {
            m_windows[side] = m_screen.FindWindow(m_processes[side]->Pid());
            const auto origin = m_windows[side] ? m_screen.Origin(m_windows[side]) : std::nullopt;
            if (!origin) {
                m_error = std::string("no window of ") + kSideNames[side];
                return;
            }
            m_origins[side] = *origin;
        }
        if (MeasureMenuHeight(Zunk, QImage(QString::fromLatin1(zunk::kBlockImage)))
            && MeasureMenuHeight(Like, CheckedTile()) && OpenAndLoad(Zunk))
            OpenAndLoad(Like);
    }
    ~Session()
    {
        for (auto& process : m_processes)
            process.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_romFolder, ignored);
    }

    const std::string& Error() const { return m_error; }
    // Of the editor, and of the like floor after the same steps through the same dialog.
    double ResidentAfterLoad(int side) const { return m_residentAfterLoad[side]; }

    // Seconds from the release of a click on a cell to the cell's new pixels on the screen.
    std::optional<double> Click(int side)
    {
        const auto [x, y] = CellOnScreen(side, kClickColumn, kClickRow);
        std::vector<std::uint32_t> expected;
        if (side == Zunk) {
            // The editor paints the selected code: pick the other of two codes first.
            m_code = m_code == 0 ? 1 : 0;
            if (!SelectCode(m_code))
                return std::nullopt;
            const auto [px, py] = Client(Zunk, kPaletteX, kPaletteY + kPaletteStep * m_code);
            expected = m_screen.Grab(px, py, kCell, kCell);
        }
        m_screen.MoveTo(x + 7, y + 7);
        std::this_thread::sleep_for(10ms);
        m_screen.Press();
        std::this_thread::sleep_for(3ms);
        const std::vector<std::uint32_t> before = m_screen.Grab(x, y, kCell, kCell);
        if (side == Zunk && before == expected)
            return Fail("the clicked cell already shows the selected code");
        const auto start = Clock::now();
        m_screen.Release();
        return WaitForChange(side, x, y, before, expected, start);
    }

    // Seconds from the release of a click on Show Symbols (the floors' strip) to the last cell's
    // new pixels on the screen.
    std::optional<double> ShowSymbols(int side)
    {
        int bx = 0;
        int by = 0;
        if (Windowed(side))
            std::tie(bx, by) = Client(side, kShowSymbolsX, kShowSymbolsY);
        else
            std::tie(bx, by) =
                std::make_pair(m_origins[side].first + 200, m_origins[side].second + floors::kViewHeight + 16);
        const auto [x, y] = CellOnScreen(side, kColumns - 1, kRows - 1);
        m_screen.MoveTo(bx, by);
        std::this_thread::sleep_for(10ms);
        m_screen.Press();
        std::this_thread::sleep_for(3ms);
        const std::vector<std::uint32_t> before = m_screen.Grab(x, y, kCell, kCell);
        const auto start = Clock::now();
        m_screen.Release();
        const auto seconds = WaitForChange(side, x, y, before, {}, start);
        // Let what is drawn after the view (palette, check box) settle before the next round.
        std::this_thread::sleep_for(40ms);
        return seconds;
    }

    // The program's processor time per move of a paced left-button drag along a row.
    std::optional<double> Drag(int side)
    {
        const auto start = CellOnScreen(side, 0, kDragRow);
        m_screen.MoveTo(start.first + 8, start.second + 8);
        std::this_thread::sleep_for(10ms);
        m_screen.Press();
        std::this_thread::sleep_for(20ms);
        const double before = m_processes[side]->CpuSeconds();
        auto next = Clock::now();
        for (int i = 1; i <= kDragMoves; ++i) {
            // Across 20 cells and back, 5 pixels a step inside a cell and a cell a step between.
            const int column = i % 40 < 20 ? i % 20 : 19 - i % 20;
            m_screen.MoveTo(start.first + column * kCell + 3 + i % 10, start.second + 8);
            next += kDragPace;
            std::this_thread::sleep_until(next);
        }
        std::this_thread::sleep_for(30ms);
        const double used = m_processes[side]->CpuSeconds() - before;
        m_screen.Release();
        std::this_thread::sleep_for(20ms);
        if (m_processes[side]->HasEnded())
            return Fail(std::string(kSideNames[side]) + " ended during the drag");
        return used / kDragMoves;
    }

private:
    std::nullopt_t Fail(const std::string& why)
    {
        if (m_error.empty())
            m_error = why;
        return std::nullopt;
    }

    bool WriteRom()
    {
        // Lower-case letters, digits and / only: the path is typed through XTest.
        m_romFolder = "/tmp/zunkbench" + std::to_string(::getpid());
        std::filesystem::create_directories(m_romFolder);
        m_romPath = m_romFolder + "/bench.nes";
        QByteArray bytes = zunk::test::RomFixture::MakeBytes(zunk::test::kTypicalRomSize, 7);
        // Level 1's last cell (the low nibble of its last byte) holds code 2, whose symbol
        // differs from its plain picture, so Show Symbols changes it.
        const qsizetype last = zunk::LevelOffset(1) + zunk::kPackedLevelSize - 1;
        bytes[last] = char((bytes[last] & 0xF0) | 0x02);
        // The clicked cell (an even one: the high nibble) holds code 0, the block: the editor's
        // first click paints code 1 over it, whose plain picture (as every other code's) is the
        // empty one.
        const qsizetype clicked = zunk::LevelOffset(1) + (kClickRow * kColumns + kClickColumn) / 2;
        bytes[clicked] = char(bytes[clicked] & 0x0F);
        std::ofstream out(m_romPath, std::ios::binary);
        out.write(bytes.constData(), bytes.size());
        if (!out)
            m_error = "cannot write " + m_romPath;
        return out.good();
    }

    bool Start(int side, const std::vector<std::string>& argv, const std::string& title)
    {
        FirstPaintWatch watch(m_display);
        m_processes[side] = std::make_unique<Process>(argv, std::vector<std::string>{"DISPLAY=" + m_display});
        if (!m_processes[side]->Error().empty()) {
            m_error = m_processes[side]->Error();
            return false;
        }
        if (!watch.WaitForFirstPaint(m_processes[side]->Pid(), title, 20s)) {
            m_error = argv[0] + " painted no window";
            return false;
        }
        return true;
    }

    std::pair<int, int> Client(int side, int x, int y) const
    {
        return {m_origins[side].first + x, m_origins[side].second + m_menuHeights[side] + y};
    }

    std::pair<int, int> CellOnScreen(int side, int column, int row) const
    {
        if (Windowed(side))
            return Client(side, kViewX + kCell * column, kViewY + kCell * row);
        return {m_origins[side].first + kCell * column, m_origins[side].second + kCell * row};
    }

    // The like floor's palette entry 0 at first.
    static QImage CheckedTile()
    {
        const std::vector<std::uint32_t> tile = floors::Tile(1);
        QImage image(kCell, kCell, QImage::Format_RGB32);
        for (int y = 0; y < kCell; ++y)
            std::memcpy(image.scanLine(y), tile.data() + y * kCell, kCell * 4);
        return image;
    }

    // The menu bar's height of a window laid out as the editor's: palette entry 0 shows the
    // picture given 2 pixels inside its border.
    bool MeasureMenuHeight(int side, const QImage& picture)
    {
        const QImage entry = picture.convertToFormat(QImage::Format_RGB32);
        std::vector<std::uint32_t> wanted;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                wanted.push_back(entry.pixel(x, y) & 0xFFFFFFu);
        const bool found = XScreen::WaitUntil(
            [&] {
                for (int menu = 1; menu < 80; ++menu) {
                    const auto [x, y] =
                        std::make_pair(m_origins[side].first + kPaletteX, m_origins[side].second + menu + kPaletteY);
                    if (m_screen.Grab(x, y, kCell, kCell) == wanted) {
                        m_menuHeights[side] = menu;
                        return true;
                    }
                }
                return false;
            },
            10s);
        if (!found)
            m_error = std::string("the palette of ") + kSideNames[side] + " never showed its first entry";
        return found;
    }

    bool SelectCode(int code)
    {
        const auto [px, py] = Client(Zunk, kPaletteX, kPaletteY + kPaletteStep * code);
        const auto [sx, sy] = Client(Zunk, kPreviewX, kPreviewY);
        m_screen.ClickAt(px + 8, py + 8);
        const std::vector<std::uint32_t> entry = m_screen.Grab(px, py, kCell, kCell);
        if (!XScreen::WaitUntil([&] { return m_screen.Grab(sx, sy, kCell, kCell) == entry; }, 5s)) {
            Fail("the preview did not show the picked palette entry");
            return false;
        }
        return true;
    }

    // File / Open ROM, the path typed into the file dialog, level 1, Load: as a user does it.
    bool OpenAndLoad(int side)
    {
        const auto [cx, cy] = Client(side, kViewX + kCell * (kColumns - 1), kViewY + kCell * (kRows - 1));
        const std::vector<std::uint32_t> empty = m_screen.Grab(cx, cy, kCell, kCell);
        const auto [fx, fy] = Client(side, 20, -m_menuHeights[side] / 2);
        m_screen.ClickAt(fx, fy);
        unsigned long menu = 0;
        if (!XScreen::WaitUntil([&] { return (menu = m_screen.FindWindow(0, true)) != 0; }, 5s)) {
            Fail(std::string("the File menu of ") + kSideNames[side] + " did not open");
            return false;
        }
        std::this_thread::sleep_for(100ms);
        const auto origin = m_screen.Origin(menu).value_or(std::make_pair(0, 0));
        const auto size = m_screen.Size(menu);
        m_screen.ClickAt(origin.first + size.first / 2, origin.second + size.second / 8);
        const pid_t pid = m_processes[side]->Pid();
        unsigned long dialog = 0;
        if (!XScreen::WaitUntil([&] { return (dialog = m_screen.FindWindow(pid, false, m_windows[side])) != 0; },
                                10s)) {
            Fail(std::string("the file dialog of ") + kSideNames[side] + " did not open");
            return false;
        }
        std::this_thread::sleep_for(500ms);
        m_screen.Type(m_romPath, true);
        if (!XScreen::WaitUntil([&] { return !m_screen.Viewable(dialog); }, 10s)) {
            Fail(std::string("the file dialog of ") + kSideNames[side] + " did not close after the path was typed");
            return false;
        }
        std::this_thread::sleep_for(200ms);
        const auto [tx, ty] = Client(side, floors::kLevelText[0] + 28, floors::kLevelText[1] + 12);
        m_screen.ClickAt(tx, ty);
        std::this_thread::sleep_for(100ms);
        m_screen.Type("1", false);
        const auto [lx, ly] = Client(side, floors::kLoadButton[0] + 28, floors::kLoadButton[1] + 12);
        m_screen.ClickAt(lx, ly);
        if (!XScreen::WaitUntil([&] { return m_screen.Grab(cx, cy, kCell, kCell) != empty; }, 10s)) {
            Fail(std::string("Load drew no level in ") + kSideNames[side]);
            return false;
        }
        std::this_thread::sleep_for(300ms);
        m_residentAfterLoad[side] = m_processes[side]->ResidentBytes();
        return true;
    }

    // Polls the cell until it differs from `before` (and equals `expected` when given).
    std::optional<double> WaitForChange(int side, int x, int y, const std::vector<std::uint32_t>& before,
                                        const std::vector<std::uint32_t>& expected, Clock::time_point start)
    {
        // Looked at after each drawing the server reports, not polled: a stream of reads of the
        // screen queues before the program's own drawing in the server and slows the faster
        // programs most (the Xlib floor's one XPutImage above all).
        Clock::time_point seen;
        const bool changed = m_screen.WaitForDrawing(
            [&] {
                const std::vector<std::uint32_t> now = m_screen.Grab(x, y, kCell, kCell);
                seen = Clock::now();
                return now != before && (expected.empty() || now == expected);
            },
            start + 5s);
        if (changed)
            return std::chrono::duration<double>(seen - start).count();
        return Fail(std::string("the screen of ") + kSideNames[side] + " did not change within 5 s");
    }

    std::string m_display;
    XScreen m_screen;
    PerSide<std::unique_ptr<Process>> m_processes;
    PerSide<unsigned long> m_windows{};
    PerSide<std::pair<int, int>> m_origins{};
    PerSide<int> m_menuHeights{};
    int m_code = 0;
    std::string m_romFolder;
    std::string m_romPath;
    PerSide<double> m_residentAfterLoad{};
    std::string m_error;
};

std::unique_ptr<Session> g_session;

Session& Instance(const std::string& display, const ScreenPrograms& programs)
{
    if (!g_session)
        g_session = std::make_unique<Session>(display, programs);
    return *g_session;
}

// Runs one measure per side per round, the order rotating, as long as the budget allows.
void RunRounds(benchmark::State& state, const char* name, Session& session,
               std::optional<double> (Session::*measure)(int), const std::vector<int>& sides, const Budget& budget)
{
    Rounds rounds(state, name, budget);
    std::size_t round = 0;
    while (rounds.Next()) {
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const int side = sides[(round + k) % sides.size()];
            const auto value = (session.*measure)(side);
            if (!value) {
                rounds.Fail(session.Error());
                return;
            }
            rounds.Add(kSideNames[side], *value);
        }
        ++round;
    }
}

} // namespace

void RegisterScreenBenchmarks(const std::string& display, const ScreenPrograms& programs)
{
    const auto add = [&](const char* name, std::optional<double> (Session::*measure)(int), std::vector<int> sides,
                         Budget budget) {
        benchmark::RegisterBenchmark(
            name,
            [=](benchmark::State& state) {
                Session& session = Instance(display, programs);
                if (!session.Error().empty()) {
                    state.SkipWithError(session.Error().c_str());
                    return;
                }
                Samples::Record(kScreenClick, kResidentAfterLoad, {session.ResidentAfterLoad(Zunk)});
                Samples::Record(kScreenClick, kResidentAfterLoadLike, {session.ResidentAfterLoad(Like)});
                RunRounds(state, name, session, measure, sides, budget);
            })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    };
    // The editor beside the like floor, as long as its rows need; and beside the bare floors,
    // rows for information only, in a fixed number of rounds. Each side of a click takes about
    // 40 ms, of Show Symbols 60 ms, of a drag 0.35 s.
    const std::vector<int> like = {Zunk, Like};
    const std::vector<int> bare = {Zunk, Qt, Xlib};
    add(kScreenClick, &Session::Click, like, {.minRounds = 60, .seconds = 40});
    add(kScreenShowSymbols, &Session::ShowSymbols, like, {.minRounds = 60, .seconds = 90});
    add(kScreenDrag, &Session::Drag, like, {.minRounds = 24, .seconds = 90});
    add(kScreenClickBare, &Session::Click, bare, {.minRounds = 40, .maxRounds = 40});
    // The Xlib floor's Show Symbols is a third of the editor's: 40 rounds left its ratio's
    // interval from 1.3 to 1.8, wide enough to hold every reading of it so far.
    add(kScreenShowSymbolsBare, &Session::ShowSymbols, bare, {.minRounds = 150, .maxRounds = 150});
    add(kScreenDragBare, &Session::Drag, bare, {.minRounds = 12, .maxRounds = 12});
}

void EndScreenSession()
{
    g_session.reset();
}

} // namespace zunk::bench
