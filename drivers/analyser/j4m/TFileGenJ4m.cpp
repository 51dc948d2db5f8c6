/*
 * Loads one J4M file, publishes its standard pages as a table and answers queries by page and
 * property. The constructor has the parser load and bring the records to common scales, keeps
 * pointers to them in file order and builds the page table from the parser's neutral flag. Later
 * queries work from those pointers: the variable code of a page and property picks the record
 * field, the shared series code extracts it, and the user's settings are read afresh for values,
 * units and decimals.
 */
#include "drivers/analyser/j4m/TFileGenJ4m.h"

#include "drivers/analyser/j4m/TFileJ4m.h"
#include "drivers/analyser/j4m/textos.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <algorithm>

using fx::analyser::Ajustes;

namespace {

constexpr int kPosiciones = 60;
constexpr int kNombreNeutro = 31062;

const fx::strings::Table& textos() { return fx::meanfile::textos(); }

// The character count grows by one when terminador is set, so the closing null of c_str() travels
// with the text.
void entrarTexto(TValorMultiple& r, const std::string& s, bool terminador) {
    r.EntrarValor(s.c_str(), 1, static_cast<int>(s.size()) + (terminador ? 1 : 0), TIPO_TEXTO);
}

TTiempo tiempo(const TRegJ4m& r) {
    TTiempo t;
    t.DescomprimirFormatoZ(r.Tiempo, 1992);
    return t;
}

} // namespace

// The order matters: the pointers refer to records held by the parser, so they are taken after the
// load, and the neutral flag that decides the current page's size is known only then. An exception
// from the load leaves before any page is published.
TFileGenJ4m::TFileGenJ4m(const std::string& ruta) : TFileGenEstandar(std::make_unique<TFileJ4m>(0, ruta)) {
    fichero_->CargarFichero(ruta);
    punteros_ = fx::j4m::Punteros(fichero_->DameRegistros());
    const std::string nombre = ruta + "-" + std::to_string(fichero_->DameTag());
    tabla.Create(fx::j4m::kPaginasEstandar, 60, nombre.c_str());
    fx::j4m::PublicarPaginas(tabla, textos(), fichero_->TieneNeutro(), kNombreNeutro);
}

TFileGenJ4m::~TFileGenJ4m() = default;

int TFileGenJ4m::DameFase(int pagina, int posicion) {
    // Pagina indexes its array without a check, so this test must come first. Inside the grid, a
    // position past the page's last variable gives 0 instead of -1: on page 0, position 3 is the
    // three-phase variable with phase -1, and position 4 gives 0.
    if (pagina < 0 || pagina >= fx::j4m::kPaginasEstandar || posicion < 0 || posicion >= kPosiciones)
        return -1;
    const auto& d = fx::j4m::Pagina(pagina);
    return posicion < d.variables ? d.fases[size_t(posicion)] : 0;
}

int TFileGenJ4m::DameCodigoMedida(int pagina, int posicion) {
    if (pagina < 0 || pagina >= fx::j4m::kPaginasEstandar || posicion < 0 || posicion >= kPosiciones)
        return -1;
    const auto& d = fx::j4m::Pagina(pagina);
    if (posicion >= d.variables)
        return 0;
    // Codes run on from the page's first one, except for the neutral current: 37045 + 4 would be
    // 37049, which already belongs to the first variable of page 4.
    return pagina == 3 && posicion == 4 ? fx::j4m::kMedidaNeutro : d.primeraMedida + posicion;
}

void TFileGenJ4m::LeerValores(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado || pagina > 11)
        return;
    const int f = DameCodigoVariable(pagina, propiedad);
    // Fields 30 to 51 are published twice in a row, positive direction first, so the low bit of
    // the property is the direction. Position 3 of page 6 carries field 31 and asks for the
    // negative side.
    const int s = f >= 30 && f <= 51 ? (propiedad & 1) : 0;
    const std::vector<double> v = fx::j4m::Serie(fuente(), f, s, fx::analyser::LeerAjustes());
    static const double vacio = 0;
    // An empty series is passed as a count of 0 with a pointer to a real double, because data() of
    // an empty vector may be null.
    resultado->EntrarValor(v.empty() ? &vacio : v.data(), 8, static_cast<int>(v.size()), TIPO_DOBLE);
}

void TFileGenJ4m::LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    // Thirteen 32-bit integers whose positions are fixed: the second marks the power factor page,
    // the third is the longest period in the file, and the last two are the phase and measurement
    // code.
    const int32_t d[13] = {0, pagina == 9 ? 1 : 0, fichero_->DamePeriodoMaximo(), 0, 0, 0, 0, 0, 0, -1, 0,
                           DameFase(pagina, propiedad), DameCodigoMedida(pagina, propiedad)};
    resultado->EntrarValor(d, 4, 13, TIPO_ENTERO);
}

void TFileGenJ4m::LeerUnidades(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const Ajustes a = fx::analyser::LeerAjustes();
    entrarTexto(*resultado, fx::j4m::UnidadPagina(textos(), fuente(), pagina, propiedad, a), true);
}

void TFileGenJ4m::LeerTiempos(int, int, TValorMultiple* resultado) {
    if (!resultado)
        return;
    std::vector<TTiempo> t;
    bool libre = true; // the next paired record opens a pair
    for (const TRegJ4m* r : punteros_) {
        if (!r->Emparejado()) {
            t.push_back(tiempo(*r));
            libre = false;
        } else if (libre) {
            t.push_back(tiempo(*r));
            libre = false;
        } else {
            libre = true;
        }
    }
    static const TTiempo vacio;
    resultado->EntrarValor(t.empty() ? &vacio : t.data(), 14, static_cast<int>(t.size()), TIPO_TIEMPO);
}

void TFileGenJ4m::LeerIntervalos(int, int, TValorMultiple* resultado) {
    if (!resultado || punteros_.empty())
        return;
    // First and last in file order, not the earliest and latest; a single record gives the same
    // time twice. Without records the result is left untouched.
    const TTiempo t[2] = {tiempo(*punteros_.front()), tiempo(*punteros_.back())};
    resultado->EntrarValor(t, 14, 2, TIPO_TIEMPO);
}

void TFileGenJ4m::LeerDecimales(int pagina, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const Ajustes a = fx::analyser::LeerAjustes();
    const fx::j4m::Fuente x = fuente();
    // The field number selects the quantity, and with it the unit and decimals settings that
    // apply. The neutral current, field 53, follows the other currents, and a field in none of the
    // ranges keeps 0 decimals.
    const int f = DameCodigoVariable(pagina, propiedad);
    int32_t d = 0;
    if (f >= 10 && f <= 19)
        d = fx::j4m::DecimalesTension(a);
    else if ((f >= 20 && f <= 29) || f == 53)
        d = fx::j4m::DecimalesCorriente(x, a);
    else if (f >= 30 && f <= 33)
        d = fx::j4m::DecimalesPotencia(x, a.UNIDADW, a.DECIMALESW);
    else if (f >= 34 && f <= 41)
        d = fx::j4m::DecimalesPotencia(x, a.UNIDADVAR, a.DECIMALESVAR);
    else if (f == 46 || f == 47)
        d = fx::j4m::DecimalesEnergia(x, a.UNIDADWH, a.DECIMALESWH);
    else if (f >= 48 && f <= 51)
        d = fx::j4m::DecimalesEnergia(x, a.UNIDADVARH, a.DECIMALESVARH);
    else if (f >= 42 && f <= 45)
        d = 2;
    else if (f == 52)
        d = 1;
    // One int32 rather than four bytes, so that DameDouble(0) reads the value.
    resultado->EntrarValor(&d, 4, 1, TIPO_ENTERO);
}

