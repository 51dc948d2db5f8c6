#pragma once
// The texts of the harmonic filter dialogs. Every library that links the dialogs carries them in its own string
// table (the same identifiers in each) and defines fx::views::textosLibreria().

#include "platform/strings.h"

#include <QString>

#include <vector>

namespace fx::views {

// The string table of the library the dialogs are linked into.
const fx::strings::Table& textosLibreria();

// The entries the dialogs read (43200-43231), for that table.
const std::vector<fx::strings::Entry>& textosFiltros();

// Text `id` of the library's table, for the screen.
QString texto(int id);

inline constexpr int kTxtTituloLista = 43200;
inline constexpr int kTxtSoloMalos = 43201;
inline constexpr int kTxtResaltar = 43202;
inline constexpr int kTxtAplicar = 43203;
inline constexpr int kTxtNueva = 43204;
inline constexpr int kTxtModificar = 43205;
inline constexpr int kTxtEliminar = 43206;
inline constexpr int kTxtCancelar = 43207;
inline constexpr int kTxtTituloDialogo = 43208;
inline constexpr int kTxtError = 43209;
inline constexpr int kTxtFicheroMalo = 43210;
inline constexpr int kTxtFiltroMalo = 43211;
inline constexpr int kTxtNinguno = 43212;
inline constexpr int kTxtAviso = 43213;
inline constexpr int kTxtNoSeElimina = 43214;
inline constexpr int kTxtSeguroEliminar = 43215;
inline constexpr int kTxtNoSeModifica = 43216;
inline constexpr int kTxtModificarFiltro = 43217;
inline constexpr int kTxtNuevoFiltro = 43218;
inline constexpr int kTxtNumero = 43219;
inline constexpr int kTxtValor = 43220;
inline constexpr int kTxtNombreFiltro = 43221;
inline constexpr int kTxtTHDVn = 43222;
inline constexpr int kTxtTHDIn = 43223;
inline constexpr int kTxtArmonicosVn = 43224;
inline constexpr int kTxtArmonicosIn = 43225;
inline constexpr int kTxtAceptar = 43226;
inline constexpr int kTxtHuecos = 43227;
inline constexpr int kTxtListasMal = 43228;
inline constexpr int kTxtTextosMal = 43229;
inline constexpr int kTxtMuyLargo = 43230;
inline constexpr int kTxtNombreExiste = 43231;

} // namespace fx::views
