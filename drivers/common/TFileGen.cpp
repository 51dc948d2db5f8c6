#include "drivers/common/TFileGen.h"

TFileGen::~TFileGen() = default;

int TFileGen::DameNumeroPaginas() const { return tabla.NumPaginas; }

std::string TFileGen::DameNombrePagina(int pagina) const {
    const TPagina* p = tabla.ObtPagina(pagina);
    return p && p->Nombrepag ? *p->Nombrepag : std::string();
}

std::string TFileGen::DameNombreTabla() const { return tabla.Nomtabla.value_or(std::string()); }

int TFileGen::DameNumeroVariables(int pagina) const {
    const TPagina* p = tabla.ObtPagina(pagina);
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
