#pragma once
// Small routines of the quality study: weeks between dates, mark bytes, folders of paths and the fields of its
// comma-separated text files.

#include <cstdint>
#include <string>

class LectorTexto;

// The weeks, Monday to Sunday, from the week of the start date up to and including the week of the end date
// (months 1-12); at least 1, also when the end lies before the start's week or a date is not a calendar date.
int32_t SemanasEntreFechas(int anyoFin, int mesFin, int diaFin, int anyoInicio, int mesInicio, int diaInicio);

// The first index after `inicio` whose byte equals `valor`; `numero` when there is none.
int32_t SiguienteMarca(int inicio, const uint8_t* marcas, int numero, uint8_t valor);
// The non-zero bytes among the first `numero`.
int32_t ContarMarcas(const uint8_t* marcas, int numero);

// When the path holds a '\' or '/', cuts it after the last of them (the folder with its separator) and answers
// true; otherwise false with the path unchanged.
bool QuitarNombreFichero(std::string& ruta);

// Reads until n line ends have been read or the data ends; true when exactly n were read.
bool SaltarLineasTexto(LectorTexto& fichero, int n);
// Reads one field into `buffer` (n + 1 bytes): up to a ',' or a line end (read, not stored). True with the text
// terminated when one of them ended it; false when the field was cut at n characters (the next one is read and
// dropped) or the data ended first, and the buffer then holds no terminator.
bool LeerCampoTexto(LectorTexto& fichero, char* buffer, int n);
// The same for a whole line: only a line end ends the text (a ',' is stored like any other character).
bool LeerLinea(LectorTexto& fichero, char* buffer, int n);
