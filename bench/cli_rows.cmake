# zunk-cli's figures in the benchmark program, included by bench/CMakeLists.txt after zunk_bench.
# The floor program is linked exactly as zunk-cli is, so the two load the same libraries.
find_package(CLI11 REQUIRED)
find_package(zstd CONFIG REQUIRED)
add_executable(zunk_floor_cli floors/floor_cli.cpp)
target_link_libraries(zunk_floor_cli PRIVATE zunk_formats CLI11::CLI11 zstd::libzstd_shared)
target_include_directories(zunk_floor_cli PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(zunk_floor_cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# Starts, reads a ROM, computes its CRC-32 and exits, in C with no other library: the physical
# floor of the small commands, beside which zunk-cli's start-up shows.
enable_language(C)
add_executable(zunk_floor_start_read floors/floor_start_read.c)
set_target_properties(zunk_floor_start_read PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# Reads whole files and exits: the physical floor of patch create.
add_executable(zunk_floor_read floors/floor_read.cpp)
set_target_properties(zunk_floor_read PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# Writes a folder's files into another, flushed as an export flushes: the floor of export all.
add_executable(zunk_floor_write floors/floor_write.cpp)
find_package(Threads REQUIRED)
target_link_libraries(zunk_floor_write PRIVATE Threads::Threads)
set_target_properties(zunk_floor_write PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# Compares two files and prints what diff prints: the floor of diff where cmp -l prints other lines.
add_executable(zunk_floor_compare floors/floor_compare.cpp)
set_target_properties(zunk_floor_compare PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# Puts the import figure's ROM back before each run of it and of its floor.
add_executable(zunk_restore_then floors/restore_then.cpp)
set_target_properties(zunk_restore_then PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# Runs a command with its output to a file and tells its peak memory, for the whole-file figures.
add_executable(zunk_peak_rss floors/peak_rss.cpp)
set_target_properties(zunk_peak_rss PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

target_sources(zunk_bench PRIVATE
    CliFixture.h CliFixture.cpp
    bench_cli.h bench_cli.cpp
    bench_cli_png.cpp
    bench_cli_maps.cpp
    bench_cli_whole.cpp
)
target_link_libraries(zunk_bench PRIVATE zunk_formats)
# scripts/bench installs the npm bps CLI into the build folder's npm/.
target_compile_definitions(zunk_bench PRIVATE
    ZUNK_CLI_BINARY="$<TARGET_FILE:zunk-cli>"
    ZUNK_CLI_FLOOR="$<TARGET_FILE:zunk_floor_cli>"
    ZUNK_START_READ_FLOOR="$<TARGET_FILE:zunk_floor_start_read>"
    ZUNK_READ_FLOOR="$<TARGET_FILE:zunk_floor_read>"
    ZUNK_WRITE_FLOOR="$<TARGET_FILE:zunk_floor_write>"
    ZUNK_COMPARE_FLOOR="$<TARGET_FILE:zunk_floor_compare>"
    ZUNK_RESTORE_THEN="$<TARGET_FILE:zunk_restore_then>"
    ZUNK_PEAK_RSS="$<TARGET_FILE:zunk_peak_rss>"
    ZUNK_BENCH_BUILD_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(zunk_bench zunk-cli zunk_floor_cli zunk_floor_read zunk_floor_write zunk_floor_compare zunk_restore_then
    zunk_peak_rss)
add_dependencies(zunk_bench zunk_floor_start_read)
