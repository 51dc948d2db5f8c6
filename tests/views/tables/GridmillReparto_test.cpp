// The tables builder over the open-file list: the shared split with the exact unit comparison.
#include "views/tables/TTabla.h"

#include "platform/messages.h"
#include "tests/support/fxtest.h"
#include "tests/views/shared/FicherosAbiertos.h"
#include "views/tables/RegistroTablas.h"
#include "views/tables/TWTablaGenerica.h"
#include "views/tables/TextosGridmill.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace fx::views;
using fxtest::DriverSeries;
using fxtest::ListaAbierta;

namespace {

// One entry per window created, in order of creation, holding the number of series it was given.
// The static lives as long as the program, so each case has to clear it first.
std::vector<int>& series() {
    static std::vector<int> s;
    return s;
}

class TablaContada : public TWTablaGenerica {
public:
    TablaContada(DrivFlex* t, ColumnasSeries& c) : TWTablaGenerica(nullptr, t, fx::tables::textosGridmill()) {
        series().push_back(c[kValores].ObtNumArrays());
    }
    void closeEvent(QCloseEvent* e) override {
        // The pointer is cleared before the notice goes out, so a second close event sends no
        // second notice. The local copy is needed because the member is already null when ProgCom
        // is called.
        if (tabla) {
            DrivFlex* t = tabla;
            tabla = nullptr;
            Comando c(1234);
            TValorMultiple r;
            t->ProgCom(&c, &r, 0, nullptr);
        }
        TWTablaGenerica::closeEvent(e);
    }
    void CargarTabla(int32_t) override {}
    void Agrupar(int) override {}
    void Imprimir() override {}
    void ExportarBMP() override {}
    void CopiarPortapapeles() override {}
    void Configurar() override {}
    int32_t DameDato() override { return 0; }
    void Redibujar(int32_t) override {}
    void Propiedades() override {}
    void MostrarGrafica() override {}
    void ExportarTabla() override {}
    bool DameElemento(int, Fila&) override { return false; }
    void DobleClick() override {}
};

TWTablaGenerica* crear(QWidget*, DrivFlex* t, ServidorMonitores*, ColumnasSeries& c, DrivFlex*) {
    return new TablaContada(t, c);
}

// The size counts the closing zero, so "V" is passed as two characters.
TValor texto(const std::string& s) { return TValor(s.c_str(), 1, static_cast<int>(s.size() + 1), TIPO_TEXTO); }

// Builds a driver with canned answers, keyed by a command number and a second number. Word 1 of
// the definition, where the kind goes, stays 0, the kind crear is registered for.
DriverSeries* fichero(const std::string& nombre, const std::string& unidad) {
    auto* d = new DriverSeries(nombre, 13);
    const TTiempo t0 = fxtest::tiempo(2024, 1, 1);
    const double v = 230;
    std::vector<int32_t> def(13, 0);
    def[2] = 600;
    const int32_t dec = 2;
    d->respuestas[{10001, 0}] = {TValor(&v, 8, 1, TIPO_DOBLE)};
    d->respuestas[{10002, 0}] = {TValor(&t0, sizeof(TTiempo), 1, TIPO_TIEMPO)};
    d->respuestas[{10002, -1}] = {TValor(&t0, sizeof(TTiempo), 1, TIPO_TIEMPO)};
    d->respuestas[{10003, 0}] = {texto(unidad)};
    d->respuestas[{10004, 0}] = {texto(nombre)};
    d->respuestas[{10013, 0}] = {TValor(def.data(), 4, 13, TIPO_ENTERO)};
    d->respuestas[{10014, 0}] = {TValor(&t0, sizeof(TTiempo), 1, TIPO_TIEMPO)};
    d->respuestas[{10021, 0}] = {TValor(&dec, 4, 1, TIPO_ENTERO)};
    return d;
}

} // namespace

// Thirteen series of one unit give tables of 12 and 1 with no warning. Seven series alternating
// between "%Vn" and "%V1" stay well under twelve, yet split into 6 and 1 with a warning, so that
// split comes from the units.
TEST(GridmillReparto, TwelveSeriesATableAndPercentUnitsCountApart) {
    fx::tables::registrarTabla(0, &crear);
    struct Caso {
        std::vector<std::string> unidades;
        std::vector<int> tablas;
        int avisos;
    };
    std::vector<std::string> trece(13, "V"), siete;
    for (int i = 0; i < 7; ++i)
        siete.push_back(i % 2 ? "%V1" : "%Vn");
    for (const Caso& c : {Caso{trece, {12, 1}, 0}, Caso{siete, {6, 1}, 1}}) {
        series().clear();
        // The recorder answers Ok by itself and keeps the text, so the warning can be checked
        // without anyone pressing a button.
        fx::messages::Recorder avisos(fx::messages::Answer::Ok);
        ListaAbierta lista;
        TValorMultiple s;
        for (size_t i = 0; i < c.unidades.size(); ++i) {
            // The index is added to 100 to keep the names distinct and equally long: S1000001.STD
            // for the first, S1120001.STD for the thirteenth.
            DriverSeries* d = lista.abrir(fichero("S" + std::to_string(100 + i) + "0001.STD", c.unidades[i]));
            // Page, property and handle come first; the fourth word, 2, is the grouping that every
            // table must report below.
            fx::enterWords(&s, {0, 0, d->handle(), 2, 7});
        }
        TTabla* b = nullptr;
        try {
            b = TTabla::CrearSeleccion(nullptr, lista.get(), &s);
        } catch (const TSYExcepcion& e) {
            FAIL() << e.DescripcionError << " " << e.NombreFuncion;
        }
        EXPECT_EQ(series(), c.tablas);
        ASSERT_EQ(static_cast<int>(avisos.messages.size()), c.avisos);
        if (c.avisos) {
            EXPECT_EQ(avisos.messages[0].text,
                      "It was exceeded maximum number of axis\nIt will distribute data in so many graphics as to be "
                      "wanting");
        }
        for (TTabla* t : b->Creadas()) {
            EXPECT_EQ(t->Lista(), lista.get());
            EXPECT_EQ(t->DameAgrupacion(), 2);
            // The window may be deleted by its own close, in which case the QPointer turns null
            // and the delete does nothing. The table object t must not be used after the close.
            QPointer<TWTablaGenerica> v(t->Ventana());
            v->close(); // the last reference: the object goes with it
            delete v.data();
        }
        if (b->DecRef())
            delete b;
    }
    // The registry is shared by the whole program: left in place, crear would also serve kind 0 in
    // later tests, which may expect the generic window.
    fx::tables::registrarTabla(0, nullptr);
}
