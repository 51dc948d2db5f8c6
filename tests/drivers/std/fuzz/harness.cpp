// libFuzzer harness of the STD reader's byte-level part: any bytes as a whole file, through the header, the
// record loop and every per-record reading the table generator relies on.
#include "drivers/std/TCabSTD.h"
#include "drivers/std/TRegSTD.h"
#include "drivers/std/stdformat.h"
#include "drivers/std/stdrecords.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    fx::stdfile::FalloCabecera fallo;
    auto cab = TCabSTD::Leer(bytes, fallo);
    if (!cab)
        return 0;
    volatile double sumidero = 0;
    for (int i = 0; i < cab->DameNumeroValores(); ++i)
        sumidero = sumidero + cab->DameDouble(i);
    sumidero = sumidero + cab->BuscarDescriptor(313, -1, true) + cab->BuscarDescriptor(0, 14, true) +
               cab->EsDistorsionTHD() + cab->DameBytesExtra().size();
    for (bool descartar : {false, true}) {
        fx::stdfile::Opciones opciones;
        opciones.descartarIncompletos = descartar;
        fx::stdfile::Registros regs;
        if (fx::stdfile::LeerRegistros(*cab, bytes, opciones, regs) != fx::stdfile::FalloRegistros::Ninguno)
            continue;
        size_t n = 0;
        for (const auto& r : regs.registros) {
            if (++n > 64)
                break;
            for (int i = -1; i <= r.DameNumeroValores(); ++i)
                sumidero = sumidero + r.DameDouble(i) + r.TieneValor(i);
            for (int k = -1; k <= fx::stdfile::kArraysFijos; ++k)
                for (int16_t p : r.DameArray(k))
                    sumidero = sumidero + p;
            int32_t ranuras[12];
            if (r.DameMaximaDemanda(ranuras))
                sumidero = sumidero + ranuras[0] + ranuras[11];
            for (uint8_t b : r.DameDatosExtra())
                sumidero = sumidero + b;
            sumidero = sumidero + fx::stdfile::DameMilisegundos(r) + r.DameInformacion();
        }
    }
    return 0;
}
