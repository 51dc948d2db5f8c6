/*
 * Holds variable records in an owning list addressed by position, and splits a text line into its
 * two names. Inserting or deleting shifts the positions after it, so an index taken earlier may
 * then mean another record.
 */
#include "views/energy/CVarSel.h"

CVarSel::CVarSel(int fichero, int pagina, int propiedad, std::string nombreFichero, std::string nombrePagina,
                 std::string nombreVariable)
    : Fichero(fichero), Pagina(pagina), Propiedad(propiedad), NombreFichero(std::move(nombreFichero)),
      NombrePagina(std::move(nombrePagina)), NombreVariable(std::move(nombreVariable)) {}

CVarSel* CSeleccionadas::DameVariable(int i) const {
    if (i < 0 || i >= count()) return nullptr;
    return lista_[static_cast<size_t>(i)].get();
}

void CSeleccionadas::EntrarVariable(std::unique_ptr<CVarSel> v) {
    // The new record goes in front of its file's group, so entering A and then B of one file
    // leaves B, A.
    for (size_t i = 0; i < lista_.size(); ++i)
        if (lista_[i]->NombreFichero == v->NombreFichero && lista_[i]->Fichero == v->Fichero) {
            lista_.insert(lista_.begin() + static_cast<ptrdiff_t>(i), std::move(v));
            return;
        }
    lista_.push_back(std::move(v));
}

// Destroys the record too, so pointers to it from DameVariable end here.
void CSeleccionadas::BorrarVariable(int i) {
    if (i < 0 || i >= count()) return;
    lista_.erase(lista_.begin() + i);
}

// "P | V | W" gives "P" and "V | W"; without a separator the whole line is the page.
void PartirLinea(const std::string& linea, std::string* pagina, std::string* variable) {
    const size_t k = linea.find(" | ");
    if (k == std::string::npos) {
        *pagina = linea;
        variable->clear();
        return;
    }
    *pagina = linea.substr(0, k);
    *variable = linea.substr(k + 3);
}
