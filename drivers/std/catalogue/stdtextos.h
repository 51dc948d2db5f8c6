#pragma once
// Ids of the texts of the STD catalogue (page and variable names) and of the header listing (labels and value
// names), in the library's table (textos.h).

namespace fx::rekord {

// Page name of category c: kTextoPagina + c.
inline constexpr int kTextoPagina = 30001;
// Label of header code c: kTextoCabecera + c; of a header text block of sub-code s: kTextoBloqueCabecera + s.
inline constexpr int kTextoCabecera = 15000;
inline constexpr int kTextoBloqueCabecera = 16800;

} // namespace fx::rekord
