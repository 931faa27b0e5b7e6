// The full redraw of the level view beside the plain copy of a buffer of the view's size.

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

// Affiche as the Load command runs it (672 cell copies, 672 texts in lblTime, one synchronous
// show) against one memcpy of 448 x 384 pixels of 4 bytes.
void RedrawAffiche(benchmark::State& state)
{
    EditorFixture& fixture = EditorFixture::Instance();
    if (!fixture.Error().isEmpty()) {
        state.SkipWithError(fixture.Error().toStdString().c_str());
        return;
    }
    frm_LevEdit& window = fixture.Window();
    std::vector<unsigned char> source(kViewBytes, 0x5A);
    std::vector<unsigned char> target(kViewBytes, 0);
    zunk::bench::TimePairs(
        state, "Redraw/Affiche", [&] { window.Affiche(); },
        [&] {
            std::memcpy(target.data(), source.data(), kViewBytes);
            benchmark::ClobberMemory();
        },
        {.minRounds = 1000, .seconds = 5});
    benchmark::DoNotOptimize(target.data());

    if (!window.lblTime->text().endsWith(QStringLiteral(" secs")))
        state.SkipWithError("lblTime does not hold the redraw time");
    else if (const QString diff = fixture.CompareScreenWithBackBuffer(); !diff.isEmpty())
        state.SkipWithError(diff.toStdString().c_str());
}

} // namespace

BENCHMARK(RedrawAffiche)->Name("Redraw/Affiche")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
