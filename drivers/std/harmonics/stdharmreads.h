#pragma once
// The harmonics and statistics pages of the STD generator (categories 35, 54, 56-69 and the pages 1001, 13000
// and -3): the harmonic analysis of the loaded file, the value series of those pages, and their rows in the
// descriptive reads (names, units, decimals, times, intervals, labels, definitions).

#include "drivers/std/series/stdreads.h"

#include <memory>

class TArmonicos;
class TFileGenSTD;
class TFileSTD;
class TValorMultiple;

namespace fx::stdfile {

class FuenteSTD;
class SeriesSTD;

// The harmonic analysis of a loaded file's wave forms and what it reads.
class AnalisisOndas {
public:
    // Null when the file has no wave-form array. Raises the analysis's TSYExcepcion (category 13, "Harmonic
    // calculations") when a transformer value it needs is 0.
    static std::unique_ptr<AnalisisOndas> Crear(const TFileSTD& fichero);
    ~AnalisisOndas();
    AnalisisOndas(const AnalisisOndas&) = delete;
    AnalisisOndas& operator=(const AnalisisOndas&) = delete;

    const TArmonicos& Armonicos() const { return *armonicos_; }
    // Keeps the reader the analysis reads when its owner replaces it, so that the analysis goes on answering
    // for the file it was made of.
    void Conservar(std::unique_ptr<TFileSTD> fichero);

private:
    explicit AnalisisOndas(const TFileSTD& fichero);
    std::unique_ptr<TFileSTD> conservado_;
    std::unique_ptr<FuenteSTD> fuente_;
    std::unique_ptr<TArmonicos> armonicos_;
};

// The series of the harmonics, wave-form, statistics and export-pack reads of LeerValores, under the unit
// choices `elecciones` and with the ordinary series `series` for the recorded codes; false, appending nothing,
// when the read is none of them.
bool LeerValoresArmonicos(const TFileGenSTD& generador, const SeriesSTD& series, const Elecciones& elecciones,
                          int pagina, int propiedad, TValorMultiple& resultado,
                          const fx::filedriver::Tramo& tramo = {});

// The rows of the harmonics and statistics pages in the descriptive reads.
class LecturasArmonicasSTD final : public LecturasArmonicas {
public:
    bool LeerNombre(const Lectura& lectura, TValorMultiple& resultado) override;
    bool LeerUnidades(const Lectura& lectura, TValorMultiple& resultado) override;
    bool LeerDecimales(const Lectura& lectura, TValorMultiple& resultado) override;
    bool LeerTiempos(const Lectura& lectura, TValorMultiple& resultado) override;
    bool LeerIntervalos(const Lectura& lectura, TValorMultiple& resultado) override;
    bool LeerEtiquetas(const Lectura& lectura, TValorMultiple& resultado) override;
    bool LeerDefinicion(const Lectura& lectura, TValorMultiple& resultado) override;
};

} // namespace fx::stdfile
