// The report-table commands (201-210) and the export-pack commands (600-606) of the STD driver object.
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/plugin/TDFicheroSTD.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"

namespace fx::rekord {

namespace fd = fx::filedriver;

namespace {

// Table, group, column and row of a cell: the command's parameters in that order.
struct Celda {
    int tabla, grupo, columna, fila;
};

// The four numbers are passed on as read, with no explicit fallback and no range check at this
// level.
Celda celda(const Comando& c) { return {fd::entero(&c, 0), fd::entero(&c, 1), fd::entero(&c, 2), fd::entero(&c, 3)}; }

} // namespace

// Names and layout come from informes_, which CargarFichero rebuilds after each load, so a table
// number is meaningful only for the file now loaded.
void TDFicheroSTD::NombreTabla(const Comando& c, TValorMultiple& r) { informes_.LeerNombre(fd::entero(&c, 0), r); }

void TDFicheroSTD::NumeroGrupos(const Comando& c, TValorMultiple& r) {
    informes_.LeerNumeroGrupos(fd::entero(&c, 0), r);
}

void TDFicheroSTD::Columnas(const Comando& c, TValorMultiple& r) {
    informes_.LeerColumnas(fd::entero(&c, 0), fd::entero(&c, 1), r);
}

void TDFicheroSTD::Filas(const Comando& c, TValorMultiple& r) {
    informes_.LeerFilas(fd::entero(&c, 0), fd::entero(&c, 1), r);
}

void TDFicheroSTD::EtiquetaCasilla(const Comando& c, TValorMultiple& r) {
    const Celda x = celda(c);
    // A cell needs two sources: informes_ knows the tables, and the generator gives access to the
    // loaded file. The dereference counts on the row in manejadores() keeping its default, so that
    // the command runs only with a file loaded.
    informes_.LeerEtiqueta(*generador_, x.tabla, x.grupo, x.columna, x.fila, r);
}

void TDFicheroSTD::CaracteristicasCasilla(const Comando& c, TValorMultiple& r) {
    const Celda x = celda(c);
    // Unlike the other cell commands this one takes no generator: the characteristics are answered
    // from informes_ alone.
    informes_.LeerCaracteristicas(x.tabla, x.grupo, x.columna, x.fila, r);
}

void TDFicheroSTD::ValoresCasilla(const Comando& c, TValorMultiple& r) {
    const Celda x = celda(c);
    informes_.LeerValores(*generador_, x.tabla, x.grupo, x.columna, x.fila, r);
}

void TDFicheroSTD::UnidadCasilla(const Comando& c, TValorMultiple& r) {
    const Celda x = celda(c);
    informes_.LeerUnidad(*generador_, x.tabla, x.grupo, x.columna, x.fila, r);
}

void TDFicheroSTD::DecimalesCasilla(const Comando& c, TValorMultiple& r) {
    const Celda x = celda(c);
    informes_.LeerDecimales(*generador_, x.tabla, x.grupo, x.columna, x.fila, r);
}

void TDFicheroSTD::PropiedadesPack(const Comando& c, TValorMultiple& r) {
    // Packs are numbered apart from tables; the first parameter is the pack here and in
    // NombrePack.
    informes_.LeerPropiedadesPack(fd::entero(&c, 0), r);
}

void TDFicheroSTD::NombrePack(const Comando& c, TValorMultiple& r) { informes_.LeerNombrePack(fd::entero(&c, 0), r); }

// 603 and 606 name a column by page ("Tabla") and property ("Prop"); their first parameter is not read.
void TDFicheroSTD::NombreColumna(const Comando& c, TValorMultiple& r) {
    // The names are looked up in this object's own property pages, which ConstruirTablas fills at
    // load time. Passing the lookups as callbacks keeps the free function independent of the
    // driver class.
    fx::stdfile::LeerNombreColumna(
        fd::entero(&c, 1), fd::entero(&c, 2), [this](int pagina) { return GetPageName(pagina); },
        [this](int pagina, int propiedad) { return GetPropertyName(pagina, propiedad); }, r);
}

void TDFicheroSTD::ClaseColumna(const Comando& c, TValorMultiple& r) {
    // Page and property are parameters 1 and 2, as in NombreColumna, but the class is worked out
    // from the generator, not from the property pages.
    fd::entrarEntero(r, fx::stdfile::ClaseColumna(*generador_, fd::entero(&c, 1), fd::entero(&c, 2)));
}

} // namespace fx::rekord
