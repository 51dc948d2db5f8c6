/*
 * Loads one GGM file into a TFileGGM and presents it in two ways: as a table of one page with a
 * variable per field, and as whole columns that run through every record. LeerValores follows the
 * parser's current order, so sorting the parser changes the row order of the columns read
 * afterwards. EsNumerico decides between doubles and fixed-width text, and Unidad supplies the
 * unit written into some of those texts.
 */
#include "drivers/analyser/ggm/TFileGenGGM.h"

#include "drivers/analyser/ggm/TFileGGM.h"
#include "drivers/analyser/ggm/textos.h"
#include "framework/values/TTablaLogica.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <algorithm>
#include <vector>

namespace {

std::string texto(int id) { return fx::meterlog::textos().load(id, 38); }

double numero(const std::string& s) { return fx::numbers::leadingDouble(s); }

bool terminaEn(const std::string& s, char c) { return !s.empty() && s.back() == c; }

} // namespace

TFileGenGGM::TFileGenGGM(const std::string& ruta) : TFileGenFormato(std::make_unique<TFileGGM>(0, ruta)) {
    fichero_->CargarFichero(ruta);
    const std::string nombre = ruta + "-" + std::to_string(fichero_->DameTag());
    tabla.Create(1, TRegGGM::kCampos, nombre.c_str());
    TPagina pagina(TRegGGM::kCampos, 5, texto(30000).c_str());
    for (int v = 0; v < TRegGGM::kCampos; ++v) {
        pagina.ObtVariable(v)->ModNombrevar(texto(32000 + v).c_str());
        // Variables count from 0 and fields from 1: variable 0 is titled by text 32000 and holds
        // field 1.
        pagina.ObtVariable(v)->ValorVar = v + 1;
    }
    tabla.ModPagina(&pagina, 0);
}

TFileGenGGM::~TFileGenGGM() = default;

TFileMem* TFileGenGGM::ModFichero(TFileMem* fichero) {
    // When the caller passes back the parser already held, deleting it would leave fichero_ with a
    // dangling pointer.
    if (fichero != fichero_.get())
        delete fichero;
    return fichero_.get();
}

bool TFileGenGGM::EsNumerico(int campo) {
    return campo == 7 || campo == 9 || campo == 12 || campo == 18 || campo == 19 || campo == 20 || campo == 22;
}

std::string TFileGenGGM::Unidad(int registro, int campo) const {
    const std::string u = fichero_->DameTexto(registro, 10);
    // DameTexto gives a blank field as " "; this turns it into an empty unit. With "Wh" in field
    // 10, field 14 gets "KWh" and field 16 "Wh".
    const size_t i = u.find_first_not_of(' ');
    const std::string s = i == std::string::npos ? std::string() : u.substr(i);
    return campo == 11 || campo == 14 || campo == 15 ? "K" + s : s;
}

void TFileGenGGM::LeerValores(int, int f, TValorMultiple* resultado) {
    if (!resultado || f < 1 || f > TRegGGM::kCampos)
        return;
    const int n = fichero_->DameNumeroRegistros();
    if (EsNumerico(f)) {
        std::vector<double> v;
        v.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const std::string s = fichero_->DameTexto(i, f);
            // Every record must fill its slot to keep the rows aligned, so a text ending in '?' or
            // '-' is entered as -1.
            v.push_back(terminaEn(s, '?') || terminaEn(s, '-') ? -1.0 : numero(s));
        }
        // An empty vector may have a null data pointer; this gives a valid address to go with the
        // count of 0.
        static const double nada = 0;
        resultado->EntrarValor(v.empty() ? &nada : v.data(), 8, n, TIPO_DOBLE);
        return;
    }
    const char punto = fx::numbers::userDecimalSeparator();
    auto real = [&](double x) { return fx::numbers::formatGeneral(x, 15, punto); };
    std::string columna;
    columna.reserve(size_t(n) * kAnchoTexto + 1);
    for (int i = 0; i < n; ++i) {
        auto campo = [&](int k) { return fichero_->DameTexto(i, k); };
        const std::string s = campo(f);
        std::string x;
        switch (f) {
        // With 230 in field 6 and 110 in field 7 the text is "230/110".
        case 6: x = real(numero(s)) + "/" + real(numero(campo(7))); break;
        case 8: x = real(numero(s)) + "/5A"; break;
        case 10:
            x = texto(s.find("var") != std::string::npos || s.find("Var") != std::string::npos ? 32501 : 32500);
            break;
        case 11:
            x = " (" + Unidad(i, f) + "/" + texto(32012) + ") : " + real(numero(s)) + "/" + real(numero(campo(12)));
            break;
        // A stored -1 is shown as "?", just like a text that ends in '?'. The energy fields below
        // follow the same rule and then leave out the unit too.
        case 13: x = terminaEn(s, '?') || numero(s) == -1 ? "?" : real(numero(s)); break;
        case 14:
        case 15:
        case 16:
        case 17: x = terminaEn(s, '?') || numero(s) == -1 ? "?" : real(numero(s)) + " " + Unidad(i, f); break;
        default: x = s; break;
        }
        // Cuts or pads to the slot width, so record i starts at i * 51: record 2 at character 102.
        x.resize(kAnchoTexto, ' ');
        columna += x;
    }
    // A terminator follows the last slot, not counted.
    columna.push_back('\0');
    resultado->EntrarValor(columna.data(), 1, n * kAnchoTexto, TIPO_TEXTO);
}

void TFileGenGGM::LeerDefinicion(int, int, TValorMultiple* resultado) {
    if (!resultado)
        return;
    static const int32_t d[13] = {0, 0, -1, 0, 0, 0, 0, 0, 0, -1, 0, -1, -1};
    resultado->EntrarValor(d, 4, 13, TIPO_ENTERO);
}

void TFileGenGGM::LeerUnidades(int registro, int propiedad, TValorMultiple* resultado) {
    if (!resultado)
        return;
    const std::string s = Unidad(registro, propiedad);
    resultado->EntrarValor(s.c_str(), 1, int(s.size()), TIPO_TEXTO);
}

void TFileGenGGM::LeerTiempos(int, int, TValorMultiple* resultado) {
    if (!resultado)
        return;
    // At least one element is made so that data() has something to point at; the count passed on
    // is still 0 for no records.
    const std::vector<TTiempo> t(size_t(std::max(fichero_->DameNumeroRegistros(), 1)));
    resultado->EntrarValor(t.data(), 14, fichero_->DameNumeroRegistros(), TIPO_TIEMPO);
}

