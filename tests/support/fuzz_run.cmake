# Configures and builds a fuzz project with clang (BUILD_ONLY: nothing more), writes the harness's seeds and
# fuzzes it from them with a malloc limit, so that an answer sized from a header value is a finding.
# Variables: CLANGXX, SOURCE_DIR, PROJECT_DIR, WORK_DIR (the project's build folder is WORK_DIR/build), LAUNCHER,
# HARNESS; SEED_TOOLS: commands (";"-separated, each a "|"-separated word list) run with the seed folder as their
# last word; SEED_DIRS: folders whose files are seeds; RUNS: executions (MAX_SECONDS: and at most that time), or
# SECONDS: a time; MAX_LEN.
# LONG_SECONDS (scripts/fuzz): a run of that time on a corpus kept from one long run to the next.
if(NOT CLANGXX)
    message("SKIP: clang++ is not installed; the fuzz harness needs libFuzzer")
    return()
endif()
set(build ${WORK_DIR}/build)
# The main build keeps the harness up to date; the test only builds it when it is missing.
if(NOT BUILD_ONLY AND EXISTS ${build}/${HARNESS})
    set(hecho ON)
endif()
if(NOT hecho AND NOT EXISTS ${build}/CMakeCache.txt)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${build} -G Ninja
                            -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                            -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DFLUXARA_SOURCE_DIR=${SOURCE_DIR}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        file(REMOVE_RECURSE ${build})
        message(FATAL_ERROR "configuring the fuzz project failed")
    endif()
endif()
# Two jobs: the machine's builds share its memory.
if(NOT hecho)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} -j 2 RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "building the fuzz harness failed")
    endif()
endif()
if(BUILD_ONLY)
    return()
endif()

set(work ${WORK_DIR}/${HARNESS})
set(seeds ${work}/seeds)
set(corpus ${work}/corpus)
if(LONG_SECONDS)
    set(corpus ${work}/long-corpus)
    set(RUNS "")
    set(SECONDS ${LONG_SECONDS})
else()
    # A fresh corpus each run, so that the run stays bounded: the seeds and what this run finds from them.
    file(REMOVE_RECURSE ${corpus})
endif()
file(REMOVE_RECURSE ${seeds})
file(MAKE_DIRECTORY ${seeds} ${corpus})
string(REPLACE "^^" ";" SEED_TOOLS "${SEED_TOOLS}")
string(REPLACE "^^" ";" SEED_DIRS "${SEED_DIRS}")
foreach(tool IN LISTS SEED_TOOLS)
    string(REPLACE "|" ";" words "${tool}")
    execute_process(COMMAND ${words} ${seeds} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "writing the seeds failed: ${tool}")
    endif()
endforeach()
foreach(dir IN LISTS SEED_DIRS)
    file(GLOB files ${dir}/*)
    file(COPY ${files} DESTINATION ${seeds})
endforeach()
# Expected outputs of the fixture generators are not inputs.
file(GLOB expects ${seeds}/*.expect)
if(expects)
    file(REMOVE ${expects})
endif()
if(RUNS)
    set(budget -runs=${RUNS})
    if(MAX_SECONDS)
        list(APPEND budget -max_total_time=${MAX_SECONDS})
    endif()
else()
    set(budget -max_total_time=${SECONDS})
endif()
if(NOT MAX_LEN)
    set(MAX_LEN 65536)
endif()
execute_process(COMMAND ${build}/${HARNESS} ${budget} -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=384
                        -max_len=${MAX_LEN} -print_final_stats=1 -artifact_prefix=${work}/ ${corpus} ${seeds}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the fuzzer found a failure (see the artifact in ${work})")
endif()
