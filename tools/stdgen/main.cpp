// stdgen: writes a realistic STD recording of a three-phase supply.
#include "tools/stdgen/stdgen.h"
#include "tools/support/args.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void uso() {
    std::fprintf(stderr,
                 "usage: stdgen FILE [--period SECONDS] [--days N | --records N] [--start YYYY-MM-DD]\n"
                 "              [--seed N] [--harmonics N] [--waveforms] [--utc] [--events FILE] [--eve FILE]\n"
                 "              [--showcase]\n"
                 "Writes an STD recording of three-phase voltages and currents with sags, swells, interruptions,\n"
                 "harmonics, flicker, unbalance and energy counters; --events also an STD-layout file of the sags,\n"
                 "swells and interruptions, --eve the device's EVE event log of the interruptions and sags.\n"
                 "Defaults: one day of one-minute records from 2023-01-01, harmonics up to order 25. --showcase places\n"
                 "every day a sag (07:20), a swell (14:40) and a flicker burst (18:00), an interruption (03:10) on\n"
                 "the first day and every seventh, and the 5th and 7th voltage harmonics above 6 %% and 5 %% on the\n"
                 "second day and every third.\n");
}

using fx::tools::numero;

} // namespace

int main(int argc, char** argv) {
    fx::stdgen::Options o;
    std::string ruta;
    int64_t dias = -1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto siguiente = [&]() -> std::string_view { return i + 1 < argc ? std::string_view(argv[++i]) : ""; };
        bool ok = true;
        if (a == "--period")
            ok = numero(siguiente(), o.periodo);
        else if (a == "--days")
            ok = numero(siguiente(), dias);
        else if (a == "--records")
            ok = numero(siguiente(), o.registros);
        else if (a == "--seed")
            ok = numero(siguiente(), o.semilla);
        else if (a == "--harmonics")
            ok = numero(siguiente(), o.armonicos);
        else if (a == "--utc")
            o.utc = true;
        else if (a == "--waveforms")
            o.ondas = true;
        else if (a == "--showcase")
            o.muestrario = true;
        else if (a == "--events")
            o.eventos = std::string(siguiente());
        else if (a == "--eve")
            o.eve = std::string(siguiente());
        else if (a == "--start") {
            std::string_view s = siguiente();
            ok = fx::tools::fecha(s, o.anyo, o.mes, o.dia);
        } else if (a == "-h" || a == "--help") {
            uso();
            return 0;
        } else if (!a.empty() && a[0] != '-' && ruta.empty())
            ruta = std::string(a);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "stdgen: bad argument %s\n", argv[i]);
            uso();
            return 2;
        }
    }
    if (ruta.empty() || o.periodo < 1) {
        uso();
        return 2;
    }
    if (dias >= 0)
        o.registros = dias * 86400 / o.periodo;
    fx::stdgen::Resumen r;
    std::string error;
    if (!fx::stdgen::generar(o, ruta, r, error)) {
        std::fprintf(stderr, "stdgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %lld records, %llu bytes; %d sags, %d swells, %d interruptions\n", ruta.c_str(),
                static_cast<long long>(r.registros), static_cast<unsigned long long>(r.bytes), r.huecos,
                r.sobretensiones, r.interrupciones);
    if (!o.eventos.empty())
        std::printf("%s: %d events\n", o.eventos.c_str(), r.eventos);
    if (!o.eve.empty())
        std::printf("%s: %d device events\n", o.eve.c_str(), r.avisosEve);
    return 0;
}
