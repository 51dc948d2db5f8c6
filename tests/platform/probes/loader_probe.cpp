// loader_probe <program folder> <library name>: prints the library's number, or the error kind.
#include "platform/files.h"
#include "platform/loader.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    fx::files::setProgramFolder(argv[1]);
    auto lib = fx::loader::Library::load(argv[2]);
    if (!lib) {
        std::printf("%s\n", lib.status().error == fx::loader::Error::NotFound ? "NotFound" : "OpenFailed");
        return 0;
    }
    fx::loader::Status st;
    auto* number = lib.entry<int()>("fxtest_number", &st);
    if (!number) {
        std::printf("NoEntry\n");
        return 0;
    }
    std::printf("%d\n", number());
    return 0;
}
