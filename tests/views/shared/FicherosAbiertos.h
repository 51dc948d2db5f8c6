#pragma once
// Open files for the tests of the view units and viewers: file drivers made up in the test (pages, variables,
// kind code, time stamps, nominal voltage) inside the real driver list, Folderscan.qlx of the program folder.

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TSYExcepcion.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "tests/framework/monitors/DriverContado.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace fxtest {

struct PaginaFalsa {
    std::string nombre;
    int categoria = 3;
    std::vector<std::string> variables;
};

// A file driver that answers its pages, the time stamps (10002) and the definition (10013) it was given.
class DriverFichero : public DriverContado {
public:
    DriverFichero(std::string nombre, int tipo,
                  std::vector<PaginaFalsa> paginas = {{"Voltage", 3, {"V1", "V2"}}})
        : DriverContado(tipo, nombre) {
        TipoObjeto = tipo;
        for (const PaginaFalsa& p : paginas) {
            Tabla t;
            t.EntrarPagina(p.nombre.c_str(), 0, p.categoria);
            for (size_t i = 0; i < p.variables.size(); ++i)
                t.EntrarPropiedad(static_cast<int>(i), 1, 1, 0, p.variables[i].c_str(), 0, 0, 0, 0, nullptr);
            AddTabla(&t);
        }
        for (int codigo : {10002, 10013}) {
            EntrarServicio(codigo, "", "", 1, 1);
            EntrarParametro(codigo, "Pagina", "", 0, 1);
            EntrarParametro(codigo, "Propiedad", "", 0, 1);
        }
    }

    // Answers of 10002: for page 0 (a value of another type when `pagina0EsTiempo` is false) and for page -1.
    std::vector<TTiempo> tiempos0;
    bool pagina0EsTiempo = true;
    std::vector<TTiempo> tiemposSinPagina;
    // Element 9 of the definition [0.1 V]; no definition when negative.
    int tension = 2300;
    // Pages that 10002 was asked for, in order.
    std::vector<int> paginasPedidas;

    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* r) override {
        const int pagina = (*comando)[0] ? static_cast<int>((*comando)[0]->DameDouble(0)) : 0;
        if (codigo == 10002) {
            paginasPedidas.push_back(pagina);
            const std::vector<TTiempo>& t = pagina == -1 ? tiemposSinPagina : tiempos0;
            if (pagina == 0 && !pagina0EsTiempo) {
                const double d = 1.5;
                r->EntrarValor(&d, 8, 1, 0x7000);
            } else {
                r->EntrarValor(t.data(), sizeof(TTiempo), static_cast<int>(t.size()), 1);
            }
        } else if (codigo == 10013 && tension >= 0) {
            std::vector<int32_t> def(13, 0);
            def[9] = tension;
            r->EntrarValor(def.data(), 4, 13, 0);
        }
        return 0;
    }
};

// A file driver that also answers the other data commands of the file drivers (10001, 10003, 10004, 10014,
// 10015, 10020, 10021, 10022, and 10002 and 10013 where given): for a command and page, the values it was given,
// appended as they stand. It counts the commands it is sent, and can reject one.
class DriverSeries : public DriverFichero {
public:
    DriverSeries(std::string nombre, int tipo,
                 std::vector<PaginaFalsa> paginas = {{"Voltage", 3, {"V1", "V2"}}})
        : DriverFichero(std::move(nombre), tipo, std::move(paginas)) {
        for (int codigo : {10001, 10003, 10004, 10014, 10015, 10021, 10022}) {
            EntrarServicio(codigo, "", "", 1, 1);
            EntrarParametro(codigo, "Pagina", "", 0, 1);
            EntrarParametro(codigo, "Propiedad", "", 0, 1);
        }
        EntrarServicio(10020, "", "", 1, 1);
    }

    // By command and page (10020: page 0).
    std::map<std::pair<int, int>, std::vector<TValor>> respuestas;
    std::map<int, int> enviados;
    // Every command with its first parameter, in the order sent.
    std::vector<std::pair<int, int>> orden;
    int rechazar = 0; // a command answered with the driver's exception

    int GestionarEncuesta(int codigo, Comando* comando, TValorMultiple* r) override {
        ++enviados[codigo];
        orden.push_back({codigo, (*comando)[0] ? static_cast<int>((*comando)[0]->DameDouble(0)) : 0});
        if (codigo == rechazar)
            TSYExcepcion::LanzarExcepcion("Fake.qlx", 9, "rejected", "GestionarEncuesta");
        const int pagina = (*comando)[0] ? static_cast<int>((*comando)[0]->DameDouble(0)) : 0;
        const auto it = respuestas.find({codigo, pagina});
        if (it == respuestas.end())
            return codigo == 10002 || codigo == 10013 ? DriverFichero::GestionarEncuesta(codigo, comando, r) : 0;
        for (const TValor& v : it->second) {
            int tamanyo = 0, numero = 0;
            v.DameTamanyo(&tamanyo, &numero);
            r->EntrarValor(v.DamePuntero(), tamanyo, numero, v.DameTipo());
        }
        return 0;
    }
};

inline TTiempo tiempo(int anyo, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0) {
    return TTiempo(anyo, mes, dia, hora, minuto, segundo, -1);
}

// The driver list of the program folder, with the main program's buttons; it holds the files it is given and
// deletes them with itself.
class ListaAbierta {
public:
    ListaAbierta() {
        fx::files::setProgramFolder(FXTEST_BIN_DIR);
        libreria_ = fx::loader::Library::load("Folderscan.qlx");
        EXPECT_TRUE(libreria_) << libreria_.status().message;
        auto fabrica = libreria_.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica);
        EXPECT_NE(fabrica, nullptr);
        if (!fabrica) return;
        lista_ = fabrica(nullptr, nullptr, nullptr);
        enviarEntero(305, 23);
    }
    ~ListaAbierta() {
        if (lista_ && lista_->DecRef()) delete lista_;
    }
    ListaAbierta(const ListaAbierta&) = delete;
    ListaAbierta& operator=(const ListaAbierta&) = delete;

    DrivFlex* get() const { return lista_; }

    // Opens a file: the list takes it (and makes it active) and becomes its only holder.
    template <class Driver> Driver* abrir(Driver* d) {
        TValor p;
        fx::enterObject(&p, d);
        Comando c(302);
        c.EntrarParam(&p);
        TValorMultiple r;
        lista_->ProgCom(&c, &r, 0, nullptr);
        d->DecRef();
        return d;
    }
    void activar(int posicion) { enviarEntero(300, posicion); }
    void cerrar(int posicion) { enviarEntero(301, posicion); }
    int activo() const {
        for (int i = 0; i < lista_->GetPropertyNumber(0); ++i)
            if (lista_->GetPropertyRange(0, i, nullptr, nullptr)) return i;
        return -1;
    }
    std::vector<std::string> nombres() const {
        std::vector<std::string> n;
        for (int i = 0; i < lista_->GetPropertyNumber(0); ++i)
            n.push_back(lista_->GetPropertyName(0, i));
        return n;
    }

private:
    void enviarEntero(int codigo, int32_t v) {
        const TValor p(&v, 4, 1, 0);
        Comando c(codigo);
        c.EntrarParam(&p);
        TValorMultiple r;
        lista_->ProgCom(&c, &r, 0, nullptr);
    }

    fx::loader::Library libreria_;
    DrivFlex* lista_ = nullptr;
};

// A recording opened by Rekord.qlx of the program folder (10000), named `nombre` as the main program names an
// opened file; the caller holds its one reference.
inline DrivFlex* rekord(const std::string& ruta, const std::string& nombre) {
    static fx::loader::Library lib = fx::loader::Library::load("Rekord.qlx");
    EXPECT_TRUE(lib) << lib.status().message;
    auto fabrica = lib.entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica);
    DrivFlex* d = fabrica(nullptr, nullptr, nullptr);
    const TValor t(ruta.c_str(), 1, static_cast<int>(ruta.size() + 1), TIPO_TEXTO);
    Comando c(10000);
    c.EntrarParam(&t);
    TValorMultiple r;
    d->ProgCom(&c, &r, 0, nullptr);
    d->SetAlias(nombre.c_str());
    return d;
}

} // namespace fxtest
