# What the driver fuzz projects share: the language level, Qt Core and FFTW3, and one harness built with
# libFuzzer and the sanitizers from the framework and platform layer's own sources and the driver folders given.
#     fluxara_fuzz_harness(NAME HARNESS_SOURCE FOLDERS... [EXCLUDE REGEX...])
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
find_package(Qt6 REQUIRED COMPONENTS Core)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)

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
    add_library(${name}_platform OBJECT ${platform})
    target_include_directories(${name}_platform PRIVATE ${s})
    target_compile_options(${name}_platform PRIVATE -g -O1 -fsanitize=address,undefined
                           -fno-sanitize-recover=undefined)
    target_link_libraries(${name}_platform PRIVATE Qt6::Core)
    add_executable(${name} ${harness} ${sources} $<TARGET_OBJECTS:${name}_platform>)
    target_include_directories(${name} PRIVATE ${s})
    target_compile_options(${name} PRIVATE -g -O1 -fsanitize=fuzzer,address,undefined
                           -fno-sanitize-recover=undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE Qt6::Core PkgConfig::FFTW3 ${CMAKE_DL_LIBS})
endfunction()
