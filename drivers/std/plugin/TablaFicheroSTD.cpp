/*
 * Fills property pages in their constructors: one copies the variable names of a logical page, the
 * other offers two buttons.
 */
#include "drivers/std/plugin/TablaFicheroSTD.h"

#include "drivers/std/reader/textos.h"
#include "framework/values/TTablaLogica.h"
#include "platform/strings.h"

namespace fx::rekord {

namespace {
constexpr int kCategoriaAjustes = 5;
constexpr int kControlBoton = 3;
constexpr size_t kBufferTexto = 38; // the command page's texts are read into 38-character buffers
} // namespace

TablaFicheroSTD::TablaFicheroSTD(const TTablaLogica& tabla, int pagina) {
    const TPagina* p = tabla.ObtPagina(pagina);
    // Without a page for this number nothing is entered, and the object stays as the base class
    // created it.
    if (!p)
        return;
    EntrarPagina(p->Nombrepag ? p->Nombrepag->c_str() : "", p->NumVariables(), p->ValorPag);
    for (int j = 0; j < p->NumVariables(); ++j) {
        // A null variable still takes position j with an empty name, so property numbers stay
        // equal to variable numbers.
        const TVariable* v = p->ObtVariable(j);
        EntrarPropiedad(j, 1, 1, 0, v && v->Nombrevar ? v->Nombrevar->c_str() : "", 0, 0, 0, 0, nullptr);
    }
}

TablaComandosFicheroSTD::TablaComandosFicheroSTD() {
    const auto& t = textos();
    EntrarPagina(t.load(kTextoComandos, kBufferTexto).c_str(), 2, kCategoriaAjustes);
    EntrarPropiedad(kBotonAceptar, 1, 1, kControlBoton, t.load(kTextoAceptar, kBufferTexto).c_str(), 0, 0, 0, 0,
                    nullptr);
    EntrarPropiedad(kBotonCancelar, 1, 1, kControlBoton, t.load(kTextoCancelar, kBufferTexto).c_str(), 0, 0, 0, 0,
                    nullptr);
}

} // namespace fx::rekord
