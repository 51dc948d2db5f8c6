#pragma once
// A plug-in object with settings pages, as a view object offers them to the configuration viewer: pages built
// from the framework's own Tabla, values kept per page and property, every write recorded.

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Option.h"
#include "tests/framework/monitors/DriverContado.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fxtest {

struct Pagina {
    std::string nombre;
    int categoria;
    struct Propiedad {
        Propiedad(std::string n, int a = 1, int c = 0, std::vector<std::string> o = {})
            : nombre(std::move(n)), acceso(a), control(c), opciones(std::move(o)) {}
        std::string nombre;
        int acceso;
        int control;
        std::vector<std::string> opciones; // none: a text field
    };
    std::vector<Propiedad> propiedades;
};

class ObjetoAjustes : public DriverContado {
public:
    struct Escritura {
        int pagina;
        int propiedad;
        std::string texto; // the text form
        int valor;         // the integer form (-1 for a text)
        bool operator==(const Escritura&) const = default;
    };

    // `botones`: the command page (none: no command table); `cierran`: what each button answers.
    ObjetoAjustes(int id, const std::vector<Pagina>& paginas, const std::vector<std::string>& botones = {},
                  std::vector<int> cierran = {})
        : DriverContado(id), cierran_(std::move(cierran)) {
        for (const Pagina& p : paginas) {
            Tabla t;
            t.EntrarPagina(p.nombre.c_str(), 0, p.categoria);
            for (size_t i = 0; i < p.propiedades.size(); ++i) {
                const auto& q = p.propiedades[i];
                std::vector<Option> opciones(q.opciones.size());
                for (size_t k = 0; k < q.opciones.size(); ++k) {
                    std::strncpy(opciones[k].Texto, q.opciones[k].c_str(), sizeof opciones[k].Texto - 1);
                    opciones[k].Texto[sizeof opciones[k].Texto - 1] = 0;
                    opciones[k].Valor = static_cast<int32_t>(k);
                }
                t.EntrarPropiedad(static_cast<int>(i), 1, q.acceso, q.control, q.nombre.c_str(), 0, 0, 0,
                                  static_cast<int>(opciones.size()), opciones.data());
            }
            AddTabla(&t);
        }
        if (!botones.empty()) {
            comandos_.EntrarPagina("Commands", 0, 5);
            for (size_t i = 0; i < botones.size(); ++i)
                comandos_.EntrarPropiedad(static_cast<int>(i), 1, 1, 3, botones[i].c_str(), 0, 0, 0, 0,
                                          nullptr);
            TablaComandos = &comandos_;
        }
    }

    std::map<std::pair<int, int>, std::string> textos;
    std::map<std::pair<int, int>, int> valores;
    std::vector<Escritura> escrituras;
    std::map<int, int> nombresPedidos; // GetPageName calls by page: how often a page was built
    std::vector<int> botonesPulsados;
    // Runs on every text write, to normalise the value as an object would.
    std::function<std::string(const std::string&)> normalizar;
    // A getter that fails, to see the viewer stop and show it.
    std::function<void(int pagina, int propiedad)> alLeerOpcion;

    std::string GetPageName(int pagina) override {
        ++nombresPedidos[pagina];
        return DrivFlex::GetPageName(pagina);
    }
    std::string GetPropertyOption(int pagina, int propiedad, int opcion) override {
        if (alLeerOpcion) alLeerOpcion(pagina, propiedad);
        return DrivFlex::GetPropertyOption(pagina, propiedad, opcion);
    }
    int SetProperty(int pagina, int propiedad, const char* texto) override {
        escrituras.push_back({pagina, propiedad, texto, -1});
        textos[{pagina, propiedad}] = normalizar ? normalizar(texto) : std::string(texto);
        return 0;
    }
    int GetProperty(int pagina, int propiedad, std::string* texto) override {
        *texto = textos[{pagina, propiedad}];
        return 0;
    }
    int SetProperty(int pagina, int propiedad, int valor) override {
        escrituras.push_back({pagina, propiedad, {}, valor});
        valores[{pagina, propiedad}] = valor;
        return 0;
    }
    int GetProperty(int pagina, int propiedad, int* valor) override {
        if (pagina < 0) {
            botonesPulsados.push_back(propiedad);
            *valor = propiedad < static_cast<int>(cierran_.size()) ? cierran_[propiedad] : 0;
            return 0;
        }
        *valor = valores[{pagina, propiedad}];
        return 0;
    }

private:
    Tabla comandos_;
    std::vector<int> cierran_;
};

} // namespace fxtest
