#pragma once
// The STD table catalogue: 82 kinds of measurement (categories) by up to 64 variables each (slots). Every record
// descriptor of a file maps to at most one cell; each category holding a variable is one page of the logical
// table, in category order, and each occupied slot one variable of it, in slot order. Calculated variables (the
// three-phase totals, apparent powers, power factors and Plt) and summary pages (unbalance, harmonics, events,
// statistics) fill cells the file has no descriptor for.

#include <array>
#include <cstdint>
#include <string>

class TFileSTD;
class TTablaLogica;

namespace fx::stdfile {

inline constexpr int kCategorias = 82;
inline constexpr int kPosiciones = 64;

// Cell values.
inline constexpr int kAusente = 0;
inline constexpr int kPresente = 1;  // read from the file, or a summary entry
inline constexpr int kCalculada = 2; // calculated from other variables

struct Celda {
    int categoria = -1;
    int posicion = -1;
    bool valida() const { return categoria >= 0; }
    bool operator==(const Celda&) const = default;
};

// The cell of a record descriptor by the category table; no cell for the filler word 0x3000, codes the table
// does not list and array sub-codes other than the histograms and leakages. The out-of-limits counters
// (806-808, 812-814) only map with `fueraDeLimites`.
Celda MapearDescriptor(int descriptor, bool fueraDeLimites);
// The record code of a cell (the array sub-code for the categories of arrays: 67-69, 81); -1 for cells and
// categories without one.
int CategoriaACodigo(int categoria, int posicion);
// The histogram array sub-code of order slot i of phase p (0-2) of the statistics pages; L3 skips sub-code
// 143, the neutral current's wave form.
int SubcodigoHistograma(int fase, int i);
// The string resource of a cell's variable name (-1 when the cell has none); the page name is 30001 + category.
int RecursoNombreVariable(int categoria, int posicion);

// What the descriptors say beyond their cells.
struct Banderas {
    bool HayTHD = false;
    bool HayArmonicos = false;
    bool HayInterarmonicos = false;
    bool HayArmonicosNeutro = false;
    bool HayMaxArmonicos[6] = {};
    bool HayOnda = false;
    bool HayOndaNeutro = false;
    bool HayRMS = false;
    bool HayKdV = false;
    bool HayKaV = false;
    bool HayKdI = false;
    bool HayKaI = false;
};

class TCatalogoSTD {
public:
    // The empty catalogue: no pages.
    TCatalogoSTD() = default;

    // The catalogue of a loaded file; `ignorarCalculadas` leaves the calculated variables out.
    static TCatalogoSTD Construir(const TFileSTD& fichero, bool ignorarCalculadas);

    // Occupied categories (pages) and the variable count the table is created with: the cells of the file, the
    // calculated ones and the summaries, without the statistics pages' cells.
    int DameNumeroPaginas() const { return paginas_; }
    int DameNumeroVariables() const { return variables_; }

    // kAusente, kPresente or kCalculada; kAusente outside the matrix.
    int DameCelda(int categoria, int posicion) const;
    // Occupied slots of a category (the low 24 bits of the argument).
    int ContarPosiciones(int categoria) const;
    bool CategoriaOcupada(int categoria) const;
    // Slot of the n-th occupied cell of a category; -1 outside 0..81, for n < 0 or too few cells.
    int DamePosicion(int categoria, int n) const;
    // Category of a page index; -1 for -1 and for indices beyond the pages; 1000 and above, and below -1,
    // unchanged (the special pages).
    int DameCategoria(int pagina) const;
    // Whether a read of the page answers: the page indices of the file and the special pages -1 to -4, 1000,
    // 1001, 1525 and 13000. Any other page appends nothing.
    bool EsPagina(int pagina) const;
    // The same for a property: of a page of the file, only its variables answer (a property past the page's
    // count appends nothing); the special pages take every property.
    bool EsPropiedad(int pagina, int propiedad) const;
    // Page index of a category; -1 for a category without variables or outside 0..81.
    int DamePagina(int categoria) const;
    // Variable index of a cell within its page; -1 when the cell is absent.
    int DameVariable(int categoria, int posicion) const;
    // The cell of a descriptor in this file's catalogue (the file's out-of-limits option applied).
    Celda CodigoACategoria(int descriptor) const { return MapearDescriptor(descriptor, fueraDeLimites_); }

    const Banderas& DameBanderas() const { return banderas_; }
    // Header code 477 as an integer, -1 without it.
    int DamePorcentajeDistribucion() const { return porcentaje_; }

    // The n-th variable's name in category c: the resource text, the distribution percentage of the statistics
    // pages, " ~" for a calculated variable.
    std::string NombreVariable(int categoria, int n) const;
    // Creates the logical table: one page per occupied category (named, integer 3), one variable per occupied
    // slot (named, integer category x 64 + slot).
    void Publicar(TTablaLogica& tabla, const std::string& nombreTabla) const;

private:
    int& celda(int c, int s) { return celdas_[static_cast<size_t>(c) * kPosiciones + static_cast<size_t>(s)]; }
    void marcar(int c, int s, int valor);
    void completarEstadisticas(const TFileSTD& fichero);
    void completarCalculadas();
    void completarResumenes(const TFileSTD& fichero);

    std::array<int32_t, kCategorias * kPosiciones> celdas_{};
    std::array<int16_t, kCategorias> cuenta_{};    // occupied slots per category
    std::array<int16_t, kCategorias + 1> orden_{}; // occupied categories in order (the pages)
    Banderas banderas_;
    bool fueraDeLimites_ = false;
    int porcentaje_ = -1;
    int paginas_ = 0;
    int variables_ = 0;
};

} // namespace fx::stdfile
