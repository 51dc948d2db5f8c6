#pragma once
// What the fake plug-ins of the harmonics tests saw: records handed to their selection factory, commands to the
// objects they made, and the objects they deleted, in order. Each fake library exports `registroFalso`.

#include <cstdint>
#include <string>
#include <vector>

struct RegistroFalso {
    std::vector<std::vector<int32_t>> registros; // the words of every record of every call
    int llamadas = 0;
    std::vector<std::string> sucesos; // "402 <title>", "borrado", ...
    int numeroVisor = 0;
};

using DameRegistroFalso = RegistroFalso*();
