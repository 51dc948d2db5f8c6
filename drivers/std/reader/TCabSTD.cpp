/*
 * Decodes the header of an STD file and works out where each field of a record lies. Leer takes
 * the bytes in file order: the fixed part, two descriptor lists, the header values and the closing
 * control field. The values also fill the parameters, which disponerRegistro needs when it lays
 * out the record, so that step comes last. A fault in the header makes Leer return null with its
 * cause, while a fault in the record layout is only noted in the Disposicion. Fields keep offsets
 * into the object's own copy of the header, and the lookups decode from that copy on demand.
 */
#include "drivers/std/reader/TCabSTD.h"

#include <cstdint>

#include "drivers/std/reader/stdformat.h"
#include "framework/values/TValor.h"

#include <algorithm>
#include <cstdint>

using namespace fx::stdfile;

namespace {

// The value of a header descriptor for the parameters the reader captures: a one-byte, two-byte or four-byte
// integer read signed or unsigned as each parameter takes it.
struct Captura {
    const uint8_t* p;
    int ancho;
    int32_t byte(bool conSigno) const { return conSigno ? int32_t(int8_t(p[0])) : int32_t(p[0]); }
    int32_t corto(bool conSigno) const {
        uint16_t v = be16(p);
        return conSigno ? int32_t(int16_t(v)) : int32_t(v);
    }
    // The flags matter for one and two bytes only; four bytes are taken as they are. A byte FF
    // gives -1 signed and 255 unsigned.
    int32_t valor(bool byteConSigno, bool cortoConSigno) const {
        if (ancho == 1)
            return byte(byteConSigno);
        if (ancho == 2)
            return corto(cortoConSigno);
        return static_cast<int32_t>(be32(p));
    }
};

// Slot of a code in the factor array, or -1. Several codes share a slot, so if a header holds both
// 367 and 370 the later one stays.
int indiceFactor(int codigo) {
    switch (codigo) {
    case 367: case 370: return 0;
    case 368: case 371: return 1;
    case 369: case 372: return 2;
    case 373: return 3;
    case 374: case 376: return 4;
    case 375: return 5;
    case 470: return 6;
    default: return -1;
    }
}

// The text ends at the first zero or after n bytes, since a full-width field has no terminator.
std::string texto(const uint8_t* p, size_t n) {
    size_t len = 0;
    while (len < n && p[len] != 0)
        ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

} // namespace

int TCabSTD::DameDescriptorCabecera(int i) const {
    // A descriptor has 16 unsigned bits, so -1 cannot be mistaken for one.
    return i >= 0 && i < static_cast<int>(descCabecera_.size()) ? descCabecera_[i] : -1;
}

int TCabSTD::DameDescriptorRegistro(int i) const {
    return i >= 0 && i < static_cast<int>(descRegistro_.size()) ? descRegistro_[i] : -1;
}

std::span<const uint8_t> TCabSTD::DameBytesExtra() const {
    // A view into bytes_, valid only while this object lives.
    return std::span<const uint8_t>(bytes_.data() + inicioExtra_, longitudExtra_);
}

double TCabSTD::DameDouble(int i) const {
    // Covers the -1 of a failed BuscarCodigo, so its result can be passed in directly.
    if (i < 0 || i >= static_cast<int>(valores_.size()))
        return VALOR_INEXISTENTE;
    return numeroCampo(valores_[i], bytes_.data());
}

int TCabSTD::BuscarCodigo(int codigo) const {
    for (size_t i = 0; i < descCabecera_.size(); ++i)
        if (codigoDe(descCabecera_[i]) == codigo)
            return static_cast<int>(i);
    return -1;
}

int TCabSTD::BuscarDescriptor(int codigo, int tipo, bool registros) const {
    const auto& tabla = registros ? descRegistro_ : descCabecera_;
    for (size_t i = 0; i < tabla.size(); ++i) {
        uint16_t d = tabla[i];
        bool array = tipoDe(d) == kArrayCorto;
        // A `tipo` of 14 asks for an array and compares the subcode. Any other value only rules
        // arrays out and compares the code; the descriptor's exact type is not checked.
        if (tipo == 14 ? array && subcodigoDe(d) == codigo : !array && codigoDe(d) == codigo)
            return static_cast<int>(i);
    }
    return -1;
}

bool TCabSTD::EsDistorsionTHD() const {
    int i = BuscarCodigo(307);
    // Only a header that carries code 307 with a non-zero value gives false.
    return i < 0 || DameDouble(i) == 0;
}

std::unique_ptr<TCabSTD> TCabSTD::Leer(std::span<const uint8_t> fichero, FalloCabecera& fallo) {
    auto rechazar = [&fallo](FalloCabecera f) {
        fallo = f;
        return std::unique_ptr<TCabSTD>();
    };
    fallo = FalloCabecera::Ninguno;
    // The header length at offset 18 and the record length at 20 end at byte 22, so both can be
    // read after this test.
    if (fichero.size() < 22)
        return rechazar(FalloCabecera::Corta);
    const size_t H = be16(fichero.data() + 18);
    if (fichero.size() < H)
        return rechazar(FalloCabecera::Corta);
    // Everything below is read from the header's own bytes and never past them.
    if (H < 24)
        return rechazar(FalloCabecera::DescriptorFuera);

    std::unique_ptr<TCabSTD> cab(new TCabSTD);
    // The copy lets the object outlive `fichero`, and its start is the origin of every header
    // offset.
    cab->bytes_.assign(fichero.begin(), fichero.begin() + H);
    const uint8_t* h = cab->bytes_.data();
    cab->tamanyoCabecera_ = static_cast<int>(H);
    cab->tamanyoRegistro_ = be16(h + 20);
    cab->numeroSerie_ = texto(h, 10);
    cab->version_ = texto(h + 10, 6);
    int control = be16(h + 16);
    // Kinds 0, 1 and 2 mean a control field of 1, 2 or 4 bytes at the end of the header; larger
    // numbers are treated as 0.
    cab->tipoControl_ = control <= 2 ? control : 0;

    const std::string& v = cab->version_;
    // Marked headers are read differently in three places below: the descriptor counts are halved,
    // kCortoSinSigno values count as signed, and the sum is not checked. The size test keeps
    // compare(2, ...) from throwing on a version shorter than two characters.
    cab->marcado_ = v.compare(0, 2, "VX") == 0 || (v.size() >= 4 && v.compare(2, 2, "ZJ") == 0);
    const bool tresP = v.size() >= 4 && v[2] == '3' && (v[3] == 'P' || v[3] == '.');
    const int divisor = cab->marcado_ ? 2 : 1;

    size_t pos = 22;
    // In a marked header a stored count of 24 means 12 descriptors.
    size_t nCab = be16(h + pos) / divisor;
    pos += 2;
    for (size_t i = 0; i < nCab; ++i, pos += 2) {
        // Tested on each pass, because the count comes from the file and may promise more
        // descriptors than the header has room for.
        if (pos + 2 > H)
            return rechazar(FalloCabecera::DescriptorFuera);
        uint16_t d = be16(h + pos);
        if (DameTamanyoTipo(d) < 0)
            return rechazar(FalloCabecera::TipoInvalido);
        if (codigoDe(d) == 363)
            cab->cuadrados_ = true;
        cab->descCabecera_.push_back(d);
    }
    if (pos + 2 > H)
        return rechazar(FalloCabecera::DescriptorFuera);
    size_t nReg = be16(h + pos) / divisor;
    pos += 2;
    if (nReg == 0)
        return rechazar(FalloCabecera::SinVariables);
    for (size_t i = 0; i < nReg; ++i, pos += 2) {
        if (pos + 2 > H)
            return rechazar(FalloCabecera::DescriptorFuera);
        // Stored without a type check: an unusable record type is found by disponerRegistro and
        // does not reject the header.
        cab->descRegistro_.push_back(be16(h + pos));
    }

    Parametros& par = cab->parametros_;
    // The values lie back to back in descriptor order, starting right after the second list, where
    // `pos` now stands.
    for (auto& d : cab->descCabecera_) {
        // `d` is a reference, so the stored list changes as well and later searches find 377
        // instead of 317.
        if (codigoDe(d) == 317 && tresP)
            d = 377; // a plain int32 of code 377: the secondary in tenths
        const int tipo = tipoDe(d), codigo = codigoDe(d);
        Campo c;
        c.descriptor = d;
        switch (tipo) {
        case kEntero: c.clase = Clase::Entero; c.ancho = 4; break;
        case kEnteroSinSigno: c.clase = Clase::EnteroSinSigno; c.ancho = 4; break;
        case kByte: c.clase = Clase::Byte; c.ancho = 1; break;
        case kByteSinSigno: c.clase = Clase::ByteSinSigno; c.ancho = 1; break;
        case kCorto: c.clase = Clase::Corto; c.ancho = 2; break;
        case kCortoSinSigno:
            c.clase = cab->marcado_ ? Clase::Corto : Clase::CortoSinSigno;
            c.ancho = 2;
            break;
        case kFlotante: c.clase = Clase::Flotante; c.ancho = 4; break;
        case kDoble: c.clase = Clase::Doble; c.ancho = 8; break;
        case kArrayCorto:
            c.clase = Clase::ArrayCorto;
            // The width is a power of two in bytes: exponent 5 gives 32 bytes, or 16 words.
            c.ancho = 1u << exponenteDe(d);
            c.palabras = c.ancho / 2;
            break;
        case kBloque: c.clase = Clase::Bloque; c.ancho = 1u << exponenteDe(d); break;
        // kReal ends here too; it is accepted in records but not among the header values.
        default: return rechazar(FalloCabecera::TipoValorInvalido);
        }
        // A value may end exactly at H; whether the control field still fits is tested after the
        // loop.
        if (pos + c.ancho > H)
            return rechazar(FalloCabecera::ValoresFuera);
        c.offset = static_cast<uint32_t>(pos);

        // Captura reads integers of 1, 2 or 4 bytes, so this test counts on the type numbers
        // keeping the integer types, and no others, up to kCortoSinSigno.
        if (tipo <= kCortoSinSigno) {
            Captura x{h + pos, static_cast<int>(c.ancho)};
            const bool propio = tipo == kCorto || tipo == kEntero; // the descriptor's own signedness
            if (int f = indiceFactor(codigo); f >= 0) {
                // Factors take bytes as signed but shorts as unsigned: a short of 40000 stays
                // 40000, where an exponent would read -25536.
                par.factores[f] = x.valor(true, false);
            } else {
                switch (codigo) {
                // Exponents are signed at both short widths, so a single byte FD means -3.
                case 320: par.exponenteTension = x.valor(true, true); break;
                case 321: par.exponenteCorriente = x.valor(true, true); break;
                case 322: par.exponentePotencia = x.valor(true, true); break;
                case 393: par.exponenteNeutro = x.valor(true, true); break;
                case 466: par.exponenteTensionNeutro = x.valor(true, true); break;
                case 467: par.exponentesIncremento[0] = x.valor(true, true); break;
                case 468: par.exponentesIncremento[1] = x.valor(true, true); break;
                case 475: par.exponenteFrecuencia = x.valor(true, true); break;
                case 492: par.exponenteTensionNominal = x.valor(true, true); break;
                case 493: par.exponenteArmonicos = x.valor(true, true); break;
                case 494: par.exponenteDistorsion = x.valor(true, true); break;
                // This code and the next two are unsigned in both short widths.
                case 300: par.anyoBase = x.valor(false, false); break;
                case 310: par.periodo = x.valor(false, false); break;
                case 389: par.tipoFecha = x.valor(false, false); break;
                // From here a short follows its own descriptor: FFFF is -1 as kCorto and 65535 as
                // kCortoSinSigno. Single bytes are signed regardless.
                case 301: par.tensionNominal = x.valor(true, propio); break;
                case 391: cab->unidadesMaximaDemanda_ = x.valor(true, propio); break;
                case 392: cab->utc_ = x.valor(true, propio); break;
                case 426: {
                    // Negated in 64 bits: INT32_MIN has no 32-bit negation.
                    const int64_t n = -int64_t(x.valor(true, propio));
                    // A stored 128 is kept as -128. A stored INT32_MIN becomes 2147483648, is
                    // capped to INT32_MAX and, being positive, is rejected after the loop.
                    par.puntosOnda = n > INT32_MAX ? INT32_MAX : int32_t(n);
                    break;
                }
                default: break;
                }
            }
        }
        if (cab->valores_.size() >= kMaximoValores)
            return rechazar(FalloCabecera::DemasiadosValores);
        // One field per header descriptor, in the same order, so an index from BuscarCodigo also
        // fits DameDouble.
        cab->valores_.push_back(c);
        if (codigo == 489 && numeroCampo(c, h) != 0)
            cab->datosExtra_ = true;
        pos += c.ancho;
    }

    const size_t ancho = cab->tipoControl_ == 0 ? 1 : cab->tipoControl_ == 1 ? 2 : 4;
    // The loop never lets `pos` pass H, so the subtraction cannot wrap.
    if (H - pos < ancho)
        return rechazar(FalloCabecera::SinControl);
    cab->inicioExtra_ = static_cast<uint32_t>(pos);
    // What lies between the last value and the control field is extra: with H 200, `pos` 180 and a
    // 2-byte control field, 18 bytes. It may be 0.
    cab->longitudExtra_ = static_cast<uint32_t>(H - ancho - pos);
    cab->byteControl_ = h[H - ancho];
    // The length passed stops short of the control field itself.
    if (!cab->marcado_ && !ComprobarSuma(h, H - ancho))
        return rechazar(FalloCabecera::SumaIncorrecta);
    if (cab->parametros_.puntosOnda > 0) // stored negated
        return rechazar(FalloCabecera::PuntosNegativos);

    cab->disponerRegistro();
    return cab;
}

Disposicion::Disposicion() {
    // 0 is a valid field index, so absence has to be -1.
    std::fill(std::begin(arrays), std::end(arrays), -1);
    std::fill(std::begin(ranuras), std::end(ranuras), -1);
}

// Places the fields one after another from offset 0 and notes the index of those with a special
// role. The walk stops at the first fault, keeping the fields placed so far.
void TCabSTD::disponerRegistro() {
    Disposicion& dis = disposicion_;
    const uint64_t R = static_cast<uint64_t>(tamanyoRegistro_);
    dis.tamanyo = static_cast<uint32_t>(tamanyoRegistro_);
    uint64_t pos = 0;
    for (size_t i = 0; i < descRegistro_.size(); ++i) {
        const uint16_t d = descRegistro_[i];
        const int tipo = tipoDe(d), codigo = codigoDe(d);
        const int indice = static_cast<int>(i);
        // Set from the code alone, before the type is examined, so it can be true even if no field
        // gets the slot.
        if (ranuraMaximaDemanda(codigo) >= 0)
            dis.hayMaximaDemanda = true;
        Campo c;
        c.descriptor = d;
        switch (tipo) {
        case kEntero:
        case kEnteroSinSigno:
            c.ancho = 4;
            // For 32-bit integers the code outranks the type: 313 is the time, a maximum-demand
            // code takes its slot, and only the rest keep their signedness.
            if (codigo == 313) {
                c.clase = Clase::Tiempo;
            } else if (int r = ranuraMaximaDemanda(codigo); r >= 0) {
                c.clase = Clase::MaximaDemanda;
                c.indice = static_cast<int8_t>(r);
            } else {
                c.clase = tipo == kEntero ? Clase::Entero : Clase::EnteroSinSigno;
            }
            break;
        case kByte: c.clase = Clase::Byte; c.ancho = 1; break;
        case kByteSinSigno: c.clase = Clase::ByteSinSigno; c.ancho = 1; break;
        case kCorto: c.clase = Clase::Corto; c.ancho = 2; break;
        case kCortoSinSigno: c.clase = Clase::CortoSinSigno; c.ancho = 2; break;
        case kFlotante: c.clase = Clase::Flotante; c.ancho = 4; break;
        case kDoble: c.clase = Clase::Doble; c.ancho = 8; break;
        case kReal: c.clase = Clase::Real; c.ancho = 8; break;
        case kArrayCorto: {
            // Exponent 0 gives 1 / 2 = 0 words, which stands for the length in the header: with
            // puntosOnda at -128 the array has 128 words, or 256 bytes. Without that parameter it
            // stays empty.
            uint64_t w = (1u << exponenteDe(d)) / 2;
            if (w == 0 && parametros_.puntosOnda < 0)
                w = static_cast<uint64_t>(-int64_t(parametros_.puntosOnda));
            // Tested in 64 bits before the width is narrowed to 32. An array ending exactly at R
            // is refused: 128 words at offset 256 do not fit a record of 512 bytes. The break
            // leaves only the switch; the test after it ends the walk.
            if (pos + 2 * w >= R) {
                dis.fallo = FalloDisposicion::FueraDelRegistro;
                break;
            }
            c.palabras = static_cast<uint32_t>(w);
            c.ancho = static_cast<uint32_t>(2 * w);
            int k = arrayFijo(subcodigoDe(d));
            c.clase = k >= 0 ? Clase::ArrayFijo : Clase::ArrayCorto;
            c.indice = static_cast<int8_t>(k);
            break;
        }
        case kBloque: c.clase = Clase::Bloque; c.ancho = 1u << exponenteDe(d); break;
        default: dis.fallo = FalloDisposicion::TipoInvalido; break;
        }
        if (dis.fallo == FalloDisposicion::Ninguno && pos + c.ancho >= R)
            dis.fallo = FalloDisposicion::FueraDelRegistro;
        if (dis.fallo != FalloDisposicion::Ninguno)
            break;

        c.offset = static_cast<uint32_t>(pos);
        pos += c.ancho;
        // Each earlier descriptor added exactly one field, so `indice` is also this field's
        // position in `campos`.
        dis.campos.push_back(c);

        const bool array = tipo == kArrayCorto;
        // A repeated role overwrites the earlier index, whereas the two point counts below and
        // longitudExtra keep the first usable one.
        switch (c.clase) {
        case Clase::Tiempo: dis.tiempo = indice; break;
        case Clase::MaximaDemanda: dis.ranuras[c.indice] = indice; break;
        case Clase::ArrayFijo:
            dis.arrays[c.indice] = indice;
            if (dis.puntosArrays <= 0 && c.palabras > 0)
                dis.puntosArrays = AjustarPotenciaDos(static_cast<int>(c.palabras));
            // Takes the first length that AjustarPotenciaDos leaves unchanged, so it may come from
            // a later array than puntosArrays does.
            if (dis.puntosPrimerArray <= 0 && c.palabras > 0 &&
                AjustarPotenciaDos(static_cast<int>(c.palabras)) == static_cast<int>(c.palabras))
                dis.puntosPrimerArray = static_cast<int>(c.palabras);
            break;
        case Clase::Byte:
        case Clase::ByteSinSigno:
            // These codes count as the information field only when the field is one byte wide.
            if (codigo == 366 || codigo == 901)
                dis.informacion = indice;
            break;
        default: break;
        }
        // Arrays are told apart by subcode, so a match on the whole code must not give them one of
        // these roles.
        if (!array) {
            if (codigo == 474) dis.milisegundos = indice;
            if (codigo == 362) dis.semiciclos = indice;
            if (codigo == 343) dis.frecuencia = indice;
            if (codigo == 896 && dis.longitudExtra < 0) dis.longitudExtra = indice;
        }
        if (codigo >= 803 && codigo <= 808)
            dis.contadores.push_back(indice);
    }
    // End of the last field placed; without a fault it is below the record size.
    dis.fin = static_cast<uint32_t>(pos);
}
