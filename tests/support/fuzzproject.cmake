# What the fuzz projects share: the language level, Qt Core and FFTW3, the instrumented objects of the sources
# the harnesses are built from, and (for the driver projects) one harness built with libFuzzer and the sanitizers
# from the framework and platform layer's own sources and the driver folders given.
#     fluxara_fuzz_objects(VAR GUIDED|UNGUIDED SOURCES...)
#     fluxara_fuzz_harness(NAME HARNESS_SOURCE FOLDERS... [EXCLUDE REGEX...])
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
find_package(Qt6 REQUIRED COMPONENTS Core)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)

# VAR gets the objects of SOURCES (absolute paths) under the sanitizers, with libFuzzer's coverage (GUIDED) or
# without it. Each source is an object library of its own, made by the first harness that names it, so that the
# harnesses of a project compile a source they share once and each still links exactly the objects it lists.
# Definitions and options set on a harness's executable reach its own source only.
function(fluxara_fuzz_objects var kind)
    # Line tables: all a finding's stack trace reads.
    set(options -gline-tables-only -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    if(kind STREQUAL "GUIDED")
        list(APPEND options -fsanitize=fuzzer-no-link)
    elseif(NOT kind STREQUAL "UNGUIDED")
        message(FATAL_ERROR "fluxara_fuzz_objects: GUIDED or UNGUIDED, not '${kind}'")
    endif()
    set(sources ${ARGN})
    list(REMOVE_DUPLICATES sources)
    set(objects "")
    foreach(src IN LISTS sources)
        file(RELATIVE_PATH rel ${FLUXARA_SOURCE_DIR} ${src})
        string(MAKE_C_IDENTIFIER "fuzzobj_${kind}_${rel}" lib)
        if(NOT TARGET ${lib})
            add_library(${lib} OBJECT ${src})
            target_include_directories(${lib} PRIVATE ${FLUXARA_SOURCE_DIR} ${FLUXARA_FUZZ_INCLUDES})
            target_compile_options(${lib} PRIVATE ${options})
            target_link_libraries(${lib} PRIVATE Qt6::Core PkgConfig::FFTW3)
        endif()
        list(APPEND objects $<TARGET_OBJECTS:${lib}>)
    endforeach()
    set(${var} ${objects} PARENT_SCOPE)
endfunction()

function(fluxara_fuzz_harness name harness)
    cmake_parse_arguments(F "" "" "FOLDERS;EXCLUDE" ${ARGN})
    set(s ${FLUXARA_SOURCE_DIR})
    set(globs ${s}/platform/*.cpp ${s}/framework/values/*.cpp ${s}/framework/driver/*.cpp
              ${s}/drivers/common/*.cpp)
    foreach(folder IN LISTS F_FOLDERS)
        list(APPEND globs ${s}/${folder}/*.cpp)
    endforeach()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
    # Only the platform layer's own folder, not its ui, chart, comm and dbf parts.
    list(FILTER sources EXCLUDE REGEX "/platform/[^/]+/")
    foreach(regex IN LISTS F_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${regex}")
    endforeach()
    # The platform layer (settings, texts, files) runs under the sanitizers but guides nothing: its coverage map
    # was scanned after every input, and it answers every read of a driver the same way.
    set(platform ${sources})
    list(FILTER platform INCLUDE REGEX "/platform/[^/]+\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "/platform/[^/]+\\.cpp$")
    fluxara_fuzz_objects(platform UNGUIDED ${platform})
    fluxara_fuzz_objects(sources GUIDED ${sources})
    # The platform layer's objects first, so that the linker keeps their unguided copies of the inline functions
    # they share with the driver's.
    add_executable(${name} ${harness} ${platform} ${sources})
    target_include_directories(${name} PRIVATE ${s})
    target_compile_options(${name} PRIVATE -gline-tables-only -O1 -fsanitize=fuzzer,address,undefined
                           -fno-sanitize-recover=undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE Qt6::Core PkgConfig::FFTW3 ${CMAKE_DL_LIBS})
endfunction()
