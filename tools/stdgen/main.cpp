// stdgen: writes a realistic STD recording of a three-phase supply.
#include "tools/stdgen/stdgen.h"
#include "tools/support/args.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Turns a command line into one set of generator options, runs the generator once and prints what
// it wrote. Options gather in a single Options object as the arguments are read from left to
// right, so a repeated single-valued option keeps its last value, while --without and --event add
// to lists. The number of records is settled only after the loop, since a count in days depends on
// the final period. The summary filled by the generator then feeds the lines printed for the
// recording and for the event files asked for.
void uso() {
    std::fprintf(stderr,
                 "usage: stdgen FILE [--period SECONDS] [--days N | --records N] [--start YYYY-MM-DD]\n"
                 "              [--seed N] [--harmonics N] [--waveforms] [--utc] [--events FILE] [--eve FILE]\n"
                 "              [--two-cycles] [--neutral] [--leakages] [--statistics FILE]\n"
                 "              [--showcase] [--without CODE]... [--event S,MS,PHASE,KIND,MS,LEVEL]...\n"
                 "Writes an STD recording of three-phase voltages and currents with sags, swells, interruptions,\n"
                 "harmonics, flicker, unbalance and energy counters; --events also an STD-layout file of the sags,\n"
                 "swells and interruptions, --eve the device's EVE event log of the interruptions and sags.\n"
                 "Defaults: one day of one-minute records from 2023-01-01, harmonics up to order 25. --showcase places\n"
                 "every day a sag (07:20), a swell (14:40) and a flicker burst (18:00), an interruption (03:10) on\n"
                 "the first day and every seventh, the 5th and 7th voltage harmonics above 6 %% and 5 %% on the\n"
                 "second day and every third, and an hour of strong flicker on the fourth day and every seventh\n"
                 "(the days a quality study under EN 50160 fails), and no interruptions or bursts of chance.\n"
                 "--without leaves a variable code out of the recording (another meter setup); --event places an\n"
                 "event by hand (start in seconds and milliseconds after the first record, phase 0-2, kind 0 sag,\n"
                 "1 interruption, 2 swell, duration [ms], extreme [p.u.]), and the event file then holds those\n"
                 "events alone. --waveforms writes one cycle of each phase voltage and current per record;\n"
                 "--two-cycles makes them two cycles (with an interharmonic), --neutral adds the neutral current's\n"
                 "cycle; --leakages writes a cycle of the leakage current and voltage per record; --statistics\n"
                 "also a statistics file of each whole day's highest voltage harmonics and their distribution.\n");
}

using fx::tools::numero;

} // namespace

// Returns 0 after success or help, 2 for a command line it refuses and 1 when the generator fails.
int main(int argc, char** argv) {
    fx::stdgen::Options o;
    std::string ruta;
    // A negative value means that no count of days was given, so the record count stands.
    int64_t dias = -1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as an option; at the end of the line it gives an empty text and leaves i
        // alone.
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
        else if (a == "--two-cycles")
            o.dosCiclos = true;
        else if (a == "--neutral")
            o.neutro = true;
        else if (a == "--leakages")
            o.fugas = true;
        else if (a == "--statistics")
            o.estadisticas = siguiente();
        else if (a == "--showcase")
            o.muestrario = true;
        else if (a == "--events")
            o.eventos = std::string(siguiente());
        else if (a == "--eve")
            o.eve = std::string(siguiente());
        else if (a == "--without") {
            int codigo = 0;
            ok = numero(siguiente(), codigo);
            // The generator compares these with the low 12 bits of each variable's descriptor, so
            // a code that the recording lacks, or one given twice, changes nothing.
            o.sinCodigos.push_back(codigo);
        } else if (a == "--event") {
            // sscanf needs a terminated string, which a string_view does not promise.
            const std::string t(siguiente());
            fx::stdgen::EventoFijo e;
            long long segundo = 0;
            char resto = 0;
            // Exactly six conversions must succeed: the final %c catches trailing text and makes
            // the count seven. "3600,250,1,0,120,0.6" passes as a sag to 0.6 p.u. on the second
            // phase, 120 ms long, 3600.25 s after the first record.
            ok = std::sscanf(t.c_str(), "%lld,%d,%d,%d,%lf,%lf%c", &segundo, &e.milisegundo, &e.fase, &e.tipo,
                             &e.duracion, &e.nivel, &resto) == 6 &&
                 e.milisegundo >= 0 && e.milisegundo < 1000 && e.fase >= 0 && e.fase < 3 && e.tipo >= 0 && e.tipo < 3;
            e.segundo = segundo;
            // A rejected event is stored too, but the check of ok below ends the program before
            // the list is used.
            o.fijos.push_back(e);
        }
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
            // When the option took a value, i already points at it, so the message names the value
            // and not the option.
            std::fprintf(stderr, "stdgen: bad argument %s\n", argv[i]);
            uso();
            return 2;
        }
    }
    // This must come before the division by the period below.
    if (ruta.empty() || o.periodo < 1) {
        uso();
        return 2;
    }
    // Days win over --records in whatever order they came. One day at 60 s gives 1440 records; at
    // 7 s the division drops the fraction and gives 12342.
    if (dias >= 0)
        o.registros = dias * 86400 / o.periodo;
    fx::stdgen::Resumen r;
    std::string error;
    // The recording is closed before the statistics and event files are written, so a failure in
    // one of those leaves the recording on disk.
    if (!fx::stdgen::generar(o, ruta, r, error)) {
        std::fprintf(stderr, "stdgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %lld records, %llu bytes; %d sags, %d swells, %d interruptions\n", ruta.c_str(),
                static_cast<long long>(r.registros), static_cast<unsigned long long>(r.bytes), r.huecos,
                r.sobretensiones, r.interrupciones);
    // Counts one record per phase touched, so an interruption of all three phases adds three.
    if (!o.eventos.empty())
        std::printf("%s: %d events\n", o.eventos.c_str(), r.eventos);
    // An interruption adds two entries, off and on; a sag adds two for each phase it touches.
    if (!o.eve.empty())
        std::printf("%s: %d device events\n", o.eve.c_str(), r.avisosEve);
    return 0;
}
