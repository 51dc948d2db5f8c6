#pragma once
// The kept records of a loaded STD file. Every record of a file has the header's size and layout, so a record is
// known by where it lies in the file's bytes. While the kept records lie one after another, as a recording does,
// that place is worked out from the record's number and only the time word and the information byte are kept per
// record (5 bytes against a record of some 200; the times apart, as the time order, the log and the time series
// walk them all); a file with refused, reordered or extra-block records keeps each record's offset besides. A record (TRegSTD) is a view built when it is asked for.

#include "drivers/std/reader/TRegSTD.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace fx::stdfile {

struct Disposicion;

class ListaRegistros {
public:
    class Iterador {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TRegSTD;
        using difference_type = std::ptrdiff_t;
        using reference = TRegSTD;
        using pointer = void;
        Iterador() = default;
        Iterador(const ListaRegistros* lista, size_t i) : lista_(lista), i_(i) {}
        TRegSTD operator*() const { return (*lista_)[i_]; }
        Iterador& operator++() {
            ++i_;
            return *this;
        }
        Iterador operator++(int) {
            Iterador antes = *this;
            ++i_;
            return antes;
        }
        bool operator==(const Iterador& o) const { return i_ == o.i_; }
        bool operator!=(const Iterador& o) const { return i_ != o.i_; }

    private:
        const ListaRegistros* lista_ = nullptr;
        size_t i_ = 0;
    };

    ListaRegistros() = default;
    ListaRegistros(ListaRegistros&& o) noexcept { *this = std::move(o); }
    ListaRegistros& operator=(ListaRegistros&& o) noexcept;

    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    // Record i (i below size()).
    TRegSTD operator[](size_t i) const {
        return TRegSTD(datos_ + desplazamiento(i), disposicion_, tiempos_[i], informacion_[i],
                       extras_.empty() ? 0 : extras_[i]);
    }
    TRegSTD front() const { return (*this)[0]; }
    TRegSTD back() const { return (*this)[n_ - 1]; }
    Iterador begin() const { return Iterador(this, 0); }
    Iterador end() const { return Iterador(this, n_); }

    uint32_t DameTiempo(size_t i) const { return tiempos_[i]; }
    // Value `indice` of record i as TRegSTD::DameDouble and TieneValor read it, without building the record: the
    // reads of a whole series.
    double DameDouble(size_t i, int indice) const;
    bool TieneValor(size_t i, int indice) const;
    // DameDouble(desde + i, indice) of the records from `desde` on, into destino[i] (as many as fit).
    void LeerColumna(int indice, std::span<double> destino, size_t desde = 0) const;
    uint8_t DameInformacion(size_t i) const { return informacion_[i]; }
    // Record i as an object that stays where it is until the list changes: for callers that hold records by
    // address. Built in blocks on first use; the reader's own paths take views and build none of these.
    const TRegSTD* Fijo(size_t i) const;
    // Whether each record's offset is kept (else worked out from its number).
    bool ConDesplazamientos() const { return explicita_; }

    // ---- The loader ----
    // Records of `paso` bytes from offset `primero` of `fichero`, following `disposicion` (which, with the bytes,
    // must outlive the list); room for `capacidad` records.
    void Iniciar(std::span<const uint8_t> fichero, size_t primero, size_t paso, const Disposicion* disposicion,
                 size_t capacidad);
    // The record at `desplazamiento` with its time word, followed by an extra block of `extra` bytes.
    void Anyadir(size_t desplazamiento, uint32_t tiempo, uint8_t informacion, uint32_t extra);
    // By time word, records of one time word kept in their order.
    void OrdenarPorTiempo();
    // Record i becomes the record that was at orden[i] (a permutation of 0 .. size() - 1).
    void Reordenar(std::span<const size_t> orden);
    // Before any record is held by address (Fijo).
    void ModTiempo(size_t i, uint32_t tiempo) { tiempos_[i] = tiempo; }
    // The bytes are a read-only mapping of the file (filebase::Bytes::fromFile): a whole column's read lets the
    // pages go behind it.
    void DeFichero(bool mapeado) { mapeado_ = mapeado; }
    // The pages of such a mapping that reads record by record brought in go (they are the file's again), so that
    // the series read from it do not keep the file in memory beside them.
    void SoltarPaginas() const;
    // The same for the pages of records desde .. desde + n - 1, where the records lie in a row.
    void SoltarRegistros(size_t desde, size_t n) const;

private:
    size_t desplazamiento(size_t i) const { return explicita_ ? size_t(desplazamientos_[i]) : primero_ + i * paso_; }
    void hacerExplicita();

    const uint8_t* datos_ = nullptr;
    size_t bytes_ = 0; // of the file at datos_
    const Disposicion* disposicion_ = nullptr;
    size_t primero_ = 0;
    size_t paso_ = 0;
    size_t n_ = 0;
    size_t capacidad_ = 0;
    bool explicita_ = false;
    bool conExtras_ = false;
    bool mapeado_ = false;
    std::vector<uint32_t> tiempos_;
    std::vector<uint8_t> informacion_;
    std::vector<uint64_t> desplazamientos_; // only once the records stop lying one after another
    std::vector<uint32_t> extras_;          // only once a record has an extra block

    static constexpr size_t kBloqueFijos = 1024;
    mutable std::mutex fijosMutex_;
    mutable std::vector<std::unique_ptr<TRegSTD[]>> fijos_;
};

} // namespace fx::stdfile
