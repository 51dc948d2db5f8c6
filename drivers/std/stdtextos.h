#pragma once
// The texts of the STD catalogue (page and variable names) and of the header listing (labels and value
// names), library "Rekord.qlx", beside the reader's texts.

namespace fx::strings {
class Table;
}

namespace fx::rekord {

const fx::strings::Table& textosCatalogo();

// Page name of category c: kTextoPagina + c.
inline constexpr int kTextoPagina = 30001;
// Label of header code c: kTextoCabecera + c; of a header text block of sub-code s: kTextoBloqueCabecera + s.
inline constexpr int kTextoCabecera = 15000;
inline constexpr int kTextoBloqueCabecera = 16800;

} // namespace fx::rekord
