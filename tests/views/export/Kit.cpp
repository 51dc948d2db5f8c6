/*
 * Stands in for the parts around the exporters so that tests can run them without a device or a
 * user. Driver::poner files canned answers under pairs of numbers, and columnas builds a column
 * set directly. While a Grabador lives, exports of types 0 to 21 build a Grabadora, which copies
 * what it receives into the shared list behind exportados(). ElectorGuion takes the place of the
 * installed chooser, notes each question and replies from its preset fields.
 */
#include "tests/views/export/Kit.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TSYExcepcion.h"
#include "views/shared/ColumnasSeries.h"
#include "views/shared/ReunionSeries.h"

#include <QDialog>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace fxtest::exportar {

using namespace fx::views;

// Most answers are appended, one per entry, so entry e sits at the same position in each of those
// lists. With entradas 3 and nombre "V" the names are "V.0", "V.1" and "V.2"; a single entry stays
// "V". A second call for the same page adds to these lists.
void Driver::poner(int pagina, const Variable& v) {
    std::vector<int32_t> transformado = {pagina, 0};
    respuestas[{10022, 100 + pagina}] = {TValor(transformado.data(), 4, 2, TIPO_ENTERO)};
    const std::string base = v.nombre.empty() ? "v" + std::to_string(pagina) : v.nombre;
    std::vector<int32_t> def(13, 0);
    def[1] = v.tipo;
    def[2] = v.periodo;
    // Words 6 to 8 hold the three levels, the same words that ElectorGuion::niveles overwrites.
    def[6] = v.niveles[0];
    def[7] = v.niveles[1];
    def[8] = v.niveles[2];
    def[10] = v.finPeriodo;
    def[12] = v.codigo;
    std::vector<TTiempo> intervalos = v.intervalos;
    // Without given intervals, one interval spans the first to the last time; the check on tiempos
    // keeps front() and back() off an empty vector.
    if (intervalos.empty() && !v.tiempos.empty()) intervalos = {v.tiempos.front(), v.tiempos.back()};
    const int32_t dec = v.decimales;
    for (int e = 0; e < v.entradas; ++e) {
        const std::string nombre = v.entradas == 1 ? base : base + "." + std::to_string(e);
        respuestas[{10001, pagina}].push_back(
            TValor(v.valores.data(), 8, static_cast<int>(v.valores.size()), TIPO_DOBLE));
        respuestas[{10002, pagina}].push_back(
            TValor(v.tiempos.data(), sizeof(TTiempo), static_cast<int>(v.tiempos.size()), TIPO_TIEMPO));
        respuestas[{10003, pagina}].push_back(texto(v.unidad));
        respuestas[{10004, pagina}].push_back(texto(nombre));
        respuestas[{10013, pagina}].push_back(TValor(def.data(), 4, 13, TIPO_ENTERO));
        respuestas[{10014, pagina}].push_back(
            TValor(intervalos.data(), sizeof(TTiempo), static_cast<int>(intervalos.size()), TIPO_TIEMPO));
        respuestas[{10021, pagina}].push_back(TValor(&dec, 4, 1, TIPO_ENTERO));
    }
    for (int k = 0; k < v.etiquetas; ++k)
        respuestas[{10015, pagina}].push_back(texto("l" + std::to_string(pagina) + "." + std::to_string(k)));
    // Assigned, not appended: under page -1 the times of the latest call replace those of earlier
    // ones.
    respuestas[{10002, -1}] = {
        TValor(v.tiempos.data(), sizeof(TTiempo), static_cast<int>(v.tiempos.size()), TIPO_TIEMPO)};
}

std::vector<Exportado>& exportados() {
    static std::vector<Exportado> e;
    return e;
}

namespace {

// Set by Grabador and read in Grabadora's constructor, because grabar has no parameter to carry
// it.
bool lanza = false;

class Grabadora : public fx::exportar::TWExportarGenerica {
public:
    // Takes its copy during construction. Posicionar comes before each wordsOf, which reads the
    // entry selected at that moment, so the caller's columns are left at another position. With
    // several definitions, x.tipo keeps the type of the last one.
    Grabadora(const fx::exportar::ContextoExportacion& c, ColumnasSeries& col) : TWExportarGenerica(c) {
        Exportado x;
        for (int i = 0; i < col[kDefiniciones].ObtNumArrays(); ++i) {
            x.tipo = TipoDato(col[kDefiniciones], i);
            col[kDefiniciones].Posicionar(i);
            x.definiciones.push_back(fx::wordsOf(&col[kDefiniciones]));
        }
        for (int i = 0; i < col[kNombres].ObtNumArrays(); ++i)
            x.nombres.push_back(TextoEntrada(col[kNombres], i));
        for (int i = 0; i < col[kEtiquetas].ObtNumArrays(); ++i)
            x.etiquetas.push_back(TextoEntrada(col[kEtiquetas], i));
        for (int i = 0; i < col[kFuentes].ObtNumArrays(); ++i) {
            col[kFuentes].Posicionar(i);
            x.fuentes.push_back(fx::wordsOf(&col[kFuentes]));
        }
        x.tiemposPagina = col[kTiemposPagina].ObtNumArrays();
        x.valores = col[kValores].ObtNumArrays();
        // Stored before the possible throw below, so a test of a failing export still finds its
        // record.
        exportados().push_back(x);
        fuentes_ = col[kFuentes];
        RetenerDrivers(fuentes_);
        if (lanza) TSYExcepcion::LanzarExcepcion("Grabadora", 9, "stub failed", "Grabadora");
    }
    void Agrupar(int) override {}

private:
    TValorMultiple fuentes_;
};

std::unique_ptr<fx::exportar::TWExportarGenerica> grabar(const fx::exportar::ContextoExportacion& c,
                                                         ColumnasSeries& col) {
    return std::make_unique<Grabadora>(c, col);
}

} // namespace

// Clears the records of earlier tests, so exportados() holds only what was exported since the
// latest Grabador was built.
Grabador::Grabador(bool lanzar) {
    lanza = lanzar;
    exportados().clear();
    for (int t = 0; t <= 21; ++t)
        fx::exportar::registrarExportador(t, &grabar);
}

// Leaves null registered for the 22 types and keeps the records, which can still be read
// afterwards.
Grabador::~Grabador() {
    for (int t = 0; t <= 21; ++t)
        fx::exportar::registrarExportador(t, nullptr);
    lanza = false;
}

// Keeps what instalarElector returns and installs it again on destruction, so nested choosers must
// end in reverse order of creation.
ElectorGuion::ElectorGuion() : anterior_(fx::exportar::instalarElector(this)) {}
ElectorGuion::~ElectorGuion() {
    fx::exportar::instalarElector(anterior_);
}

// The request is noted even when ruta is empty, which plays the user cancelling the save dialog.
std::optional<std::string> ElectorGuion::fichero(const fx::exportar::PeticionFichero& p) {
    peticiones.push_back(p);
    return ruta;
}

std::optional<fx::exportar::Formato> ElectorGuion::formato() {
    ++formatos;
    return formatoElegido;
}

// A refusal returns before anything is changed. Otherwise only definition 0 is edited, in place,
// and -1 leaves a level as it is: {1100, -1, 100} writes words 6 and 8 and keeps word 7.
bool ElectorGuion::niveles(TTWLevels&, TValorMultiple* definiciones) {
    dialogosNiveles.push_back(definiciones->ObtNumArrays());
    if (!aceptarNiveles) return false;
    definiciones->Posicionar(0);
    int tamanyo = 0, numero = 0;
    auto* w = static_cast<int32_t*>(definiciones->DamePuntero(&tamanyo, &numero));
    // The last index written is 6 + 2 = 8, hence the need for more than 8 words.
    for (int k = 0; k < 3; ++k)
        if (nivelesElegidos[k] != -1 && w && numero > 8) w[6 + k] = nivelesElegidos[k];
    return true;
}

// Each Col adds one entry to every column filled here, so index i means the same series in all of
// them.
fx::views::ColumnasSeries columnas(const std::vector<Col>& cols, std::vector<int32_t> estado) {
    using namespace fx::views;
    ColumnasSeries c;
    for (size_t i = 0; i < cols.size(); ++i) {
        const Col& x = cols[i];
        c[kValores].EntrarValor(x.valores.data(), 8, static_cast<int>(x.valores.size()), TIPO_DOBLE);
        c[kTiempos].EntrarValor(x.tiempos.data(), sizeof(TTiempo), static_cast<int>(x.tiempos.size()),
                                TIPO_TIEMPO);
        texto(c[kUnidades], x.unidad);
        texto(c[kNombres], x.nombre);
        std::vector<int32_t> def(13, 0);
        def[2] = x.periodo;
        def[10] = x.fin;
        def[11] = x.fase;
        c[kDefiniciones].EntrarValor(def.data(), 4, 13, TIPO_ENTERO);
        std::vector<TTiempo> iv = x.intervalos;
        if (iv.empty() && !x.tiempos.empty()) iv = {x.tiempos.front(), x.tiempos.back()};
        c[kIntervalos].EntrarValor(iv.data(), sizeof(TTiempo), static_cast<int>(iv.size()), TIPO_TIEMPO);
        std::vector<int32_t> m(x.marcas.begin(), x.marcas.end());
        // Without marks, one zero is entered per value, and at least one: five values give five
        // zeros, no values give one.
        if (m.empty()) m.assign(std::max<size_t>(x.valores.size(), 1), 0);
        c[kEtiquetas].EntrarValor(m.data(), 4, static_cast<int>(m.size()), TIPO_ENTERO);
        std::vector<int32_t> fuente = {0, static_cast<int32_t>(i), 0};
        // The state words follow only the first source: with estado {0, 0, 0} source 0 has six
        // words, while source 1 is just {0, 1, 0}.
        if (i == 0) fuente.insert(fuente.end(), estado.begin(), estado.end());
        fx::enterWords(&c[kFuentes], fuente);
        const int32_t dec = x.decimales;
        c[kDecimales].EntrarValor(&dec, 4, 1, TIPO_ENTERO);
    }
    return c;
}

// Advances its own copy of desde: filas(3, 10, t) gives t, t + 10 min and t + 20 min.
std::vector<TTiempo> filas(int n, int paso_min, TTiempo desde) {
    std::vector<TTiempo> v;
    for (int i = 0; i < n; ++i, desde.SumarMinutos(paso_min))
        v.push_back(desde);
    return v;
}

// Notes the incoming values before overwriting them; with no choice set it returns false and
// leaves all three untouched.
bool ElectorGuion::flicker(int& maximo, int& ventana, int& ignorar) {
    dialogosFlicker.push_back({maximo, ventana, ignorar});
    if (!flickerElegido) return false;
    maximo = (*flickerElegido)[0];
    ventana = (*flickerElegido)[1];
    ignorar = (*flickerElegido)[2];
    return true;
}

} // namespace fxtest::exportar

namespace fxtest::exportar {

// Without an ajustar callback it clicks the Aceptar button, if there is one. The reply comes from
// the dialog's own result, so a dialog that nobody accepts counts as cancelled.
bool ElectorGuion::ajustes(QDialog& dialogo) {
    ++dialogosAjustes;
    if (ajustar)
        ajustar(dialogo);
    else if (auto* b = dialogo.findChild<QPushButton*>(QStringLiteral("Aceptar")))
        b->click();
    return dialogo.result() == QDialog::Accepted;
}

} // namespace fxtest::exportar
