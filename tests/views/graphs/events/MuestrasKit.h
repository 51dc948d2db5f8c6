#pragma once
// The lists the graph core hands the TES and VEF windows, built from records and series written in the test,
// and a window under test that reads the chart's properties back.

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/chart/propiedades.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "tests/views/graphs/harmonics/falsos.h"
#include "views/graphs/TextosPlotmill.h"
#include "views/graphs/events/TWGraficaMuestras.h"
#include "views/graphs/events/TWMiGraficaEventos.h"
#include "views/graphs/harmonics/TWMarcoGrafica.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fxtest::muestras {

// Plotmill's own table, with what the event family registers in it.
inline const fx::strings::Table& textos() { return fx::graphs::textosPlotmill(); }

inline constexpr const char* kProducto = "Software\\Tessaly\\Fluxara";

// The fake plug-ins of the frame's kit beside the chart library, the window's own sub-key and the shared
// compaction values removed.
class Ajustes : public ::testing::Test {
protected:
    explicit Ajustes(const char* subclave) : subclave_(subclave) {}
    void SetUp() override {
        fx::files::setProgramFolder(std::string(FXTEST_BUILD_DIR) + "/tests/eventsbin");
        const fx::settings::Key producto = fx::settings::Key::create(fx::settings::Scope::User, kProducto);
        producto.deleteSubKey(subclave_);
        for (const char* v : {"COMPACTAR", "HISTERESIS", "VERTRIFASICOS"})
            producto.deleteValue(v);
    }

private:
    const char* subclave_;
};

// What the fake plug-in `fichero` of the kit's folder saw, emptied.
inline RegistroFalso* falso(const char* fichero) {
    static std::vector<fx::loader::Library> libs;
    libs.push_back(fx::loader::Library::load(fichero));
    auto* f = libs.back().entry<DameRegistroFalso>("registroFalso");
    if (f == nullptr) return nullptr;
    *f() = RegistroFalso{};
    return f();
}

// An offscreen screenshot of the window, shown at 900 x 560, into the build's screenshots folder.
inline testing::AssertionResult foto(QWidget& ventana, const char* nombre) {
    ventana.resize(900, 560);
    ventana.show();
    if (!QTest::qWaitForWindowExposed(&ventana)) return testing::AssertionFailure() << "not exposed";
    const auto fotos = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(fotos);
    if (!ventana.grab().save(QString::fromStdString((fotos / nombre).string())))
        return testing::AssertionFailure() << "not saved";
    return testing::AssertionSuccess();
}

inline TTiempo t(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return TTiempo(y, m, d, h, mi, s, ms);
}

struct Listas {
    TValorMultiple Valores, Tiempos, Unidades, Nombres, Definiciones, Intervalos, TiemposRegistro, Etiquetas,
        Seleccion, Decimales;
    fx::graphs::ListasEventos listas() {
        return {&Valores,    &Tiempos,   &Unidades,  &Nombres,         &Definiciones,
                &Intervalos, &Etiquetas, &Seleccion, &TiemposRegistro, &Decimales};
    }
    void texto(TValorMultiple& l, const std::string& s) {
        l.EntrarValor(s.c_str(), 1, static_cast<int>(s.size()) + 1, 0x2000);
    }
    void dobles(TValorMultiple& l, const std::vector<double>& v) {
        l.EntrarValor(v.data(), 8, static_cast<int>(v.size()), 0x7000);
    }
    void tiempos(TValorMultiple& l, const std::vector<TTiempo>& v) {
        l.EntrarValor(v.data(), 14, static_cast<int>(v.size()), 1);
    }
    // Levels 110/90/10 % in the definition, the time step [s] in element 2.
    void definicion(int32_t paso_s = 0) {
        std::vector<int32_t> def(13, 0);
        def[2] = paso_s;
        def[6] = 100;
        def[7] = 900;
        def[8] = 1100;
        Definiciones.EntrarValor(def.data(), 4, 13, 0);
    }
};

// A chart window with its chart read back (the window's own constructors).
template <typename Base> class Lectora : public Base {
public:
    using Base::Base;

    int32_t h() { return this->DameHandleGrafica(); }
    int entero(int p) { return this->PEnget(h(), p); }
    template <typename T> std::vector<T> arreglo(int p) {
        const int n = this->PEvget(h(), p, nullptr, 0);
        std::vector<T> v(static_cast<size_t>(std::max(0, n)));
        if (n > 0) this->PEvget(h(), p, v.data(), n);
        return v;
    }
    // A text array's texts, each ended by a tab.
    std::string textos(int p) {
        const int n = this->PEvget(h(), p, nullptr, 0);
        std::string s(static_cast<size_t>(std::max(1, n)) * 256, '\0');
        this->PEvget(h(), p, s.data(), n);
        s.resize(s.find('\0'));
        return s;
    }
    std::string texto(int p) {
        char b[256] = {};
        this->PEszget(h(), p, b, sizeof b);
        return b;
    }
    std::string lectura(int serie, int punto) {
        this->PEnset(h(), fx::chart::kSerieCursor, serie);
        this->PEnset(h(), fx::chart::kPuntoCursor, punto);
        this->GestionarMensaje(fx::chart::kNotificaCursor);
        return textos(fx::chart::kAnotacionCursor);
    }
    QAction* accion(const char* n) { return this->template findChild<QAction*>(QLatin1String(n)); }
    void ir(int k) {
        this->intervalo = k;
        this->HabilitarIntervalos();
        this->Redibujar();
    }
    int intervalos() const { return this->numIntervalos; }
    int actual() const { return this->intervalo; }
    int32_t* a() { return this->Ajustes(); }
};

// A window of the sample family over the kit's lists.
template <typename Base> class Prueba : public Lectora<Base> {
public:
    explicit Prueba(Listas& l, DrivFlex* grafica = nullptr)
        : Lectora<Base>(nullptr, grafica, nullptr, l.listas(), nullptr, fxtest::muestras::textos()) {}

    // The readout's rows, each ended by a tab.
    int filasLectura() {
        const std::string l = this->textos(fx::chart::kAnotacionCursor);
        return static_cast<int>(std::count(l.begin(), l.end(), '\t'));
    }
};

} // namespace fxtest::muestras
