/*
 * Joins the general and file-error texts held here with the parts of the catalogue, the reports,
 * the units and the harmonics into one table. The first call of textos() gathers the entries in a
 * vector and builds the table over that vector's storage. Later calls return the same table, so
 * the vector has to stay unchanged for as long as the table is used.
 */
#include "drivers/std/reader/textos.h"

#include "drivers/std/reader/textos_partes.h"

#include <vector>

namespace fx::rekord {

namespace {
const fx::strings::Entry kTextos[] = {
    {0, "Rekord"},
    {20000, "CargarFichero(AnsiString)"},
    {20001, "AnadirNuevoRegistro"},
    {20002, "LeerFichero(AnsiString,int)"},
    {20003, "CazarValor(TRegJ4m*,int,TValor*)"},
    {20004, "MemorizarValor(TRegJ4m*,int,TValor*)"},
    {20005, "CalcularSizeNumeroTipo(int,int*,int*,int*)"},
    {20006, "Harmonic calculations"},
    {50000, "Permission refussed at open the file"},
    {50001, "Invalid access code at opening"},
    {50002, "Too much open files"},
    {50003, "File not found"},
    {50004, "There is no memory to save the file"},
    {50005, "Invalid offset for STD file"},
    {50006, "Imposible close the file"},
    {50007, "Permission refussed at reading"},
    {50008, "Erroneous file number at reading"},
    {50009, "It has been detected one or more corrupt records"},
    {50010, "This file is empty"},
    {50011, "Records left out"},
    {50012, "The file ends inside a record: its last %1 bytes were left out."},
    {50014, "%1 corrupt records were left out."},
    {50015, "%1 records repeating the time of the record before them were left out."},
    // The driver object.
    {kTextoDescripcion, "Description"},
    {kTextoAlias, "Surname"},
    {kTextoComandos, "Commands"},
    {kTextoAceptar, "&OK"},
    {kTextoCancelar, "&Cancel"},
};

// Appends the parts in the order listed, without sorting them or looking for repeated ids, so an
// id must be kept unique across all five parts by hand.
std::vector<fx::strings::Entry> juntar() {
    const std::span<const fx::strings::Entry> partes[] = {kTextos, textosCatalogo(), textosInformes(),
                                                          textosUnidades(), textosArmonicos()};
    std::vector<fx::strings::Entry> todas;
    for (const auto& p : partes)
        todas.insert(todas.end(), p.begin(), p.end());
    return todas;
}
} // namespace

const fx::strings::Table& textos() {
    // The order of these two statics matters: the table is given the vector's pointer and size, so
    // the vector must be built first and, as statics die in reverse order, destroyed last.
    static const std::vector<fx::strings::Entry> entradas = juntar();
    static const fx::strings::Table t("Rekord.qlx", entradas.data(), entradas.size());
    return t;
}

} // namespace fx::rekord
