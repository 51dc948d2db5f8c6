# The STD driver's harnesses, in the fuzz project (tests/fuzz/project): the STD driver (reader, generator and
# driver object) with what it links of the framework and the platform layer, with libFuzzer and the sanitizers:
# fast (FXFUZZ_RAPIDO: one series of each page) and with a part of every command per input.
# Not the plug-in's factory.
fluxara_fuzz_harness(std_fuzz ${FLUXARA_SOURCE_DIR}/tests/drivers/std/fuzz/harness.cpp
    FOLDERS drivers/std EXCLUDE "/Rekord\\.cpp$")
target_compile_definitions(std_fuzz PRIVATE FXFUZZ_RAPIDO=1)
fluxara_fuzz_harness(std_commands_fuzz ${FLUXARA_SOURCE_DIR}/tests/drivers/std/fuzz/harness.cpp
    FOLDERS drivers/std EXCLUDE "/Rekord\\.cpp$")
