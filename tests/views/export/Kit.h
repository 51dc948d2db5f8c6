#pragma once
// The test kit of the advanced export: a file driver that counts its references and answers the data commands
// of the variables it is given, a chooser that answers from a script, and a recording exporter that stands in
// for the exporter of a kind.

#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "views/export/Elector.h"
#include "views/export/RegistroExportadores.h"
#include "views/export/TWExportarGenerica.h"
#include "views/shared/ColumnasSeries.h"

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fxtest::exportar {

#ifdef FXTEST_PYTHON
// The file as Python's csv reads it with `separador`: a line a row, the fields joined by '|'; "<failed>" when
// the reader could not run.
inline std::string leidoConCsv(const std::string& ruta, char separador) {
    std::string salida;
    const std::string orden = std::string(FXTEST_PYTHON) + " " + FXTEST_SOURCE_DIR +
                              "/tests/views/export/csv_lector.py " + ruta + " '" + separador + "'";
    return fxtest::run(orden, &salida) == 0 ? salida : "<failed>";
}
#endif

inline TValor texto(const std::string& s) {
    return TValor(s.c_str(), 1, static_cast<int>(s.size() + 1), TIPO_TEXTO);
}
inline TTiempo hora(int h, int minuto = 0) {
    return TTiempo(2024, 1, 1 + h / 24, h % 24, minuto, 0, -1);
}
inline TTiempo t(int anyo, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0, int ms = -1) {
    return TTiempo(anyo, mes, dia, hora, minuto, segundo, ms);
}
inline void texto(TValorMultiple& l, const std::string& s) {
    l.EntrarValor(s.c_str(), 1, static_cast<int>(s.size() + 1), TIPO_TEXTO);
}

// One variable as a driver answers it.
struct Variable {
    int tipo = 0;
    int entradas = 1;  // entries of each per-entry command
    int etiquetas = 0; // label entries (10015)
    std::vector<TTiempo> tiempos = {hora(0), hora(1)};
    int codigo = 0;                    // definition word 12
    int niveles[3] = {100, 900, 1100}; // definition words 6, 7, 8
    std::string nombre;                // of each entry, "<nombre>.<e>"; default "v<page>"
    std::string unidad = "V";
    std::vector<double> valores = {1.5, 2.5};
    int decimales = 1;
    int periodo = 600;               // word 2
    int finPeriodo = 0;              // word 10
    std::vector<TTiempo> intervalos; // default: first and last stamp
};

// One measurement column as the gathering hands it to an exporter.
struct Col {
    std::string nombre = "Voltage (Phase 1)";
    std::string unidad = "V";
    std::vector<TTiempo> tiempos;
    std::vector<double> valores;
    int decimales = 1;
    int periodo = 600;               // definition word 2
    int fin = 0;                     // word 10
    int fase = 0;                    // word 11, the flag kind
    std::vector<TTiempo> intervalos; // default: first and last stamp
    std::vector<unsigned char> marcas; // flag bytes (10015); default: none set
};
// The group of columns; `estado` follows the first column's source words.
fx::views::ColumnasSeries columnas(const std::vector<Col>& cols, std::vector<int32_t> estado = {});
// Stamps `paso_min` minutes apart from 15 March 2003 12:30.
std::vector<TTiempo> filas(int n, int paso_min = 10, TTiempo desde = t(2003, 3, 15, 12, 30));

// A file driver that counts the references it is given and taken (`referencias` is 0 when they balance).
class Driver : public fxtest::DriverSeries {
public:
    explicit Driver(std::string nombre) : DriverSeries(std::move(nombre), 13) {}
    void IncRef() override {
        ++referencias;
        DriverSeries::IncRef();
    }
    bool DecRef() override {
        --referencias;
        return DriverSeries::DecRef();
    }
    // Answers the nine data commands of page `pagina` (and 10022 of page 100 + pagina to it).
    void poner(int pagina, const Variable& v);

    int referencias = 0;
};

// The columns an exporter was handed, as texts and words.
struct Exportado {
    int tipo = -1;
    std::vector<std::string> nombres;
    std::vector<std::string> etiquetas;
    std::vector<std::vector<int32_t>> fuentes;
    std::vector<std::vector<int32_t>> definiciones;
    int tiemposPagina = 0;
    int valores = 0;
};

// What the recording exporter saw, in order.
std::vector<Exportado>& exportados();
// Registers the recording exporter for every kind 0 to 21 (and removes it at the end of the scope). With
// `lanzar` the exporter throws TSYExcepcion after taking its references.
class Grabador {
public:
    explicit Grabador(bool lanzar = false);
    ~Grabador();
};

// A chooser answering from a script: a path (nullopt: cancel), a format, the levels dialog.
class ElectorGuion : public fx::exportar::Elector {
public:
    ElectorGuion();
    ~ElectorGuion() override;
    std::optional<std::string> fichero(const fx::exportar::PeticionFichero& p) override;
    std::optional<fx::exportar::Formato> formato() override;
    bool niveles(TTWLevels& dialogo, TValorMultiple* definiciones) override;
    bool flicker(int& maximo, int& ventana, int& ignorar) override;
    // Runs `ajustar` over the dialog (default: a click on "Aceptar"), then answers whether it was accepted.
    bool ajustes(QDialog& dialogo) override;

    std::optional<std::string> ruta;
    std::optional<fx::exportar::Formato> formatoElegido = fx::exportar::Formato{};
    bool aceptarNiveles = true;
    int nivelesElegidos[3] = {-1, -1, -1}; // words 6, 7, 8 written on OK when not -1
    std::vector<fx::exportar::PeticionFichero> peticiones;
    int formatos = 0;
    std::vector<int> dialogosNiveles; // the definitions each levels dialog was shown over
    // The Plt dialog's answer (maximum, window, discard); nullopt: cancel.
    std::optional<std::array<int, 3>> flickerElegido = std::array<int, 3>{-1, 7200, 0};
    std::vector<std::array<int, 3>> dialogosFlicker; // the values each Plt dialog was shown with
    std::function<void(QDialog&)> ajustar;
    int dialogosAjustes = 0;

private:
    fx::exportar::Elector* anterior_;
};

} // namespace fxtest::exportar
