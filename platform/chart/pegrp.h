#pragma once
// The entry points of the chart library, by the names the chart windows bind (dlsym). A chart is known by a
// non-zero handle; a handle that names no live chart makes every call answer 0 (or null) and do nothing.
// Buffers always come with their capacity, so a reader never writes past what its caller gave.

#include <cstdint>

extern "C" {

struct PERect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// A chart of `tipo` 304 as a child of `padre` (a QWidget*, may be null) over `rect`; 0 when it cannot be
// made. Its notifications are the signal notificacion(int) of the child widget whose property "PEhandle"
// holds it.
int32_t PEcreate(int32_t tipo, uint32_t estilo, const PERect* rect, void* padre, uint32_t id);
int32_t PEdestroy(int32_t grafico);
int32_t PEnset(int32_t grafico, int32_t propiedad, int32_t valor);
int32_t PEnget(int32_t grafico, int32_t propiedad);
// `numero` elements of the property's type (texts: one text, `numero` entries ended by tabs).
int32_t PEvset(int32_t grafico, int32_t propiedad, const void* datos, int32_t numero);
// At most `capacidad` elements (texts: bytes); answers the number the property holds (texts: bytes needed).
int32_t PEvget(int32_t grafico, int32_t propiedad, void* buffer, int32_t capacidad);
int32_t PEvsetcell(int32_t grafico, int32_t propiedad, int32_t indice, const void* elemento);
int32_t PEvgetcell(int32_t grafico, int32_t propiedad, int32_t indice, void* elemento);
// Element serie × points per series (2120) + punto.
int32_t PEvgetcellEx(int32_t grafico, int32_t propiedad, int32_t serie, int32_t punto, void* elemento);
int32_t PEszset(int32_t grafico, int32_t propiedad, const char* texto);
int32_t PEszget(int32_t grafico, int32_t propiedad, char* buffer, int32_t capacidad);
// Applies the properties set so far; then PEresetimage redraws.
int32_t PEreinitialize(int32_t grafico);
int32_t PEresetimage(int32_t grafico, int32_t ancho, int32_t alto);
// The size of the image PEgetmeta records.
int32_t PEresetimageEx(int32_t grafico, int32_t ancho, int32_t alto, int32_t x, int32_t y);
// A QPicture* of the chart at the PEresetimageEx size, owned by the chart until the next call or its end.
void* PEgetmeta(int32_t grafico);
// Mode 2: six int32, month, day, year - 1900, hour, minute, second <-> serial date (days since 1899-12-30).
// Deciphering rounds to the nearest second. 0 for another mode or an impossible date.
int32_t PEcreateserialdate(double* fecha, const int32_t* campos, int32_t modo);
int32_t PEdecipherserialdate(const double* fecha, int32_t* campos, int32_t modo);
// Printing of the chart itself: on a QPrinter* over its whole page.
int32_t PEprintgraph(int32_t grafico, void* impresora);
// Not offered by this layer: answer 0.
int32_t PElaunchprintdialog(int32_t grafico, int32_t completo, void* impresora);
int32_t PEsavetofile(int32_t grafico, const char* fichero);
int32_t PEstorepartial(int32_t grafico, const char* fichero);
}
