# The analyser drivers' harnesses, in the fuzz project (tests/fuzz/project): the record readers, table
# generators, report pages and driver objects with what they link of the framework and the platform layer, with
# libFuzzer and the sanitizers: both load the driver the first byte names, one series of each page
# (FXFUZZ_RAPIDO) or a part of every command per input.
# Not the plug-ins' factories (Harmonix.cpp, Meanfile.cpp, ...).
foreach(h analyser_fuzz analyser_commands_fuzz)
    fluxara_fuzz_harness(${h} ${FLUXARA_SOURCE_DIR}/tests/drivers/analyser/fuzz/harness.cpp
        FOLDERS drivers/analyser EXCLUDE "/drivers/analyser/[^/]+/[A-Z][a-z]+\\.cpp$")
endforeach()
target_compile_definitions(analyser_fuzz PRIVATE FXFUZZ_RAPIDO=1)
