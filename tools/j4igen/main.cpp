// j4igen: writes a J4I harmonics recording of a three-phase supply.
#include "tools/j4igen/j4igen.h"
#include "tools/support/args.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Goes to the error stream even for --help, which leaves the standard output to the closing
// summary line.
void uso() {
    std::fprintf(stderr,
                 "usage: j4igen FILE [--period SECONDS] [--days N | --records N] [--kind 0|1]\n"
                 "              [--start YYYY-MM-DD] [--seed N]\n"
                 "Writes a J4I recording: per record one cycle of the three phase voltages and currents of a\n"
                 "commercial load with its harmonics, and the record's mean values and energies. Defaults: one\n"
                 "day of ten-minute records of kind 0 (64 samples) from 2024-01-10.\n");
}

using fx::tools::numero;

} // namespace

// Exits with 0 on success or help, 1 when the recording cannot be written and 2 for bad arguments
// or no file name.
int main(int argc, char** argv) {
    fx::j4igen::Options o;
    std::string ruta;
    // Negative means that no number of days was given.
    int64_t dias = -1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Advances i past the option's value, so the loop does not take it for an argument of its
        // own; at the end of the line the parser gets an empty text.
        auto siguiente = [&]() -> std::string_view { return i + 1 < argc ? std::string_view(argv[++i]) : ""; };
        bool ok = true;
        if (a == "--period")
            ok = numero(siguiente(), o.periodo) && o.periodo >= 1 && o.periodo <= 65535;
        else if (a == "--days")
            ok = numero(siguiente(), dias);
        else if (a == "--records")
            ok = numero(siguiente(), o.registros);
        else if (a == "--kind")
            ok = numero(siguiente(), o.clase) && (o.clase == 0 || o.clase == 1);
        else if (a == "--seed")
            ok = numero(siguiente(), o.semilla);
        else if (a == "--start") {
            std::string_view s = siguiente();
            ok = fx::tools::fecha(s, o.anyo, o.mes, o.dia) && o.anyo >= 1992 &&
                 o.anyo < 2056;
        } else if (a == "-h" || a == "--help") {
            uso();
            return 0;
        } else if (!a.empty() && a[0] != '-' && ruta.empty())
            ruta = std::string(a);
        else
            ok = false;
        // When an option has consumed its value, argv[i] is that value, so the message names it
        // and not the option.
        if (!ok) {
            std::fprintf(stderr, "j4igen: bad argument %s\n", argv[i]);
            uso();
            return 2;
        }
    }
    if (ruta.empty()) {
        uso();
        return 2;
    }
    // Worked out after the loop so that --period may come before or after --days, and it overrides
    // --records. One day at 600 s gives 86400 / 600 = 144 records; a part period is dropped, so
    // 7000 s gives 12.
    if (dias >= 0)
        o.registros = dias * 86400 / o.periodo;
    fx::j4igen::Resumen r;
    std::string error;
    if (!fx::j4igen::generar(o, ruta, r, error)) {
        std::fprintf(stderr, "j4igen: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %lld records, %llu bytes\n", ruta.c_str(), static_cast<long long>(r.registros),
                static_cast<unsigned long long>(r.bytes));
    return 0;
}
