/*
 * Exports recordings held by drivers as separated text, and as a second, fixed layout stepped at
 * regular times. Constructing a TExport runs the whole job: one constructor exports the drivers
 * named in a request without asking anything, the other asks through the installed dialogs which
 * open files and which table to write. Both paths make a driver current in FicheroActual, load
 * Formato, and then let the table, event or property writers query that driver by numeric codes
 * and append to a shared output buffer. While a streamed file is open, salida_ points to it and
 * Vaciar moves the buffer there. HacerActual must come before the queries, and a piece's ranges
 * must be read before its values.
 */
#include "views/flat/TExport.h"

#include "framework/values/Comando.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/flat/ComandosDriver.h"
#include "views/flat/TextosLinepump.h"
#include "views/shared/FormatoExportacion.h"
#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

using fx::flat::enviar;
using fx::flat::textoDe;
using fx::flat::textoFichero;
using fx::views::CeldaExportacion;

constexpr const char* kCrLf = "\r\n";
constexpr const char* kClaveFlicker = "Software\\Tessaly\\Fluxara\\FLICKER";
constexpr int kCategoriaFicheros = 9;
constexpr int kCategoriaParametros = 7;
constexpr int kCategoriaDatos = 13;
// Compared with entry 1 of the 10013 answer; SonEventos tests the same entry for 10 and 11.
constexpr int kTipoPlt = 14;
constexpr int kTipoSTDSimple = 13;

std::string texto(int id) { return fx::flat::textosLinepump().text(id); }

// Value i of an answer as doubles, whatever its numeric type.
std::vector<double> dobles(TValorMultiple& r, int i = 0) {
    std::vector<double> v;
    // An array that is not there gives an empty vector, not an error, so callers test for empty or
    // for the size they need.
    if (i >= r.ObtNumArrays()) return v;
    r.Posicionar(i);
    int tam = 0;
    int num = 0;
    const void* p = r.DamePuntero(&tam, &num);
    if (p == nullptr || num <= 0) return v;
    if (tam == 8 && r.DameTipo() == 0x7000) {
        // The stated count is capped by the bytes really held, so a count of 10 over 40 bytes
        // copies 5 doubles and does not read past the answer.
        v.resize(std::min<size_t>(static_cast<size_t>(num), r.DameBytes() / 8));
        std::memcpy(v.data(), p, v.size() * 8);
        return v;
    }
    // Texts and stamps have no reading as numbers and give an empty vector; the remaining types
    // are converted one element at a time below.
    if (r.DameTipo() == TIPO_TEXTO || r.DameTipo() == TIPO_TIEMPO) return v;
    v.reserve(static_cast<size_t>(num));
    for (int k = 0; k < num; ++k) v.push_back(r.DameDouble(k));
    return v;
}

std::vector<double> dobles(DrivFlex* d, int codigo, std::initializer_list<int32_t> parametros) {
    TValorMultiple r;
    enviar(d, codigo, parametros, r);
    return dobles(r);
}

std::vector<int32_t> enteros(DrivFlex* d, int codigo, std::initializer_list<int32_t> parametros) {
    TValorMultiple r;
    enviar(d, codigo, parametros, r);
    return fx::flat::enteros(r);
}

// The first number of an answer, truncated; `def` without one.
int primerEntero(DrivFlex* d, int codigo, std::initializer_list<int32_t> parametros, int def = 0) {
    const std::vector<double> v = dobles(d, codigo, parametros);
    // The finite test comes before the cast because converting NaN or infinity to int is
    // undefined. 2.9 gives 2, and either an empty answer or a NaN gives `def`.
    return v.empty() || !std::isfinite(v[0]) ? def : static_cast<int>(v[0]);
}

// Overload beside the imported textoDe(r, i): it sends the query itself and takes text 0 of the
// answer.
std::string textoDe(DrivFlex* d, int codigo, std::initializer_list<int32_t> parametros) {
    TValorMultiple r;
    enviar(d, codigo, parametros, r);
    return textoDe(r, 0);
}

// The stamps of an answer of 10002.
std::vector<TTiempo> tiempos(TValorMultiple& r) {
    std::vector<TTiempo> t;
    if (r.ObtNumArrays() < 1) return t;
    r.Posicionar(0);
    int tam = 0;
    int num = 0;
    const auto* p = static_cast<const uint8_t*>(r.DamePuntero(&tam, &num));
    // The bytes are copied straight over TTiempo objects, so an answer whose element size differs
    // from theirs is taken as having no stamps.
    if (p == nullptr || tam != static_cast<int>(sizeof(TTiempo)) || num <= 0) return t;
    t.resize(std::min<size_t>(static_cast<size_t>(num), r.DameBytes() / sizeof(TTiempo)));
    std::memcpy(static_cast<void*>(t.data()), p, t.size() * sizeof(TTiempo));
    return t;
}

// With (-1, -1) the answer holds the stamps of the records, as LeerTiempos uses it; with an event
// column's own pair it holds the start times of the events.
std::vector<TTiempo> tiemposDe(DrivFlex* d, int pagina, int propiedad) {
    TValorMultiple r;
    enviar(d, 10002, {pagina, propiedad}, r);
    return tiempos(r);
}

// Gives up one reference and deletes the driver when DecRef returns true. The caller's pointer is
// cleared, so calling it again on the same pointer does nothing.
void soltar(DrivFlex*& d) {
    if (d != nullptr && d->DecRef()) delete d;
    d = nullptr;
}

// The first column of a list whose page and property are both 0 or more; false when there is none.
bool primeraValida(const std::vector<int32_t>& columnas, int& p, int& q) {
    // The list is flat, page then property, and the bound ignores an odd last entry. {-1, -1, 3,
    // 2} gives p = 3 and q = 2.
    for (size_t j = 0; j + 1 < columnas.size(); j += 2)
        if (columnas[j] >= 0 && columnas[j + 1] >= 0) {
            p = columnas[j];
            q = columnas[j + 1];
            return true;
        }
    return false;
}

std::string entero(int64_t v) { return fx::numbers::formatInt(v); }

} // namespace

void TExport::Inicio(DrivFlex* servidor) {
    TipoObjeto = 5;
    Monitores = servidor;
    Servidor = servidor;
}

// Exports the driver named by each array of the request into the export folder, with no dialogs.
// The drivers are borrowed from the request, so HacerActual is told to add a reference of its own.
TExport::TExport(DrivFlex* servidor, TValorMultiple* peticion) {
    Inicio(servidor);
    fx::messages::Busy espera;
    try {
        for (int i = 0; peticion != nullptr && i < peticion->ObtNumArrays(); ++i) {
            peticion->Posicionar(i);
            DrivFlex* driver = fx::entryDriver(fx::wordsOf(peticion));
            // The lines below dereference `driver`, so this relies on the call raising. Files
            // finished for earlier entries of the request stay on disk.
            if (driver == nullptr)
                TSYExcepcion::LanzarExcepcion(texto(0).c_str(), kCategoriaParametros, texto(30004).c_str(),
                                              "ProgCom");
            HacerActual(driver, true);
            Eventos.Vaciar();
            // The stored format is read again for each file, and the user's own format stands in
            // when there is none to read.
            if (!fx::flat::LeerFormato(Formato)) Formato = fx::flat::FormatoDelUsuario();
            ExportarFichero(driver, fx::flat::NombreSalida(fx::flat::DameCarpetaExportacion(), driver->Alias()));
        }
    } catch (...) {
        // A constructor that throws does not get its destructor run, so the reference to the
        // current file has to be released here.
        soltar(FicheroActual);
        throw;
    }
}

TExport::~TExport() {
    soltar(ListaFicheros);
    soltar(FicheroActual);
}

void TExport::SalvarVariables() {
    AliasSalvado = Alias();
    DescripcionSalvada = Descripcion();
}

// Puts back the alias and description kept by SalvarVariables, touching only the one that has
// changed since.
void TExport::RecuperarVariables() {
    if (Alias() != AliasSalvado) SetAlias(AliasSalvado.c_str());
    if (Descripcion() != DescripcionSalvada) SetDescripcion(DescripcionSalvada.c_str());
}

// Makes `driver` the current file and settles who owns the reference. With `prestado` the caller
// keeps its reference and one is added here; without it the caller hands its reference over and
// must not release it. A null driver just lets go of the current one.
void TExport::HacerActual(DrivFlex* driver, bool prestado) {
    if (driver == FicheroActual) {
        if (!prestado) soltar(driver); // a second reference of our own is one too many
        return;
    }
    // Releasing the old driver before counting the new one is harmless because they are different
    // objects here; the equal case has returned above.
    soltar(FicheroActual);
    if (driver != nullptr && prestado) driver->IncRef();
    FicheroActual = driver;
}

void TExport::LeerTiempos() { Tiempos = tiemposDe(FicheroActual, -1, -1); }

// Raises a data error with `detalle`, the name of the column, in it. Callers index a vector
// straight after a failed check, so they depend on this not returning.
void TExport::Fallo(int idTexto, const std::string& detalle) const {
    TSYExcepcion::LanzarExcepcion(handle(), texto(0).c_str(), detalle.c_str(), kCategoriaDatos, "",
                                  texto(idTexto).c_str(), texto(40300).c_str());
}

void TExport::FalloEscritura(const std::string& ruta, const std::string& error) const {
    TSYExcepcion::LanzarExcepcion(handle(), texto(0).c_str(), (ruta + ": " + error).c_str(), kCategoriaFicheros, "",
                                  texto(30600).c_str(), texto(40300).c_str());
}

// For texts built whole in memory, the header export and the PXO layout; tables and events go
// through EscribirEn instead.
void TExport::Escribir(const std::string& ruta, const std::string& bytes) const {
    std::string error;
    if (!fx::files::writeAtomic(ruta, bytes, 0644, &error)) FalloEscritura(ruta, error);
}

// Moves the buffer to the open file. Without `siempre` it waits until a full block has gathered,
// so it can be called after each line at little cost; with no file open it leaves the buffer
// alone.
void TExport::Vaciar(std::string& out, bool siempre) {
    if (salida_ == nullptr || (!siempre && out.size() < kBloqueSalida)) return;
    if (!salida_->write(out.data(), out.size())) FalloEscritura(rutaSalida_, salida_->error());
    out.clear();
}

// Writes all the tables of a driver one after another into one file, followed by its properties. A
// table goes to the event writer or the record writer according to SonEventos.
void TExport::ExportarFichero(DrivFlex* driver, const std::string& ruta) {
    if (driver != FicheroActual) HacerActual(driver, true);
    // Every file starts its numbered sub-columns afresh, so its names never depend on the files before it.
    base_ = 0;
    nombrePar_.clear();
    EscribirEn(ruta, [&](std::string& out) {
        const int tablas = primerEntero(driver, 601, {});
        for (int t = 0; t < tablas; ++t) {
            const std::vector<int32_t> columnas = enteros(driver, 600, {t});
            // Columns come as (page, property) pairs, so fewer than two entries means a table
            // without columns, which is left out.
            if (columnas.size() < 2) continue;
            if (SonEventos(columnas)) {
                ExportarEventos(out, columnas, LeerOpcionesEventos());
            } else {
                PrepararPlt();
                EscribirTabla(out, t, columnas);
            }
            // Empties the buffer whatever its size, so the next table starts with the room
            // reserved in EscribirEn.
            Vaciar(out, true);
        }
        EscribirPropiedades(out, Formato.Separador);
    });
}

// Opens the output, runs `escribir` with an empty buffer and commits. The callback only appends to
// the buffer; Vaciar finds the file through salida_ and rutaSalida_.
void TExport::EscribirEn(const std::string& ruta, const std::function<void(std::string&)>& escribir) {
    // The text goes to the temporary file as it is made, so memory does not grow with the recording; the file
    // replaces the old one only once it is complete.
    fx::files::NewFile fichero(ruta, 0644);
    if (!fichero.isOpen()) FalloEscritura(ruta, fichero.error());
    // `fichero` is local, so salida_ must not outlive it. This guard is declared after the file
    // and so is destroyed before it, clearing the pointer also when `escribir` throws.
    struct Salida {
        TExport& e;
        ~Salida() { e.salida_ = nullptr; }
    } salida{*this};
    salida_ = &fichero;
    rutaSalida_ = ruta;
    std::string out;
    // Vaciar flushes only after a line has taken the buffer past a block, so a quarter more is
    // reserved to hold that overshoot without a reallocation.
    out.reserve(kBloqueSalida + (kBloqueSalida >> 2));
    escribir(out);
    // The tail must reach the file before commit. An exception from `escribir` or from this flush
    // skips the commit, so the target is not replaced.
    Vaciar(out, true);
    if (!fichero.commit()) FalloEscritura(ruta, fichero.error());
}

// Decides for the whole table from its first valid column: entry 1 of its definition is 10 or 11
// for events. A table with no valid column counts as a record table.
bool TExport::SonEventos(const std::vector<int32_t>& columnas) {
    int p = 0;
    int q = 0;
    if (!primeraValida(columnas, p, q)) return false;
    const std::vector<int32_t> def = enteros(FicheroActual, 10013, {p, q});
    return def.size() > 1 && (def[1] == 10 || def[1] == 11);
}

// Writes the properties as two columns under their own heading. The answer holds names and values
// in turn, so even positions end with a separator and odd ones with a line break. Without
// properties not even the heading is written.
void TExport::EscribirPropiedades(std::string& out, char separador) {
    TValorMultiple r;
    enviar(FicheroActual, 10019, {}, r);
    const int n = r.ObtNumArrays();
    if (n <= 0) return;
    out += CeldaExportacion(textoFichero(60032), separador);
    out += separador;
    out += CeldaExportacion(textoFichero(60033), separador);
    out += kCrLf;
    for (int i = 0; i < n; ++i) {
        // "1000, 1800" stays one field under a ',' separator.
        out += CeldaExportacion(textoDe(r, i), separador);
        if (i % 2 == 0)
            out += separador;
        else
            out += kCrLf;
    }
    // An odd count leaves a name without its value; its line is still closed.
    if (n % 2 != 0) out += kCrLf;
}

// ---- tables ----

namespace {

// The record stamps of [primero, primero + cuantos).
std::vector<TTiempo> sellosDe(DrivFlex* d, int64_t primero, int64_t cuantos) {
    TValorMultiple r;
    enviar(d, 10002, {-1, -1, static_cast<int32_t>(primero), static_cast<int32_t>(cuantos)}, r);
    return tiempos(r);
}

} // namespace

// Loads the (first, last) value positions of `cuantos` records from `primero` on, or of all
// records when `cuantos` is negative. It also notes whether the driver honoured the range, which
// decides how later pieces are read.
void TExport::LeerRangos(Columna& c, int64_t primero, int64_t cuantos) {
    TValorMultiple r;
    if (cuantos < 0)
        enviar(FicheroActual, 605, {c.p, c.q}, r);
    else
        enviar(FicheroActual, 605, {c.p, c.q, static_cast<int32_t>(primero), static_cast<int32_t>(cuantos)}, r);
    int num = 0;
    c.rangos.clear();
    if (r.ObtNumArrays() > 0) {
        r.Posicionar(0);
        num = std::max(0, r.DameNumero());
        // Ranges given as stamps are counted in `pares` but leave `rangos` empty, so code that
        // uses a range must check the size of `rangos` and not only `pares`.
        if (r.DameTipo() != TIPO_TIEMPO) c.rangos = dobles(r);
    }
    c.pares = static_cast<size_t>(num / 2);
    // Record i has its pair at 2 * (i - rangosDesde). With a piece from record 64, record 70 is at
    // 12 and 13.
    c.rangosDesde = static_cast<size_t>(std::max<int64_t>(primero, 0));
    // More pairs than were asked for means that the driver answered all of them, so the list
    // starts at record 0. The flag stays set from then on, and EscribirTabla stops asking for
    // ranges by piece.
    if (cuantos < 0 || c.pares > static_cast<size_t>(cuantos)) {
        c.rangosEnteros = true;
        c.rangosDesde = 0;
    }
}

// Finds the number of values of the widest record, which fixes how many sub-columns the heading
// gets. It walks the ranges in pieces of 65536 records, to avoid holding them all where the driver
// allows it.
void TExport::MedirAncho(Columna& c) {
    c.ancho = 0;
    const auto medir = [&c] {
        for (size_t i = 0; i < c.pares && 2 * i + 1 < c.rangos.size(); ++i) {
            const double ra = c.rangos[2 * i];
            const double rb = c.rangos[2 * i + 1];
            // Both ends belong to the range, so (10, 59) counts 50 values. Ranges that are not
            // finite, run backwards or span 1e9 or more do not count towards the width.
            if (std::isfinite(ra) && std::isfinite(rb) && rb >= ra && rb - ra < 1e9)
                c.ancho = std::max(c.ancho, static_cast<int64_t>(rb - ra) + 1);
        }
    };
    constexpr int64_t kTramo = 1 << 16;
    for (int64_t a = 0; !c.rangosEnteros; a += kTramo) {
        LeerRangos(c, a, kTramo);
        medir();
        // A piece shorter than asked for is the last one.
        if (c.pares < static_cast<size_t>(kTramo)) break;
    }
    // When the ranges were already known to come whole, the loop above did not run and they are
    // measured here.
    if (c.rangosEnteros) medir();
    // The walk ends on the last piece, so the start is loaded again. For a driver that answers
    // whole lists this brings back the full list, which EscribirTabla then uses without another
    // read.
    LeerRangos(c, 0, 2);
}

// Reads the values of one piece of records. For a column with a range per record, LeerRangos must
// have loaded the same piece before, because the expected number of values and their position come
// from those ranges.
void TExport::LeerColumna(Columna& c, int64_t primero, int64_t cuantos, const std::vector<TTiempo>& sellos) {
    TValorMultiple r;
    const bool entera = c.entera || cuantos < 0;
    if (entera)
        enviar(FicheroActual, 604, {c.p, c.q}, r);
    else
        enviar(FicheroActual, 604, {c.p, c.q, static_cast<int32_t>(primero), static_cast<int32_t>(cuantos)}, r);
    // The first answer settles what the column is. A text column keeps its single text for all its
    // lines and is not read again; a Plt column gets a calculator that lives on from piece to
    // piece.
    if (!c.leida) {
        c.leida = true;
        if (r.ObtNumArrays() > 0) {
            r.Posicionar(0);
            c.esTexto = r.DameTipo() == TIPO_TEXTO;
        }
        if (c.esTexto) {
            c.texto = textoDe(r, 0);
            return;
        }
        // The Plt of a record looks back over its window of Pst.
        if (EsPlt(c.p, c.q)) c.plt = std::make_unique<CalculoPlt>(PrepararCalculoPlt(c.p, c.q));
    }
    c.valores = dobles(r);
    c.desde = 0;
    // The values of the records asked for: one a record, or those their ranges name.
    size_t esperados = static_cast<size_t>(std::max<int64_t>(cuantos, 0));
    size_t desde = static_cast<size_t>(std::max<int64_t>(primero, 0));
    // The piece should run from the start of its first range to the end of its last. Ranges (100,
    // 149) and (150, 199) give `desde` = 100 and 100 expected values.
    if (c.numRangos > 1) {
        esperados = 0;
        if (c.pares > 0 && c.rangos.size() >= 2 * c.pares) {
            desde = static_cast<size_t>(std::max(0.0, std::floor(c.rangos[0])));
            const double ultimo = c.rangos[2 * c.pares - 1];
            esperados = ultimo >= static_cast<double>(desde) ? static_cast<size_t>(ultimo) - desde + 1 : 0;
        }
    }
    // A driver that answers the whole series to a range gives more than was asked for; so does one whose values
    // of a range do not line up with the ranges it gives (more values a record than the ranges name). Either is
    // taken as the whole series, the first values of which it is; the second is read whole when a range points
    // past them (LeerEntera).
    if (entera || c.valores.size() > esperados) {
        // Only a ranged request that brought too many values is marked as a prefix; a series
        // requested whole is complete already.
        c.prefijo = !entera;
        c.entera = true;
    } else {
        // Fewer values than expected are accepted here; the missing ones come to light in
        // EscribirTabla, when an index falls past the end and Fallo is called.
        c.desde = desde;
    }
    // Plt is worked out in one go over a whole series, so a prefix cannot wait until a record
    // points past it.
    if (c.prefijo && c.plt != nullptr) LeerEntera(c);
    if (c.plt == nullptr) return;
    if (c.entera) {
        // Over the whole series from its first record, with every stamp.
        if (Tiempos.empty()) LeerTiempos();
        // A fresh calculator starts from record 0 without the history of earlier pieces. Once the
        // column holds its Plt values, c.plt is dropped so that they are not taken for Pst again.
        CalculoPlt todo = PrepararCalculoPlt(c.p, c.q);
        todo.Pieza(c.valores, Tiempos.data(), Tiempos.size(), Marcas(0, -1));
        c.plt.reset();
    } else {
        // The calculator carries its last records over to the next call, so pieces must arrive in
        // record order and without gaps.
        c.plt->Pieza(c.valores, sellos.data(), sellos.size(), Marcas(primero, static_cast<int64_t>(sellos.size())));
    }
}

// Replaces a prefix by the full series; for any other column it does nothing. The start stays at
// 0, since a prefix already began there.
void TExport::LeerEntera(Columna& c) {
    if (!c.prefijo) return;
    TValorMultiple r;
    enviar(FicheroActual, 604, {c.p, c.q}, r);
    // Gives the old memory back before the new vector is made, so the two are not held together.
    std::vector<double>().swap(c.valores);
    c.valores = dobles(r);
    c.prefijo = false;
}

// Writes one record table: first the layout and heading of each column, then the records piece by
// piece. numRangos steers both parts: 0 is a column without data, 1 has one value or text a
// record, and 2 has a group of numbered sub-columns a record.
void TExport::EscribirTabla(std::string& out, int tabla, const std::vector<int32_t>& lista) {
    const size_t numColumnas = lista.size() / 2;
    std::vector<Columna> cols(numColumnas);
    // Whole stamps only for the Plt of a driver that answers whole series, read when one comes.
    Tiempos.clear();
    // Frees the stamps on leaving, also after an exception; swapping with an empty vector returns
    // the memory, which clear() need not do.
    struct Soltar {
        std::vector<TTiempo>& t;
        ~Soltar() { std::vector<TTiempo>().swap(t); }
    } soltar{Tiempos};
    const char s = Formato.Separador;
    // Asking for two stamps and getting one shows that the recording has a single record.
    const bool unRegistro = sellosDe(FicheroActual, 0, 2).size() == 1;
    std::string cabecera = textoFichero(1384) + Formato.EntreFechaHora() + textoFichero(1386);
    for (size_t j = 0; j < numColumnas; ++j) {
        const int p = lista[2 * j];
        const int q = lista[2 * j + 1];
        Columna& c = cols[j];
        c.p = p;
        c.q = q;
        c.decimales = primerEntero(FicheroActual, 10021, {p, q});
        // The ranges of the first two records tell the layout: none, one for the whole series, or one a record.
        // The one range of a one-record recording is its record's when it names more than one value.
        LeerRangos(c, 0, 2);
        // With one record, a range for the whole series and a range for the record look alike. (0,
        // 49) is treated as a record of 50 values and gets sub-columns; (0, 0) remains a plain
        // column.
        c.numRangos = c.pares > 1 || (c.pares == 1 && unRegistro && c.rangos.size() >= 2 && c.rangos[1] > c.rangos[0])
                          ? 2
                          : static_cast<int>(c.pares);
        // A file may mix record kinds: the header covers the widest record.
        if (c.numRangos > 1) MedirAncho(c);
        // A driver without record ranges answered every record's: the values come whole too.
        c.entera = c.rangosEnteros;
        c.nombre = textoDe(FicheroActual, 603, {tabla, p, q});
        c.tipo = primerEntero(FicheroActual, 606, {tabla, p, q}, 1);
        // A second column of a pair with no first column before it stands alone.
        if (c.tipo == 3 && (j == 0 || cols[j - 1].tipo != 2)) c.tipo = 1;
        // base_ is the number of the first sub-column. Kinds without a case keep the one left by
        // the column before, so the second column of a pair, type 3, continues with the 2 set by
        // its first.
        switch (c.tipo) {
        case 1: base_ = 2; break;
        case 2: base_ = 2; nombrePar_ = c.nombre; break;
        case 4: base_ = 1; break;
        case 5: base_ = 15; break;
        default: break;
        }
        if (c.numRangos == 1 || c.numRangos == 0) {
            cabecera += s;
            cabecera += c.nombre;
            // The unit columns name four magnitudes only: powers of other kinds and energies are scaled apart.
            if (p >= 0 && q >= 0) {
                // A unit text that is empty or starts with a space or '?' adds nothing to the
                // heading.
                const std::string unidad = textoDe(FicheroActual, 10003, {p, q});
                if (!unidad.empty() && unidad[0] != ' ' && unidad[0] != '?') ((cabecera += " (") += unidad) += ')';
            }
        } else if (c.tipo != 2) {
            for (int64_t k = 0; k < c.ancho; ++k) {
                // Type 5 counts in tens from 15: 15, 25, 35. Type 1 gives 2, 3, 4 and type 4 gives
                // 1, 2, 3.
                const std::string n = entero(c.tipo == 5 ? 10 * k + base_ : k + base_);
                if (c.tipo == 3) ((((cabecera += s) += nombrePar_) += '_') += n);
                (((cabecera += s) += c.nombre) += '_') += n;
            }
        }
    }
    out += cabecera;
    out += kCrLf;

    // Takes a position in the whole series and turns it into one within the loaded piece. The
    // negated comparison also catches NaN, which would pass a plain `i < 0` test.
    const auto valor = [&](const Columna& c, double indice) -> double {
        const double i = std::floor(indice) - static_cast<double>(c.desde);
        if (!(i >= 0) || i >= static_cast<double>(c.valores.size())) Fallo(41335, c.nombre);
        return c.valores[static_cast<size_t>(i)];
    };
    const char sd = Formato.SeparadorDecimal;
    // A line's fields are written into `linea`, then the line into `out`.
    std::vector<char> linea(1 << 12);
    size_t fin = 0;
    // Makes room for k more characters at the end of the line and returns where they go. Growing
    // moves the buffer, so the pointer must be used before the next call.
    const auto hueco = [&](size_t k) {
        if (fin + k > linea.size()) linea.resize(std::max(2 * linea.size(), fin + k));
        return linea.data() + fin;
    };
    const auto numero = [&](double v, int decimales) {
        fin = static_cast<size_t>(fx::flat::EscribirValor(hueco(fx::flat::kAnchoValor + 1), v, decimales, sd) -
                                  linea.data());
    };
    const auto campo = [&](const std::string& t) {
        std::memcpy(hueco(t.size()), t.data(), t.size());
        fin += t.size();
    };
    // The records a piece at a time, so that memory does not grow with the recording: about kValoresBloque
    // values of the table at once, as many a record as the first record's ranges give.
    double porRegistro = 0;
    for (const Columna& c : cols)
        porRegistro += c.numRangos > 1 ? std::clamp(static_cast<double>(c.ancho), 1.0, 1e6) : 1;
    // Three plain columns and a group 50 wide make 53 values a record. The limits keep very wide
    // tables from being read a few records at a time and narrow ones from asking for more than
    // 65536.
    const int64_t bloque = std::clamp<int64_t>(
        static_cast<int64_t>(static_cast<double>(kValoresBloque) / std::max(porRegistro, 1.0)), 64, 1 << 16);
    // A driver without record ranges answers every stamp to a range of one.
    std::vector<TTiempo> sellos = sellosDe(FicheroActual, 0, 1);
    // More than one stamp for a request of one means that the driver ignores ranges. The loop then
    // makes a single pass over all records, with -1 as the count. From here on this name hides the
    // function enteros().
    const bool enteros = sellos.size() > 1;
    for (int64_t a = 0;;) {
        if (!enteros) sellos = sellosDe(FicheroActual, a, bloque);
        const int64_t n = static_cast<int64_t>(sellos.size());
        if (n == 0) break;
        for (Columna& c : cols) {
            // Ranges first: LeerColumna takes the expected count and position from them.
            if (c.numRangos > 1 && !c.rangosEnteros) LeerRangos(c, a, enteros ? -1 : n);
            // A series held whole is read once and serves the later pieces; text columns and
            // columns without ranges are left out.
            if (c.numRangos > 0 && !c.esTexto && (!c.entera || !c.leida)) LeerColumna(c, a, enteros ? -1 : n, sellos);
            // A first answer taken as the whole series that the piece's last record points past.
            if (c.prefijo) {
                // The highest position this piece needs: the record's own index for plain columns,
                // or the largest range end for grouped ones. Only when the prefix does not reach
                // that far is the series read again.
                double ultimo = static_cast<double>(a + n - 1);
                if (c.numRangos > 1) {
                    ultimo = -1;
                    for (int64_t i = a; i < a + n; ++i)
                        if (const size_t li = static_cast<size_t>(i) - c.rangosDesde; 2 * li + 1 < c.rangos.size())
                            ultimo = std::max(ultimo, c.rangos[2 * li + 1]);
                }
                if (ultimo >= static_cast<double>(c.valores.size())) LeerEntera(c);
            }
        }
        for (int64_t i = a; i < a + n; ++i) {
            // Stamps are indexed within the piece, while `i` counts from the start of the
            // recording.
            fx::flat::AnadirSello(out, sellos[static_cast<size_t>(i - a)], Formato);
            fin = 0;
            for (size_t k = 0; k < numColumnas; ++k) {
                const Columna& c = cols[k];
                if (c.numRangos == 0) {
                    *hueco(1) = s, ++fin;
                } else if (c.numRangos == 1) {
                    *hueco(1) = s, ++fin;
                    // These columns repeat one text on each line.
                    if (c.tipo == 7 || c.esTexto) {
                        campo(c.texto);
                    } else {
                        const size_t j = static_cast<size_t>(i) - c.desde;
                        // `j` is unsigned and wraps when i lies before the piece, so that case is
                        // tested on its own before the index is used.
                        if (static_cast<size_t>(i) < c.desde || j >= c.valores.size()) Fallo(41335, c.nombre);
                        numero(c.valores[j], c.decimales);
                    }
                } else if (c.tipo != 2) {
                    const size_t li = static_cast<size_t>(i) - c.rangosDesde;
                    int64_t m = 0;
                    const bool hay = li < c.pares && 2 * li + 1 < c.rangos.size();
                    // A record without a range gets 0 and -1, so the loop below writes no values
                    // and the fields are filled in empty after it.
                    const double ra = hay ? c.rangos[2 * li] : 0;
                    const double rb = hay ? c.rangos[2 * li + 1] : -1;
                    // `m` counts from 0 and the range includes its end: (100, 149) writes m = 0 to
                    // 49. The loop goes no further than the width of the heading.
                    for (; m < c.ancho && rb - ra >= static_cast<double>(m); ++m) {
                        *hueco(1) = s, ++fin;
                        if (c.tipo == 3) {
                            // The column at k - 1 exists and is of type 2, because a type 3 column
                            // without such a neighbour was changed to type 1 when the heading was
                            // made.
                            const Columna& par = cols[k - 1];
                            const size_t lp = static_cast<size_t>(i) - par.rangosDesde;
                            if (2 * lp >= par.rangos.size()) Fallo(41335, par.nombre);
                            // The partner is read from its own range start, since the two series
                            // need not place a record at the same position.
                            numero(valor(par, std::floor(par.rangos[2 * lp]) + m), par.decimales);
                            *hueco(1) = s, ++fin;
                            numero(valor(c, std::floor(ra) + m), c.decimales);
                        } else if (c.tipo == 7 || c.esTexto) {
                            campo(c.texto);
                        } else {
                            numero(valor(c, std::floor(ra) + m), c.decimales);
                        }
                    }
                    // A shorter record leaves the rest of its fields empty, so that every later value stays
                    // under its heading.
                    for (; m < c.ancho; ++m) {
                        *hueco(1) = s, ++fin;
                        // A pair takes two fields for each number, so its empty places need two
                        // separators.
                        if (c.tipo == 3) *hueco(1) = s, ++fin;
                    }
                }
            }
            out.append(linea.data(), fin);
            out += kCrLf;
            Vaciar(out, false);
        }
        a += n;
        // A short piece is the last. When the records divide evenly, say 128 in pieces of 64, a
        // third request brings no stamps and the loop ends at the check for n == 0.
        if (enteros || n < bloque) break;
    }
}

bool TExport::EsPlt(int pagina, int propiedad) {
    const std::vector<int32_t> def = enteros(FicheroActual, 10013, {pagina, propiedad});
    return def.size() > 1 && def[1] == kTipoPlt;
}

// Sets up a calculator without history. `n` is the number of records that fill the window: a
// window of 7200 with a period of 600 gives 12. A missing or zero period gives 0 and avoids the
// division.
TExport::CalculoPlt TExport::PrepararCalculoPlt(int pagina, int propiedad) {
    CalculoPlt c;
    const std::vector<int32_t> def = enteros(FicheroActual, 10013, {pagina, propiedad});
    const int periodo = def.size() > 2 ? def[2] : 0;
    c.fase = def.size() > 11 ? def[11] : 0;
    c.ajustes = LeerFlicker();
    c.n = periodo > 0 ? c.ajustes.Ventana / periodo : 0;
    return c;
}

// Reads one flag byte a record, for a range or, with a negative count, for the whole recording. An
// answer whose elements are not single bytes gives no flags.
std::vector<unsigned char> TExport::Marcas(int64_t primero, int64_t cuantos) {
    TValorMultiple r;
    if (cuantos < 0)
        enviar(FicheroActual, 10020, {}, r);
    else
        enviar(FicheroActual, 10020, {static_cast<int32_t>(primero), static_cast<int32_t>(cuantos)}, r);
    std::vector<unsigned char> marcas;
    if (r.ObtNumArrays() > 0) {
        r.Posicionar(0);
        int tam = 0;
        int num = 0;
        const auto* p = static_cast<const unsigned char*>(r.DamePuntero(&tam, &num));
        if (p != nullptr && tam == 1 && num > 0)
            marcas.assign(p, p + std::min<size_t>(static_cast<size_t>(num), r.DameBytes()));
    }
    // A driver without record ranges answers every record's.
    if (cuantos >= 0 && marcas.size() > static_cast<size_t>(cuantos)) {
        const size_t a = std::min(marcas.size(), static_cast<size_t>(primero));
        marcas = std::vector<unsigned char>(marcas.begin() + static_cast<std::ptrdiff_t>(a),
                                            marcas.begin() + static_cast<std::ptrdiff_t>(
                                                                 std::min(marcas.size(), a + size_t(cuantos))));
    }
    return marcas;
}

// Turns the Pst values of one piece into Plt values, in place. The last n input records are kept
// between calls, so a window may begin in an earlier piece.
void TExport::CalculoPlt::Pieza(std::vector<double>& valores, const TTiempo* tiempos, size_t numTiempos,
                                const std::vector<unsigned char>& marcasPieza) {
    // Only a window of exactly n records gives a Plt, so n records before the piece are all it needs: a walk
    // that would go further back has more than n records and gives none either way.
    const size_t ventana = n > 0 ? static_cast<size_t>(n) : 0;
    const size_t antes = pst.size();
    // Only values that have a stamp can be worked out; further ones stay as kSinDato in the
    // result.
    const size_t m = std::min(valores.size(), numTiempos);
    pst.insert(pst.end(), valores.begin(), valores.begin() + static_cast<std::ptrdiff_t>(m));
    t.insert(t.end(), tiempos, tiempos + m);
    // The flags count only while every record has one.
    conMarcas = conMarcas && marcasPieza.size() >= m;
    if (conMarcas)
        marcas.insert(marcas.end(), marcasPieza.begin(), marcasPieza.begin() + static_cast<std::ptrdiff_t>(m));
    else
        marcas.clear();
    // The results go into a separate vector because later windows still need the original Pst, and
    // a record without a result must read as no data.
    std::vector<double> plt(valores.size(), kSinDato);
    for (size_t j = 0; j < m; ++j) {
        const size_t i = antes + j;
        // The window is passed as a slice starting at most n records back. With n = 12 and 12
        // records kept, j = 0 has i = 12 and `desde` = 0, so the record is number 12 of its slice.
        const size_t desde = i > ventana ? i - ventana : 0;
        double x = 0;
        if (CalcularPlt(static_cast<int>(i - desde), pst.data() + desde, t.data() + desde, n,
                        conMarcas ? marcas.data() + desde : nullptr, ajustes.Descartar, ajustes.Ventana, fase,
                        &x) == 1)
            plt[j] = x;
    }
    // Keeps just the records that the next piece can look back to. The three lists are cut by the
    // same amount to stay aligned.
    if (pst.size() > ventana) {
        const auto fuera = static_cast<std::ptrdiff_t>(pst.size() - ventana);
        pst.erase(pst.begin(), pst.begin() + fuera);
        t.erase(t.begin(), t.begin() + fuera);
        if (conMarcas) marcas.erase(marcas.begin(), marcas.begin() + fuera);
    }
    valores.swap(plt);
}

// A value missing from the key takes the default given here; without the key the defaults of
// AjustesPlt apply.
fx::flat::AjustesPlt TExport::LeerFlicker() {
    fx::flat::AjustesPlt a;
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, kClaveFlicker);
    if (!clave) return a;
    a.Maximo = clave.dword("MAXIMO", -1);
    a.Ventana = clave.dword("VENTANA", 7200);
    a.Descartar = clave.dword("IGNORAR", 0);
    return a;
}

// Looks up three properties of table 55; one that maps to a real column is enough. A -1 in either
// place means that the recording lacks it.
bool TExport::HayPlt() {
    for (int propiedad = 0; propiedad < 3; ++propiedad) {
        const std::vector<int32_t> par = enteros(FicheroActual, 10022, {55, propiedad});
        if (par.size() >= 2 && par[0] != -1 && par[1] != -1) return true;
    }
    return false;
}

bool TExport::PrepararPlt() {
    if (HayPlt()) LeerFlicker();
    return true;
}

// ---- events ----

fx::flat::OpcionesEventos TExport::LeerOpcionesEventos() {
    fx::flat::OpcionesEventos o;
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, fx::flat::kClaveExportar);
    if (!clave) return o;
    // Only the value 1 switches an option on, and a missing value counts as 1, so both options are
    // on until something else has been stored.
    o.ConCompactacion = clave.dword("COMPACTAR", 1) == 1;
    o.Histeresis = clave.dword("HISTERESIS", 20);
    o.ConTrifasicos = clave.dword("TRIFASICOS", 1) == 1;
    return o;
}

void TExport::GuardarOpcionesEventos(const fx::flat::OpcionesEventos& o) {
    const auto clave = fx::settings::Key::create(fx::settings::Scope::User, fx::flat::kClaveExportar);
    clave.writeDword("COMPACTAR", o.ConCompactacion ? 1 : 0);
    clave.writeDword("TRIFASICOS", o.ConTrifasicos ? 1 : 0);
    clave.writeDword("HISTERESIS", o.Histeresis);
}

// Loads the events of a table's first valid column, applies the chosen reductions and writes the
// list. Compaction comes before the three-phase step, which therefore works on the compacted
// events.
void TExport::ExportarEventos(std::string& out, const std::vector<int32_t>& columnas,
                              const fx::flat::OpcionesEventos& o) {
    int p = 0;
    int q = 0;
    if (!primeraValida(columnas, p, q)) return;
    const std::vector<double> magnitudes = dobles(FicheroActual, 10001, {p, q});
    const std::vector<TTiempo> inicios = tiemposDe(FicheroActual, p, q);
    const std::vector<int32_t> definicion = enteros(FicheroActual, 10013, {p, q});
    TValorMultiple etiquetas;
    enviar(FicheroActual, 10015, {p, q}, etiquetas);
    CargarEventos(magnitudes, inicios, definicion, etiquetas);
    if (o.ConCompactacion) {
        Eventos.SetHisteresis(o.Histeresis);
        Eventos.Compactar();
    }
    if (o.ConTrifasicos) {
        Eventos.CalcularTrifasicos();
        Eventos.Trifasico = true;
    } else {
        Eventos.Trifasico = false;
    }
    EscribirEventos(out);
}

// Fills the event list from parallel arrays, classing each event by its magnitude against three
// thresholds from the column definition.
void TExport::CargarEventos(const std::vector<double>& magnitudes, const std::vector<TTiempo>& inicios,
                            const std::vector<int32_t>& definicion, TValorMultiple& etiquetas) {
    // Each event table starts from an empty list: a file's second event table never repeats the first.
    Eventos.Vaciar();
    Eventos.Trifasico = false;
    // Thresholds are stored in tenths, so 1100 reads as 110.0; an entry missing from a short
    // definition reads as 0.
    const auto umbral = [&](size_t i) { return definicion.size() > i ? definicion[i] / 10.0 : 0.0; };
    const double A = umbral(8);
    const double B = umbral(7);
    const double C = umbral(6);
    std::vector<double> et[4];
    // The shortest of the magnitudes, the start times and the four label arrays sets the count, so
    // an array that is missing leaves no events.
    size_t n = std::min(magnitudes.size(), inicios.size());
    for (int k = 0; k < 4; ++k) {
        et[k] = dobles(etiquetas, k);
        n = std::min(n, et[k].size());
    }
    for (size_t i = 0; i < n; ++i) {
        // The sign of the duration carries a flag: a negative one marks an incomplete event.
        // -1500.7 is stored as 1500 and not complete.
        double d = et[0][i];
        const bool completo = d >= 0;
        d = std::trunc(std::fabs(d));
        const double v = magnitudes[i];
        uint8_t tipo;
        // With A = 110, B = 90 and C = 10, a magnitude of 112 is 'S', 5 is 'I' and 60 is 'H'.
        // Between B and A the nearest threshold decides: 95 is 'H', 105 is 'S', and a tie such as
        // 100 goes to 'S'.
        if (v >= A) {
            tipo = 'S';
        } else if (v < C) {
            tipo = 'I';
        } else if (v <= B) {
            tipo = 'H';
        } else {
            const double da = std::fabs(v - A);
            const double db = std::fabs(v - B);
            const double dc = std::fabs(v - C);
            tipo = da <= dc && da <= db ? 'S' : db <= dc && db <= da ? 'H' : 'I';
        }
        Eventos.AnadirEvento(inicios[i], d, static_cast<uint8_t>(std::trunc(et[1][i])), tipo, et[3][i], et[2][i], v,
                             completo ? 1 : 0);
    }
}

void TExport::EscribirEventos(std::string& out) {
    const char s = Formato.Separador;
    const char sd = Formato.SeparadorDecimal;
    const char c = Formato.EntreFechaHora();
    out += textoFichero(1384) + c + textoFichero(1386) + s + textoFichero(60027) + s + textoFichero(42308) + s +
           textoFichero(42309) + s + textoFichero(42306) + '/' + textoFichero(42307) + s + textoFichero(42311) + s +
           textoFichero(42312) + kCrLf;
    const unsigned n = Eventos.DameNumeroEventos();
    for (unsigned i = 0; i < n; ++i) {
        CEvento e;
        if (!Eventos.DameEvento(static_cast<int>(i), e, false)) continue;
        out += e.Inicio.ObtTexto(c, sd, Formato.SeparadorFecha, Formato.SeparadorHora, Formato.FormatoFecha);
        // Durations are in milliseconds and are written as seconds with three decimals. 12045.6
        // gives 12 and 45, and the zero padding makes that 12.045 rather than 12.45.
        const int64_t total = static_cast<int64_t>(std::trunc(e.Duracion));
        const int64_t segundos = static_cast<int64_t>(std::trunc(e.Duracion * 0.001));
        std::string ms = entero(total - 1000 * segundos);
        ms.insert(0, ms.size() < 3 ? 3 - ms.size() : 0, '0');
        out += s;
        // The mark shows that the event lasted longer than the time written, as its record is
        // incomplete.
        if (!e.Completo) out += '>';
        out += entero(segundos) + sd + ms + s;
        // Types other than 'H' and 'I' are written as 'S'.
        out += static_cast<char>(e.Tipo == 'H' || e.Tipo == 'I' ? e.Tipo : 'S');
        out += s;
        out += Eventos.Trifasico ? std::string("III") : entero(e.Fase);
        out += s;
        out += fx::numbers::formatFixed(e.ValorExtremo, 1, sd) + s;
        out += fx::numbers::formatFixed(e.ValorMedio, 1, sd) + s;
        out += fx::numbers::formatFixed(e.ValorPrevio, 1, sd) + kCrLf;
    }
}

// The PXO choice needs both a current driver of the right object type and a machine-wide setting
// equal to 1; a missing key or value counts as no.
bool TExport::HayExportacionPXO() {
    if (FicheroActual == nullptr || FicheroActual->TipoObjeto != kTipoSTDSimple) return false;
    const auto clave = fx::settings::Key::open(fx::settings::Scope::Machine, fx::flat::kClaveSuite);
    return clave && clave.readDword("HASPXOEXPORT").value_or(0) == 1;
}

// ---- the menu path ----
//
// The open files to export, then for one file the table, name and format, for several the fast export of every
// table of each into the export folder. Every question comes before the file is written, so a cancel leaves an
// older file as it was.

namespace {

// Set by instalarDialogos and not owned here. The setter returns the previous pointer so that a
// caller can put it back.
fx::flat::DialogosLinepump* instalados = nullptr;

// Driver texts are Windows-1252, while the dialogs are given UTF-8.
std::string pantalla(const std::string& cp1252) { return fx::strings::cp1252ToUtf8(cp1252); }

} // namespace

fx::flat::DialogosLinepump::~DialogosLinepump() = default;

fx::flat::DialogosLinepump* fx::flat::instalarDialogos(DialogosLinepump* d) {
    DialogosLinepump* antes = instalados;
    instalados = d;
    return antes;
}

fx::flat::DialogosLinepump* fx::flat::dialogosLinepump() { return instalados; }

// Runs the interactive export over a list of open files. It takes a reference to the list, which
// the destructor releases. With no dialogs installed, no list or nothing chosen, the object is
// built without writing any file.
TExport::TExport(DrivFlex* servidor, DrivFlex* lista) {
    Inicio(servidor);
    SalvarVariables();
    ListaFicheros = lista;
    if (ListaFicheros != nullptr) ListaFicheros->IncRef();
    fx::flat::DialogosLinepump* d = fx::flat::dialogosLinepump();
    if (d == nullptr || ListaFicheros == nullptr) return;
    try {
        const std::vector<int> posiciones = d->ElegirFicheros(servidor, ListaFicheros);
        if (posiciones.empty() || posiciones[0] < 0) return;
        if (posiciones.size() == 1)
            ExportarUno(posiciones[0]);
        else
            ExportarRapido(posiciones);
    } catch (...) {
        // The destructor does not run after a throw from here, so both references are released by
        // hand.
        soltar(FicheroActual);
        soltar(ListaFicheros);
        throw;
    }
}

// Asks the list for the driver at a position. Callers pass the result to HacerActual as not
// borrowed, so it is treated as carrying a reference that is theirs to release.
DrivFlex* TExport::DriverDeLista(int posicion) {
    TValorMultiple r;
    enviar(ListaFicheros, 306, {posicion}, r);
    if (r.ObtNumArrays() < 1) return nullptr;
    r.Posicionar(0);
    return fx::driverOf(&r);
}

void TExport::ExportarUno(int posicion) {
    HacerActual(DriverDeLista(posicion), false);
    if (FicheroActual == nullptr) return;
    fx::flat::DialogosLinepump& d = *fx::flat::dialogosLinepump();
    base_ = 0;
    nombrePar_.clear();
    int indice = -1;
    const std::vector<int32_t> columnas = ElegirTabla(indice);
    // An empty list means that the user cancelled or that ElegirTabla has already done the whole
    // export itself; either way nothing is left to do.
    if (columnas.size() < 2) return;
    const std::string ruta = d.GuardarComo(pantalla(fx::flat::NombrePropuesto(FicheroActual->Alias())));
    if (ruta.empty()) return;
    if (!fx::flat::LeerFormato(Formato)) Formato = fx::flat::FormatoDelUsuario();
    if (!d.ElegirFormato(true, true, true, Formato)) return;
    if (SonEventos(columnas)) {
        fx::flat::OpcionesEventos o = LeerOpcionesEventos();
        if (!d.ElegirOpcionesEventos(o)) return;
        fx::messages::Busy espera;
        EscribirEn(ruta, [&](std::string& out) { ExportarEventos(out, columnas, o); });
    } else {
        // The Plt settings are asked for only with the first table, and only when the recording
        // has a Plt column.
        if (indice == 0 && HayPlt() && !d.ConfigurarPlt(LeerFlicker())) return;
        fx::messages::Busy espera;
        EscribirEn(ruta, [&](std::string& out) { EscribirTabla(out, indice, columnas); });
    }
}

// Offers the tables, then the properties alone, then PXO when it is available. With three tables,
// choice 3 writes the properties and choice 4 the PXO layout. Only choosing a table sets `indice`
// and returns columns.
std::vector<int32_t> TExport::ElegirTabla(int& indice) {
    const int n = primerEntero(FicheroActual, 601, {});
    std::vector<std::string> opciones;
    for (int i = 0; i < n; ++i) opciones.push_back(pantalla(textoDe(FicheroActual, 602, {i})));
    opciones.push_back(texto(60031));
    const bool pxo = HayExportacionPXO();
    if (pxo) opciones.push_back(texto(41320));
    const int elegida = fx::flat::dialogosLinepump()->ElegirOpcion(texto(42305), opciones);
    if (elegida < 0) return {};
    if (elegida < n) {
        indice = elegida;
        return enteros(FicheroActual, 600, {elegida});
    }
    if (elegida == n)
        ExportarCabecera();
    else if (elegida == n + 1 && pxo)
        ExportarPXO();
    return {};
}

void TExport::ExportarCabecera() {
    {
        TValorMultiple r;
        enviar(FicheroActual, 10019, {}, r);
        if (r.ObtNumArrays() <= 0) return;
    }
    fx::flat::DialogosLinepump& d = *fx::flat::dialogosLinepump();
    const std::string ruta = d.GuardarComo(pantalla(fx::flat::NombrePropuesto(FicheroActual->Alias())));
    if (ruta.empty()) return;
    if (!fx::flat::LeerFormato(Formato)) Formato = fx::flat::FormatoDelUsuario();
    if (!d.ElegirFormato(false, false, true, Formato)) return;
    fx::messages::Busy espera;
    std::string out;
    EscribirPropiedades(out, Formato.Separador);
    Escribir(ruta, out);
}

// Exports several files without further questions. A position without a driver is noted and passed
// over, and the closing message lists those positions counted from 1.
void TExport::ExportarRapido(const std::vector<int>& posiciones) {
    fx::messages::Busy espera;
    int escritos = 0;
    std::string perdidos;
    const std::string carpeta = fx::flat::DameCarpetaExportacion();
    for (int posicion : posiciones) {
        DrivFlex* driver = DriverDeLista(posicion);
        if (driver == nullptr) {
            if (!perdidos.empty()) perdidos += ", ";
            perdidos += fx::numbers::formatInt(posicion + 1);
            continue;
        }
        HacerActual(driver, false);
        Eventos.Vaciar();
        if (!fx::flat::LeerFormato(Formato)) Formato = fx::flat::FormatoDelUsuario();
        ExportarFichero(driver, fx::flat::NombreSalida(carpeta, driver->Alias()));
        ++escritos;
        // Lets go of this file before the next one is fetched, so just one is held at a time.
        HacerActual(nullptr, false);
    }
    std::string mensaje = texto(41333);
    if (!perdidos.empty()) {
        mensaje = texto(41334);
        // The texts must contain the marks that are looked for: when find() fails, replace() gets
        // npos and throws std::out_of_range.
        const size_t d = mensaje.find("%d");
        mensaje.replace(d, 2, fx::numbers::formatInt(escritos));
        const size_t s = mensaje.find("%s");
        mensaje.replace(s, 2, perdidos);
    }
    std::string donde = texto(41337);
    donde.replace(donde.find("%s"), 2, carpeta);
    fx::messages::show(mensaje + "\n" + donde, texto(22022), fx::messages::Kind::Information);
}

// ---- the PXO layout ----

namespace {

// A column of the PXO layout: its title, its table, and the first `cuantas` entries of
// `propiedades` that it needs.
struct ColumnaPXO {
    const char* titulo;
    int tabla;
    int propiedades[4];
    int cuantas;
};

// ExportarPXO recognises the anomaly column by its four properties, so no other entry may have
// four. It must also stay last, because titles follow this order while data lines put the anomaly
// field after the others.
constexpr ColumnaPXO kColumnasPXO[] = {
    {"V-Med R", 0, {4}, 1},        {"V-Max R", 1, {4}, 1},   {"V-Min R", 2, {4}, 1},
    {"(KW) R", 6, {0}, 1},         {"Arm (%)", 21, {0}, 1},  {"Flick (%)", 23, {0}, 1},
    {"Anomalia", 27, {0, 3, 6, 9}, 4},
};

std::string entre(const std::string& s) { return "\"" + s + "\""; }

} // namespace

// Maps a table and property to the page and property of this driver. When the recording lacks them
// it returns false and leaves the outputs untouched.
bool TExport::TransformarCodigo(int tabla, int propiedad, int& pagina, int& prop) {
    const std::vector<int32_t> par = enteros(FicheroActual, 10022, {tabla, propiedad});
    if (par.size() < 2 || par[0] == -1 || par[1] == -1) return false;
    pagina = par[0];
    prop = par[1];
    return true;
}

// Writes the fixed layout: a block of data typed by the user, then one line for each step of the
// record period, with filler lines where records are missing. The text is built in memory and
// written at the end.
void TExport::ExportarPXO() {
    fx::flat::DialogosLinepump& d = *fx::flat::dialogosLinepump();
    const std::string ruta = d.GuardarComo(pantalla(fx::flat::NombrePropuesto(FicheroActual->Alias())));
    if (ruta.empty()) return;
    fx::flat::DatosPXO datos;
    if (!d.PedirDatosPXO(datos)) return;
    if (!fx::flat::LeerFormato(Formato)) Formato = fx::flat::FormatoDelUsuario();
    if (!d.ElegirFormato(false, true, true, Formato)) return;

    struct Presente {
        std::string titulo;
        std::vector<std::vector<double>> series;
        int decimales = 0;
        bool anomalia = false;
    };
    std::vector<Presente> presentes;
    int periodo = -1;
    for (const ColumnaPXO& c : kColumnasPXO) {
        std::vector<std::pair<int, int>> pp;
        for (int k = 0; k < c.cuantas; ++k) {
            int p = 0;
            int q = 0;
            if (!TransformarCodigo(c.tabla, c.propiedades[k], p, q)) break;
            pp.emplace_back(p, q);
        }
        // A column is written only when all its properties exist; the anomaly column with three of
        // its four is left out.
        if (static_cast<int>(pp.size()) != c.cuantas) continue;
        Presente x;
        x.titulo = c.titulo;
        x.anomalia = c.cuantas == 4;
        for (const auto& [p, q] : pp) x.series.push_back(dobles(FicheroActual, 10001, {p, q}));
        x.decimales = primerEntero(FicheroActual, 10021, {pp[0].first, pp[0].second});
        // The first column present gives the period for the whole grid.
        if (periodo == -1) {
            const std::vector<int32_t> def = enteros(FicheroActual, 10013, {pp[0].first, pp[0].second});
            periodo = def.size() > 2 ? def[2] : 0;
        }
        presentes.push_back(std::move(x));
    }
    // The grid steps by the record period: without one there is no grid to write.
    if (presentes.empty() || periodo <= 0) {
        fx::messages::show(texto(41336), texto(400), fx::messages::Kind::Warning);
        return;
    }

    fx::messages::Busy espera;
    const char s = Formato.Separador;
    const char sd = Formato.SeparadorDecimal;
    const auto t = [](int id) { return entre(textoFichero(id)); };
    // The dialog's entries are UTF-8, while the other texts written to the file are Windows-1252.
    const auto v = [](const std::string& utf8) { return fx::strings::utf8ToCp1252(utf8); };
    std::string out;
    out += t(41322) + s + v(datos.EquipoNumero) + s + t(41327) + s + v(datos.CodigoCliente) + kCrLf;
    out += t(41323) + s + v(datos.Intervalo) + kCrLf;
    out += t(41326) + s + v(datos.Tension) + s + t(41329) + s + v(datos.FactorCorreccion) + kCrLf;
    out += t(41328) + s + v(datos.Corriente) + s + t(41329) + s + v(datos.FactorCorreccion) + kCrLf;
    out += t(41330) + s + v(datos.VNominal) + kCrLf;
    out += t(41324) + s + v(datos.DiaInicio) + kCrLf;
    out += t(41325) + s + v(datos.HoraInicio) + kCrLf;
    out += t(1384) + s + t(1386);
    bool hayAnomalia = false;
    for (const Presente& p : presentes) {
        out += s + entre(p.titulo);
        hayAnomalia = hayAnomalia || p.anomalia;
    }
    out += kCrLf;
    out += kCrLf;

    // Stamps as one quoted field, in a fixed day/month/year form so that the file never depends on the locale.
    const auto sello = [&](const TTiempo& x) { return entre(x.ObtTexto(s, '.', '/', ':', 0)); };
    // Writes a filler line, with 0.0 in the plain columns and A under the anomaly title when that
    // column is present.
    const auto cero = [&](const TTiempo& x) {
        out += sello(x);
        for (const Presente& p : presentes)
            if (!p.anomalia) out += std::string(1, s) + "0.0";
        if (hayAnomalia) out += std::string(1, s) + "A";
        out += kCrLf;
    };
    const auto registro = [&](size_t i) {
        // A value other than 0 in any of the anomaly series turns the record into a filler line,
        // so its measured values are not written.
        bool anomalo = false;
        for (const Presente& p : presentes)
            if (p.anomalia)
                for (const auto& serie : p.series)
                    anomalo = anomalo || (i < serie.size() && serie[i] != 0);
        if (anomalo) {
            cero(Tiempos[i]);
            return;
        }
        out += sello(Tiempos[i]);
        for (const Presente& p : presentes) {
            if (p.anomalia) continue;
            // A series shorter than the stamps gives the no-data value for the records it lacks.
            const double x = i < p.series[0].size() ? p.series[0][i] : kSinDato;
            out += s;
            out += fx::numbers::formatFixed(x, std::clamp(p.decimales, 0, 15), sd);
        }
        // A normal record leaves the anomaly field empty.
        if (hayAnomalia) out += s;
        out += kCrLf;
    };

    LeerTiempos();
    // T is the time of the next line the grid expects. It moves on by one period after each line
    // written from the loop, and records are matched against it.
    TTiempo T;
    for (size_t i = 0; i < Tiempos.size(); ++i) {
        const TTiempo& ti = Tiempos[i];
        if (i == 0) {
            T = ti;
            // The grid starts on a whole multiple of the period since midnight. A first record at
            // 10:07:00 with a period of 600 gives x = 36420 and r = 420, so T goes back to
            // 10:00:00; a filler with the record's own stamp is written and the next step is
            // 10:10:00.
            const int x = ti.Hora * 3600 + ti.Minuto * 60 + ti.Segundo;
            const int r = x % periodo;
            if (r != 0) T.RestarSegundos(r);
            if (T != ti)
                cero(ti);
            else
                registro(0);
            T.SumarSegundos(periodo);
            continue;
        }
        // A record earlier than the expected step is dropped, such as one at 10:08 when 10:10 is
        // next.
        if (T > ti) continue;
        // Fills the gap up to the record: with T at 10:20 and a record at 10:40, fillers are
        // written for 10:20 and 10:30.
        while (T < ti) {
            cero(T);
            T.SumarSegundos(periodo);
        }
        // The record fell between two steps. One at 10:35 gets fillers for 10:20 and 10:30, T
        // reaches 10:40, and the record itself is left out.
        if (T > ti) continue;
        registro(i);
        T.SumarSegundos(periodo);
    }
    Escribir(ruta, out);
}
