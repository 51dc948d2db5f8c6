#include "views/graphs/RegistroVentanas.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/tables/RegistroTablas.h"

#include <gtest/gtest.h>

#include <string>

using namespace fx::views;

namespace {

TWGraficaGenerica* ventanaA(QWidget*, DrivFlex*, ServidorMonitores*, ColumnasSeries&, DrivFlex*,
                            const fx::strings::Table&) {
    return nullptr;
}
TWGraficaGenerica* ventanaB(QWidget*, DrivFlex*, ServidorMonitores*, ColumnasSeries&, DrivFlex*,
                            const fx::strings::Table&) {
    return nullptr;
}
TWTablaGenerica* tablaA(QWidget*, DrivFlex*, ServidorMonitores*, ColumnasSeries&, DrivFlex*) {
    return nullptr;
}
TWTablaGenerica* tablaB(QWidget*, DrivFlex*, ServidorMonitores*, ColumnasSeries&, DrivFlex*) {
    return nullptr;
}

// As a window family registers: a static object of a source file of its own; a chart family with the texts
// its window and its dialogs read (an identifier Plotmill has already keeps Plotmill's text).
const fx::strings::Entry kTextosA[] = {{99990, "FAMILY A"}, {0, "Not Plotmill"}};
const fx::strings::Entry kTextosDialogo[] = {{99991, "Dialog of A"}, {99990, "Not the family's"}};
const fx::graphs::RegistroVentana registroVentana{9999, &ventanaA, {kTextosA, kTextosDialogo}};
const fx::tables::RegistroTabla registroTabla{9999, &tablaA};

// A plug-in's registry seen through its own functions, its constructors A and B named 'A' and 'B', none '-'.
template <class Crear, void (*Registrar)(int, Crear), Crear (*DeTipo)(int), Crear A, Crear B>
struct Funciones {
    static void registrar(int tipo, char cual) {
        Registrar(tipo, cual == 'A' ? A : cual == 'B' ? B : nullptr);
    }
    static char deTipo(int tipo) {
        const Crear c = DeTipo(tipo);
        return c == A ? 'A' : c == B ? 'B' : c == nullptr ? '-' : '?';
    }
};
using Graficas = Funciones<fx::graphs::CrearVentana, &fx::graphs::registrarVentana,
                           &fx::graphs::ventanaDeTipo, &ventanaA, &ventanaB>;
using Tablas = Funciones<fx::tables::CrearTabla, &fx::tables::registrarTabla, &fx::tables::tablaDeTipo,
                         &tablaA, &tablaB>;

struct Registro {
    std::string nombre;
    void (*registrar)(int tipo, char cual);
    char (*deTipo)(int tipo);
    // What a kind that no family registered gets while the generic kind 0 has the window 'B'.
    char desconocido;
};

const Registro kRegistros[] = {
    {"graphs", &Graficas::registrar, &Graficas::deTipo, '-'},
    {"tables", &Tablas::registrar, &Tablas::deTipo, 'B'},
};

} // namespace

TEST(RegistroVistas, StaticRegistrationReplacementRemovalAndUnknownKinds) {
    for (const Registro& r : kRegistros) {
        SCOPED_TRACE(r.nombre);
        EXPECT_EQ(r.deTipo(9999), 'A');
        // Nothing for a kind without a window of its own while no generic window is registered.
        EXPECT_EQ(r.deTipo(9998), '-');
        EXPECT_EQ(r.deTipo(5), '-');

        r.registrar(9998, 'A');
        r.registrar(9998, 'B');
        EXPECT_EQ(r.deTipo(9998), 'B');
        r.registrar(9998, '-');
        EXPECT_EQ(r.deTipo(9998), '-');
        EXPECT_EQ(r.deTipo(9999), 'A');

        // The plug-in's own rule for a kind without a window of its own.
        r.registrar(0, 'B');
        EXPECT_EQ(r.deTipo(9998), r.desconocido);
        EXPECT_EQ(r.deTipo(5), r.desconocido);
        EXPECT_EQ(r.deTipo(0), 'B');
        EXPECT_EQ(r.deTipo(9999), 'A');
        r.registrar(0, '-');
        EXPECT_EQ(r.deTipo(9998), '-');

        r.registrar(9999, 'B');
        EXPECT_EQ(r.deTipo(9999), 'B');
        r.registrar(9999, 'A');
    }
}

TEST(RegistroVistas, AChartFamilyBringsItsTextsAndItsDialogsIntoPlotmillsTable) {
    const fx::strings::Table& t = fx::graphs::textosPlotmill();
    EXPECT_EQ(t.library(), "Plotmill.qlx");
    EXPECT_EQ(t.text(99990), "FAMILY A");
    EXPECT_EQ(t.text(99991), "Dialog of A");
    EXPECT_EQ(t.text(0), "Plotmill");
}
