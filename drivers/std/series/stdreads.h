#pragma once
// The descriptive reads of the STD generator (names, units, decimals, times, intervals, labels, definitions)
// all start from the command's page and property and the catalogue cell they name. The harmonics and
// statistics pages (categories 35, 54, 56-69 and the pages 1001, 13000 and -3) answer their own rows through
// LecturasArmonicas; every other read is answered by the general rules of stdnames.h and stdtimes.h.

#include "drivers/common/drivercommands.h"
#include "drivers/std/series/stdunidades.h"

class TFileGenSTD;
class TValorMultiple;

namespace fx::stdfile {

// One read: page and property as the command gave them, and the cell they name.
struct Lectura {
    // `recargar` reloads the unit and decimals choices.
    Lectura(TFileGenSTD& generador, int pagina, int propiedad, bool recargar = false);

    TFileGenSTD& generador;
    int pagina;
    int propiedad;
    int categoria; // DameCategoria (pagina): the special pages are their own category
    int posicion;  // DamePosicion (categoria, propiedad), -1 for none
    // Reloaded by the reads that reload them (units, decimals, labels); all 0 for the others.
    Elecciones elecciones;
    // The records of a read of intervals; every record unless the command names some.
    fx::filedriver::Tramo tramo;
};

// The rows of the harmonics and statistics pages. Each operation answers whether the read is one of its rows;
// when it is, it has appended its whole answer (which may be nothing) and the general rules are skipped. A
// read it answers false for goes on to the general rules, in the order the rows are tried.
class LecturasArmonicas {
public:
    virtual ~LecturasArmonicas() = default;
    virtual bool LeerNombre(const Lectura& lectura, TValorMultiple& resultado) = 0;
    virtual bool LeerUnidades(const Lectura& lectura, TValorMultiple& resultado) = 0;
    virtual bool LeerDecimales(const Lectura& lectura, TValorMultiple& resultado) = 0;
    virtual bool LeerTiempos(const Lectura& lectura, TValorMultiple& resultado) = 0;
    virtual bool LeerIntervalos(const Lectura& lectura, TValorMultiple& resultado) = 0;
    virtual bool LeerEtiquetas(const Lectura& lectura, TValorMultiple& resultado) = 0;
    // Page 1001 is theirs as well: it is answered as category 35 with property - 1.
    virtual bool LeerDefinicion(const Lectura& lectura, TValorMultiple& resultado) = 0;
};

} // namespace fx::stdfile
