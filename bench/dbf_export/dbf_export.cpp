// What the monthly DBF export of a year of one-minute records costs: the tables of every month written from the
// loaded recording (reading the counters through the driver, checking, formatting), next to shapelib writing the
// same rows of the same tables from texts already in memory. The peak resident size is reported as a counter.
#include "bench/support/anyo.h"
#include "views/flat/ExportadorDBF.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Times the monthly export against shapelib writing the same tables. main passes g_ruta by
// reference to correrConMuestra, and exportar uses it to get the loaded driver. The first
// benchmark repeats the whole export. The second exports once outside the timing, reads the
// resulting files into memory, and then times writing them again through shapelib.
std::string g_ruta;
const fs::path kCarpeta = fs::path(FXBENCH_DATA_DIR) / "dbf-export";

// Linux gives ru_maxrss in kB. It is the peak since the process began, so a benchmark that runs
// later also carries the peak of those before it.
void picoMemoria(benchmark::State& state) {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    state.counters["peak_MB"] = static_cast<double>(uso.ru_maxrss) / 1024.0;
}

fx::flat::ResultadoDBF exportar(const fs::path& carpeta) {
    fs::create_directories(carpeta);
    // The callback returns true for whatever text it gets, so the export runs without a user.
    return fx::flat::ExportarDBF(&fxbench::driverCargado(g_ruta), carpeta.string(), "BNCH",
                                 [](const std::string&) { return true; });
}

void ExportacionMensual(benchmark::State& state) {
    size_t tablas = 0;
    for (auto _ : state) {
        const fx::flat::ResultadoDBF r = exportar(kCarpeta / "ours");
        if (!r.completo) state.SkipWithError(r.error.c_str());
        tablas = r.escritas.size();
    }
    state.counters["tables"] = static_cast<double>(tablas);
    picoMemoria(state);
}

// One table as shapelib reads it back: its fields and every record's texts.
struct Copia {
    std::string nombre;
    struct Campo {
        std::string nombre;
        char tipo;
        int ancho, decimales;
    };
    std::vector<Campo> campos;
    std::vector<std::vector<std::string>> filas;
};

std::vector<Copia> leerTablas(const std::vector<std::string>& rutas) {
    std::vector<Copia> v;
    for (const std::string& ruta : rutas) {
        DBFHandle h = DBFOpen(ruta.c_str(), "rb");
        // A table that does not open is left out of the copy, and so also out of the table count
        // reported later.
        if (h == nullptr) continue;
        Copia c;
        c.nombre = fs::path(ruta).filename().string();
        for (int f = 0; f < DBFGetFieldCount(h); ++f) {
            // Room for a field name of up to 11 characters and its terminator.
            char nombre[12] = {};
            int ancho = 0, decimales = 0;
            DBFGetFieldInfo(h, f, nombre, &ancho, &decimales);
            c.campos.push_back({nombre, DBFGetNativeFieldType(h, f), ancho, decimales});
        }
        for (int r = 0; r < DBFGetRecordCount(h); ++r) {
            std::vector<std::string> fila;
            // shapelib returns a pointer to a buffer that it reuses, so the text is copied into
            // the row at once.
            for (int f = 0; f < DBFGetFieldCount(h); ++f) fila.emplace_back(DBFReadStringAttribute(h, r, f));
            c.filas.push_back(std::move(fila));
        }
        DBFClose(h);
        v.push_back(std::move(c));
    }
    return v;
}

void ShapelibMismasFilas(benchmark::State& state) {
    // This export only supplies the model tables, and a failed one ends the benchmark before its
    // loop.
    const fx::flat::ResultadoDBF r = exportar(kCarpeta / "model");
    if (!r.completo) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    const std::vector<Copia> tablas = leerTablas(r.escritas);
    const fs::path carpeta = kCarpeta / "shapelib";
    fs::create_directories(carpeta);
    for (auto _ : state) {
        for (const Copia& t : tablas) {
            DBFHandle h = DBFCreate((carpeta / t.nombre).c_str());
            // The native type, width and decimals are taken over as read, so the fields match the
            // exported ones. They are all added before the first record, because adding a field
            // later makes shapelib rewrite the rows already stored.
            for (const auto& c : t.campos) DBFAddNativeFieldType(h, c.nombre.c_str(), c.tipo, c.ancho, c.decimales);
            for (size_t fila = 0; fila < t.filas.size(); ++fila)
                for (size_t f = 0; f < t.filas[fila].size(); ++f)
                    DBFWriteStringAttribute(h, static_cast<int>(fila), static_cast<int>(f), t.filas[fila][f].c_str());
            // Closing writes out the pending record and the header, so it belongs in the timed
            // part.
            DBFClose(h);
        }
    }
    state.counters["tables"] = static_cast<double>(tablas.size());
    picoMemoria(state);
}

} // namespace

// Real time is used so that waiting for the disk counts, which CPU time would leave out.
BENCHMARK(ExportacionMensual)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ShapelibMismasFilas)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) { return fxbench::correrConMuestra(argc, argv, FXBENCH_DATA_DIR, g_ruta); }
