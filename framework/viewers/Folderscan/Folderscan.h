#pragma once
// The driver list's contract with its callers: the library, its services and its command buttons.

namespace fx::folderscan {

inline constexpr const char* kLibreria = "Folderscan.qlx";

// Services (all polls; positions are element indexes from 0).
inline constexpr int kActivarElemento = 300;   // (position)
inline constexpr int kBorrarElemento = 301;    // (position): releases the element
inline constexpr int kEntrarElemento = 302;    // (driver, type 240): appends it and makes it active
inline constexpr int kConfigurarBotones = 305; // (mask): the buttons of the command page, OR 7
inline constexpr int kDameElemento = 306;      // (position) -> one type 240 value, holding a new reference
inline constexpr int kBorrarElementoActivo = 307;
inline constexpr int kNumeroElementos = 308; // -> one uint32 value: the count

// Bits of the button mask, in button order.
inline constexpr int kBotonAceptar = 1 << 0;
inline constexpr int kBotonCancelar = 1 << 1;
inline constexpr int kBotonActivar = 1 << 2;
inline constexpr int kBotonConfigurar = 1 << 3;
inline constexpr int kBotonCerrar = 1 << 4;
inline constexpr int kBotonCopiar = 1 << 5;
inline constexpr int kBotonMover = 1 << 6;
inline constexpr int kBotonPegar = 1 << 7;
// The main program's buttons: OK, Cancel, Activate, Close.
inline constexpr int kBotonesPrograma = kBotonAceptar | kBotonCancelar | kBotonActivar | kBotonCerrar;

// The page category of the element page.
inline constexpr int kCategoriaElementos = 4;

} // namespace fx::folderscan
