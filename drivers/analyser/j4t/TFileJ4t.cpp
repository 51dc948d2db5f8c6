/*
 * Turns the bytes of a J4T recording into a header and a list of records, then serves and changes
 * both as numbered fields. Cargar empties the object and hands the bytes to LeerFichero, which
 * checks the header, walks the fixed-length records, has Armonizar bring their values to common
 * scales and takes the final period from Espaciar. Field numbers depend on N, the number of codes
 * in the header, so reading, writing and sizing a field share one numbering that must change in
 * all of them together. The record list and NumeroRegistros are set together, by vaciar and at the
 * end of Cargar.
 */
#include "drivers/analyser/j4t/TFileJ4t.h"

#include "drivers/analyser/j4t/textos.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using namespace fx::analyser;

// LeerFichero uses this count both to match the codes against W and to step through a record's
// values, so a wrong count here shifts the values that follow.
int TCabJ4t::Palabras(uint8_t codigo) { return (codigo >= 46 && codigo <= 51) || codigo == 81 ? 2 : 1; }

namespace fx::j4t {

namespace {

// Codes that mark phase 2 and 3 quantities and the second and third composite voltages, folded to their base.
bool CodigoDeFases(int c) {
    // The hundreds are taken off once, so 114 and 214 are both tested as 14. One code of this set
    // is enough to stop LeerFichero from tripling the records.
    if (c >= 200)
        c -= 200;
    else if (c >= 100)
        c -= 100;
    return c == 1 || c == 2 || c == 5 || c == 6 || c == 9 || c == 10 || (c >= 14 && c <= 17) ||
           (c >= 22 && c <= 25) || (c >= 30 && c <= 33) || (c >= 38 && c <= 41);
}

// Accepts only a current scale (bits 2-3) of 0 or 1 and a power scale (bits 4-5) of 0 to 2, with
// bits 0 and 1 clear. Bits 6 and 7 are not looked at.
bool EstadoCorrupto(uint8_t e) { return (e & 0x03) != 0 || (e & 0x08) != 0 || ((e >> 4) & 3) == 3; }

// The energies 46-51 and 81 belong here too, because they follow the power scale. No code is in
// both this set and EsCorriente, so a value is reduced for one scale only.
bool EsPotencia(int c) {
    return (c >= 12 && c <= 35) || (c >= 112 && c <= 135) || (c >= 212 && c <= 235) || (c >= 45 && c <= 51) ||
           c == 145 || c == 245 || c == 81;
}

bool EsCorriente(int c) { return (c >= 8 && c <= 11) || (c >= 108 && c <= 111) || (c >= 208 && c <= 211); }

// v / d rounded as the analysers do: truncated, one more when the remainder is at least half of d.
int64_t Dividir(int64_t v, int64_t d) {
    // With d = 1000, 1499 gives 1 and 1500 gives 2; a negative v has a remainder of 0 or less and
    // is just truncated. d must be greater than 1: for d = 1 the remainder 0 is not below d / 2 =
    // 0 and the result would be v + 1.
    const int64_t q = v / d, r = v % d;
    return r < d / 2 ? q : q + 1;
}

// A value of `codigo` divided by 1000^pasos: whole units for one-word values, thousandths for the energies.
double Reducir(double v, uint8_t codigo, int pasos) {
    // `pasos` is 1 or more, as Dividir needs; ArmonizarEscala calls this only when two scales
    // differ.
    const int64_t d = int64_t(std::llround(std::pow(1000.0, pasos)));
    // Energies keep three decimals: 1234.567 with one step becomes 1234567 / 1000 = 1235
    // thousandths, that is 1.235. A one-word value of 1234567 becomes 1235.
    if (TCabJ4t::Palabras(codigo) == 2)
        return double(Dividir(std::llround(v * 1000), d)) / 1000;
    return double(Dividir(int64_t(v), d));
}

// Leaves all records at the highest scale found in the list, in one pass. `desplazamiento` is the
// position of the two scale bits in Estado and `pertenece` picks the codes they govern. Values and
// bits change together, so a record's Estado keeps telling the scale of its values.
void ArmonizarEscala(const TCabJ4t& cab, std::vector<TRegJ4t>& registros, bool (*pertenece)(int), int desplazamiento) {
    if (registros.empty())
        return;
    auto escala = [&](const TRegJ4t& r) { return (r.Estado >> desplazamiento) & 3; };
    auto fijar = [&](TRegJ4t& r, int s) {
        r.Estado = uint8_t((r.Estado & ~(3 << desplazamiento)) | (s << desplazamiento));
    };
    // The values stand in the order of the header codes, so position k serves for both.
    auto reducir = [&](TRegJ4t& r, int pasos) {
        for (int k = 0; k < cab.N && size_t(k) < r.Valores.size(); ++k)
            if (pertenece(cab.Codigos[k]))
                r.Valores[size_t(k)] = Reducir(r.Valores[size_t(k)], cab.Codigos[k], pasos);
    };
    // Invariant of the loop: the records before i are all at scale `actual`. With scales 0, 1, 0
    // the second record brings the first one to 1, and the third is then reduced by one step.
    int actual = escala(registros[0]);
    for (size_t i = 1; i < registros.size(); ++i) {
        const int s = escala(registros[i]);
        if (s < actual) {
            reducir(registros[i], actual - s);
            fijar(registros[i], actual);
        } else if (s > actual) {
            // A rise goes back over all earlier records. It can happen three times at most, as a
            // scale has two bits. Rounding takes place at each rise: 1499500 going from 0 to 1 and
            // later to 2 gives 1500 and then 2, where a single division by a million would give 1.
            for (size_t j = 0; j < i; ++j) {
                reducir(registros[j], s - actual);
                fijar(registros[j], s);
            }
            actual = s;
        }
    }
}

} // namespace

// The shifts match EscalaPotencia and EscalaCorriente. The two passes touch different codes and
// different bits of Estado, so neither affects the other.
void Armonizar(const TCabJ4t& cab, std::vector<TRegJ4t>& registros) {
    ArmonizarEscala(cab, registros, EsPotencia, 4);
    ArmonizarEscala(cab, registros, EsCorriente, 2);
}

// A failure empties the records but can leave the header filled in, so the caller has to discard
// it, as Cargar does.
Fallo LeerFichero(std::span<const uint8_t> bytes, TCabJ4t& cab, std::vector<TRegJ4t>& registros,
                  fx::analyser::Omitidos* omitidos) {
    registros.clear();
    cab = TCabJ4t();
    if (bytes.size() < size_t(TCabJ4t::kBytes))
        return {kCategoriaFicheros, kErrorLectura, kFnLeerFichero};
    const uint8_t* h = bytes.data();
    std::memcpy(cab.Marca, h, 3);
    cab.Tipo = char(h[3]);
    cab.Periodo = int16_t(TFileMem::LeerEntero16(h + 4));
    std::memcpy(cab.Version, h + 6, 5);
    cab.W = h[11];
    if (cab.Periodo <= 0)
        return corrupto();
    // The codes must fill the W words exactly, within the header.
    int palabras = 0, n = 0;
    // The limit is tested before the code is read, which keeps h[12 + n] inside the 192 header
    // bytes (12 + 180). Each code adds at least one word, so the loop ends.
    while (palabras < cab.W) {
        if (n >= TCabJ4t::kMaxCodigos)
            return corrupto();
        palabras += TCabJ4t::Palabras(h[12 + n]);
        ++n;
    }
    // A two-word code in the last place can overshoot: codes 0 and 46 fill W = 3 exactly, but with
    // W = 2 they add up to 3 and the file is refused.
    if (palabras != cab.W)
        return corrupto();
    cab.N = n;
    std::memcpy(cab.Codigos, h + 12, size_t(n));

    // Tripling needs an A6 version and a header without any code of the second or third phase.
    bool triplicar = cab.VersionA6();
    for (int k = 0; k < n && triplicar; ++k)
        triplicar = !CodigoDeFases(cab.Codigos[k]);

    // Seven bytes come before the values (stamp 4, status 1, word 2) and three after them (two
    // final bytes and the check), which makes the 10.
    const size_t L = 4 * size_t(cab.W) + 10;
    fx::analyser::Omitidos fuera;
    fuera.bytes = (bytes.size() - size_t(TCabJ4t::kBytes)) % L;
    try {
        registros.reserve(256);
        // The step is L even after a bad record, so one damaged record does not shift the reading
        // of the next.
        for (size_t at = TCabJ4t::kBytes; at + L <= bytes.size(); at += L) {
            const uint8_t* b = bytes.data() + at;
            uint8_t suma = 0;
            for (size_t i = 0; i + 1 < L; ++i)
                suma = uint8_t(suma + b[i]);
            // The check byte is the complement of the sum of the other bytes modulo 256: a sum of
            // 0x1F4 keeps 0xF4 and needs 0x0B. A record of zeros fails, since it would need 0xFF.
            if (uint8_t(~suma) != b[L - 1]) {
                ++fuera.registros;
                continue;
            }
            TRegJ4t r;
            r.Tiempo = TFileMem::LeerTiempo32(b);
            r.Estado = b[4];
            r.Palabra = int16_t(TFileMem::LeerEntero16(b + 5));
            r.Valores.resize(size_t(n));
            size_t p = 7;
            for (int k = 0; k < n; ++k) {
                double v = TFileMem::LeerEntero32(b + p);
                // The second word counts thousandths: 12 and 345 give 12.345.
                if (TCabJ4t::Palabras(cab.Codigos[k]) == 2) {
                    v += 0.001 * TFileMem::LeerEntero32(b + p + 4);
                    p += 8;
                } else {
                    p += 4;
                }
                r.Valores[size_t(k)] = v;
            }
            r.Finales[0] = b[L - 3];
            r.Finales[1] = b[L - 2];
            r.Control = b[L - 1];
            // Tested after the check byte, so noise in a damaged record only skips that record,
            // while a bad status in a record whose check holds refuses the whole file.
            if (EstadoCorrupto(r.Estado)) {
                registros.clear();
                return corrupto();
            }
            // The copies share one stamp, and Espaciar then sets them apart at 0, 333 and 666 ms.
            for (int copia = triplicar ? 3 : 1; copia > 0; --copia)
                registros.push_back(r);
        }
    } catch (const std::bad_alloc&) {
        registros.clear();
        registros.shrink_to_fit();
        return {kCategoriaMemoria, kSinMemoria, kFnAnadirNuevoRegistro};
    }
    // Filled in before the test for an empty list, so the caller gets the counts even when no
    // record passed its check.
    if (omitidos)
        *omitidos = fuera;
    if (registros.empty())
        return corrupto();
    Armonizar(cab, registros);
    // The file's own period is replaced here. Running Espaciar again on the loaded data gives the
    // same period, as it depends on the runs of stamps or else returns the header's value.
    cab.Periodo = Espaciar(cab, registros).periodo;
    return {};
}

// Only neighbouring records with the same stamp form a run; the same stamp further on starts a new
// one. An empty list gives no milliseconds and the header's period.
Espaciado Espaciar(const TCabJ4t& cab, std::span<const TRegJ4t> registros) {
    Espaciado e;
    e.milisegundos.assign(registros.size(), -1);
    e.periodo = cab.Periodo;
    const bool sueltos = cab.VersionA6() || cab.VersionPuntoSeis();
    size_t maximo = 1;
    for (size_t i = 0; i < registros.size();) {
        size_t fin = i + 1;
        while (fin < registros.size() && registros[fin].Tiempo == registros[i].Tiempo)
            ++fin;
        const size_t n = fin - i;
        if (n > 1) {
            // The step stays fractional and only the stored result is cut, so the error does not
            // build up: three records get 0, 333 and 666.
            const double paso = 1000.0 / double(n);
            double acumulado = 0;
            for (size_t k = i; k < fin; ++k, acumulado += paso)
                e.milisegundos[k] = int16_t(std::floor(acumulado));
        } else if (sueltos) {
            e.milisegundos[i] = 0;
        }
        maximo = std::max(maximo, n);
        i = fin;
    }
    if (maximo > 1) {
        // The longest run sets the period, as minus 100 / m rounded up: 4 records give -25, 3 give
        // -34, and more than 100 give -1. It is therefore never 0, and its sign tells hundredths
        // from seconds.
        const int m = int(std::min<size_t>(maximo, 100000));
        e.periodo = 100 % m == 0 ? -(100 / m) : -(100 / m) - 1;
    }
    return e;
}

} // namespace fx::j4t

TFileJ4t::~TFileJ4t() = default;

void TFileJ4t::vaciar() {
    registros_.clear();
    omitidos_ = {};
    cabecera_ = TCabJ4t();
    NumeroRegistros = 0;
}

// Field map for N codes: 1-5 the fixed header fields, 6 to N + 5 the codes, N + 6 the stamp, N + 7
// the status, N + 8 the word, N + 9 to 2N + 8 the values, 2N + 9 the final bytes, 2N + 10 the
// check. With N = 4 the stamp is field 10 and the values are 13-16. Sizes are those of the file:
// an energy counts 8 bytes here, while cazar delivers it as one double.
void TFileJ4t::CalcularSizeNumeroTipo(int variable, int* tamanyo, int* numero, int* tipo) const {
    const int N = cabecera_.N;
    if (variable <= 0)
        LanzarExcepcion(fx::tallyfile::textos(), kCategoriaCampo, kOffsetInvalido, kFnCalcularSizeNumeroTipo);
    int s = 1, c = 1, t = TIPO_TEXTO;
    if (variable == 1)
        c = 3;
    else if (variable == 3 || variable == N + 8)
        s = 2, t = TIPO_CORTO;
    else if (variable == 4)
        c = 5;
    else if (variable == N + 6)
        s = 4, t = TIPO_ENTERO;
    else if (variable >= N + 9 && variable <= 2 * N + 8)
        s = 4 * TCabJ4t::Palabras(cabecera_.Codigos[variable - N - 9]), t = TIPO_ENTERO;
    else if (variable == 2 * N + 9)
        c = 2;
    if (tamanyo)
        *tamanyo = s;
    if (numero)
        *numero = c;
    if (tipo)
        *tipo = t;
}

// The callers have checked that `variable` lies in 1 .. 2N + 10. `r` may be null: header fields
// are still delivered, and for a record field `v` stays as it was.
void TFileJ4t::cazar(const TRegJ4t* r, int variable, TValor& v) const {
    const TCabJ4t& h = cabecera_;
    const int N = h.N;
    if (variable == 1) {
        v.EntrarValor(h.Marca, 1, 3, TIPO_TEXTO);
    } else if (variable == 2) {
        v.EntrarValor(&h.Tipo, 1, 1, TIPO_TEXTO);
    } else if (variable == 3) {
        const int16_t p = int16_t(h.Periodo);
        v.EntrarValor(&p, 2, 1, TIPO_CORTO);
    } else if (variable == 4) {
        v.EntrarValor(h.Version, 1, 5, TIPO_TEXTO);
    } else if (variable == 5) {
        v.EntrarValor(&h.W, 1, 1, TIPO_TEXTO);
    } else if (variable < N + 6) {
        v.EntrarValor(&h.Codigos[variable - 6], 1, 1, TIPO_TEXTO);
    } else if (!r) {
        return;
    } else if (variable == N + 6) {
        const int32_t t = int32_t(r->Tiempo);
        v.EntrarValor(&t, 4, 1, TIPO_ENTERO);
    } else if (variable == N + 7) {
        v.EntrarValor(&r->Estado, 1, 1, TIPO_TEXTO);
    } else if (variable == N + 8) {
        v.EntrarValor(&r->Palabra, 2, 1, TIPO_CORTO);
    } else if (variable <= 2 * N + 8) {
        const double x = r->DameValor(variable - N - 9);
        v.EntrarValor(&x, 8, 1, TIPO_DOBLE);
    } else if (variable == 2 * N + 9) {
        v.EntrarValor(r->Finales, 1, 2, TIPO_TEXTO);
    } else {
        v.EntrarValor(&r->Control, 1, 1, TIPO_TEXTO);
    }
}

TValor* TFileJ4t::DameValor(int registro, int variable) const {
    if (variable < 1 || variable > 2 * cabecera_.N + 10)
        return nullptr;
    const TRegJ4t* r = DameRegistro(registro);
    if (variable >= cabecera_.N + 6 && !r)
        return nullptr;
    // A new object for each call, to which the parser keeps no pointer.
    auto* v = new TValor;
    cazar(r, variable, *v);
    return v;
}

void TFileJ4t::ObtValor(int registro, int variable, TValor* valor) const {
    if (!valor || variable < 1 || variable > 2 * cabecera_.N + 10)
        return;
    const TRegJ4t* r = DameRegistro(registro);
    if (variable >= cabecera_.N + 6 && !r)
        return;
    cazar(r, variable, *valor);
}

// Takes the same field numbers as cazar, and does nothing for a null value, a field out of range
// or a record field without its record.
void TFileJ4t::ModValor(int registro, int variable, const TValor* valor) {
    const int N = cabecera_.N;
    if (!valor || variable < 1 || variable > 2 * N + 10)
        return;
    TRegJ4t* r = registro >= 0 && size_t(registro) < registros_.size() ? &registros_[size_t(registro)] : nullptr;
    if (variable >= N + 6 && !r)
        return;
    const auto* p = static_cast<const uint8_t*>(valor->DamePuntero());
    const size_t bytes = p ? valor->DameBytes() : 0;
    // Copies no more than the value holds, so a shorter one leaves the remaining bytes of the
    // field as they were.
    auto copiar = [&](void* destino, size_t n) {
        if (p)
            std::memcpy(destino, p, std::min(n, bytes));
    };
    TCabJ4t& h = cabecera_;
    if (variable == 1)
        copiar(h.Marca, 3);
    else if (variable == 2)
        copiar(&h.Tipo, 1);
    else if (variable == 3)
        h.Periodo = int32_t(valor->DameDouble(0));
    else if (variable == 4)
        copiar(h.Version, 5);
    else if (variable == 5)
        copiar(&h.W, 1);
    else if (variable < N + 6)
        copiar(&h.Codigos[variable - 6], 1);
    else if (variable == N + 6)
        r->Tiempo = uint32_t(int64_t(valor->DameDouble(0)));
    else if (variable == N + 7)
        copiar(&r->Estado, 1);
    else if (variable == N + 8)
        r->Palabra = int16_t(valor->DameDouble(0));
    else if (variable <= 2 * N + 8) {
        // Only a double is accepted, the type cazar delivers; a value of another type is ignored.
        if (valor->DameTipo() == TIPO_DOBLE && size_t(variable - N - 9) < r->Valores.size())
            r->Valores[size_t(variable - N - 9)] = valor->DameDouble(0);
    } else if (variable == 2 * N + 9)
        copiar(r->Finales, 2);
    else
        copiar(&r->Control, 1);
}

int TFileJ4t::DamePosicionCodigo(int codigo) const {
    for (int k = 0; k < cabecera_.N; ++k)
        if (cabecera_.Codigos[k] == codigo)
            return k;
    return -1;
}

// With N = 4, a code in position 2 has its value in field 4 + 9 + 2 = 15.
int TFileJ4t::DameCampoCodigo(int codigo) const {
    const int k = DamePosicionCodigo(codigo);
    return k < 0 ? -1 : cabecera_.N + 9 + k;
}

Fallo TFileJ4t::Cargar(const std::string& nombre) {
    vaciar();
    const Fallo f =
        CargarBytes(nombre, [&](std::span<const uint8_t> b) {
            return fx::j4t::LeerFichero(b, cabecera_, registros_, &omitidos_);
        });
    // Drops the header that LeerFichero may have filled in before it failed, so N is 0 again and
    // no field of the refused file can be read.
    if (f) {
        vaciar();
        return f;
    }
    NumeroRegistros = int32_t(registros_.size());
    return {};
}

std::string TFileJ4t::AvisoCarga(const std::string& ruta) const {
    return TextoOmitidos(fx::tallyfile::textos(), ruta, {{50012, omitidos_.registros}, {50013, omitidos_.bytes}});
}

void TFileJ4t::DameInfoCabecera(TValorMultiple* resultado) const {
    if (!resultado)
        return;
    const auto& t = fx::tallyfile::textos();
    auto texto = [&](const std::string& s) { resultado->EntrarValor(s.data(), 1, int(s.size()), TIPO_TEXTO); };
    const int L = 4 * cabecera_.W + 10;
    texto(t.text(15002));
    // Version has no terminator when all five characters are in use, hence the bounded length.
    texto(std::string(cabecera_.Version, strnlen(cabecera_.Version, 5)));
    texto(t.text(41100));
    // A negative period is shown in seconds: -34 gives 0.340.
    texto(cabecera_.Periodo >= 0 ? fx::numbers::formatInt(cabecera_.Periodo)
                                 : fx::numbers::formatFixed(cabecera_.Periodo * -0.01, 3));
    texto(t.text(15003));
    texto(t.text(1387));
    texto(t.text(15004));
    texto("192");
    texto(t.text(15005));
    texto(fx::numbers::formatInt(L));
    texto(t.text(15009));
    // Worked out from the loaded records, not from the size on disk: skipped records are left out
    // and tripled ones count three times.
    texto(fx::numbers::formatInt(int64_t(L) * NumeroRegistros + 192));
    texto(t.text(15006));
    texto("6");
    texto(t.text(15007));
    texto(fx::numbers::formatInt(cabecera_.N + 3));
    texto(t.text(15008));
    texto(fx::numbers::formatInt(NumeroRegistros));
}
