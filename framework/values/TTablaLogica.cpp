/*
 * Stores a table of pages held by value, where a page owns its variables as separate heap objects,
 * so copying a table or a page clones everything below it. Access by index goes through a range
 * check, and a bad index or a null pointer leaves the data alone. The int results are a constant 1
 * and do not tell whether anything was done. NumPaginas repeats the size of Paginas; Create,
 * AfegPagina and assignment keep the two in step.
 */
#include "framework/values/TTablaLogica.h"

#include <cstring>

namespace {

// A null text gives no name at all, which differs from an empty name: copyName writes a lone
// terminator for the empty one and leaves the buffer untouched when there is none.
std::optional<std::string> nameOf(const char* s) {
    if (!s)
        return std::nullopt;
    return std::string(s);
}

// Copies a name, cut to fit and terminated, when there is a name and room for it.
void copyName(const std::optional<std::string>& name, char* texto, std::size_t tamanyo) {
    if (!name || !texto || tamanyo == 0)
        return;
    // With 4 bytes of room a name of 6 characters gives n = 3, which leaves the last byte for the
    // terminator.
    const std::size_t n = name->size() < tamanyo ? name->size() : tamanyo - 1;
    std::memcpy(texto, name->data(), n);
    texto[n] = '\0';
}

bool within(int indice, std::size_t size) { return indice >= 0 && static_cast<std::size_t>(indice) < size; }

} // namespace

// TVariable

TVariable::TVariable(const char* nombre, int valor) : Nombrevar(nameOf(nombre)), ValorVar(valor) {}

void TVariable::ModNombrevar(const char* nombre) { Nombrevar = nameOf(nombre); }

int TVariable::ObtNombrevar(char* texto, std::size_t tamanyo) const {
    copyName(Nombrevar, texto, tamanyo);
    return 1;
}

// TPagina

TPagina::TPagina() = default;

TPagina::TPagina(int numVariables, int valor, const char* nombre) : ValorPag(valor), Nombrepag(nameOf(nombre)) {
    for (int i = 0; i < numVariables; ++i)
        Variables.push_back(std::make_unique<TVariable>());
}

TPagina::TPagina(const TPagina& otra) : ValorPag(otra.ValorPag), Nombrepag(otra.Nombrepag) {
    Variables.reserve(otra.Variables.size());
    // unique_ptr cannot be copied, so each variable is cloned and the two pages share nothing
    // afterwards.
    for (const auto& v : otra.Variables)
        Variables.push_back(std::make_unique<TVariable>(*v));
}

TPagina& TPagina::operator=(const TPagina& otra) {
    if (&otra == this)
        return *this;
    // The copy is complete before this page changes, so a failed allocation leaves it as it was.
    // The move then frees the old variables, and pointers to them die.
    TPagina copia(otra);
    *this = std::move(copia);
    return *this;
}

// noexcept lets std::vector move pages instead of copying them when AfegPagina makes it grow, so
// pointers to variables outlive that growth although pointers to pages do not.
TPagina::TPagina(TPagina&&) noexcept = default;
TPagina& TPagina::operator=(TPagina&&) noexcept = default;

TPagina::~TPagina() {
    while (!Variables.empty())
        Variables.pop_back();
}

TVariable* TPagina::ObtVariable(int indice) const {
    return within(indice, Variables.size()) ? Variables[static_cast<std::size_t>(indice)].get() : nullptr;
}

int TPagina::ObtVariable(int indice, TVariable* destino) const {
    if (const TVariable* v = ObtVariable(indice); v && destino && destino != v)
        *destino = *v;
    return 1;
}

int TPagina::ModVariable(const TVariable* origen, int indice) {
    if (TVariable* v = ObtVariable(indice); v && origen && origen != v)
        *v = *origen;
    return 1;
}

int TPagina::AfegVariable() {
    Variables.push_back(std::make_unique<TVariable>());
    return 1;
}

int TPagina::ModNombrepag(const char* nombre) {
    Nombrepag = nameOf(nombre);
    return 1;
}

// TTablaLogica

TTablaLogica::TTablaLogica() = default;

TTablaLogica::TTablaLogica(int numPaginas, int valor, const char* nombre) { Create(numPaginas, valor, nombre); }

TTablaLogica::TTablaLogica(const TTablaLogica& otra) = default;

TTablaLogica& TTablaLogica::operator=(const TTablaLogica& otra) {
    if (&otra == this)
        return *this;
    TTablaLogica copia(otra);
    // Moved member by member: the class has no move assignment, so assigning std::move(copia) as a
    // whole would call this same operator without end.
    NumPaginas = copia.NumPaginas;
    ValorTabla = copia.ValorTabla;
    Nomtabla = std::move(copia.Nomtabla);
    Paginas = std::move(copia.Paginas);
    return *this;
}

TTablaLogica::~TTablaLogica() {
    NumPaginas = 0;
    ValorTabla = 0;
}

int TTablaLogica::Create(int numPaginas, int valor, const char* nombre) {
    // Built before the old pages go, so a failed allocation here leaves the table unchanged. A
    // negative count gives no pages, and NumPaginas follows the vector rather than the argument.
    std::vector<TPagina> paginas(numPaginas > 0 ? static_cast<std::size_t>(numPaginas) : 0);
    Paginas = std::move(paginas);
    NumPaginas = static_cast<int>(Paginas.size());
    ValorTabla = valor;
    Nomtabla = nameOf(nombre);
    return 1;
}

int TTablaLogica::ModNomtabla(const char* nombre) {
    Nomtabla = nameOf(nombre);
    return 1;
}

int TTablaLogica::ObtNomtabla(char* texto, std::size_t tamanyo) const {
    copyName(Nomtabla, texto, tamanyo);
    return 1;
}

TPagina* TTablaLogica::ObtPagina(int indice) {
    // Both limits count because the fields are public: a lowered NumPaginas hides the last pages,
    // and a raised one still cannot reach past the vector.
    return within(indice, Paginas.size()) && indice < NumPaginas ? &Paginas[static_cast<std::size_t>(indice)]
                                                                 : nullptr;
}

const TPagina* TTablaLogica::ObtPagina(int indice) const {
    return within(indice, Paginas.size()) && indice < NumPaginas ? &Paginas[static_cast<std::size_t>(indice)]
                                                                 : nullptr;
}

int TTablaLogica::ObtPagina(int indice, TPagina* destino) const {
    if (const TPagina* p = ObtPagina(indice); p && destino)
        *destino = *p;
    return 1;
}

int TTablaLogica::ModPagina(const TPagina* origen, int indice) {
    if (TPagina* p = ObtPagina(indice); p && origen)
        *p = *origen;
    return 1;
}

int TTablaLogica::AfegPagina() {
    Paginas.emplace_back();
    NumPaginas = static_cast<int>(Paginas.size());
    return 1;
}
