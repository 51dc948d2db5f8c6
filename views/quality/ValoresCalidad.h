#pragma once
// The record lists of the quality value windows, without widgets: which records of a period group are listed
// under the window's filters, what each listed row shows (date, cells, row image), the visible-index model the
// list reads, the per-mille column shares and their settings. The windows read the result window's tables by
// reference (the tables outlive them and do not change while they are open).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class EstudioCalidad;
class TTiempo;
class TValorMultiple;

namespace fx::quality {

// Row images.
inline constexpr int kImagenNormal = 0, kImagenFuera = 1, kImagenSinLimite = 2, kImagenMarcado = 5;

struct FilaValores {
    std::string fecha;               // the record's time
    std::vector<std::string> celdas; // one per value column
    int imagen = kImagenNormal;
};

// The texts the rows show (UTF-8).
struct TextosValores {
    std::string sinDatos = "Data not found";
    std::string marcado = "Marked";
};

// The filter states of the window's check boxes, which every rule reads.
struct FiltroValores {
    bool verOk = true;
    bool verNoOk = true;
    bool descartar = false; // voltage "Mark bad values"
    bool eventos = false;   // mark (or ignore) records with events
};

class ReglaValores {
public:
    virtual ~ReglaValores();
    // Before a recount: work that depends on the filters only.
    virtual void Preparar() {}
    virtual bool Listado(int registro) const = 0;
    virtual void Rellenar(int registro, FilaValores& fila) const = 0;

    FiltroValores filtro;
    TextosValores textos;
};

// The listed records of [primero, ultimo], in order; row i of the list shows registro(i).
class ModeloValores {
public:
    void Recontar(ReglaValores& regla, int primero, int ultimo);
    int filas() const { return static_cast<int>(visibles_.size()); }
    int registro(int fila) const;

private:
    std::vector<int32_t> visibles_;
};

// The time text of a record as the lists show it (user's short date, "HH:mm:ss", milliseconds when present).
std::string TextoFecha(const TTiempo& t);

// The settings of one window in the CALIDAD key: C1<sufijo>.. shares and VEROK<sufijo>, VERNOOK<sufijo>.
struct AjustesValores {
    std::vector<int32_t> cuotas;
    bool verOk = true;
    bool verNoOk = true;
};
// `a` holds the defaults and receives what is stored (shares clamped to 0-1000); false when the key cannot be
// opened, `a` then unchanged.
bool LeerAjustesValores(const std::string& sufijo, AjustesValores& a);
bool GuardarAjustesValores(const std::string& sufijo, const AjustesValores& a);

// The distortion decimals of the suite (DECIMALESDISTORSION under Fluxara, 0 written when missing); 0 when the key
// cannot be read.
int LeerDecimalesDistorsion();

// An array of the element of a table, with its count; empty for a missing element or one of another element size.
template <class T> struct Serie {
    const T* datos = nullptr;
    int numero = 0;
    bool tiene(int r) const { return datos && r >= 0 && r < numero; }
};
Serie<double> SerieDoble(TValorMultiple& tabla, int elemento);
Serie<TTiempo> SerieTiempos(TValorMultiple& tabla, int elemento);
Serie<uint8_t> SerieBytes(TValorMultiple& tabla, int elemento);
// Entry i of an element, truncated; `otro` when there is none.
int32_t EntradaEntera(TValorMultiple& tabla, int elemento, int i, int32_t otro);

// The voltage window's rule over the result window's tables.
struct EntradaTension {
    TValorMultiple* parametros;
    TValorMultiple* valores;
    TValorMultiple* tiempos;
    TValorMultiple* decimales;
    TValorMultiple* marcas;
    TValorMultiple* definiciones;
    int fila = 0; // series of the group's first phase
    std::vector<std::string> titulos; // the three phase captions; the text "Data not found" for a missing one
    double escala = 1;                // to volts
};

class ReglaTension : public ReglaValores {
public:
    ReglaTension(const EntradaTension& e, const TextosValores& textos);
    bool Listado(int registro) const override;
    void Rellenar(int registro, FilaValores& fila) const override;
    // Whether the study sets marking thresholds (otherwise "Show all values" stays and the radios are off).
    bool conUmbrales() const { return umbrales_; }
    bool marcarEventos() const { return eventosEstudio_; }
    int presentes() const { return presentes_; }
    const std::array<std::string, 3>& cabeceras() const { return cabeceras_; }
    std::string nombre() const { return nombre_; }
    bool RegistroConEvento(int columna, uint8_t marcas) const;

private:
    struct Columna {
        Serie<double> valores;
        Serie<TTiempo> tiempos;
        Serie<uint8_t> marcas;
        int decimales = 0;
        int fase = -1;
    };
    Columna columnas_[3];
    int presentes_ = 1;
    std::array<std::string, 3> cabeceras_;
    std::string nombre_;
    double escala_ = 1;
    double bandaAlta_ = 0, bandaBaja_ = 0, umbralAlto_ = 0, umbralBajo_ = 0;
    bool umbrales_ = false;
    bool eventosEstudio_ = false;
};

// The flicker window's rule. Phases present come from the drivers of the study's triples (command 10013).
struct EntradaFlicker {
    TValorMultiple* parametros;
    TValorMultiple* valores;
    TValorMultiple* tiempos;
    TValorMultiple* marcas;
    int fila = 0;           // series of the first present phase
    int desplazamiento = 0; // its position among the flicker series
    int periodo = 0;        // record period [s]
    int primero = 0, ultimo = -1;
    std::array<bool, 3> fases = {false, false, false}; // present phases L1-L3
};
// Which phases the triples from entry 21 + 3 x desplazamiento give: at most three triples of one driver handle, a
// phase other than -1 in entry 11 of the driver's definition.
std::array<bool, 3> BuscarFasesFlicker(TValorMultiple& parametros, int desplazamiento);

class ReglaFlicker : public ReglaValores {
public:
    ReglaFlicker(const EntradaFlicker& e, const TextosValores& textos);
    void Preparar() override;
    bool Listado(int registro) const override;
    void Rellenar(int registro, FilaValores& fila) const override;
    bool marcarEventos() const { return eventosEstudio_; }
    const std::array<bool, 3>& fases() const { return fases_; }

private:
    struct Plt {
        int8_t estado = 0;
        double valor = 0;
    };
    const Plt& plt(int registro, int fase) const;
    std::array<bool, 3> fases_;
    Serie<double> pst_[3];
    Serie<TTiempo> tiempos_[3];
    Serie<uint8_t> marcas_[3];
    int primero_ = 0, ultimo_ = -1;
    int ventana_ = 0;         // [s]
    int ventanaRegistros_ = 0;
    double limite_ = 0;
    bool eventosEstudio_ = false;
    std::vector<Plt> plts_; // (registro - primero) x 3 + fase
};

// The harmonics window's rule: a distortion (one value per record) or one order of a block per record.
struct EntradaArmonicos {
    TValorMultiple* parametros;
    TValorMultiple* valores;
    TValorMultiple* tiempos;  // the distortion's stamps (element entradaTiempos, or fila when it is -1)
    TValorMultiple* tiemposOrden; // the harmonic records' stamps
    TValorMultiple* marcas;
    int fila = 0;               // series of L1; L2 and L3 follow
    int tipo = 1;               // 1 distortion, 0 order
    int orden = 0;              // order position in each record's block and in `limites`
    int entradaTiemposOrden = 0; // element of tiemposOrden
    int entradaMarcas = 0;       // element of marcas; below 0 none
    double limiteDistorsion = 101;
    const double* limites = nullptr; // per order position, `numLimites` of them
    int numLimites = 0;
    int decimalesRegistro = 0; // DECIMALESDISTORSION
    int entradaTiempos = -1;
};

class ReglaArmonicos : public ReglaValores {
public:
    ReglaArmonicos(const EntradaArmonicos& e, const TextosValores& textos);
    bool Listado(int registro) const override;
    void Rellenar(int registro, FilaValores& fila) const override;
    bool marcarEventos() const { return eventosEstudio_; }
    bool RegistroConEvento(int fase, uint8_t marcas) const;
    // The value of record r in phase p; the no-data value when there is none.
    double Valor(int registro, int fase) const;
    double limite() const { return limite_; }
    int decimales() const { return decimales_; }

private:
    Serie<double> valores_[3];
    Serie<TTiempo> tiempos_;
    Serie<uint8_t> marcas_;
    int tipo_ = 1, orden_ = 0, porRegistro_ = 0;
    double limite_ = 101;
    int decimales_ = 2;
    bool eventosEstudio_ = false;
};

// The unbalance window's rule: a judged value and a second one beside it.
struct EntradaDesequilibrio {
    TValorMultiple* parametros;
    TValorMultiple* valores;
    TValorMultiple* tiempos;
    TValorMultiple* marcas;
    int fila = 0;
};

class ReglaDesequilibrio : public ReglaValores {
public:
    ReglaDesequilibrio(const EntradaDesequilibrio& e, const TextosValores& textos);
    bool Listado(int registro) const override;
    void Rellenar(int registro, FilaValores& fila) const override;
    bool marcarEventos() const { return eventosEstudio_; }
    double limite() const { return limite_; }

private:
    Serie<double> juzgado_, segundo_;
    Serie<TTiempo> tiempos_;
    Serie<uint8_t> marcas_;
    double limite_ = 0;
    bool eventosEstudio_ = false;
};

} // namespace fx::quality
