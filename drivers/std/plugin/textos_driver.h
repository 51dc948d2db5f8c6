#pragma once
// The texts of the STD driver object: its initial description and alias and its command page (library
// "Rekord.qlx", beside the reader's texts).

namespace fx::strings {
class Table;
}

namespace fx::rekord {

const fx::strings::Table& textosObjeto();

inline constexpr int kTextoDescripcion = 1210;
inline constexpr int kTextoAlias = 1220;
inline constexpr int kTextoComandos = 1300;
inline constexpr int kTextoAceptar = 1310;
inline constexpr int kTextoCancelar = 1320;

} // namespace fx::rekord
