#include "views/export/TWMiExportarCBEMA.h"

#include "framework/driver/DrivFlex.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/export/DialogosEventos.h"
#include "views/export/EscritorTexto.h"
#include "views/export/LecturaColumnas.h"
#include "views/export/TextosOutmill.h"
#include "views/export/VistaEventos.h"
#include "views/shared/PropiedadesEventos.h"
#include "views/shared/ReunionSeries.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace fx::exportar {

using namespace fx::views;
namespace pe = fx::views::eventos;

namespace {
constexpr const char* kSubclave = "PROPIEDADESECBEMA";
}

TWMiExportarCBEMA::TWMiExportarCBEMA(const ContextoExportacion& contexto, ColumnasSeries& c)
    : TWExportarGenerica(contexto) {
    NumColumnas = 3;
    CargarEntradas(c);
    NumFilas = static_cast<int>(entradas_.tiempos.size());
    NivelAgrupacion = CambiarAgrupacion(4, NivelAgrupacion);
    NumIntervalos = static_cast<int>(pares_.size() / 2);
    Fuentes = c[kFuentes];
    RetenerDrivers(Fuentes);
    const std::vector<int32_t> estado = PrimeraFuente(Fuentes);
    HayEstado = estado.size() > 3;
    pe::CrearEventos(Eventos, entradas_, definicion_[8], definicion_[7], definicion_[6]);
    LeerPropiedades(estado);
    if (HayEstado) {
        NivelAgrupacion = CambiarAgrupacion(estado[pe::registro::kAgrupacion], NivelAgrupacion);
        if (Padre) Padre->SetProperty(0, 3, NivelAgrupacion);
        Agrupar(NivelAgrupacion);
        IntervaloActual = estado.size() > 4 ? estado[pe::registro::kIntervalo] : 0;
        IntervaloActual = std::max(0, std::min(IntervaloActual, NumIntervalos - 1));
    } else {
        Agrupar(NivelAgrupacion);
    }

    if (!PedirFichero(fx::strings::cp1252ToUtf8(NombreTitulo)) || !PedirFormato()) return;
    if (!HayEstado) {
        TWConfigurarExportarCBEMA dialogo(static_cast<QWidget*>(formaPrincipal()), &Configuracion,
                                          textosOutmill());
        if (!elector().ajustes(dialogo)) return;
    }
    ClasificarEventos();
    EscribirFichero();
}

void TWMiExportarCBEMA::CargarEntradas(ColumnasSeries& c) {
    pe::RegistrosEventos todas;
    const double nada = std::numeric_limits<double>::quiet_NaN();
    const int columnas = c[kValores].ObtNumArrays();
    for (int i = 0; i < columnas; ++i) {
        const std::vector<double> valores = Numeros(c[kValores], i);
        const std::vector<TTiempo> tiempos = TiemposEntrada(c[kTiempos], i);
        std::vector<double> etiquetas[4];
        for (int k = 0; k < 4; ++k)
            etiquetas[k] = Numeros(c[kEtiquetas], 4 * i + k);
        auto de = [&](int k, size_t j) { return j < etiquetas[k].size() ? etiquetas[k][j] : nada; };
        for (size_t j = 0; j < std::min(valores.size(), tiempos.size()); ++j) {
            todas.tiempos.push_back(tiempos[j]);
            todas.valores.push_back(valores[j]);
            todas.duraciones.push_back(de(0, j));
            todas.fases.push_back(de(1, j));
            todas.medios.push_back(de(2, j));
            todas.previos.push_back(de(3, j));
        }
        const std::vector<TTiempo> pares = TiemposEntrada(c[kIntervalos], i);
        pares_.insert(pares_.end(), pares.begin(), pares.end());
    }
    // Columns follow one another: in time order the grouping and the search of an event's entry hold for all.
    std::vector<size_t> orden(todas.tiempos.size());
    std::iota(orden.begin(), orden.end(), size_t(0));
    std::stable_sort(orden.begin(), orden.end(),
                     [&](size_t a, size_t b) { return todas.tiempos[a] < todas.tiempos[b]; });
    for (size_t k : orden) {
        entradas_.tiempos.push_back(todas.tiempos[k]);
        entradas_.valores.push_back(todas.valores[k]);
        entradas_.duraciones.push_back(todas.duraciones[k]);
        entradas_.fases.push_back(todas.fases[k]);
        entradas_.medios.push_back(todas.medios[k]);
        entradas_.previos.push_back(todas.previos[k]);
    }
    for (double d : Numeros(c[kDefiniciones], 0))
        definicion_.push_back(std::isfinite(d) ? static_cast<int32_t>(d) : 0);
    definicion_.resize(std::max<size_t>(definicion_.size(), 9), 0);
    std::vector<std::string> nombres;
    for (int i = 0; i < c[kNombres].ObtNumArrays(); ++i)
        nombres.push_back(TextoEntrada(c[kNombres], i));
    NombreTitulo = fx::tables::NombreEventos(nombres);
}

void TWMiExportarCBEMA::LeerPropiedades(const std::vector<int32_t>& estado) {
    std::vector<int32_t> r = {definicion_[8], definicion_[7], definicion_[6], 8, 1, 20, 0, 1};
    namespace reg = pe::registro;
    if (HayEstado && estado.size() >= static_cast<size_t>(reg::kPalabrasCurva)) {
        r[0] = estado[reg::kNivelS];
        r[1] = estado[reg::kNivelH];
        r[2] = estado[reg::kNivelI];
        r[kCompactar] = estado[reg::kCompactar];
        r[kHisteresis] = estado[reg::kHisteresis];
        r[kFases] = estado[reg::kTrifasicos] != 0 ? 32 : 8;
        r[kCurva] = estado[reg::kCurva];
    }
    // Without the keys the export goes on with the defaults.
    namespace st = fx::settings;
    const st::Key producto = st::Key::create(st::Scope::User, pe::kClaveProducto);
    const st::Key propia = producto ? producto.create(kSubclave) : st::Key();
    if (propia) {
        if (!HayEstado) {
            r[kCompactar] = producto.dword("COMPACTAR", r[kCompactar]);
            r[kHisteresis] = producto.dword("HISTERESIS", r[kHisteresis]);
            r[kCurva] = propia.dword("CURVA", r[kCurva]);
            r[kFases] = propia.dword("FASES", r[kFases]);
        }
        r[kSumar] = propia.dword("SUMARDURACIONES", r[kSumar]);
    }
    Configuracion.DeleteAll();
    fx::enterWords(&Configuracion, r);
}

void TWMiExportarCBEMA::Agrupar(int nivel) {
    fx::messages::Busy espera;
    NivelAgrupacion = CambiarAgrupacion(nivel, NivelAgrupacion);
    switch (NivelAgrupacion) {
    case 0:
    case 1:
    case 2:
    case 3:
        FilasIntervalo = LimitesPorNivel(entradas_.tiempos.data(), NumFilas, NivelAgrupacion);
        NumIntervalos = static_cast<int>(FilasIntervalo->size());
        break;
    case 5:
        CalcularFilasIntervalos();
        break;
    default:
        FilasIntervalo.reset();
        NumIntervalos = 1;
        break;
    }
    if (NumIntervalos >= 2) IntervaloActual = std::max(IntervaloActual, 0);
    else IntervaloActual = 0;
}

void TWMiExportarCBEMA::CalcularFilasIntervalos() {
    const int intervalos = static_cast<int>(pares_.size() / 2);
    if (intervalos == 1) {
        FilasIntervalo.reset();
        NumIntervalos = 1;
        return;
    }
    FilasIntervalo = CalcularLimites(entradas_.tiempos.data(), NumFilas, pares_.data(), intervalos);
    NumIntervalos = static_cast<int>(FilasIntervalo->size());
}

void TWMiExportarCBEMA::ClasificarEventos() {
    fx::messages::Busy espera;
    const int32_t* r = pe::registroDe(&Configuracion, kPalabras);
    AplicarVista(Eventos, r[kHisteresis], r[kCompactar] != 0, r[kFases] == 32);
    conteo_.Iniciar(std::max(NumIntervalos, 1), 2);
    const fx::tables::UbicadorRegistros ubicador(entradas_.tiempos, entradas_.fases);
    const int n = static_cast<int>(Eventos.DameNumeroEventos());
    CEvento e;
    for (int k = 0; k < n; ++k) {
        if (!Eventos.DameEvento(k, e, false)) continue;
        const int celda = fx::tables::ClasificarCurva(r[kCurva], e.ValorExtremo, e.Duracion);
        if (celda < 0) continue;
        int fila = 0;
        if (FilasIntervalo) {
            // An event before every entry belongs to the first.
            const int entrada = std::max(0, ubicador.Registro(e.Inicio, e.Fase));
            const auto& l = *FilasIntervalo;
            const auto p = std::upper_bound(l.begin(), l.end(), entrada,
                                            [](int x, const Limite& y) { return x < y.primero; });
            if (p == l.begin() || entrada > (p - 1)->ultimo) continue;
            fila = static_cast<int>(p - l.begin()) - 1;
        }
        conteo_.Anadir(fila, celda, e.Fase, e.Duracion);
    }
}

std::string TWMiExportarCBEMA::DameTituloIntervalo(int i) const {
    const int nivel = NivelAgrupacion >= 0 && NivelAgrupacion <= 5 ? NivelAgrupacion : 4;
    constexpr int kTipos[6] = {2, 3, 3, 4, -1, -1};
    const std::string nombre = textoFichero(kTextosNivel + (nivel == 5 ? 6 : nivel));
    auto completo = [&](int k) { return DameTextoTiempo(entradas_.tiempos[size_t(k)], -1, true, 0, false); };
    if (NumIntervalos < 2 || !FilasIntervalo) return nombre + ' ' + completo(0) + " - " + completo(NumFilas - 1);
    const Limite l = (*FilasIntervalo)[size_t(i)];
    const std::string cabeza = nombre + " (" + std::to_string(i + 1) + '/' + std::to_string(NumIntervalos) + ") ";
    if (nivel == 5) return cabeza + completo(l.primero) + " - " + completo(l.ultimo);
    return cabeza + DameTextoTiempo(entradas_.tiempos[size_t(l.primero)], kTipos[nivel], true, 0, false);
}

std::string TWMiExportarCBEMA::DameTextoCelda(int intervalo, int celda) const {
    const int32_t* r = pe::registroDe(const_cast<TValorMultiple*>(&Configuracion), kPalabras);
    std::string s = fx::tables::TextoCelda(conteo_, intervalo, celda, r[kFases], r[kSumar] != 0, textosOutmill());
    std::replace(s.begin(), s.end(), '.', SeparadorDecimal);
    return s;
}

void TWMiExportarCBEMA::EscribirFichero() {
    fx::messages::Busy espera;
    const int32_t curva = pe::registroDe(&Configuracion, kPalabras)[kCurva];
    const std::string nombre = textoFichero(curva == 1 ? 62168 : curva == 2 ? 62169 : 62167);
    EscritorTexto f;
    f << textoFichero(kTextoFecha) << (UnaColumna ? ' ' : Separador) << textoFichero(kTextoHora) << Separador
      << nombre << " - " << textoFichero(62170) << Separador << nombre << " - " << textoFichero(62171);
    f.finLinea();
    auto linea = [&](int j) {
        f << DameTituloIntervalo(j) << Separador << DameTextoCelda(j, 0) << Separador << DameTextoCelda(j, 1);
    };
    if (NumFilas > 0 && HayEstado) {
        linea(IntervaloActual);
    } else if (NumFilas > 0) {
        for (int j = 0; j < NumIntervalos; ++j) {
            linea(j);
            f.finLinea();
        }
    }
    Guardar(f);
}

} // namespace fx::exportar
