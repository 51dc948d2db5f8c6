#pragma once
// The STD driver's property pages: one page per page of the loaded file's logical table, listing its variables
// by name, and the command page with the buttons that confirm or undo changes.

#include "framework/driver/Tabla.h"

class TTablaLogica;

namespace fx::rekord {

// The variables of logical page `pagina`: named as the variables (empty when unnamed), first integer 1, access 1,
// control 0, no range and no options; the page's integer is its category.
class TablaFicheroSTD : public Tabla {
public:
    TablaFicheroSTD(const TTablaLogica& tabla, int pagina);
};

// "Commands" (category 5): "&OK" and "&Cancel", push buttons (control 3).
class TablaComandosFicheroSTD : public Tabla {
public:
    TablaComandosFicheroSTD();
};

// Command page buttons.
inline constexpr int kBotonAceptar = 0;
inline constexpr int kBotonCancelar = 1;

} // namespace fx::rekord
