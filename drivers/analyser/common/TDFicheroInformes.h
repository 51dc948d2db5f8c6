#pragma once
// The report-page answers the analyser drivers give alike: the layout of a page (`Bloque(g)`, null when the page
// does not exist or no file is loaded) read out by group, column, row and cell; and the flat export list of J4M
// and J4T (`exportar_`, filled by the driver's load). A driver lists the codes it answers this way in
// `informes()`; they need no loaded file. `TDFicheroExportar` adds what the J4M and J4T drivers share beyond that.

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/analyser/common/informes.h"
#include "drivers/analyser/common/unidades.h"
#include "drivers/common/TDFicheroComun.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fx::analyser {

template <class Driver, class Gen>
class TDFicheroInformes : public fx::filedriver::TDFicheroComun<Driver, Gen> {
public:
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override {
        const auto codigos = Driver::informes();
        if (!comando || !resultados || std::find(codigos.begin(), codigos.end(), codigo) == codigos.end())
            return fx::filedriver::TDFicheroComun<Driver, Gen>::GestionarEncuesta(codigo, comando, resultados);
        fx::filedriver::despachar(tabla(), *this, this->Generador() != nullptr, codigo, *comando, *resultados);
        return 0;
    }

protected:
    using fx::filedriver::TDFicheroComun<Driver, Gen>::TDFicheroComun;

    std::vector<int32_t> exportar_;

private:
    using Fila = fx::filedriver::Manejador<TDFicheroInformes>;

    static std::span<const Fila> tabla() {
        namespace fd = fx::filedriver;
        static const Fila kTabla[] = {
            {fd::kNombreTabla, &TDFicheroInformes::NombreTabla, false},
            {fd::kNumeroGrupos, &TDFicheroInformes::NumeroGrupos, false},
            {fd::kColumnas, &TDFicheroInformes::Columnas, false},
            {fd::kFilas, &TDFicheroInformes::Filas, false},
            {fd::kEtiquetaCasilla, &TDFicheroInformes::EtiquetaCasilla, false},
            {fd::kCaracteristicasCasilla, &TDFicheroInformes::CaracteristicasCasilla, false},
            {fd::kPropiedadesPack, &TDFicheroInformes::PropiedadesPack, false},
            {fd::kNombreColumna, &TDFicheroInformes::NombreColumna, false},
            {fd::kClaseColumna, &TDFicheroInformes::ClaseColumna, false},
        };
        return kTabla;
    }

    static int n(const Comando& c, int i) { return fx::filedriver::entero(&c, i, 0); }
    const GraficaInforme* bloque(const Comando& c) const { return static_cast<const Driver&>(*this).Bloque(n(c, 0)); }

    void NombreTabla(const Comando& c, TValorMultiple& r) { ResponderNombre(bloque(c), r); }
    void NumeroGrupos(const Comando& c, TValorMultiple& r) { ResponderGrupos(bloque(c), r); }
    void Columnas(const Comando& c, TValorMultiple& r) { ResponderColumnas(bloque(c), n(c, 1), r); }
    void Filas(const Comando& c, TValorMultiple& r) { ResponderFilas(bloque(c), n(c, 1), r); }
    // A cell is (page, group, column, row).
    void EtiquetaCasilla(const Comando& c, TValorMultiple& r) {
        ResponderEtiqueta(bloque(c), n(c, 1), n(c, 3), n(c, 2), r);
    }
    void CaracteristicasCasilla(const Comando& c, TValorMultiple& r) {
        ResponderCaracteristicas(bloque(c), n(c, 1), n(c, 3), n(c, 2), r);
    }

    void PropiedadesPack(const Comando&, TValorMultiple& r) {
        if (exportar_.empty())
            return VacioEnteros(r);
        fx::filedriver::entrarEnteros(r, exportar_);
    }
    void NombreColumna(const Comando& c, TValorMultiple& r) {
        ResponderNombreColumna(*this, this->Textos(), n(c, 1), n(c, 2), r);
    }
    void ClaseColumna(const Comando& c, TValorMultiple& r) {
        fx::filedriver::entrarEntero(r, n(c, 1) == fx::filedriver::kPaginaUnidades ? 7 : 0);
    }
};

// The drivers of a measurement file with report pages and one export list of every published variable (J4M,
// J4T): one table of handlers, where the driver gives its own load, transforms, report cells and number of report
// pages (`NumeroInformes()`), whether a cell's values need a loaded file (`kCasillaConFichero`), the unit choices
// its unit texts read (`kConjunto`) and the buffer its texts load into (`kBufferTextos` [bytes]).
template <class Driver, class Gen>
class TDFicheroExportar : public TDFicheroInformes<Driver, Gen> {
public:
    static std::span<const fx::filedriver::Manejador<Driver>> manejadores() {
        namespace fd = fx::filedriver;
        using D = Driver;
        static const fd::Manejador<Driver> kTabla[] = {
            {fd::kCargarFichero, &D::CargarFichero, false},
            {fd::kLeerValores, &TDFicheroExportar::LeerValores},
            {fd::kValoresPack, &TDFicheroExportar::LeerValores},
            {fd::kTransformar, &D::Transformar},
            {fd::kTransformarTabla, &D::TransformarCodigoTabla},
            {fd::kNumeroTablas, &TDFicheroExportar::NumeroTablas, false},
            {fd::kValoresCasilla, &D::ValoresCasilla, D::kCasillaConFichero},
            {fd::kUnidadCasilla, &D::UnidadCasilla},
            {fd::kDecimalesCasilla, &D::DecimalesCasilla},
            {fd::kNombrePack, &TDFicheroExportar::NombrePack, false},
        };
        return kTabla;
    }

    static std::span<const int> informes() {
        namespace fd = fx::filedriver;
        static constexpr int kCodigos[] = {
            fd::kNombreTabla, fd::kNumeroGrupos, fd::kColumnas, fd::kFilas, fd::kEtiquetaCasilla,
            fd::kCaracteristicasCasilla, fd::kPropiedadesPack, fd::kNombreColumna, fd::kClaseColumna,
        };
        return kCodigos;
    }

protected:
    using TDFicheroInformes<Driver, Gen>::TDFicheroInformes;

    // The codes answered the common way; times and intervals read page and property `sinTabla`.
    static fx::filedriver::Comunes comunesExportar(int sinTabla, std::span<const int> orden, std::string_view formato) {
        namespace fd = fx::filedriver;
        static constexpr int kCodigos[] = {
            fd::kLeerTiempos, fd::kLeerUnidades, fd::kLeerNombre, fd::kLeerDefinicion, fd::kLeerIntervalos,
            fd::kIntervalosPack, fd::kFicherosMultiples, fd::kCabeceraFichero, fd::kLeerInfoRegistros,
            fd::kLeerDecimales, fd::kNumeroPacks,
        };
        return {.codigos = kCodigos, .sinTabla = sinTabla, .porTabla = false, .tablas = 0, .packs = 1,
                .orden = orden, .formato = formato};
    }

private:
    const Gen& gen() const { return *this->generador_; }

    // A page's variable; the unit text of page -4 (property 1 V, 2 A, else W); page -2 the record period.
    void LeerValores(const Comando& c, TValorMultiple& r) {
        namespace fd = fx::filedriver;
        const int t = fd::entero(&c, 0, 0), p = fd::entero(&c, 1, 0);
        if (t >= 0) {
            this->generador_->LeerValores(t, p, &r);
        } else if (t == fd::kPaginaUnidades) {
            const auto a = LeerAjustes(Driver::kConjunto);
            const std::string u = p == 1   ? gen().UnidadTension(a).texto
                                  : p == 2 ? gen().UnidadCorriente(a).texto
                                           : gen().UnidadPotencia(a).texto;
            EntrarUnidadCorta(r, u);
        } else if (t == fd::kPaginaPeriodo) {
            ValoresPorRegistro(gen().Fichero(), p, r);
        }
    }
    void NumeroTablas(const Comando&, TValorMultiple& r) {
        fx::filedriver::entrarEntero(r, static_cast<const Driver&>(*this).NumeroInformes());
    }
    void NombrePack(const Comando&, TValorMultiple& r) {
        fx::filedriver::entrarTexto(r, this->Textos().load(50219, Driver::kBufferTextos));
    }
};

} // namespace fx::analyser
