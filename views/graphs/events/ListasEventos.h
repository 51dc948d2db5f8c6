#pragma once
// The lists of one chart that the graph core hands an event window (only read). The events history, duration
// and tolerance-curve windows take the first eight; the TES window the record times and decimals too, the VEF
// window all but the labels.

class TValorMultiple;

namespace fx::graphs {

struct ListasEventos {
    TValorMultiple* Valores = nullptr;
    TValorMultiple* Tiempos = nullptr;
    TValorMultiple* Unidades = nullptr;
    TValorMultiple* Nombres = nullptr;
    TValorMultiple* Definiciones = nullptr;
    TValorMultiple* Intervalos = nullptr;
    TValorMultiple* Etiquetas = nullptr;
    TValorMultiple* Seleccion = nullptr;
    TValorMultiple* TiemposRegistro = nullptr;
    TValorMultiple* Decimales = nullptr;
};

} // namespace fx::graphs
