#include "framework/driver/textos.h"

#include "framework/driver/TextosComunes.h"
#include "framework/values/TSYExcepcion.h"
#include "platform/strings.h"

namespace fx::driver {

namespace {

// No string 0: the exceptions of this library carry an empty library name.
const std::vector<fx::strings::Entry>& propios()
{
    static const std::vector<fx::strings::Entry> t = withCommonTexts({
        {20000, "ProgCom"},
        {20001, "GetPropertyNumber(int)"},
        {20002, "GetPropertyOptionsNumber(int,int)"},
        {20003, "GetPropertyRange(i,i,i*,i*)"},
        {20004, "GetPropertyName(int,int)"},
        {20005, "GetPageCat(int)"},
        {20006, "GetPageName(int)"},
        {20007, "GetPropertyOption(int,int,int)"},
        {20008, "GetPropertyAcces(int,int)"},
        {20009, "GetPropertyControl(int,int)"},
        {20010, "Destroyer of ObjGen"},
        {40000, "INVALID PARAMETERS: Incorrect link path"},
        {40001, "INVALID PARAMETERS: Inexist mode of connection"},
        {40002, "ACTIVE REFERENCE: It have tried erase a referenced object"},
        {40003, "CORRUPT FILE: Data of configuration's file are not valids "},
        {40004, "I can not acced at configuration file"},
    });
    return t;
}

// What reaches an exception of the library name, the error text and the function name.
constexpr size_t kBufferLibreria = 38;
constexpr size_t kBufferError = 158;
constexpr size_t kBufferFuncion = 58;

} // namespace

const std::vector<fx::strings::Entry>& commonTexts()
{
    static const std::vector<fx::strings::Entry> t = {
        {30000, "PARAMETER'S ERROR: Page doesn't exist"},
        {30001, "PARAMETER'S ERROR: Property doesn't exist"},
        {30002, "PARAMETER'S ERROR: The point at object is null"},
        {30003, "INVALID PARAMETERS: It fails parameters"},
        {30004, "INVALID PARAMETERS: Incorrect parameters "},
        {30005, "INVALID PARAMETERS: It can not derive a son"},
        {30006, "There is nothing to print"},
        {30100, "MEMORY ERROR: There isn't enough memory"},
        {30200, "ERRONEOUS COMMAND: This function is not supported by this object"},
        {30201, "ERRONEOUS COMMAND: No supported function. Possibly there is an erroneous version"},
        {30300, "ERRONEOUS RECEPTION: Errors in answer of apparatus"},
        {30400, "COMMUNICATION'S ERROR: Error at connection"},
        {30401, "COMUNNICATION'S ERROR: Reception's error"},
        {30402, "COMMUNICATION'S ERROR: Transmission's error"},
        {30500, "IT FAILS DLL: It can't acces to dll\n There is no possible continue execution\n"},
        {30501, "IT FAILS DLL: It can't access to dll\n Possibly there are errors at system\n"},
        {30600, "ERROR OF FILES: I can not write at disk"},
        {45002, "Without configuration: I don't localize Lensdock.dll"},
        {45003, "Dialmark not found or incorrect"},
        {45004, "Maximum number of windows. Please, remove some window."},
    };
    return t;
}

std::vector<fx::strings::Entry> withCommonTexts(std::initializer_list<fx::strings::Entry> propias)
{
    std::vector<fx::strings::Entry> t(propias);
    t.insert(t.end(), commonTexts().begin(), commonTexts().end());
    return t;
}

const fx::strings::Table& textos()
{
    static const fx::strings::Table tabla("libPlugframe.so", propios().data(), propios().size());
    return tabla;
}

void lanzar(int categoria, int idTexto, int idFuncion)
{
    const auto& t = textos();
    TSYExcepcion::LanzarExcepcion(t.load(0, kBufferLibreria).c_str(), categoria,
                                  t.load(idTexto, kBufferError).c_str(), t.load(idFuncion, kBufferFuncion).c_str());
}

} // namespace fx::driver
