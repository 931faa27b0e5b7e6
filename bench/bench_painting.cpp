// One painting pointer move beside one bare cell copy and the repaint of that cell. Both sides
// then let every event they left pending run (the readout's repaint on the editor's side), so
// the figure holds all the work a move causes.

#include <cstring>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "bench/EditorFixture.h"
#include "bench/Timing.h"
#include "editor/LevelView.h"
#include "editor/frm_LevEdit.h"
#include "level/CellSize.h"
#include "level/mdl_Const.h"

namespace {

using zunk::bench::EditorFixture;

constexpr int kCell = zunk::kCellSize;
// Two neighbouring cells, painted in turn with different codes, so every move changes pixels.
constexpr float kPointX[2] = {37.0f, 53.0f};
constexpr float kPointY = 21.0f;
constexpr int kCellX[2] = {32, 48};
constexpr int kCellY = 16;
constexpr std::int16_t kCodes[2] = {0, 5};

// pic_level_MouseMove with the left button alone (copy, synchronous show, store, readout)
// against sixteen 64-byte rows into the same back buffer and repaint() of that cell's rectangle.
void PaintMouseMove(benchmark::State& state)
{
    EditorFixture& fixture = EditorFixture::Instance();
    if (!fixture.Error().isEmpty()) {
        state.SkipWithError(fixture.Error().toStdString().c_str());
        return;
    }
    frm_LevEdit& window = fixture.Window();
    LevelView& view = *window.pic_level;
    int moveTurn = 0;
    int copyTurn = 0;
    zunk::bench::TimePairs(
        state, "Paint/MouseMove",
        [&] {
            window.m_iBitmapChoisie = kCodes[moveTurn];
            window.pic_level_MouseMove(1, 0, kPointX[moveTurn], kPointY);
            QCoreApplication::processEvents();
            moveTurn ^= 1;
        },
        [&] {
            const QImage& source = window.pic_tileset[std::size_t(kCodes[copyTurn])]->Surface();
            QImage& target = view.Surface();
            const int x = kCellX[copyTurn];
            uchar* to = target.bits() + qsizetype(kCellY) * target.bytesPerLine() + qsizetype(x) * 4;
            const uchar* from = source.constBits();
            for (int row = 0; row < kCell; ++row)
                std::memcpy(to + qsizetype(row) * target.bytesPerLine(), from + qsizetype(row) * source.bytesPerLine(),
                            kCell * 4);
            view.repaint(QRect(LevelView::ToWidget(QPoint(x, kCellY)), QSize(kCell, kCell)));
            QCoreApplication::processEvents();
            copyTurn ^= 1;
        },
        {.minRounds = 5000, .seconds = 5});

    const int last = moveTurn ^ 1;
    const std::size_t index = std::size_t(kCellY / kCell * zunk::kColumns + kCellX[last] / kCell);
    if (LevelTiles[index] != kCodes[last])
        state.SkipWithError("the painted code was not stored");
    else if (const QString diff = fixture.CompareScreenWithBackBuffer(); !diff.isEmpty())
        state.SkipWithError(diff.toStdString().c_str());
}

} // namespace

BENCHMARK(PaintMouseMove)->Name("Paint/MouseMove")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
