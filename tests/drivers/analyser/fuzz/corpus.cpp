// Writes the seeds of the analyser fuzz runs into the folder given as the only argument: small sound files of
// each format, written by the fixture writer, each led by the byte that names its format.
#include "tools/recordings/analyserfile.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Field t holds 1000 * t + minuto, so a stored value tells its field and its record: field 10 of
// minute 2 is 10002. The direction runs through 0, 1 and 2 over the minutes used below.
fxfix::J4mRecord estandar(int minuto, uint8_t corriente, uint8_t potencia) {
    fxfix::J4mRecord r;
    r.time = fxfix::timeWordZ(2024, 1, 10, 12, minuto, 0);
    r.currentScale = corriente;
    r.powerScale = potencia;
    r.direction = uint8_t(minuto % 4);
    for (int t = 10; t <= 54; ++t)
        r.setField(t, 1000 * t + minuto);
    r.flags = 1;
    return r;
}

fxfix::J4iRecord armonicos(int minuto, uint8_t clase) {
    fxfix::J4iRecord r;
    r.base = estandar(minuto, 1, 0);
    // The kind must be set before the loops, because samples() follows it: 64 samples a cycle for
    // kind 0, 128 for kind 1.
    r.kind = clase;
    for (int f = 0; f < 3; ++f)
        for (int j = 0; j < r.samples(); ++j) {
            // 2.0944 is a third of a turn in radians, so the three phases stand 120 degrees apart.
            const double t = 2 * 3.141592653589793 * j / r.samples() - f * 2.0944;
            // The two amplitudes add up to 8900 at most, and to 3500 for the current, so the
            // rounded sum fits in an int16_t.
            r.voltage[f].push_back(int16_t(std::lround(8000 * std::sin(t) + 900 * std::sin(5 * t))));
            r.current[f].push_back(int16_t(std::lround(3000 * std::sin(t - 0.4) + 500 * std::sin(7 * t))));
        }
    r.numerator = 23;
    r.denominator = 100;
    return r;
}

// Mean and maximum values, energies, frequency, flicker: one code of each family, with a scale change.
fxfix::Bytes custom() {
    fxfix::J4tHeader h;
    h.codes = {4, 5, 8, 12, 13, 36, 44, 45, 46, 52, 63, 66, 81, 104, 144, 204};
    // 16 codes plus 2 give 18 words, and the loop below must push that many values into every
    // record.
    h.words = uint8_t(h.codes.size() + 2);
    std::vector<fxfix::J4tRecord> registros;
    for (int i = 0; i < 3; ++i) {
        fxfix::J4tRecord r;
        // Integer division gives minutes 0, 0 and 1, so the first two records share one time.
        r.time = fxfix::timeWordZ(2024, 1, 10, 12, i / 2, 0);
        r.status = uint8_t(i == 2 ? 0x14 : 0);
        for (uint32_t w = 0; w < h.words; ++w)
            r.values.push_back(1000 * w + uint32_t(i));
        registros.push_back(r);
    }
    return fxfix::j4tFile(h, registros);
}

} // namespace

// The formats in the order of the harnesses' first byte.
constexpr const char* kFormatos[] = {"j4m", "eve", "j4d", "ggm", "j4t", "j4i"};

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string carpeta = argv[1];
    std::vector<std::pair<std::string, fxfix::Bytes>> semillas;
    semillas.emplace_back("scales.j4m", fxfix::j4mFile({estandar(0, 0, 0), estandar(1, 1, 1), estandar(2, 1, 16)}));
    semillas.emplace_back("kinds.j4i", fxfix::j4iFile({armonicos(0, 0), armonicos(1, 1), armonicos(2, 0)}));
    semillas.emplace_back("custom.j4t", custom());
    // Two records of padded text, the first ended by CR LF and the second by LF alone. Marked
    // numbers such as 20?, dashes and blank fields stand among the plain readings.
    const std::string ggm = "10/01/24 12:00:00,P-100            ,Smith             ,bench 3                             "
                            ",direct    ,20000,110,200,T ,kWh     ,1,1000,20?,1234.5,1240.5,6,6.01,0.17,300,  ,A6.01,"
                            "12345,\r\n"
                            "09/01/99 08:30:00,P-099            ,Adams             ,                                    "
                            ",clamps    ,0,0,5,C ,kvarh   ,2,500,10,1.5,7?,3,3.1,--,60,W ,A6.01,777,\n";
    semillas.emplace_back("tests.ggm", fxfix::Bytes(ggm.begin(), ggm.end()));
    fxfix::J4dRecord simple, triple;
    simple.samples = {600, 0, -5, 700};
    triple.scale = 0x020383E8;
    triple.samples = {612, 612, 612, 500, 520, 540, 1};
    // The long record stands between two short ones, so a reader has to take the sample count from
    // each record: 4, 7, 4.
    semillas.emplace_back("captures.j4d", fxfix::j4dFile({simple, triple, simple}));
    std::vector<fxfix::EveRecord> eventos(3);
    for (size_t i = 0; i < eventos.size(); ++i) {
        eventos[i].time = fxfix::timeWordZ(2024, 1, 10, 12, int(i), 0);
        eventos[i].code = uint8_t(100 * i);
    }
    // Both EVE seeds below are built from this vector, so the mark on the middle record reaches
    // both.
    eventos[1].badCheck = true;
    semillas.emplace_back("checksum.eve", fxfix::eveFile({}, eventos));
    fxfix::EveHeader crc;
    crc.kind = 2;
    semillas.emplace_back("crc32.eve", fxfix::eveFile(crc, eventos));
    // Taken by reference because the leading byte is inserted into the seed itself before writing:
    // scales.j4m gets 0, custom.j4t gets 4.
    for (auto& [nombre, bytes] : semillas) {
        const std::string ruta = carpeta + "/" + nombre;
        // Each seed led by the byte that names its format to the harnesses.
        for (uint8_t k = 0; k < std::size(kFormatos); ++k)
            if (nombre.ends_with(kFormatos[k]))
                bytes.insert(bytes.begin(), k);
        std::FILE* f = std::fopen(ruta.c_str(), "wb");
        // A failed open is tested first, so fwrite never gets a null file; after a short write the
        // file is still closed before leaving.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", ruta.c_str());
            if (f)
                std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
