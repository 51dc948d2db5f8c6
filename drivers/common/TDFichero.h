#pragma once
// The driver object of a file driver: one object per open file. What every format's driver shares
// lives here: the texts it starts with, the property pages built from the loaded file's logical table (only page
// 0's first three properties carry values: description, alias and the file's name), the command page with its
// two buttons and the restore point they confirm or go back to. Each format adds its generator and commands.

#include "framework/driver/DrivFlexBasico.h"
#include "framework/driver/Tabla.h"

#include <memory>
#include <span>
#include <string>

class TFileGen;
class TTablaLogica;

namespace fx::strings {
class Table;
}

namespace fx::filedriver {

// The variables of logical page `pagina`: named as the variables, first integer 1, access 1, control 0, no range
// and no options; the page's integer is its category.
class TablaFichero : public Tabla {
public:
    TablaFichero(const TTablaLogica& tabla, int pagina);
};

// "Commands" (category 5): "&OK" and "&Cancel", push buttons (control 3): texts 1300, 1310 and 1320 of the
// plug-in's table.
class TablaComandosFichero : public Tabla {
public:
    explicit TablaComandosFichero(const fx::strings::Table& textos);
};

inline constexpr int kBotonAceptar = 0;
inline constexpr int kBotonCancelar = 1;

class TDFichero : public DrivFlexBasico {
public:
    ~TDFichero() override;

    int SetProperty(int pagina, int propiedad, const char* texto) override;
    int GetProperty(int pagina, int propiedad, std::string* texto) override;
    int SetProperty(int pagina, int propiedad, int valor) override;
    int GetProperty(int pagina, int propiedad, int* valor) override;

    void SalvarVariables() override;
    void RecuperarVariables() override;
    // Button 0 confirms (SalvarVariables), 1 goes back (RecuperarVariables); *hecho 1 after either, else 0.
    void SetComandos(int boton, int* hecho) override;

    // The command page and one property page per logical page, replacing any earlier ones.
    int GenerarTablas(TTablaLogica* tabla) override;
    void ConstruirTablas(const TTablaLogica* tabla);

    // The restore point's file name (empty when it was taken without a file, and then going back leaves the
    // loaded file's own name alone).
    const std::string& DameNombre() const { return nombreGuardado_; }
    // Gives the loaded file another name (nothing is read again); nothing without a file.
    void ModNombre(const char* nombre);

    // The loaded file's generator, or null.
    virtual TFileGen* Generador() const = 0;

protected:
    // Sets the kind word and the initial description and alias from the plug-in's texts 1210 and 1220; the
    // subclass then takes
    // the restore point and registers its services.
    TDFichero(void* servidor, const fx::strings::Table& textos, int tipo);

    // Drops the property pages and the command page.
    void VaciarTablas();
    const fx::strings::Table& Textos() const { return textos_; }

private:
    const fx::strings::Table& textos_;
    std::string descripcionGuardada_;
    std::string aliasGuardado_;
    std::string nombreGuardado_;
    std::unique_ptr<TablaComandosFichero> comandos_;
};

} // namespace fx::filedriver
