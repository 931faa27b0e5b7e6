#pragma once

#include <vector>

#include "bench/TableReporter.h"

namespace zunk::bench {

// The benchmark that encodes the all-levels atlas as PNG, each candidate encoding in turn.
inline constexpr const char* kAtlasPngBenchmark = "Cli/AtlasPng";

// Registers zunk-cli's figures: each command, whole process, beside the floor program linked as
// the tool is, or beside a tool no one here wrote (cmp, Tiled's rasterizer, the npm bps CLI); the
// PNG encoding of the render atlas alone; the sizes of a one-level edit's patches. Returns
// their lines of the table.
std::vector<Comparison> RegisterCliBenchmarks();

// The atlas encoding's benchmark and its lines of the table (bench_cli_png.cpp).
void RegisterAtlasPngBenchmark(std::vector<Comparison>& rows);

// Imports of Tiled maps of the readers' worst shapes and their lines of the table (bench_cli_maps.cpp).
void RegisterMapImportBenchmarks(std::vector<Comparison>& rows);

// Whole-file work at scale (bench_cli_whole.cpp): diff, patch create and info, and render
// enlarged, in time and in peak memory.
void RegisterWholeFileBenchmarks(std::vector<Comparison>& rows);

} // namespace zunk::bench
