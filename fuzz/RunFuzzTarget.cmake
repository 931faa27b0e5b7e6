# Runs one fuzz target for a bounded time on a scratch copy of its seed corpus, so the seeds in
# the repository are never written, and records how many inputs it executed.
# cmake -DFUZZER=<exe> -DSEEDS=<dir> -DWORK=<scratch dir> -DSECONDS=<n> -DRSS_MB=<n> [-DFLAGS=<flag|flag...>]
#       -P RunFuzzTarget.cmake
foreach(var FUZZER SEEDS WORK SECONDS RSS_MB)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "RunFuzzTarget.cmake needs -D${var}=...")
    endif()
endforeach()

string(REPLACE "|" ";" FLAGS "${FLAGS}")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
file(GLOB seeds "${SEEDS}/*")
if(seeds)
    file(COPY ${seeds} DESTINATION "${WORK}/corpus")
endif()

execute_process(
    COMMAND "${FUZZER}"
        -max_total_time=${SECONDS}
        -rss_limit_mb=${RSS_MB}
        -timeout=10
        -print_final_stats=1
        -artifact_prefix=${WORK}/artifacts/
        ${FLAGS}
        "${WORK}/corpus"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)

get_filename_component(name "${FUZZER}" NAME)
string(REGEX MATCH "stat::number_of_executed_units: *([0-9]+)" _ "${out}")
set(runs "${CMAKE_MATCH_1}")
string(REGEX MATCH "stat::new_units_added: *([0-9]+)" _ "${out}")
set(added "${CMAKE_MATCH_1}")
file(WRITE "${WORK}/stats.txt" "${name}: ${runs} executions in ${SECONDS} s, ${added} new inputs, exit ${rc}\n")
# The end of libFuzzer's log holds the final statistics and any report; the rest is progress.
string(LENGTH "${out}" length)
if(length GREATER 20000)
    math(EXPR from "${length} - 20000")
    string(SUBSTRING "${out}" ${from} -1 out)
endif()
message("${out}")
message("${name}: ${runs} executions in ${SECONDS} s, ${added} new inputs, exit ${rc}")
if(NOT rc EQUAL 0)
    file(GLOB found "${WORK}/artifacts/*")
    message(FATAL_ERROR "${name} failed (exit ${rc}); inputs that show it: ${found}")
endif()
