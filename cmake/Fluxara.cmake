# Helpers shared by every component's CMakeLists.txt.

# A plug-in: a dlopen'ed MODULE named exactly as the catalogues spell it (Rekord.qlx), exporting only its
# extern "C" entry points.
function(fluxara_plugin target)
    cmake_parse_arguments(P "" "FILE" "SOURCES;LIBS" ${ARGN})
    if(NOT P_FILE)
        message(FATAL_ERROR "fluxara_plugin(${target}): FILE is required")
    endif()
    string(REGEX REPLACE "\\.[^.]*$" "" base "${P_FILE}")
    string(REGEX MATCH "\\.[^.]*$" suffix "${P_FILE}")
    add_library(${target} MODULE ${P_SOURCES})
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME "${base}" SUFFIX "${suffix}")
    target_link_libraries(${target} PRIVATE ${P_LIBS})
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

# Files shipped beside the binaries (catalogues, parameter files, glyphs).
function(fluxara_ship)
    foreach(f IN LISTS ARGN)
        get_filename_component(name ${f} NAME)
        configure_file(${f} ${FLUXARA_BIN_DIR}/${name} COPYONLY)
    endforeach()
endfunction()

# A GoogleTest executable under build/tests; every test case runs as its own CTest test in a fresh temporary
# settings and data folder (see tests/support). GUI marks tests that need a QApplication.
# SERIAL runs each of its cases alone (label `serial`): for cases whose peers on pseudo-terminals keep real time;
# scripts/test runs them one after another beside the other tests, which it runs at a lower priority. Each binary
# is listed in build/tests/binaries.txt, for scripts/test to run it once more as a whole, in shuffled order.
function(fluxara_test target)
    cmake_parse_arguments(T "GUI;SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${target} ${T_SOURCES})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(T_GUI)
        target_link_libraries(${target} PRIVATE fxtest_gui_main)
        target_precompile_headers(${target} REUSE_FROM fxtest_gui_pch)
    else()
        target_link_libraries(${target} PRIVATE fxtest_main)
        target_precompile_headers(${target} REUSE_FROM fxtest_pch)
    endif()
    target_link_libraries(${target} PRIVATE ${T_LIBS})
    target_compile_definitions(${target} PRIVATE
        FXTEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" FXTEST_BIN_DIR="${FLUXARA_BIN_DIR}"
        FXTEST_BUILD_DIR="${CMAKE_BINARY_DIR}" FXTEST_PYTHON="${FLUXARA_PYTHON}")
    set(props TIMEOUT ${T_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(T_SERIAL)
        list(APPEND props RUN_SERIAL TRUE LABELS serial)
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
    # For the run of each binary as a whole (scripts/test): file, folder, serial, time-out.
    set_property(GLOBAL APPEND PROPERTY FLUXARA_TEST_BINARIES
        "$<TARGET_FILE:${target}>\t${CMAKE_CURRENT_BINARY_DIR}\t${T_SERIAL}\t${T_TIMEOUT}")
endfunction()

# The threaded cases of a test once more under ThreadSanitizer. It cannot share a process with the
# AddressSanitizer of the sanitizer build, so the executable is built from the FROM libraries' own sources with
# flags of its own and links none of them; what they link beyond each other is linked as it stands. Each library's
# sources are compiled so once, into an object library (<lib>_tsan) that every such test sharing it links, with
# the library's own definitions; what is set on the test's executable reaches its own sources only.
# Line tables (-g1) are all ThreadSanitizer's reports read.
set(FLUXARA_TSAN_OPTIONS -Wall -Wno-unused-parameter -fsanitize=thread -O1 -g1)
set(FLUXARA_TSAN_DEFINITIONS
    FXTEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" FXTEST_BIN_DIR="${FLUXARA_BIN_DIR}"
    FXTEST_BUILD_DIR="${CMAKE_BINARY_DIR}" FXTEST_PYTHON="${FLUXARA_PYTHON}")

# What `lib` needs from outside the project's own libraries, through the project's libraries it links: for its
# sources' include folders and definitions.
function(fluxara_external_links var lib)
    set(seen ${lib})
    set(pending ${lib})
    set(external "")
    while(pending)
        list(POP_FRONT pending l)
        get_target_property(links ${l} LINK_LIBRARIES)
        foreach(link IN LISTS links)
            if(NOT link)
                continue()
            endif()
            set(ours OFF)
            if(TARGET ${link})
                get_target_property(imported ${link} IMPORTED)
                if(NOT imported)
                    set(ours ON)
                endif()
            endif()
            if(ours)
                if(NOT link IN_LIST seen)
                    list(APPEND seen ${link})
                    list(APPEND pending ${link})
                endif()
            elseif(NOT link IN_LIST external)
                list(APPEND external ${link})
            endif()
        endforeach()
    endwhile()
    set(${var} ${external} PARENT_SCOPE)
endfunction()

function(fluxara_tsan_objects lib)
    if(TARGET ${lib}_tsan)
        return()
    endif()
    get_target_property(srcs ${lib} SOURCES)
    get_target_property(dir ${lib} SOURCE_DIR)
    set(sources "")
    foreach(src IN LISTS srcs)
        if(NOT IS_ABSOLUTE ${src})
            set(src ${dir}/${src})
        endif()
        list(APPEND sources ${src})
    endforeach()
    add_library(${lib}_tsan OBJECT ${sources})
    get_target_property(automoc ${lib} AUTOMOC)
    set_target_properties(${lib}_tsan PROPERTIES COMPILE_OPTIONS "${FLUXARA_TSAN_OPTIONS}" AUTOMOC "${automoc}")
    target_include_directories(${lib}_tsan PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(${lib}_tsan PRIVATE ${FLUXARA_TSAN_DEFINITIONS})
    get_target_property(definitions ${lib} COMPILE_DEFINITIONS)
    if(definitions)
        target_compile_definitions(${lib}_tsan PRIVATE ${definitions})
    endif()
    fluxara_external_links(external ${lib})
    target_link_libraries(${lib}_tsan PRIVATE ${external})
endfunction()

function(fluxara_tsan_test target)
    cmake_parse_arguments(T "" "" "SOURCES;FROM;LIBS" ${ARGN})
    set(links ${T_LIBS})
    foreach(lib IN LISTS T_FROM)
        fluxara_tsan_objects(${lib})
        list(APPEND links ${lib}_tsan)
        get_target_property(libLinks ${lib} LINK_LIBRARIES)
        foreach(l IN LISTS libLinks)
            if(l AND NOT l IN_LIST T_FROM)
                list(APPEND links ${l})
            endif()
        endforeach()
    endforeach()
    add_executable(${target} ${T_SOURCES})
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        COMPILE_OPTIONS "${FLUXARA_TSAN_OPTIONS}"
        LINK_OPTIONS "-fsanitize=thread")
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(${target} PRIVATE ${FLUXARA_TSAN_DEFINITIONS})
    target_link_libraries(${target} PRIVATE ${links})
    gtest_discover_tests(${target}
        TEST_PREFIX tsan.
        DISCOVERY_MODE PRE_TEST
        PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
endfunction()

# A program of the program folder on the PATH (a link in bin/) and in the desktop's menu: its desktop entry,
# made at install time so that Exec names the prefix actually installed to, and its icon.
function(fluxara_desktop_entry program template icon)
    install(FILES ${icon} DESTINATION share/icons/hicolor/scalable/apps RENAME ${program}.svg COMPONENT desktop)
    install(CODE "
        set(FLUXARA_EXEC \"\${CMAKE_INSTALL_PREFIX}/${FLUXARA_INSTALL_DIR}/${program}\")
        set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        message(STATUS \"Installing: \${root}/share/applications/${program}.desktop\")
        configure_file(\"${template}\" \"\${root}/share/applications/${program}.desktop\" @ONLY)
        file(MAKE_DIRECTORY \"\${root}/bin\")
        file(REMOVE \"\${root}/bin/${program}\")
        file(CREATE_LINK \"../${FLUXARA_INSTALL_DIR}/${program}\" \"\${root}/bin/${program}\" SYMBOLIC)
    " COMPONENT desktop)
endfunction()

# A target compiled in units of up to 8 sources, but for those of FLUXARA_UNITY_APART (paths from the source
# root). GCC takes a type of an anonymous namespace in an included source for one of a header, and says so,
# wrongly (-Wsubobject-linkage).
function(fluxara_unity_build target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(src IN LISTS sources)
        get_filename_component(file ${src} ABSOLUTE BASE_DIR ${dir})
        file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${file})
        if(path IN_LIST FLUXARA_UNITY_APART)
            set_source_files_properties(${file} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()
