#pragma once
// The skeleton of a file driver: the loaded file's generator, the command list it registers, the dispatch every
// driver object runs and the answers most formats give alike (the generator's reads of a page and property, the
// header, the record info, the multiple-file pair, the numbers of report pages and export packs). A format's
// driver lists its own handlers and the codes it answers the common way, so that it writes only what differs.
//
//     class TDFicheroX final : public fx::filedriver::TDFicheroComun<TDFicheroX, TFileGenX> {
//         friend TDFicheroComun;
//         static std::span<const Manejador> manejadores();  // the format's own handlers
//         static fx::filedriver::Comunes comunes();          // the codes answered here, the command list
//         static void Ajustar(std::vector<Servicio>&);       // optional: where its list differs from the names
//     };

#include "drivers/common/TDFichero.h"
#include "drivers/common/TFileGen.h"
#include "drivers/common/drivercommands.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace fx::filedriver {

// The codes a format answers through the skeleton, and the numbers those answers carry.
struct Comunes {
    std::span<const int> codigos;
    // Times, intervals and pack intervals read this page and property of the generator, or the command's own
    // (parameters 0 and 1) when `porTabla`.
    int sinTabla = 0;
    bool porTabla = false;
    int tablas = 0;  // the answer to the number of report pages
    int packs = 0;   // the answer to the number of export packs
    // The command list, in this order, under the format's names.
    std::span<const int> orden;
    std::string_view formato;
    std::string_view formatoMultiple = "J4T";
};

template <class Driver, class Gen>
class TDFicheroComun : public TDFichero {
public:
    TFileGen* Generador() const final { return generador_.get(); }
    const Gen* DameGenerador() const { return generador_.get(); }

    int GenerarListaComandos() final {
        const Comunes k = Driver::comunes();
        std::vector<Servicio> lista = servicios(k.orden, k.formato, k.formatoMultiple);
        if constexpr (requires { Driver::Ajustar(lista); })
            Driver::Ajustar(lista);
        registrar(*this, lista);
        return 0;
    }

    // The file-driver commands; answers 0 for every code. An absent optional parameter reads 0.
    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* resultados) override {
        if (!comando || !resultados)
            return 0;
        const bool hayFichero = Generador() != nullptr;
        if (despachar(Driver::manejadores(), static_cast<Driver&>(*this), hayFichero, codigo, *comando, *resultados))
            return 0;
        const auto codigos = Driver::comunes().codigos;
        if (std::find(codigos.begin(), codigos.end(), codigo) != codigos.end())
            despachar(tablaComun(), *this, hayFichero, codigo, *comando, *resultados);
        return 0;
    }

protected:
    // Takes the restore point (without a file) and registers the command list.
    TDFicheroComun(void* servidor, const fx::strings::Table& textos, int tipo) : TDFichero(servidor, textos, tipo) {
        SalvarVariables();
        GenerarListaComandos();
    }
    using Manejador = fx::filedriver::Manejador<Driver>;

    std::unique_ptr<Gen> generador_;

private:
    using Comun = fx::filedriver::Manejador<TDFicheroComun>;

    static std::span<const Comun> tablaComun() {
        static const Comun kTabla[] = {
            {kLeerTiempos, &TDFicheroComun::LeerTiempos},
            {kLeerIntervalos, &TDFicheroComun::LeerIntervalos},
            {kIntervalosPack, &TDFicheroComun::LeerIntervalos},
            {kLeerUnidades, &TDFicheroComun::Reenviar<&TFileGen::LeerUnidades>},
            {kLeerNombre, &TDFicheroComun::Reenviar<&TFileGen::LeerNombre>},
            {kLeerDefinicion, &TDFicheroComun::Reenviar<&TFileGen::LeerDefinicion>},
            {kLeerDecimales, &TDFicheroComun::Reenviar<&TFileGen::LeerDecimales>},
            {kFicherosMultiples, &TDFicheroComun::FicherosMultiples, false},
            {kCabeceraFichero, &TDFicheroComun::CabeceraFichero},
            {kLeerInfoRegistros, &TDFicheroComun::LeerInfoRegistros},
            {kNumeroTablas, &TDFicheroComun::NumeroTablas, false},
            {kNumeroPacks, &TDFicheroComun::NumeroPacks, false},
        };
        return kTabla;
    }

    template <void (TFileGen::*leer)(int, int, TValorMultiple*)>
    void Reenviar(const Comando& c, TValorMultiple& r) {
        (Generador()->*leer)(entero(&c, 0, 0), entero(&c, 1, 0), &r);
    }
    template <void (TFileGen::*leer)(int, int, TValorMultiple*)>
    void SinTabla(const Comando& c, TValorMultiple& r) {
        const Comunes k = Driver::comunes();
        if (k.porTabla)
            Reenviar<leer>(c, r);
        else
            (Generador()->*leer)(k.sinTabla, k.sinTabla, &r);
    }
    void LeerTiempos(const Comando& c, TValorMultiple& r) { SinTabla<&TFileGen::LeerTiempos>(c, r); }
    void LeerIntervalos(const Comando& c, TValorMultiple& r) { SinTabla<&TFileGen::LeerIntervalos>(c, r); }
    void FicherosMultiples(const Comando&, TValorMultiple& r) {
        entrarEntero(r, 0);
        entrarEntero(r, 0);
    }
    void CabeceraFichero(const Comando&, TValorMultiple& r) {
        generador_->LeerCabecera(&r);
    }
    void LeerInfoRegistros(const Comando&, TValorMultiple& r) { Generador()->LeerInfoRegistros(&r); }
    void NumeroTablas(const Comando&, TValorMultiple& r) { entrarEntero(r, Driver::comunes().tablas); }
    void NumeroPacks(const Comando&, TValorMultiple& r) { entrarEntero(r, Driver::comunes().packs); }
};

} // namespace fx::filedriver
