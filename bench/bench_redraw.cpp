// The full redraw of the level view against the plain copy of a buffer of the view's size.

#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/EditorFixture.h"
#include "bench/Timing.h"
#include "editor/FastLabel.h"
#include "editor/LevelView.h"
#include "editor/frm_LevEdit.h"

namespace {

using zunk::bench::EditorFixture;

constexpr std::size_t kViewBytes = std::size_t(LevelView::kWidth) * LevelView::kHeight * 4;

// Affiche as the Load command runs it: 672 cell copies, 672 texts in lblTime, one synchronous show.
void RedrawAffiche(benchmark::State& state)
{
    EditorFixture& fixture = EditorFixture::Instance();
    if (!fixture.Error().isEmpty()) {
        state.SkipWithError(fixture.Error().toStdString().c_str());
        return;
    }
    frm_LevEdit& window = fixture.Window();
    zunk::bench::TimeEach(state, [&] { window.Affiche(); });

    if (!window.lblTime->text().endsWith(QStringLiteral(" secs")))
        state.SkipWithError("lblTime does not hold the redraw time");
    else if (const QString diff = fixture.CompareScreenWithBackBuffer(); !diff.isEmpty())
        state.SkipWithError(diff.toStdString().c_str());
}

// The floor: one memcpy of 448 x 384 pixels of 4 bytes.
void RedrawMemcpy(benchmark::State& state)
{
    std::vector<unsigned char> source(kViewBytes, 0x5A);
    std::vector<unsigned char> target(kViewBytes, 0);
    zunk::bench::TimeEach(state, [&] {
        std::memcpy(target.data(), source.data(), kViewBytes);
        benchmark::ClobberMemory();
    });
    benchmark::DoNotOptimize(target.data());
}

} // namespace

BENCHMARK(RedrawAffiche)->Name("Redraw/Affiche")->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.03)->Repetitions(30);
BENCHMARK(RedrawMemcpy)->Name("Redraw/memcpy_448x384x4")->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.03)->Repetitions(30);
