# The fuzz tests: each harness's clang project is built with the main build (a target of its own, apart from
# it), and each harness runs as a test from its seeds for RUNS executions (or SECONDS); without clang the tests
# are skipped, with the reason.
#     fluxara_fuzz_test(TEST HARNESS PROJECT folder [RUNS n | SECONDS s] [MAX_LEN n]
#                       [SEED_TOOLS "cmd|arg"...] [SEED_DIRS folder...] [DEPENDS target...])
find_program(FLUXARA_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
set(FLUXARA_FUZZ_RUN ${CMAKE_CURRENT_LIST_DIR}/fuzz_run.cmake)

function(fluxara_fuzz_test test harness)
    cmake_parse_arguments(F "" "PROJECT;RUNS;SECONDS;MAX_LEN" "SEED_TOOLS;SEED_DIRS;DEPENDS" ${ARGN})
    get_filename_component(project ${F_PROJECT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    # tests/fuzz/project builds in build/fuzz/fuzz.
    get_filename_component(label ${project} DIRECTORY)
    file(RELATIVE_PATH label ${CMAKE_SOURCE_DIR}/tests ${label})
    string(REPLACE "/" "-" key ${label})
    set(args -DCLANGXX=${FLUXARA_CLANGXX} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DPROJECT_DIR=${project}
             -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz/${key} -DLAUNCHER=${CCACHE_PROGRAM}
             -DHARNESS=${harness})
    if(FLUXARA_CLANGXX AND NOT TARGET fuzz_build_${key})
        add_custom_target(fuzz_build_${key} ALL
            COMMAND ${CMAKE_COMMAND} ${args} -DBUILD_ONLY=ON -P ${FLUXARA_FUZZ_RUN}
            COMMENT "Building the fuzz harnesses of tests/${label}/project with clang"
            USES_TERMINAL)
    endif()
    if(F_RUNS)
        list(APPEND args -DRUNS=${F_RUNS})
    else()
        list(APPEND args -DSECONDS=${F_SECONDS})
    endif()
    if(F_MAX_LEN)
        list(APPEND args -DMAX_LEN=${F_MAX_LEN})
    endif()
    # Lists cross the command line with "^^" between their entries.
    string(REPLACE ";" "^^" tools "${F_SEED_TOOLS}")
    string(REPLACE ";" "^^" dirs "${F_SEED_DIRS}")
    add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} ${args} "-DSEED_TOOLS=${tools}" "-DSEED_DIRS=${dirs}"
                                  -P ${FLUXARA_FUZZ_RUN})
    # Among the longest tests: started first, so that none is left running alone at the end.
    set_tests_properties(${test} PROPERTIES TIMEOUT 900 SKIP_REGULAR_EXPRESSION "SKIP: " LABELS fuzz COST 1000
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
endfunction()
