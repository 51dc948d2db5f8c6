/*
 * Keeps the accepted records of a file as places in its bytes, with the time word and information
 * byte of each in parallel vectors. Loading starts with Iniciar, which sets the start, step and
 * layout the rest relies on, then appends with Anyadir and may end in a reordering. Offsets stay
 * implicit until a record breaks the row, and from then on they are stored. Column reads decode
 * straight from the bytes, while Fijo builds lasting objects in blocks under a mutex, which a
 * reordering throws away.
 */
#include "drivers/std/reader/stdlista.h"

#include "drivers/common/filebytes.h"
#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/stdlayout.h"
#include "framework/values/TValor.h" // the "no value" answer

#include <algorithm>
#include <numeric>

namespace fx::stdfile {

ListaRegistros& ListaRegistros::operator=(ListaRegistros&& o) noexcept {
    if (this == &o)
        return *this;
    datos_ = o.datos_;
    bytes_ = o.bytes_;
    disposicion_ = o.disposicion_;
    primero_ = o.primero_;
    paso_ = o.paso_;
    n_ = o.n_;
    capacidad_ = o.capacidad_;
    explicita_ = o.explicita_;
    conExtras_ = o.conExtras_;
    mapeado_ = o.mapeado_;
    informacion_ = std::move(o.informacion_);
    desplazamientos_ = std::move(o.desplazamientos_);
    extras_ = std::move(o.extras_);
    tiempos_ = std::move(o.tiempos_);
    {
        // The mutexes stay with their lists and are locked together to avoid deadlock. Moving the
        // blocks keeps addresses handed out by the other list's Fijo valid, now owned here, while
        // this list's own earlier blocks are freed. The members above move without a lock, so no
        // other thread may be using either list.
        std::scoped_lock l(fijosMutex_, o.fijosMutex_);
        fijos_ = std::move(o.fijos_);
    }
    // The source is left as an empty list, with no pointer to bytes or layout it no longer stands
    // for.
    o.datos_ = nullptr;
    o.bytes_ = 0;
    o.disposicion_ = nullptr;
    o.n_ = o.capacidad_ = 0;
    o.explicita_ = o.conExtras_ = false;
    o.informacion_.clear();
    o.desplazamientos_.clear();
    o.extras_.clear();
    o.tiempos_.clear();
    o.fijos_.clear();
    return *this;
}

double ListaRegistros::DameDouble(size_t i, int indice) const {
    if (indice < 0 || static_cast<size_t>(indice) >= disposicion_->campos.size())
        return VALOR_INEXISTENTE;
    // Only the value index is checked; i must be below size().
    return numeroCampo(disposicion_->campos[static_cast<size_t>(indice)], datos_ + desplazamiento(i));
}

void ListaRegistros::LeerColumna(int indice, std::span<double> destino, size_t desde) const {
    // The inner minimum keeps the unsigned subtraction from wrapping: with 10 records and desde
    // 12, n is 0. Places of destino past n are left untouched.
    const size_t n = std::min(n_ - std::min(n_, desde), destino.size());
    if (indice < 0 || static_cast<size_t>(indice) >= disposicion_->campos.size()) {
        std::fill_n(destino.begin(), n, VALOR_INEXISTENTE);
        return;
    }
    const Campo& c = disposicion_->campos[static_cast<size_t>(indice)];
    // The field's class chosen once for the whole column; a mapped file's records lying one after another are
    // read a block at a time, brought in whole and let go behind.
    const size_t bloque = mapeado_ && !explicita_ ? std::max<size_t>(1, (size_t(2) << 20) / paso_) : n;
    // For a mapped list in a row, a block is 2 MiB of records, 10485 of them at 200 bytes, and at
    // least one. Otherwise bloque equals n and the loop runs once, without page calls.
    for (size_t b = 0; b < n; b += bloque) {
        const size_t m = std::min(bloque, n - b);
        const uint8_t* inicio = datos_ + desplazamiento(desde + b);
        if (bloque < n)
            fx::filebase::fetchPages(inicio, m * paso_);
        std::span<double> parte = destino.subspan(b, m);
        auto columna = [&](const auto& leer) {
            for (size_t i = 0; i < m; ++i)
                parte[i] = leer(datos_ + desplazamiento(desde + b + i) + c.offset);
        };
        // These four cases repeat the readings of numeroCampo without its switch per record, so
        // the two must change together.
        switch (c.clase) {
        case Clase::Entero: columna([](const uint8_t* p) { return double(static_cast<int32_t>(be32(p))); }); break;
        case Clase::EnteroSinSigno: columna([](const uint8_t* p) { return double(be32(p)); }); break;
        case Clase::Corto: columna([](const uint8_t* p) { return double(static_cast<int16_t>(be16(p))); }); break;
        case Clase::CortoSinSigno: columna([](const uint8_t* p) { return double(be16(p)); }); break;
        default:
            for (size_t i = 0; i < m; ++i)
                parte[i] = numeroCampo(c, datos_ + desplazamiento(desde + b + i));
            break;
        }
        if (bloque < n)
            fx::filebase::releasePages(inicio, m * paso_);
    }
}

// The record number is ignored because the layout is shared by the whole list.
bool ListaRegistros::TieneValor(size_t, int indice) const {
    return indice >= 0 && static_cast<size_t>(indice) < disposicion_->campos.size() &&
           !sinValor(disposicion_->campos[static_cast<size_t>(indice)].clase);
}

const TRegSTD* ListaRegistros::Fijo(size_t i) const {
    if (i >= n_)
        return nullptr;
    // The method is const but fills a cache, so concurrent first calls have to be serialised.
    std::lock_guard<std::mutex> l(fijosMutex_);
    const size_t b = i / kBloqueFijos;
    // Sized for the complete list: 2500 records need 3 blocks. The vector holds pointers, so
    // resizing it does not move the records.
    if (fijos_.size() <= b)
        fijos_.resize((n_ + kBloqueFijos - 1) / kBloqueFijos);
    if (!fijos_[b]) {
        const size_t desde = b * kBloqueFijos, hasta = std::min(n_, desde + kBloqueFijos);
        // The last block is cut to the records present, 452 of 2500 in the third. Appending does
        // not rebuild it, so the list must be complete before the first call.
        fijos_[b] = std::make_unique<TRegSTD[]>(hasta - desde);
        for (size_t k = desde; k < hasta; ++k)
            fijos_[b][k - desde] = (*this)[k];
    }
    return &fijos_[b][i % kBloqueFijos];
}

void ListaRegistros::SoltarPaginas() const {
    if (mapeado_ && datos_)
        fx::filebase::releasePages(datos_, bytes_);
}

void ListaRegistros::SoltarRegistros(size_t desde, size_t n) const {
    // Testing desde < n_ first keeps n_ - desde from wrapping, and the minimum stops the range at
    // the last record.
    if (mapeado_ && datos_ && !explicita_ && desde < n_)
        fx::filebase::releasePages(datos_ + desplazamiento(desde), std::min(n, n_ - desde) * paso_);
}

void ListaRegistros::Iniciar(std::span<const uint8_t> fichero, size_t primero, size_t paso,
                             const Disposicion* disposicion, size_t capacidad) {
    *this = ListaRegistros();
    datos_ = fichero.data();
    bytes_ = fichero.size();
    primero_ = primero;
    paso_ = paso;
    disposicion_ = disposicion;
    capacidad_ = capacidad;
    tiempos_.reserve(capacidad);
    informacion_.reserve(capacidad);
}

void ListaRegistros::hacerExplicita() {
    // Offsets for a list that so far lay in a row; reserved whole, so that a long file never regrows them (a
    // regrowth holds both copies at once). A record shorter than an offset reserves no more than its bytes.
    desplazamientos_.reserve(std::max(n_ + 1, std::min(capacidad_, capacidad_ * paso_ / sizeof(uint64_t) + 1)));
    for (size_t i = 0; i < n_; ++i)
        desplazamientos_.push_back(primero_ + i * paso_);
    explicita_ = true;
}

void ListaRegistros::Anyadir(size_t desplazamiento, uint32_t tiempo, uint8_t informacion, uint32_t extra) {
    // With primero_ 512, paso_ 200 and 3 records kept, the next is expected at 1112; if the record
    // there was refused and 1312 comes instead, offsets are stored from now on.
    if (!explicita_ && desplazamiento != primero_ + n_ * paso_)
        hacerExplicita();
    if (extra != 0 && !conExtras_) {
        // The records after one with an extra block no longer lie in a row.
        if (!explicita_)
            hacerExplicita();
        extras_.reserve(desplazamientos_.capacity());
        // Zeros for the records already kept, so that extras_ lines up with the other vectors.
        extras_.assign(n_, 0);
        conExtras_ = true;
    }
    if (explicita_)
        desplazamientos_.push_back(desplazamiento);
    if (conExtras_)
        extras_.push_back(extra);
    tiempos_.push_back(tiempo);
    informacion_.push_back(informacion);
    ++n_;
}

void ListaRegistros::OrdenarPorTiempo() {
    // Sorting positions rather than records lets one order be applied to all the parallel vectors.
    std::vector<size_t> orden(n_);
    std::iota(orden.begin(), orden.end(), size_t(0));
    std::stable_sort(orden.begin(), orden.end(), [this](size_t a, size_t b) { return DameTiempo(a) < DameTiempo(b); });
    Reordenar(orden);
}

namespace {
template <class T> void permutar(std::vector<T>& v, std::span<const size_t> orden) {
    // An empty vector must stay empty, as operator[] takes an empty extras_ to mean no extra
    // blocks.
    if (v.empty())
        return;
    std::vector<T> nuevo;
    nuevo.reserve(v.size());
    for (size_t i : orden)
        nuevo.push_back(v[i]);
    v.swap(nuevo);
}
} // namespace

void ListaRegistros::Reordenar(std::span<const size_t> orden) {
    // An order of the wrong length leaves the list as it was.
    if (orden.size() != n_)
        return;
    // An order that changes nothing returns early, so a list in a row keeps its implicit offsets.
    bool igual = true;
    for (size_t i = 0; i < n_ && igual; ++i)
        igual = orden[i] == i;
    if (igual)
        return;
    if (!explicita_)
        hacerExplicita();
    permutar(desplazamientos_, orden);
    permutar(informacion_, orden);
    permutar(extras_, orden);
    permutar(tiempos_, orden);
    std::lock_guard<std::mutex> l(fijosMutex_);
    // The blocks hold records in the old order; freeing them ends the life of pointers obtained
    // from Fijo.
    fijos_.clear();
}

} // namespace fx::stdfile
