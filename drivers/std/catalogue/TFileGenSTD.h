#pragma once
// The STD driver's table generator: loads one STD file, orders an event file's records, builds the catalogue
// and publishes it as the logical table; the driver object forwards every read to it.

#include "drivers/common/drivercommands.h"
#include "drivers/common/TFileGen.h"
#include "drivers/std/catalogue/stdcatalogue.h"
#include "framework/values/TTiempo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TArmonicos;
class TFileSTD;
namespace fx::stdfile {
class AnalisisOndas;
class LecturasArmonicas;
}

class TFileGenSTD : public TFileGen {
public:
    // Loads the file at `ruta`; the reader's TSYExcepcion (50000-50010) leaves the constructor.
    explicit TFileGenSTD(const std::string& ruta);
    ~TFileGenSTD() override;

    TFileMem* DameFichero() override;
    // Takes an STD reader in place of the one held (the catalogue stays as built). A null or non-STD parser
    // changes nothing (a non-STD one is deleted, as ownership passed); answers the reader held afterwards.
    TFileMem* ModFichero(TFileMem* fichero) override;

    // Pages and properties are page and variable indices of the logical table, or the special numbers -1, -2,
    // -3, -4, 1000, 1001, 1525 and 13000 of the file-driver command set.
    void LeerValores(int pagina, int propiedad, TValorMultiple* resultado) override;
    // Only the records of `tramo` of the series read or calculated by their code and of unbalance; every other
    // series whole (more values than asked for: the caller takes it as the whole series).
    void LeerValores(int pagina, int propiedad, const fx::filedriver::Tramo& tramo, TValorMultiple* resultado);
    // The intervals of the records of `tramo` for the harmonics series of so many orders a record (the others
    // whole).
    void LeerIntervalos(int pagina, int propiedad, const fx::filedriver::Tramo& tramo, TValorMultiple* resultado);
    // The stamps of the records of `tramo` (those of page -1).
    void LeerTiemposRegistros(const fx::filedriver::Tramo& tramo, TValorMultiple* resultado);
    void LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerInfoRegistros(TValorMultiple* resultado) override;
    // The information bytes of the records of `tramo`.
    void LeerInfoRegistros(const fx::filedriver::Tramo& tramo, TValorMultiple* resultado);
    void LeerNombre(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerUnidades(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerTiempos(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerIntervalos(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerEtiquetas(int pagina, int propiedad, TValorMultiple* resultado) override;
    void LeerDecimales(int pagina, int propiedad, TValorMultiple* resultado) override;

    int Reservado1() override { return 0; }
    int Reservado2() override { return 0; }
    int Reservado3() override { return 0; }
    int Reservado4() override { return 0; }
    int Reservado5() override { return 0; }
    int Reservado6() override { return 0; }

    // The reader, never null.
    TFileSTD& Fichero() { return *fichero_; }
    const TFileSTD& Fichero() const { return *fichero_; }
    const fx::stdfile::TCatalogoSTD& DameCatalogo() const { return catalogo_; }

    // Catalogue look-ups (TCatalogoSTD).
    int ContarPosiciones(int categoria) const { return catalogo_.ContarPosiciones(categoria); }
    bool CategoriaOcupada(int categoria) const { return catalogo_.CategoriaOcupada(categoria); }
    int DamePosicion(int categoria, int n) const { return catalogo_.DamePosicion(categoria, n); }
    int DameCategoria(int pagina) const { return catalogo_.DameCategoria(pagina); }
    bool EsPagina(int pagina) const { return catalogo_.EsPagina(pagina); }
    bool EsPropiedad(int pagina, int propiedad) const { return catalogo_.EsPropiedad(pagina, propiedad); }
    int DamePagina(int categoria) const { return catalogo_.DamePagina(categoria); }
    int DameVariable(int categoria, int posicion) const { return catalogo_.DameVariable(categoria, posicion); }
    fx::stdfile::Celda CodigoACategoria(int descriptor) const { return catalogo_.CodigoACategoria(descriptor); }
    static int CategoriaACodigo(int categoria, int posicion) {
        return fx::stdfile::CategoriaACodigo(categoria, posicion);
    }
    int DamePorcentajeDistribucion() const { return catalogo_.DamePorcentajeDistribucion(); }

    // IGNORARCALCULADAS and ARMPRIORITY (HKCU Software\Tessaly\Fluxara, created as 0 when missing).
    static bool LeerIgnorarCalculadas();
    static int LeerPrioridadArmonicos();

    // The file header listing (command 10019).
    void DescribirCabecera(TValorMultiple& resultado) const;

    // The harmonic analysis of the file's wave forms; null when the file has no wave-form array.
    const TArmonicos* DameArmonicos() const;

    // The rows of the harmonics and statistics pages in the reads of names, units, decimals, times, intervals,
    // labels and definitions (stdreads.h); without them the general rules answer every read.
    fx::stdfile::LecturasArmonicas* DameLecturasArmonicas() const { return lecturasArmonicas_.get(); }
    void ModLecturasArmonicas(std::unique_ptr<fx::stdfile::LecturasArmonicas> lecturas);

    // The stamp of every record, decoded once for all the series that read them whole (and page -1): a long
    // recording's series are read one after the other.
    const std::vector<TTiempo>& TiemposRegistros() const;
    // The same block, for answers that read it in place of a copy of their own: it lives while any holds it,
    // past a reload (which decodes a new one) and past this generator.
    std::shared_ptr<const std::vector<TTiempo>> BloqueTiempos() const;

private:
    std::unique_ptr<TFileSTD> fichero_;
    fx::stdfile::TCatalogoSTD catalogo_;
    // After the file, so that it goes before the file it reads.
    std::unique_ptr<fx::stdfile::AnalisisOndas> analisis_;
    // Last, so that it goes before the file and the catalogue it reads.
    std::unique_ptr<fx::stdfile::LecturasArmonicas> lecturasArmonicas_;
    // Of the reader, record count and first and last time words they were decoded from.
    mutable std::shared_ptr<const std::vector<TTiempo>> tiempos_;
    mutable const TFileSTD* tiemposDe_ = nullptr;
    mutable int tiemposRegistros_ = -1;
    mutable uint32_t tiemposExtremos_[2] = {};
};
