#pragma once
// The J4T table generator: loads one J4T file and publishes it as the pages of a fixed catalogue of 37 page kinds
// (mean, maximum and minimum voltages, currents, powers and power factors, frequencies, apparent powers,
// energies, flicker, the neutral current), one page per kind whose codes the file's header lists.

#include "drivers/analyser/common/unidades.h"
#include "drivers/common/TFileGen.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFileJ4t;

namespace fx::j4t {

inline constexpr int kClases = 37;
inline constexpr int kCodigosClase = 8;

// The catalogue: each page kind covers codes primero .. ultimo.
struct Clase {
    int primero, ultimo;
    int primeraMedida; // the series identifier of the first code (the next ones follow, but for kind 16)
};
const Clase& DameClase(int clase);
// The kind whose range holds a code, or -1.
int ClaseDeCodigo(int codigo);
// Phase (0-2, -1 three-phase or single) and series identifier of a code; -1 for a code no page holds.
int FaseDeCodigo(int codigo);
int MedidaDeCodigo(int codigo);

struct Unidad {
    std::string texto;
    int decimales = 0;
};

} // namespace fx::j4t

class TFileGenJ4t : public TFileGenFormato<TFileJ4t> {
public:
    // Loads the file at `ruta`; the parser's TSYExcepcion leaves the constructor.
    explicit TFileGenJ4t(const std::string& ruta);
    ~TFileGenJ4t() override;

    void LeerValores(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerUnidades(int pagina, int propiedad, TValorMultiple* resultado) override;
    // The time axis of every record, equal stamps spread over their second; page and property are not used.
    void LeerTiempos(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerIntervalos(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerDecimales(int pagina, int propiedad, TValorMultiple* resultado) override;

    using Unidad = fx::j4t::Unidad;
    Unidad UnidadTension(const fx::analyser::Ajustes& a) const;
    Unidad UnidadCorriente(const fx::analyser::Ajustes& a) const;
    Unidad UnidadPotencia(const fx::analyser::Ajustes& a) const;
    Unidad UnidadPotenciaReactiva(const fx::analyser::Ajustes& a) const;
    Unidad UnidadPotenciaAparente(const fx::analyser::Ajustes& a) const;
    Unidad UnidadEnergiaActiva(const fx::analyser::Ajustes& a) const;
    Unidad UnidadEnergiaReactiva(const fx::analyser::Ajustes& a) const;

    // Per page kind: its codes present in the file in ascending order (-1 in the empty places) and their count.
    const std::array<std::array<int32_t, fx::j4t::kCodigosClase>, fx::j4t::kClases>& DameCodigosPaginas() const {
        return codigos_;
    }
    const std::array<int32_t, fx::j4t::kClases>& DameTamanosPaginas() const { return tamanos_; }
    int DameNumeroPaginasPublicadas() const { return paginas_; }
    // The published page of a kind, or -1.
    int PaginaRelativa(int clase) const;
    // Command 10022: (relative page, relative position of the code at position q of kind p's range); -1 each when
    // there is none.
    void Transformar(int p, int q, TValorMultiple* resultado) const;

private:
    void Renovar() override;
    // The kind of a published page, or -1.
    int ClasePagina(int pagina) const;
    int sI() const;
    int sP() const;
    Unidad unidadDePotencia(int primerTexto, int eleccion) const;

    std::array<std::array<int32_t, fx::j4t::kCodigosClase>, fx::j4t::kClases> codigos_{};
    std::array<int32_t, fx::j4t::kClases> tamanos_{};
    std::vector<int> clases_; // kind of each published page
    int paginas_ = 0;
    int variables_ = 0;
    std::vector<int16_t> milisegundos_;
};
