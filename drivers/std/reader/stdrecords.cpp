/*
 * Walks the file record by record from the end of the header, keeping or refusing each one and
 * counting refusals by reason. Each record goes through layout, trailer, time, extra block, check
 * byte and duplicate tests, and the first to fail names the reason. Kept records enter the list in
 * file order and are sorted by time at the end if one came late, except in an events file. Bytes
 * may still be arriving meanwhile, so a place is read only after the arrival callback has covered
 * it.
 */
#include "drivers/std/reader/stdrecords.h"

#include "drivers/std/reader/TCabSTD.h"
#include "drivers/std/reader/stdformat.h"
#include "drivers/std/reader/stdlayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace fx::stdfile {

int64_t aEntero64(double x) {
    if (std::isnan(x))
        return 0;
    // Converting NaN or a double outside the target's range is undefined, so both are settled
    // before the cast. The limit 9.2e18 lies just under 2^63.
    if (x >= 9.2e18)
        return INT64_MAX;
    if (x <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(x);
}

namespace {
int aEntero(double x) {
    int64_t v = aEntero64(x);
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}
} // namespace

bool EsFicheroEventos(const TCabSTD& c) {
    return c.TieneCodigoRegistro(342) && c.TieneCodigoRegistro(344) && c.TieneCodigoCabecera(338) &&
           c.TieneCodigoCabecera(340) && c.TieneCodigoCabecera(341);
}

int DameMilisegundos(const TRegSTD& r) {
    const Disposicion* d = r.DameDisposicion();
    if (!d)
        return -1;
    if (d->milisegundos >= 0) {
        double ms = r.DameDouble(d->milisegundos);
        // A reading of -1 counts as absent and falls through to the half-cycle fields.
        if (ms != -1)
            return aEntero(ms);
    }
    if (d->semiciclos >= 0 && d->frecuencia >= 0) {
        double s = r.DameDouble(d->semiciclos), f = r.DameDouble(d->frecuencia);
        // Readings of 5 and 50 give 5 / 10 * 1000 = 500. A zero frequency is excluded, as it would
        // divide by zero.
        if (s != -1 && f != -1 && f != 0)
            return aEntero(s / (f * 0.2) * 1000);
    }
    return -1;
}

FalloRegistros LeerRegistros(const TCabSTD& cab, std::span<const uint8_t> fichero, const Opciones& op,
                             Registros& out) {
    const size_t todo = fichero.size();
    // The bytes are all present here, so the callback answers at once, bounded by the file's size.
    return LeerRegistros(cab, fichero, [todo](size_t n) { return std::min(n, todo); }, op, out);
}

FalloRegistros LeerRegistros(const TCabSTD& cab, std::span<const uint8_t> fichero, const Llegada& llegada,
                             const Opciones& op, Registros& out) {
    out = Registros();
    const size_t R = static_cast<size_t>(cab.DameTamanyoRegistro());
    if (R < 1)
        return FalloRegistros::TamanyoRegistro;
    const Disposicion& dis = cab.DameDisposicion();
    const Parametros& par = cab.DameParametros();
    const uint8_t* datos = fichero.data();
    size_t fin = fichero.size(); // until the bytes stop arriving short of it
    size_t listo = 0;            // the bytes that have arrived
    // Whether the first n bytes are in (n at most fin); a short arrival is the file's end.
    auto hay = [&](size_t n) {
        // The callback is asked only for bytes not yet known to be in. A short answer lowers fin,
        // which ends the walk in the main loop.
        if (listo < n) {
            listo = std::min(llegada(n), fin);
            if (listo < n)
                fin = listo;
        }
        return listo >= n;
    };
    size_t pos = static_cast<size_t>(cab.DameTamanyoCabecera());
    if (pos > fin)
        pos = fin;

    out.eventos = EsFicheroEventos(cab);
    // Room for every record the bytes can hold, so that a long file never regrows the list (a regrowth holds
    // both copies at once).
    out.registros.Iniciar(fichero, pos, R, &dis, (fin - pos) / R);
    const bool conExtra = cab.TieneDatosExtra() && dis.longitudExtra >= 0;
    const int control = cab.DameTipoControl();
    const bool valido = dis.fallo == FalloDisposicion::Ninguno;
    // Bytes left after the last value. Bounding dis.fin by R keeps the subtraction from wrapping.
    const size_t restoValores = R - std::min<size_t>(dis.fin, R);
    size_t ultimo = 0; // the record at the end of the time order
    bool desordenado = false;
    bool alguno = false;

    // The size test comes first, because hay must not be asked for more than fin.
    while (fin - pos >= R && hay(pos + R)) {
        const uint8_t* r = datos + pos;
        pos += R;
        alguno = true;
        Rechazo motivo = Rechazo::Ninguno;
        uint32_t tiempo = 0;
        uint8_t info = 0;
        size_t p = R; // one past the check byte

        // The length of the extra block, once its descriptor is decoded (even for a record refused later).
        int64_t longitud = -1;
        // From here -1 means the file has no extra blocks; a negative or NaN length becomes 0 and
        // is refused further down.
        if (conExtra)
            longitud = std::max<int64_t>(0, aEntero64(numeroCampo(dis.campos[dis.longitudExtra], r)));

        if (!valido) {
            motivo = Rechazo::Disposicion;
        } else {
            if (dis.tiempo >= 0)
                tiempo = be32(r + dis.campos[dis.tiempo].offset);
            if (dis.informacion >= 0)
                info = r[dis.campos[dis.informacion].offset];
            uint8_t marcas = 0;
            for (int i : dis.contadores)
                if (numeroCampo(dis.campos[i], r) > 0)
                    marcas |= uint8_t(1u << (codigoDe(dis.campos[i].descriptor) - 802));
            info |= marcas;

            p = dis.fin;
            switch (control) {
            case 0:
                // With no information descriptor, the byte after the values supplies the marks. At
                // that point info has bit 0 clear, so adding 1 sets just the incomplete bit.
                if (restoValores >= 2 && dis.informacion < 0) {
                    uint8_t b = r[p];
                    if (b & 0x01)
                        info = 14;
                    if (b & 0x02)
                        info = uint8_t(info + 1);
                }
                p = R; // one check byte, the record's last
                break;
            case 1:
                // p comes out as R when the trailer fits and beyond it when not: with R = 200 and
                // values ending at 199, p is 201 and the record is refused as ControlCorto.
                p = (restoValores >= 3 ? R - 2 : p) + 2;
                break;
            default:
                p = (restoValores >= 5 ? R - 4 : p) + 4;
                break;
            }
            if (p > R)
                motivo = Rechazo::ControlCorto;
            else if (tiempo < kTiempoMinimo)
                motivo = Rechazo::TiempoInvalido;
            else if ((info & 0x01) && op.descartarIncompletos)
                motivo = Rechazo::Incompleto;
            else {
                // One event mark sets all three, so 0x02 becomes 0x0E.
                if (info & 0x0E)
                    info |= 0x0E;
                if (!fechaValida(tiempo))
                    motivo = Rechazo::FechaInvalida;
            }
        }

        uint32_t extraLongitud = 0;
        if (longitud >= 0) {
            // Waits for the block, or for as much of it as the file can hold. The answer is not
            // needed, because resto is taken from fin, which a short arrival has lowered; pos has
            // already arrived, so the subtraction does not wrap.
            hay(pos + size_t(std::min<uint64_t>(uint64_t(longitud), fin - pos)));
            const size_t resto = fin - pos;
            if (motivo == Rechazo::Ninguno) {
                if (longitud < 1) {
                    motivo = Rechazo::LongitudExtra;
                } else if (uint64_t(longitud) > resto || uint64_t(longitud) > UINT32_MAX) {
                    motivo = Rechazo::ExtraCorto;
                    // Skips what there is of the block, which for a truncated one is the end of
                    // the file.
                    pos += std::min<uint64_t>(uint64_t(longitud), resto);
                } else {
                    extraLongitud = static_cast<uint32_t>(longitud);
                    pos += extraLongitud;
                }
            } else {
                // A refused record's block is skipped all the same, so the next record is read where it is.
                pos += std::min<uint64_t>(uint64_t(longitud), resto);
            }
        }

        // Summing the whole record is the costly test, so it is left for records nothing else has
        // refused. Byte p - 1 is the check byte.
        if (motivo == Rechazo::Ninguno && !ComprobarSuma(r, p - 1))
            motivo = Rechazo::Suma;

        if (motivo == Rechazo::Ninguno) {
            const size_t desplazamiento = static_cast<size_t>(r - datos);
            // An events file takes its records as they come, with no duplicate test and no
            // sorting.
            if (out.registros.empty() || out.eventos) {
                out.registros.Anyadir(desplazamiento, tiempo, info, extraLongitud);
                ultimo = out.registros.size() - 1;
            } else {
                const uint32_t tu = out.registros.DameTiempo(ultimo);
                // ultimo marks the latest time so far, and duplicates are sought against that
                // record alone. Equal time words are kept when their milliseconds differ.
                if (tiempo >= tu) {
                    if (tiempo == tu &&
                        DameMilisegundos(TRegSTD(r, &dis, tiempo, info)) == DameMilisegundos(out.registros[ultimo])) {
                        motivo = Rechazo::Duplicado;
                    } else {
                        out.registros.Anyadir(desplazamiento, tiempo, info, extraLongitud);
                        ultimo = out.registros.size() - 1;
                    }
                } else {
                    // After times 50000 and 70000, a 60000 is appended here and ultimo stays on
                    // 70000, so later records are still compared with the latest.
                    out.registros.Anyadir(desplazamiento, tiempo, info, extraLongitud);
                    desordenado = true;
                }
            }
        }
        if (motivo != Rechazo::Ninguno) {
            ++out.rechazados;
            ++out.porMotivo[static_cast<int>(motivo)];
        }
    }

    if (fin > pos)
        out.sobrantes = fin - pos;
    // The refusal counts and leftover bytes are already filled in, so a caller can tell why
    // nothing was kept.
    if (out.registros.empty())
        return FalloRegistros::Vacio;
    // Earlier records go after every kept record with a time word not larger than theirs.
    if (desordenado)
        out.registros.OrdenarPorTiempo();

    // The header's count (stored negated) is bounded as the arrays are resampled, and never above what the
    // records' first fixed array holds.
    int64_t puntos = par.puntosOnda;
    // A header count of 0 takes the layout's own; a positive one passes unchanged.
    if (puntos == 0 && alguno && valido && dis.puntosPrimerArray > 0)
        puntos = dis.puntosPrimerArray;
    // A stored -200 becomes 128, and then 64 if the layout's first array has 64 points.
    if (puntos < 0) {
        puntos = AjustarPotenciaDos(static_cast<int>(std::min<int64_t>(-puntos, INT_MAX)));
        if (alguno && valido && dis.puntosArrays > 0)
            puntos = std::min<int64_t>(puntos, dis.puntosArrays);
    }
    out.puntosOnda = static_cast<int32_t>(puntos);
    out.maximaDemanda = dis.hayMaximaDemanda && alguno;
    return FalloRegistros::Ninguno;
}

} // namespace fx::stdfile
