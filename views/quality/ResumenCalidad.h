#pragma once
// The names of the study periods and the summary of all periods of a quality study, computed from the study
// model. Texts come from the caller's string table (`Textos`), so that a language module of the plug-in
// replaces them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class EstudioCalidad;

using Textos = std::function<std::string(int id)>;

// The text that names period `periodo` in the grouping of Parametros entry 0; the numbers in brackets show
// PeriodoActual + 1 of UltimoPeriodo + 1. When a variable's stamps end their intervals and its first stamp is
// the study begin on a boundary of the grouping, every period is named one unit earlier.
std::string TextoPeriodo(EstudioCalidad& e, int periodo, const Textos& textos);

// A period text as the summary shows it: the bracketed part dropped, then " (periodo + 1)".
std::string TextoPeriodoResumen(const std::string& texto, int periodo);

// The name of a variable's row: the text before " (" (empty without "("), or for harmonics the text between
// the first "(" and ")", in upper case (Windows-1252 letters).
std::string NombreFila(const std::string& nombre, bool armonicos);

struct FilaResumen {
    std::string nombre;
    std::string periodo;     // the period text, or "All file is correct" / "Data out of studied range"
    std::string columnas[5]; // voltage, flicker, voltage harmonics, current harmonics, unbalance
};

// Every row and failing period of the study (or one line for a row without failures). Runs the compliance of
// every variable over every period, carrying the search position from period to period.
std::vector<FilaResumen> CalcularResumen(EstudioCalidad& e, const Textos& textos);
