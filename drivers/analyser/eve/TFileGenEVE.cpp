/*
 * Loads an event log in the constructor and publishes it as a logical table of one page with two
 * variables. The Leer methods then copy from the parsed file into the caller's TValorMultiple:
 * texts and times both follow record order, so entry i of one belongs to entry i of the other.
 */
#include "drivers/analyser/eve/TFileGenEVE.h"

#include "drivers/analyser/eve/TFileEVE.h"
#include "drivers/analyser/eve/textos.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>
#include <vector>

TFileGenEVE::TFileGenEVE(const std::string& ruta) : TFileGenFormato(std::make_unique<TFileEVE>(0, ruta)) {
    // Loaded before the table is built, so a file that fails leaves by exception with no table
    // made.
    fichero_->CargarFichero(ruta);
    const auto& t = fx::incidex::textos();
    const std::string nombre = ruta + "-" + std::to_string(fichero_->DameTag());
    tabla.Create(1, 1, nombre.c_str());
    TPagina pagina(1, 5, t.load(30000, 59).c_str());
    pagina.AfegVariable();
    pagina.ObtVariable(0)->ModNombrevar(t.load(31000, 59).c_str());
    pagina.ObtVariable(0)->ValorVar = 1;
    pagina.ObtVariable(1)->ValorVar = 0;
    tabla.ModPagina(&pagina, 0);
}

TFileGenEVE::~TFileGenEVE() = default;

void TFileGenEVE::LeerValores(int, int, TValorMultiple* resultado) {
    const int n = fichero_->DameNumeroRegistros();
    if (!resultado || n == 0)
        return;
    std::vector<char> bloque(size_t(n) * kAnchoEvento, 0);
    for (int i = 0; i < n; ++i) {
        const std::string& s = fichero_->DameTextoEvento(i);
        // Slot i starts at i x 101, so record 2 is at 202. At most 97 bytes are copied, which
        // leaves at least four zeros to end the text.
        std::memcpy(bloque.data() + size_t(i) * kAnchoEvento, s.data(), std::min<size_t>(s.size(), 97));
    }
    resultado->EntrarValor(bloque.data(), 1, int(bloque.size()), TIPO_TEXTO);
}

void TFileGenEVE::LeerDefinicion(int, int, TValorMultiple* resultado) {
    if (!resultado)
        return;
    static const int32_t d[13] = {0, 8, -1, 0, 0, 0, 0, 0, 0, -1, 0, -1, -1};
    resultado->EntrarValor(d, 4, 13, TIPO_ENTERO);
}

void TFileGenEVE::LeerTiempos(int, int, TValorMultiple* resultado) {
    if (!resultado)
        return;
    // Without a header the year is the one a default TCabEVE gives, 92 + 1900.
    const int anyo = fichero_->DameCabecera() ? fichero_->DameCabecera()->DameAnyoBase() : 1992;
    std::vector<TTiempo> t;
    t.reserve(fichero_->DameRegistros().size());
    for (const auto& r : fichero_->DameRegistros()) {
        t.emplace_back();
        t.back().DescomprimirFormatoZ(r.Tiempo, anyo);
    }
    static const TTiempo nada;
    // An empty vector may have a null data(), so a valid object is passed along with the count of
    // 0.
    resultado->EntrarValor(t.empty() ? &nada : t.data(), 14, int(t.size()), TIPO_TIEMPO);
}

void TFileGenEVE::LeerCabecera(TValorMultiple* resultado) const { fichero_->LeerCabecera(resultado); }
