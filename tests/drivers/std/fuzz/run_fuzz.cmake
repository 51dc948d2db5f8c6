# Configures and builds the fuzz project with clang (BUILD_ONLY: nothing more), writes the fixture seeds and
# fuzzes for a bounded time with a malloc limit, so that an answer sized from a header value is a finding.
# Variables: CLANGXX, SOURCE_DIR, WORK_DIR, LAUNCHER, CORPUS_TOOL, SECONDS, BUILD_ONLY.
if(NOT CLANGXX)
    message("SKIP: clang++ is not installed; the fuzz harness needs libFuzzer")
    return()
endif()
set(build ${WORK_DIR}/build)
if(NOT EXISTS ${build}/CMakeCache.txt)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/drivers/std/fuzz/project -B ${build} -G Ninja
                            -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                            -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DFLUXARA_SOURCE_DIR=${SOURCE_DIR}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        file(REMOVE_RECURSE ${build})
        message(FATAL_ERROR "configuring the fuzz project failed")
    endif()
endif()
# Two jobs: the machine's builds share its memory.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} -j 2 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the fuzz harness failed")
endif()
if(BUILD_ONLY)
    return()
endif()

set(seeds ${WORK_DIR}/seeds)
set(corpus ${WORK_DIR}/corpus)
file(REMOVE_RECURSE ${seeds})
file(MAKE_DIRECTORY ${seeds} ${corpus})
execute_process(COMMAND ${CORPUS_TOOL} ${seeds} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "writing the seeds failed")
endif()
execute_process(COMMAND ${build}/std_fuzz -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
                        -malloc_limit_mb=384 -max_len=65536 -print_final_stats=1
                        -artifact_prefix=${WORK_DIR}/ ${corpus} ${seeds}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the fuzzer found a failure (see the artifact in ${WORK_DIR})")
endif()
