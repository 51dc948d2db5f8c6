#pragma once
// The table generator of a file driver: owns the parsed file of one loaded measurement file and the logical table
// that describes it as pages of named variables. The driver object answers the file-driver commands through these
// operations; the base answers the questions about the table itself, each format the questions about its data.
// `TFileGenFormato` holds the parser of one format, so that a format writes only its reads.

#include "framework/values/TTablaLogica.h"

#include <memory>
#include <string>

class TFileMem;
class TValorMultiple;

class TFileGen {
public:
    TFileGen() = default;
    // Virtual, so that a driver may hold its generator through this base.
    virtual ~TFileGen();
    TFileGen(const TFileGen&) = delete;
    TFileGen& operator=(const TFileGen&) = delete;

    virtual int DameNumeroPaginas() const;
    // Empty when the page does not exist or has no name.
    virtual std::string DameNombrePagina(int pagina) const;
    virtual std::string DameNombreTabla() const;
    // -1 when the page does not exist.
    virtual int DameNumeroVariables(int pagina) const;
    // The number the generator stored as the table's own integer (the variables it published).
    virtual int DameNumeroTotalVariables() const;
    // Empty when the page or the variable does not exist or has no name.
    virtual std::string DameNombreVariable(int pagina, int variable) const;
    // The page's / variable's integer; -1 when it does not exist.
    virtual int DameCodigoPagina(int pagina) const;
    virtual int DameCodigoVariable(int pagina, int variable) const;

    virtual TFileMem* DameFichero() = 0;
    // Deletes the parsed file held and keeps the given one (owned from now on); answers it.
    virtual TFileMem* ModFichero(TFileMem* fichero) = 0;

    // The reads append their answers to `resultado` and append nothing when there is nothing to give (so do the
    // base's, for a format that has nothing for that read). `pagina` and `propiedad` are indices of the logical
    // table or the special numbers each format documents.
    virtual void LeerValores(int pagina, int propiedad, TValorMultiple* resultado) = 0;     // 10001, 604
    virtual void LeerDefinicion(int pagina, int propiedad, TValorMultiple* resultado) = 0;  // 10013
    virtual void LeerInfoRegistros(TValorMultiple* resultado) = 0;                         // 10020
    virtual void LeerNombre(int, int, TValorMultiple*) {}                                  // 10004
    virtual void LeerUnidades(int, int, TValorMultiple*) {}                                // 10003
    virtual void LeerTiempos(int pagina, int propiedad, TValorMultiple* resultado) = 0;     // 10002
    virtual void LeerIntervalos(int, int, TValorMultiple*) {}                              // 10014, 605
    virtual void LeerEtiquetas(int, int, TValorMultiple*) {}                               // 10015
    virtual void LeerDecimales(int, int, TValorMultiple*) {}                               // 10021

    // Unused by every caller; 0.
    virtual int Reservado1() { return 0; }
    virtual int Reservado2() { return 0; }
    virtual int Reservado3() { return 0; }
    virtual int Reservado4() { return 0; }
    virtual int Reservado5() { return 0; }
    virtual int Reservado6() { return 0; }

    // The table the driver builds its property pages from.
    const TTablaLogica& DameTabla() const { return tabla; }

protected:
    // One zero byte per record: the record information of `registros` records.
    static void EntrarInfoRegistros(int registros, TValorMultiple* resultado);
    // The file's name without its folder.
    static std::string NombreSinCarpeta(const std::string& ruta);
    // The name of a variable of the file at `ruta`: "file (page: variable)", without terminator.
    void EntrarNombreVariable(const std::string& ruta, int pagina, int variable, TValorMultiple* resultado) const;
    // Deletes a parser given that the generator does not take; out of line, where its destructor is known.
    static void Descartar(TFileMem* fichero);

    // Filled once by the format's constructor (TTablaLogica::Create, then its pages).
    TTablaLogica tabla;
};

// The generator of a format whose parser is `Parser`: holds the parser of the loaded file and takes another of
// that format in place of it, after which `Renovar()` derives again what the format keeps of its records (the
// table stays as built; the parser held, given back, derives them again); anything else given is deleted and
// changes nothing. It answers the reads most formats
// answer alike: the record information, a variable's name and the file listing.
template <class Parser>
class TFileGenFormato : public TFileGen {
public:
    TFileMem* DameFichero() override { return fichero_.get(); }
    void LeerInfoRegistros(TValorMultiple* resultado) override {
        EntrarInfoRegistros(fichero_->DameNumeroRegistros(), resultado);
    }
    // "file (page: variable)".
    void LeerNombre(int pagina, int propiedad, TValorMultiple* resultado) override {
        EntrarNombreVariable(fichero_->DameNombre(), pagina, propiedad, resultado);
    }
    TFileMem* ModFichero(TFileMem* fichero) override {
        if (auto* propio = dynamic_cast<Parser*>(fichero)) {
            // The parser held, given back, is kept (not deleted under the generator).
            if (propio != fichero_.get())
                fichero_.reset(propio);
            Renovar();
        } else {
            Descartar(fichero);
        }
        return fichero_.get();
    }

    Parser& Fichero() { return *fichero_; }
    const Parser& Fichero() const { return *fichero_; }
    // The parser's file listing (command 10019).
    void LeerCabecera(TValorMultiple* resultado) const {
        if (resultado)
            fichero_->DameInfoCabecera(resultado);
    }

protected:
    explicit TFileGenFormato(std::unique_ptr<Parser> fichero) : fichero_(std::move(fichero)) {}
    virtual void Renovar() {}

    std::unique_ptr<Parser> fichero_;
};
