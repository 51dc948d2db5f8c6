#include "views/quality/plugin/TiemposCompartidos.h"

#include "framework/values/TTiempo.h"
#include "framework/values/TValor.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace {

// A value that reads another's block, which lives while any of its readers does. A write through EntrarValor or
// DeleteAll gives it a block of its own first; nothing writes a study's stamps in place.
class TValorCompartido : public TValor {
public:
    explicit TValorCompartido(std::shared_ptr<TValor> fuente) : fuente_(std::move(fuente)) {
        int tamanyo = 0, numero = 0;
        fuente_->DameTamanyo(&tamanyo, &numero);
        Tipo = static_cast<uint16_t>(fuente_->DameTipo());
        Tamanyo = static_cast<uint8_t>(tamanyo);
        Numero = numero;
        Datos = fuente_->DamePuntero();
    }
    ~TValorCompartido() override {
        if (fuente_) Datos = nullptr; // the shared block is not this value's to free
    }
    std::size_t DameBytes() const override { return fuente_ ? fuente_->DameBytes() : TValor::DameBytes(); }
    double DameDouble(int posicion) const override {
        return fuente_ ? fuente_->DameDouble(posicion) : TValor::DameDouble(posicion);
    }
    void EntrarValor(const void* datos, int tamanyo, int numero, int tipo) override {
        const std::shared_ptr<TValor> viejo = soltar(); // the caller's bytes may be its block
        TValor::EntrarValor(datos, tamanyo, numero, tipo);
    }
    void EntrarValor(const void* datos, int tamanyo, int numero) override {
        EntrarValor(datos, tamanyo, numero, Tipo);
    }
    void DeleteAll() override {
        soltar();
        TValor::DeleteAll();
    }

private:
    std::shared_ptr<TValor> soltar() {
        if (fuente_) Datos = nullptr;
        return std::move(fuente_);
    }
    std::shared_ptr<TValor> fuente_;
};

// A list that takes a value of its own kind, and hands one of its values out.
class Lista : public TValorMultiple {
public:
    void Entrar(std::unique_ptr<TValor> v) {
        Arrays.push_back(v.release());
        ++NumArrays;
        ++Posicion;
    }
    std::unique_ptr<TValor> Sacar(int i) {
        std::unique_ptr<TValor> v(Arrays[static_cast<std::size_t>(i)]);
        Arrays[static_cast<std::size_t>(i)] = new TValor();
        return v;
    }
};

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
    for (std::size_t g = 0; g < guardados_.size(); ++g) {
        const Guardado& x = guardados_[g];
        const void* otros = nullptr;
        if (x.driver != d || x.bytes != bytes ||
            bytesTiempos(*x.entrada.lista, x.entrada.posicion, &otros) != bytes ||
            std::memcmp(otros, datos, bytes) != 0)
            continue;
        lista.Posicionar(posicion);
        lista.ObtArray()->EntrarValor(nullptr, sizeof(TTiempo), 0, TIPO_TIEMPO);
        repetidos_.push_back({{&lista, posicion}, g});
        return;
    }
    guardados_.push_back({d, {&lista, posicion}, bytes});
}

void TiemposCompartidos::Compartir() {
    if (repetidos_.empty()) return;
    // The kept entries and their repeats, by list and position.
    std::map<TValorMultiple*, std::map<int, std::size_t>> porLista;
    std::vector<bool> usado(guardados_.size(), false);
    for (const Repetido& r : repetidos_) {
        if (bytesTiempos(*guardados_[r.guardado].entrada.lista, guardados_[r.guardado].entrada.posicion,
                         nullptr) != guardados_[r.guardado].bytes)
            continue; // the merge moved it: the repeat keeps its empty entry's place, as a value of no records
        porLista[r.entrada.lista][r.entrada.posicion] = r.guardado;
        usado[r.guardado] = true;
    }
    std::vector<std::shared_ptr<TValor>> fuentes(guardados_.size());
    Lista almacen;
    for (std::size_t g = 0; g < guardados_.size(); ++g) {
        if (!usado[g]) continue;
        const Entrada& e = guardados_[g].entrada;
        almacen.TomarValor(*e.lista, e.posicion);
        fuentes[g] = std::shared_ptr<TValor>(almacen.Sacar(almacen.ObtNumArrays() - 1));
        porLista[e.lista][e.posicion] = g;
    }
    for (auto& [lista, entradas] : porLista) {
        Lista nueva;
        for (int i = 0; i < lista->ObtNumArrays(); ++i) {
            const auto it = entradas.find(i);
            if (it != entradas.end() && fuentes[it->second]) {
                nueva.Entrar(std::make_unique<TValorCompartido>(fuentes[it->second]));
            } else if (!nueva.TomarValor(*lista, i)) {
                lista->Posicionar(i);
                int tamanyo = 0, numero = 0;
                const void* datos = lista->DamePuntero(&tamanyo, &numero);
                nueva.EntrarValor(datos, tamanyo, numero, lista->DameTipo());
            }
        }
        lista->DeleteAll();
        lista->Tomar(nueva);
    }
}
