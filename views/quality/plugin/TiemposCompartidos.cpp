/*
 * Finds equal time stamp arrays among one driver's answers and lets them read a single block.
 * Anotar runs while the answers arrive: the first array of its kind is kept and later equal ones
 * are emptied but keep their place. Compartir runs once at the end, takes the kept value out of
 * its list and makes every noted place read it. Entries are remembered by list pointer and
 * position, so the lists must stay alive and in order between the two calls.
 */
#include "views/quality/plugin/TiemposCompartidos.h"

#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace {

// A list that hands one of its values out, keeping its place with an empty one.
class Lista : public TValorMultiple {
public:
    // The caller becomes the owner of the value. The empty TValor put in its place keeps the
    // positions of the others and leaves the list something of its own to delete.
    std::unique_ptr<TValor> Sacar(int i) {
        std::unique_ptr<TValor> v(Arrays[static_cast<std::size_t>(i)]);
        Arrays[static_cast<std::size_t>(i)] = new TValor();
        return v;
    }
};

// Returns the size in bytes of a well-formed, non-empty array of time stamps, and 0 for anything
// else, including a position out of range. It moves the list's current position as a side effect.
std::size_t bytesTiempos(TValorMultiple& lista, int posicion, const void** datos) {
    if (posicion < 0 || posicion >= lista.ObtNumArrays()) return 0;
    lista.Posicionar(posicion);
    int tamanyo = 0, numero = 0;
    const void* p = lista.DamePuntero(&tamanyo, &numero);
    const std::size_t bytes = lista.DameBytes();
    if (!p || lista.DameTipo() != TIPO_TIEMPO || tamanyo != static_cast<int>(sizeof(TTiempo)) || numero <= 0 ||
        bytes != std::size_t(numero) * sizeof(TTiempo))
        return 0;
    if (datos) *datos = p;
    return bytes;
}

} // namespace

void TiemposCompartidos::Anotar(DrivFlex* d, TValorMultiple& lista, int desde) {
    for (int posicion = std::max(desde, 0); posicion < lista.ObtNumArrays(); ++posicion)
        anotar(d, lista, posicion);
}

void TiemposCompartidos::anotar(DrivFlex* d, TValorMultiple& lista, int posicion) {
    const void* datos = nullptr;
    const std::size_t bytes = bytesTiempos(lista, posicion, &datos);
    if (bytes == 0) return;
    lista.Posicionar(posicion);
    const void* compartido = lista.BloqueCompartido();
    for (std::size_t g = 0; g < guardados_.size(); ++g) {
        const Guardado& x = guardados_[g];
        // The driver's answers that read one block already share it.
        if (compartido && x.driver == d && x.bytes == bytes &&
            bytesTiempos(*x.entrada.lista, x.entrada.posicion, nullptr) == bytes &&
            x.entrada.lista->BloqueCompartido() == compartido)
            return;
        const void* otros = nullptr;
        // Driver and size are compared first, so the byte comparison runs only on candidates that
        // can match.
        if (x.driver != d || x.bytes != bytes ||
            bytesTiempos(*x.entrada.lista, x.entrada.posicion, &otros) != bytes ||
            std::memcmp(otros, datos, bytes) != 0)
            continue;
        // The check of the kept entry may have moved the position of this same list, so it is set
        // again before the entry is emptied.
        lista.Posicionar(posicion);
        lista.ObtArray()->EntrarValor(nullptr, sizeof(TTiempo), 0, TIPO_TIEMPO);
        // Stores the index of the kept entry: with three equal answers the first becomes entry 0
        // of guardados_ and the other two are noted as repeats of 0.
        repetidos_.push_back({{&lista, posicion}, g});
        return;
    }
    guardados_.push_back({d, {&lista, posicion}, bytes});
}

void TiemposCompartidos::Compartir() {
    if (repetidos_.empty()) return;
    // The kept entries and their repeats, by list and position.
    std::map<TValorMultiple*, std::map<int, std::size_t>> porLista;
    // Kept entries that no repeat refers to stay untouched in their lists.
    std::vector<bool> usado(guardados_.size(), false);
    for (const Repetido& r : repetidos_) {
        if (bytesTiempos(*guardados_[r.guardado].entrada.lista, guardados_[r.guardado].entrada.posicion,
                         nullptr) != guardados_[r.guardado].bytes)
            continue; // the merge moved it: the repeat keeps its empty entry's place, as a value of no records
        porLista[r.entrada.lista][r.entrada.posicion] = r.guardado;
        usado[r.guardado] = true;
    }
    // Each kept entry's value becomes the block its readers hold; its place reads it as well.
    std::vector<std::shared_ptr<TValor>> fuentes(guardados_.size());
    Lista almacen;
    for (std::size_t g = 0; g < guardados_.size(); ++g) {
        if (!usado[g]) continue;
        const Entrada& e = guardados_[g].entrada;
        // Moving the value across avoids holding the stamps twice; if the list does not give it
        // up, a copy is made instead.
        if (almacen.TomarValor(*e.lista, e.posicion)) {
            fuentes[g] = std::shared_ptr<TValor>(almacen.Sacar(almacen.ObtNumArrays() - 1));
        } else {
            e.lista->Posicionar(e.posicion);
            fuentes[g] = std::make_shared<TValor>(*e.lista);
        }
        // The kept entry's own value may have been taken out, so its place joins the readers like
        // the repeats.
        porLista[e.lista][e.posicion] = g;
    }
    for (auto& [lista, entradas] : porLista)
        for (const auto& [posicion, g] : entradas) {
            const std::shared_ptr<TValor>& fuente = fuentes[g];
            if (!fuente) continue;
            int tamanyo = 0, numero = 0;
            fuente->DameTamanyo(&tamanyo, &numero);
            lista->Posicionar(posicion);
            // The pointer aims at the records but shares ownership of the whole TValor, so the
            // block lives until its last reader lets go.
            lista->ObtArray()->CompartirBloque(std::shared_ptr<const void>(fuente, fuente->DamePuntero()),
                                               fuente->DameBytes(), tamanyo, numero, fuente->DameTipo());
        }
}
