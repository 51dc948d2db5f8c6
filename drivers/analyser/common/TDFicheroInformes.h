#pragma once
// The report-page answers the analyser drivers give alike: the layout of a page (`Bloque(g)`, null when the page
// does not exist or no file is loaded) read out by group, column, row and cell; and the flat export list of J4M
// and J4T (`exportar_`, filled by the driver's load). A driver lists the codes it answers this way in
// `informes()`; they need no loaded file.

#include "drivers/analyser/common/informes.h"
#include "drivers/common/TDFicheroComun.h"

#include <algorithm>
#include <cstdint>
#include <span>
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

} // namespace fx::analyser
