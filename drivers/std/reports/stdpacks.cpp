// The export packs of a loaded STD file and the names and classes of their columns (commands 600-606).
#include "drivers/std/reports/stdreports.h"

#include "drivers/common/drivercommands.h"
#include "drivers/std/catalogue/TFileGenSTD.h"
#include "drivers/std/catalogue/stdqueries.h"
#include "drivers/std/reports/stdreporttexts.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"

namespace fx::stdfile {

namespace fd = fx::filedriver;

namespace {

// The pack of the neutral-current harmonics; the caller's numbers from here on skip it when the file has none.
constexpr int kPackNeutro = 4;

void agregar(std::vector<int32_t>& pack, int pagina, int propiedad) {
    pack.push_back(pagina);
    pack.push_back(propiedad);
}

// "%s %d".
std::string conNumero(int id, int n) { return TextoInforme(id) + " " + fx::numbers::formatInt(n); }

} // namespace

std::array<std::vector<int32_t>, kPacksExportacion> ConstruirPacks(const TFileGenSTD& generador) {
    std::array<std::vector<int32_t>, kPacksExportacion> packs;

    // General data: the period, the unit texts, then every variable of the measured pages but those of the
    // harmonics summary and the statistics of harmonics.
    std::vector<int32_t>& general = packs[0];
    agregar(general, fd::kPaginaPeriodo, 3);
    for (int i = 1; i <= 4; ++i)
        agregar(general, fd::kPaginaUnidades, i);
    constexpr int kPaginaMedidas = 3;
    for (int i = 0; i < generador.DameNumeroPaginas(); ++i) {
        const int c = generador.DameCategoria(i);
        if (generador.DameCodigoPagina(i) != kPaginaMedidas || c == 35 || c == 54 || c == 56 || c == 57)
            continue;
        for (int j = 0; j < generador.DameNumeroVariables(i); ++j)
            agregar(general, i, j);
    }

    // Harmonics of each phase: amplitudes and phase angles, distortion, RMS, fundamental and its phase angle of
    // the voltage and then the current.
    constexpr int kArmonicos[] = {5000, 8000, 5003, 8003, 6000, 6003, 7000, 7003, 3000, 3003, 2000, 2003};
    for (int p = 1; p <= 3; ++p)
        for (int propiedad : kArmonicos)
            agregar(packs[p], fd::kPaginaArmonicos, propiedad + p - 1);
    for (int propiedad : {5006, 8006, 6006, 7006, 3006})
        agregar(packs[kPackNeutro], fd::kPaginaArmonicos, propiedad);
    constexpr int kInterarmonicos[] = {1000, 1003, 6000, 6003, 7000, 7003, 2000, 2003};
    for (int p = 1; p <= 3; ++p)
        for (int propiedad : kInterarmonicos)
            agregar(packs[kPackNeutro + p], fd::kPaginaArmonicos, propiedad + p - 1);
    return packs;
}

void InformesSTD::LeerPropiedadesPack(int pack, TValorMultiple& r) const {
    if (pack < 0 || pack >= kPacksExportacion)
        return;
    if (pack >= kPackNeutro && !hayArmonicosNeutro_)
        ++pack;
    if (pack >= kPacksExportacion)
        return;
    fd::entrarEnteros(r, packs_[pack]);
}

void InformesSTD::LeerNombrePack(int pack, TValorMultiple& r) const {
    if (pack < 0 || pack >= kPacksExportacion)
        return;
    if (pack >= 1 && pack <= 3)
        fd::entrarTexto(r, conNumero(kTextoArmonicosFase, pack));
    else if (pack == kPackNeutro && hayArmonicosNeutro_)
        fd::entrarTexto(r, TextoInforme(kTextoArmonicosNeutro));
    else if (pack >= kPackNeutro && hayInterarmonicos_)
        fd::entrarTexto(r, conNumero(kTextoInterarmonicosFase, pack - (hayArmonicosNeutro_ ? 4 : 3)));
    else
        fd::entrarTexto(r, TextoInforme(kTextoDatosGenerales));
}

std::string NombreColumnaArmonicos(int propiedad, int32_t unidadDistorsion) {
    const bool d = unidadDistorsion != 0;
    // Per range: its first property and the texts of its voltage (0-2) and current (3-5) phases.
    struct Tramo {
        int base, tension, corriente;
    };
    const Tramo tramos[] = {
        {5000, 17008, 17009}, {8000, 17010, 17011}, {6000, d ? 17022 : 17012, d ? 17023 : 17013},
        {7000, 17014, 17015}, {3000, 17016, 17017}, {2000, 17037, 17038},
        {1000, 17039, 17040},
    };
    for (const Tramo& t : tramos) {
        const int k = propiedad - t.base;
        if (k >= 0 && k <= 5)
            return conNumero(k < 3 ? t.tension : t.corriente, k % 3 + 1);
    }
    switch (propiedad) {
    case 3006: return TextoInforme(17029);
    case 5006: return TextoInforme(17025);
    case 6006: return TextoInforme(d ? 17028 : 17027);
    case 7006: return TextoInforme(17030);
    case 8006: return TextoInforme(17026);
    }
    return {};
}

void LeerNombreColumna(int pagina, int propiedad, const std::function<std::string(int)>& nombrePagina,
                       const std::function<std::string(int, int)>& nombrePropiedad, TValorMultiple& r) {
    std::string nombre;
    if (pagina == fd::kPaginaUnidades)
        nombre = TextoInforme(propiedad >= 1 && propiedad <= 3 ? kTextoUnidadV + propiedad - 1 : kTextoUnidadAN);
    else if (pagina == fd::kPaginaPeriodo)
        nombre = TextoInforme(kTextoPeriodo);
    else if (pagina == fd::kPaginaArmonicos)
        nombre = NombreColumnaArmonicos(propiedad, LeerAjuste("UNIDADDISTORSION"));
    else if (pagina >= 0) {
        // The page is named first: a page that does not exist fails before its property is asked for.
        const std::string p = nombrePagina(pagina);
        nombre = p + "/" + nombrePropiedad(pagina, propiedad);
    }
    fd::entrarTexto(r, nombre);
}

int ClaseColumna(const TFileGenSTD& generador, int pagina, int propiedad) {
    if (pagina == fd::kPaginaUnidades)
        return 7;
    const int c = generador.DameCategoria(pagina);
    if ((c >= 67 && c <= 69) || c == 81)
        return 4;
    if (propiedad >= 5000 && propiedad <= 5006)
        return 2;
    if (propiedad >= 8000 && propiedad <= 8006)
        return 3;
    if (propiedad >= 1000 && propiedad <= 1006 && pagina == fd::kPaginaArmonicos)
        return 5;
    return 1;
}

} // namespace fx::stdfile
