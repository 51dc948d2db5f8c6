/*
 * Answers questions about the pages and variables of the logical table, and builds two of the
 * answers the formats share. Each lookup goes from page to variable and stops at the first one
 * missing, giving an empty string or -1 instead of failing. The table is only read here; the
 * format's constructor has to fill it first.
 */
#include "drivers/common/TFileGen.h"

#include "drivers/common/TFileMem.h"

#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"

#include <algorithm>
#include <vector>

TFileGen::~TFileGen() = default;

// ModFichero also brings a null pointer here, since its cast fails on null; deleting null does
// nothing.
void TFileGen::Descartar(TFileMem* fichero) { delete fichero; }

int TFileGen::DameNumeroPaginas() const { return tabla.NumPaginas; }

std::string TFileGen::DameNombrePagina(int pagina) const {
    const TPagina* p = tabla.ObtPagina(pagina);
    return p && p->Nombrepag ? *p->Nombrepag : std::string();
}

std::string TFileGen::DameNombreTabla() const { return tabla.Nomtabla.value_or(std::string()); }

int TFileGen::DameNumeroVariables(int pagina) const {
    const TPagina* p = tabla.ObtPagina(pagina);
    // -1 keeps a page that does not exist apart from one with 0 variables.
    return p ? p->NumVariables() : -1;
}

int TFileGen::DameNumeroTotalVariables() const { return tabla.ValorTabla; }

std::string TFileGen::DameNombreVariable(int pagina, int variable) const {
    const TPagina* p = tabla.ObtPagina(pagina);
    const TVariable* v = p ? p->ObtVariable(variable) : nullptr;
    return v && v->Nombrevar ? *v->Nombrevar : std::string();
}

int TFileGen::DameCodigoPagina(int pagina) const {
    const TPagina* p = tabla.ObtPagina(pagina);
    return p ? p->ValorPag : -1;
}

int TFileGen::DameCodigoVariable(int pagina, int variable) const {
    const TPagina* p = tabla.ObtPagina(pagina);
    const TVariable* v = p ? p->ObtVariable(variable) : nullptr;
    return v ? v->ValorVar : -1;
}

void TFileGen::EntrarInfoRegistros(int registros, TValorMultiple* resultado) {
    if (!resultado)
        return;
    // At least one byte is allocated so that data() has something to point to with 0 records; the
    // count passed on is still registros.
    const std::vector<uint8_t> ceros(static_cast<size_t>(std::max(registros, 1)), 0);
    resultado->EntrarValor(ceros.data(), 1, registros, TIPO_TEXTO);
}

std::string TFileGen::NombreSinCarpeta(const std::string& ruta) {
    // Either separator counts, whichever comes last: "a\b/c.dat" gives "c.dat", and a path ending
    // in a separator gives an empty name.
    const size_t barra = ruta.find_last_of("/\\");
    return barra == std::string::npos ? ruta : ruta.substr(barra + 1);
}

void TFileGen::EntrarNombreVariable(const std::string& ruta, int pagina, int variable,
                                    TValorMultiple* resultado) const {
    if (!resultado)
        return;
    const std::string s =
        NombreSinCarpeta(ruta) + " (" + DameNombrePagina(pagina) + ": " + DameNombreVariable(pagina, variable) + ")";
    resultado->EntrarValor(s.c_str(), 1, static_cast<int>(s.size()), TIPO_TEXTO);
}
