/*
 * Builds STD recordings in memory, loads them through the generator under test and takes apart the
 * results it appends. A test describes a file with the fixture functions, `generar` writes it to
 * disk and constructs a generator from it, and `celda` turns a catalogue position into the page
 * and variable that the read functions expect. The functions that inspect a result first move its
 * cursor to the value asked for, so each call changes the position held in that result.
 */
#include "tests/drivers/std/names/namestest.h"

#include "platform/settings.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace namestest {

fxfix::StdFile fichero(std::vector<fxfix::HeaderValue> cabecera, const std::vector<int>& codigos,
                       int registros, int valor) {
    fxfix::StdFile f;
    f.header = {{fxfix::desc(fxfix::U16, 300), 2000}};
    f.header.insert(f.header.end(), cabecera.begin(), cabecera.end());
    // Code 313 stays at index 0, so the value of codigos[n] sits at values[n + 1]; tests that
    // overwrite single values count on this.
    f.variables = {fxfix::desc(fxfix::U32, 313)};
    for (int c : codigos)
        f.variables.push_back(fxfix::desc(fxfix::S16, c));
    for (int i = 0; i < registros; ++i) {
        // Six records make an hour: i = 7 gives 01:10. The day stays 1, so at most 144 records
        // keep a valid hour.
        std::vector<fxfix::Value> v = {tw(2023, 5, 1, i / 6, i % 6 * 10, 0)};
        v.insert(v.end(), codigos.size(), fxfix::Value(valor));
        f.records.emplace_back(std::move(v));
    }
    return f;
}

fxfix::StdFile ficheroEventos() {
    using fxfix::desc;
    fxfix::StdFile f;
    f.header = {{desc(fxfix::U16, 300), 2000},
                cab(338, 100),
                cab(340, 900),
                cab(341, 50),
                cab(386, 230),
                cab(387, 230),
                cab(388, 230),
                cab(489, 1),
                cab(301, 2300),
                cab(492, -1)};
    f.variables = {desc(fxfix::U32, 313), desc(fxfix::U16, 342), desc(fxfix::U16, 343), desc(fxfix::U16, 344),
                   desc(fxfix::U16, 345), desc(fxfix::U16, 346), desc(fxfix::U16, 347), desc(fxfix::U16, 348),
                   desc(fxfix::U16, 362), desc(fxfix::U16, 4),   desc(fxfix::U16, 896)};
    // Groups: a word of kind (bits 14-15) and count, the samples; the block ends with 4 bytes of no group.
    const fxfix::Bytes despues = {0x40, 0x03, 0, 100, 0, 200, 1, 44, 0, 0, 0, 0};
    // In `antes` 0x0002 is kind 0 with two samples, 5 and 6; in `despues` 0x4003 is kind 1 with
    // three, the last being 1 x 256 + 44 = 300.
    const fxfix::Bytes antes = {0x00, 0x02, 0, 5, 0, 6, 0, 0, 0, 0};
    // The last value, code 896, is the length in bytes of the extra block; taking it from the
    // vector keeps both equal when samples are added.
    f.records.push_back(fxfix::Record({tw(2023, 5, 1, 0, 0, 0), 0x0001, 500, 10, 240, 115, 207, 230, 25, 2300,
                                       int(despues.size())})
                            .withExtra(despues));
    f.records.push_back(fxfix::Record({tw(2023, 5, 1, 0, 10, 0), 0x1002, 500, 10, 253, 220, 240, 230, 25,
                                       2301, int(antes.size())})
                            .withExtra(antes));
    return f;
}

fxfix::StdFile ficheroFugas(std::vector<fxfix::HeaderValue> cabecera) {
    fxfix::StdFile f = fichero(std::move(cabecera), {343}, 2, 500);
    f.variables.push_back(fxfix::arrayDesc(fxfix::WORDS, 3, 154));
    f.variables.push_back(fxfix::arrayDesc(fxfix::WORDS, 3, 155));
    for (auto& r : f.records) {
        r.values.push_back(fxfix::Words{1, 2, 3, 4});
        r.values.push_back(fxfix::Words{5, 6, 7, 8});
    }
    return f;
}

fxfix::HeaderValue cab(int codigo, int valor) {
    return {fxfix::desc(fxfix::S16, codigo), valor};
}

std::unique_ptr<TFileGenSTD> generar(const fxfix::StdFile& f, const std::string& nombre) {
    // `dir` goes out of scope on return, so the generator must have read what it needs in its
    // constructor and nothing later may count on the file.
    fxtest::TempDir dir;
    const std::string ruta = (dir / nombre).string();
    fxtest::writeFile(ruta, fxfix::build(f));
    return std::make_unique<TFileGenSTD>(ruta);
}

Celda celda(const TFileGenSTD& g, int categoria, int posicion) {
    return {g.DamePagina(categoria), g.DameVariable(categoria, posicion)};
}

namespace {
template <class T> std::vector<T> elementos(TValorMultiple& r, int i) {
    // An index that does not exist leaves the cursor elsewhere, which the DondeEstoy check below
    // turns into an empty vector instead of another value's data.
    r.Posicionar(i);
    std::vector<T> v;
    int tamanyo = 0, numero = 0;
    r.DameTamanyo(&tamanyo, &numero);
    const auto* p = static_cast<const uint8_t*>(r.DamePuntero());
    if (!p || r.DondeEstoy() != i) return v;
    EXPECT_EQ(size_t(tamanyo), sizeof(T) == 1 ? 1 : sizeof(T));
    // The smaller of the declared and the held bytes limits the copy, so a count that is too high
    // cannot read past the buffer.
    v.resize(std::min(size_t(tamanyo) * size_t(numero), r.DameBytes()) / sizeof(T));
    std::memcpy(v.data(), p, v.size() * sizeof(T));
    return v;
}
} // namespace

std::string texto(TValorMultiple& r, int i) {
    const auto b = elementos<char>(r, i);
    return std::string(b.begin(), b.end());
}
std::vector<int32_t> enteros(TValorMultiple& r, int i) {
    return elementos<int32_t>(r, i);
}
std::vector<double> dobles(TValorMultiple& r, int i) {
    return elementos<double>(r, i);
}
std::vector<TTiempo> tiempos(TValorMultiple& r, int i) {
    return elementos<TTiempo>(r, i);
}

int tipo(TValorMultiple& r, int i) {
    r.Posicionar(i);
    return r.DondeEstoy() == i ? r.DameTipo() : -1;
}

std::vector<uint8_t> crudo(TValorMultiple& r, int i) {
    r.Posicionar(i);
    const auto* p = static_cast<const uint8_t*>(r.DamePuntero());
    if (!p || r.DondeEstoy() != i) return {};
    return std::vector<uint8_t>(p, p + r.DameBytes());
}

int numero(TValorMultiple& r, int i) {
    r.Posicionar(i);
    return r.DondeEstoy() == i ? r.DameNumero() : -1;
}

// ASSERT_TRUE returns from this function alone: a failed write is reported, but the calling test
// goes on. Tests write 0 to return to the default.
void ajuste(const char* nombre, int32_t valor) {
    auto clave = fx::settings::Key::create(fx::settings::Scope::User, "Software\\Tessaly\\Fluxara");
    ASSERT_TRUE(clave.writeDword(nombre, valor));
}

uint32_t tw(int anyo, int mes, int dia, int hora, int minuto, int segundo) {
    return fxfix::timeWord(anyo, mes, dia, hora, minuto, segundo);
}

} // namespace namestest
