# Configures and builds the fuzz project with clang (BUILD_ONLY: nothing more), writes the fixture seeds and
# fuzzes for a bounded time with a malloc limit, so that an answer sized from a header value is a finding.
# Variables: CLANGXX, SOURCE_DIR, WORK_DIR, LAUNCHER, CORPUS_TOOL, SECONDS, BUILD_ONLY; PROJECT_DIR and HARNESS
# for another driver's fuzz project (the STD driver's by default).
if(NOT PROJECT_DIR)
    set(PROJECT_DIR ${SOURCE_DIR}/tests/drivers/std/fuzz/project)
endif()
if(NOT HARNESS)
    set(HARNESS std_fuzz)
endif()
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

set(seeds ${WORK_DIR}/seeds)
set(corpus ${WORK_DIR}/corpus)
# A fresh corpus each run, so that the run stays short: the seeds and what ten seconds find from them.
file(REMOVE_RECURSE ${seeds} ${corpus})
file(MAKE_DIRECTORY ${seeds} ${corpus})
execute_process(COMMAND ${CORPUS_TOOL} ${seeds} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "writing the seeds failed")
endif()
execute_process(COMMAND ${build}/${HARNESS} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
                        -malloc_limit_mb=384 -max_len=65536 -print_final_stats=1
                        -artifact_prefix=${WORK_DIR}/ ${corpus} ${seeds}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the fuzzer found a failure (see the artifact in ${WORK_DIR})")
endif()
