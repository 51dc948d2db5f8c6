/*
 * Builds lists of numbered texts and turns them into failures and notices. A library's own entries
 * are joined with the shared ones into a vector, from which a string table can be made; lanzarDe
 * reads texts out of such a table and throws them, and lanzar does so with this library's own. On
 * the catching side, componerAviso chooses caption and body by the exception's category and
 * mostrarAviso displays the result.
 */
#include "framework/driver/textos.h"

#include "framework/driver/TextosComunes.h"
#include "framework/values/TSYExcepcion.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <iterator>

namespace fx::driver {

namespace {

// No string 0: the exceptions of this library carry an empty library name.
const std::vector<fx::strings::Entry>& propios()
{
    // The initialiser runs on the first call only, so the vector's data keeps one address, which
    // textos() hands to its table.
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

// componerAviso joins these without adding line breaks, so the breaks and spaces inside the texts
// are the layout of the message.
const fx::strings::Entry kTextosAviso[] = {
    {57000, "\n You must check the connection with the dispositive\n"},
    {57001, "Error of communications"},
    {57002, "\n No supported command\n It can not do this operation on this object\n"},
    {57003, "Advice of commands"},
    {57004,
     "\n There is a problem of driver's versions\n You have to check if you have got adequate versions\n"},
    {57005, "Error of commands"},
    {57006, "\n You check recourses of your computer\n"},
    {57007, "Memory error"},
    {57008, "\n Access problems at files\n Youmust be sure that they exist or they are accesible\n"},
    {57009, "Error of files"},
    {57010, "\n You check the integrity of files"},
    {57011, "\n You check that systems which communicate use the same protocol\n"},
    {57012, "Error of protocols"},
    {57013, "IdObj= "},
    {57014, "\nName DLL= "},
    {57015, "\n Description DLL= "},
    {57016, "\n Code Error= "},
    {57017, "\nFunction name= "},
    {57018, "\n Description error= "},
    {57019, "Unknown error"},
};

// The buffers the display's texts were read into [bytes].
constexpr size_t kBufferConsejo = 198;
constexpr size_t kBufferTitulo = 98;
constexpr size_t kBufferRotulo = 98;

// Categories shown as the error text followed by an advice, under a caption.
struct Consejo {
    int categoria;
    int idConsejo;
    int idTitulo;
};
// Each category appears once, so row order does not matter. The connection advice serves
// categories 1, 2, 4, 5 and 6, and 13 shares the caption of 9.
constexpr Consejo kConsejos[] = {
    {1, 57000, 57001}, {2, 57000, 57001},  {4, 57000, 57001},  {5, 57000, 57001},
    {6, 57000, 57001}, {3, 57002, 57003},  {7, 57004, 57005},  {8, 57006, 57007},
    {9, 57008, 57009}, {10, 57011, 57012}, {13, 57010, 57009},
};

// Has no row in kConsejos, so without a caption identifier it ends in the full field listing.
constexpr int kCategoriaSoloError = 14;
constexpr int kCategoriaNoMostrar = 100;
constexpr int kTituloDesconocido = 57019;

} // namespace

// Built once, so the reference stays valid between calls and withCommonTexts can take begin and
// end from the same vector.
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

std::vector<fx::strings::Entry> withExceptionTexts(std::initializer_list<fx::strings::Entry> propias)
{
    std::vector<fx::strings::Entry> t = withCommonTexts(propias);
    t.insert(t.end(), std::begin(kTextosAviso), std::end(kTextosAviso));
    return t;
}

AvisoExcepcion componerAviso(const TSYExcepcion& e, const fx::strings::Table& t, std::optional<int> idTitulo14)
{
    AvisoExcepcion aviso;
    // Tested first, so that the silent category returns with empty caption and text before the
    // fallback could list it as unknown.
    if (e.Codigo == kCategoriaNoMostrar) {
        aviso.mostrar = false;
        return aviso;
    }
    if (e.Codigo == kCategoriaSoloError && idTitulo14) {
        aviso.titulo = t.load(*idTitulo14, kBufferTitulo);
        aviso.texto = e.DescripcionError;
        return aviso;
    }
    // Category 13, for example, gets the caption "Error of files" and the error text followed by
    // "You check the integrity of files"; the advice's own leading line break separates the two.
    for (const Consejo& c : kConsejos) {
        if (c.categoria != e.Codigo) continue;
        aviso.titulo = t.load(c.idTitulo, kBufferTitulo);
        aviso.texto = e.DescripcionError + t.load(c.idConsejo, kBufferConsejo);
        return aviso;
    }
    auto rotulo = [&](int id) { return t.load(id, kBufferRotulo); };
    aviso.titulo = t.load(kTituloDesconocido, kBufferTitulo);
    // With IdObj -1 and category 12 this starts "IdObj= -1", puts "Name DLL= " and the library
    // name on the next line, and later shows "Code Error= 12". The comma before the error text
    // stays even when Nemotecnico is empty.
    aviso.texto = rotulo(57013) + fx::numbers::formatInt(e.IdObj) + rotulo(57014) + e.NombreDll +
                  rotulo(57015) + e.Descripcion + rotulo(57016) + fx::numbers::formatInt(e.Codigo) +
                  rotulo(57017) + e.NombreFuncion + rotulo(57018) + e.Nemotecnico + "," + e.DescripcionError;
    return aviso;
}

void mostrarAviso(const AvisoExcepcion& aviso)
{
    // A notice with mostrar false ends here, so callers can pass on what componerAviso returned
    // without testing it.
    if (aviso.mostrar)
        fx::messages::show(aviso.texto, aviso.titulo, fx::messages::Kind::Warning, fx::messages::Buttons::Ok);
}

const fx::strings::Table& textos()
{
    // propios() finishes its static list before this table is complete, so the list is destroyed
    // after the table and the pointer passed here stays valid for the table's whole life.
    static const fx::strings::Table tabla("libPlugframe.so", propios().data(), propios().size());
    return tabla;
}

void lanzarDe(const fx::strings::Table& t, int categoria, int idTexto, int idFuncion)
{
    // Temporary strings in these arguments live until the call ends, and the exception copies
    // their characters before it is thrown, so it keeps no pointer into them.
    TSYExcepcion::LanzarExcepcion(t.load(0, kBufferLibreria).c_str(), categoria,
                                  t.load(idTexto, kBufferError).c_str(), t.load(idFuncion, kBufferFuncion).c_str());
}

void lanzar(int categoria, int idTexto, int idFuncion)
{
    lanzarDe(textos(), categoria, idTexto, idFuncion);
}

} // namespace fx::driver
