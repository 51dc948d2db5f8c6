// Prints the number table of numbers_cases.h under the locale of its environment (as Qt programs take it).
#include "tests/platform/probes/numbers_cases.h"

#include <clocale>
#include <cstdio>

int main() {
    std::setlocale(LC_ALL, "");
    std::fputs(fxtest::numberTable().c_str(), stdout);
    return 0;
}
