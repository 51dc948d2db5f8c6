// The entry points of the chart library. Charts are known by handles, never by address: a handle of a chart
// that is gone resolves to nothing and the call does nothing.
#include "platform/chart/pegrp.h"

#include "platform/chart/Grafico.h"
#include "platform/chart/propiedades.h"
#include "platform/datetime.h"
#include "platform/export.h"

#include <QPaintDevice>
#include <QPointer>

#include <cmath>
#include <cstring>
#include <map>

namespace {

// Built on first use and guarded by no lock, so the entry points must be called from one thread,
// Qt's GUI thread, where widgets live. The QPointer turns null by itself when Qt deletes a chart,
// which is how resolver notices it.
std::map<int32_t, QPointer<fx::chart::Grafico>>& graficos() {
    static std::map<int32_t, QPointer<fx::chart::Grafico>> m;
    return m;
}

// The result is null for an unknown handle, so callers check it before use. An entry whose chart
// has died stays in the map until the first lookup of its handle, which drops it here.
fx::chart::Grafico* resolver(int32_t h) {
    auto& m = graficos();
    const auto it = m.find(h);
    if (it == m.end()) return nullptr;
    if (it->second.isNull()) { // its parent took it along
        m.erase(it);
        return nullptr;
    }
    return it->second.data();
}

} // namespace

extern "C" {

// Handles count up from 1 and a destroyed chart does not free its number, so an old handle does
// not reach a newer chart; 0 is left to mean failure. Without a parent the chart is not shown
// here, and no parent will delete it, so it needs a PEdestroy.
FX_EXPORT int32_t PEcreate(int32_t tipo, uint32_t, const PERect* rect, void* padre, uint32_t) {
    if (tipo != fx::chart::kTipoGrafico) return 0;
    static int32_t siguiente = 0;
    const int32_t h = ++siguiente;
    // The cast adjusts no address, so padre must have become a void* from a QWidget*, not from
    // another base of the same object.
    auto* g = new fx::chart::Grafico(static_cast<QWidget*>(padre));
    g->setProperty("PEhandle", h);
    if (rect != nullptr)
        g->setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    if (padre != nullptr) g->show();
    graficos()[h] = g;
    return h;
}

FX_EXPORT int32_t PEdestroy(int32_t h) {
    fx::chart::Grafico* g = resolver(h);
    // The entry goes before the chart does, so a call with this handle during the widget's
    // destruction finds nothing. For an unknown handle both steps do nothing and the answer is 0,
    // as on a second PEdestroy.
    graficos().erase(h);
    delete g;
    return g != nullptr;
}

FX_EXPORT int32_t PEnset(int32_t h, int32_t propiedad, int32_t valor) {
    fx::chart::Grafico* g = resolver(h);
    if (g == nullptr) return 0;
    g->modelo().setInt(propiedad, valor);
    return 1;
}

FX_EXPORT int32_t PEnget(int32_t h, int32_t propiedad) {
    fx::chart::Grafico* g = resolver(h);
    return g == nullptr ? 0 : g->modelo().getInt(propiedad);
}

FX_EXPORT int32_t PEvset(int32_t h, int32_t propiedad, const void* datos, int32_t numero) {
    fx::chart::Grafico* g = resolver(h);
    if (g == nullptr || !g->modelo().setArray(propiedad, datos, numero)) return 0;
    // The chart itself is told only about the cursor annotation; for other arrays this call just
    // stores the data in the model.
    if (propiedad == fx::chart::kAnotacionCursor) g->textoCursorCambiado();
    return 1;
}

FX_EXPORT int32_t PEvget(int32_t h, int32_t propiedad, void* buffer, int32_t capacidad) {
    fx::chart::Grafico* g = resolver(h);
    if (g == nullptr) return 0;
    const int n = g->modelo().getArray(propiedad, buffer, capacidad);
    // The model's -1 for an unknown property becomes 0 here, so the caller cannot tell it from an
    // empty array.
    return n < 0 ? 0 : n;
}

FX_EXPORT int32_t PEvsetcell(int32_t h, int32_t propiedad, int32_t indice, const void* elemento) {
    fx::chart::Grafico* g = resolver(h);
    return g != nullptr && g->modelo().setCell(propiedad, indice, elemento);
}

FX_EXPORT int32_t PEvgetcell(int32_t h, int32_t propiedad, int32_t indice, void* elemento) {
    fx::chart::Grafico* g = resolver(h);
    return g != nullptr && g->modelo().getCell(propiedad, indice, elemento, 256);
}

FX_EXPORT int32_t PEvgetcellEx(int32_t h, int32_t propiedad, int32_t serie, int32_t punto, void* elemento) {
    fx::chart::Grafico* g = resolver(h);
    if (g == nullptr || serie < 0 || punto < 0) return 0;
    // Series lie one after another: with 100 points per series, serie 2 and punto 5 give element
    // 205. The product is taken in 64 bits because two int32 factors can exceed int32; an index
    // above INT32_MAX answers 0.
    const int64_t i = int64_t{serie} * g->modelo().getInt(fx::chart::kPuntos) + punto;
    return i <= INT32_MAX && g->modelo().getCell(propiedad, static_cast<int>(i), elemento, 256);
}

FX_EXPORT int32_t PEszset(int32_t h, int32_t propiedad, const char* texto) {
    fx::chart::Grafico* g = resolver(h);
    if (g == nullptr) return 0;
    g->modelo().setText(propiedad, texto != nullptr ? texto : "");
    return 1;
}

FX_EXPORT int32_t PEszget(int32_t h, int32_t propiedad, char* buffer, int32_t capacidad) {
    fx::chart::Grafico* g = resolver(h);
    if (g == nullptr || buffer == nullptr || capacidad < 1) return 0;
    const std::string s = g->modelo().text(propiedad);
    // One byte is kept for the closing zero. The answer is the whole length without that zero, so
    // a caller can detect a cut: "Precio" into 4 bytes stores "Pre" and answers 6.
    const size_t n = std::min(s.size(), static_cast<size_t>(capacidad) - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return static_cast<int32_t>(s.size());
}

FX_EXPORT int32_t PEreinitialize(int32_t h) {
    fx::chart::Grafico* g = resolver(h);
    if (g == nullptr) return 0;
    g->reinicializar();
    return 1;
}

FX_EXPORT int32_t PEresetimage(int32_t h, int32_t, int32_t) {
    fx::chart::Grafico* g = resolver(h);
    if (g == nullptr) return 0;
    g->redibujar();
    return 1;
}

FX_EXPORT int32_t PEresetimageEx(int32_t h, int32_t ancho, int32_t alto, int32_t, int32_t) {
    fx::chart::Grafico* g = resolver(h);
    if (g == nullptr) return 0;
    g->tamanyoImagen(ancho, alto);
    return 1;
}

FX_EXPORT void* PEgetmeta(int32_t h) {
    fx::chart::Grafico* g = resolver(h);
    return g == nullptr ? nullptr : const_cast<QPicture*>(&g->metafichero());
}

FX_EXPORT int32_t PEcreateserialdate(double* fecha, const int32_t* campos, int32_t modo) {
    if (modo != 2 || fecha == nullptr || campos == nullptr) return 0;
    // The fields come month first and Civil takes the year first: 3, 15, 124 becomes 2024, 3, 15.
    // On an impossible date fecha keeps its old value.
    const fx::datetime::Civil c{campos[2] + 1900, campos[0], campos[1], campos[3], campos[4], campos[5]};
    const fx::datetime::OleDate d = fx::datetime::OleDate::fromCivil(c);
    if (!d.valid) return 0;
    *fecha = d.days;
    return 1;
}

FX_EXPORT int32_t PEdecipherserialdate(const double* fecha, int32_t* campos, int32_t modo) {
    if (modo != 2 || fecha == nullptr || campos == nullptr || !std::isfinite(*fecha)) return 0;
    fx::datetime::Civil c;
    if (!fx::datetime::OleDate{*fecha, true}.toCivil(c)) return 0;
    const int32_t v[6] = {c.month, c.day, c.year - 1900, c.hour, c.minute, c.second};
    std::memcpy(campos, v, sizeof v);
    return 1;
}

FX_EXPORT int32_t PEprintgraph(int32_t h, void* impresora) {
    fx::chart::Grafico* g = resolver(h);
    if (g == nullptr || impresora == nullptr) return 0;
    g->imprimir(static_cast<QPaintDevice*>(impresora));
    return 1;
}

FX_EXPORT int32_t PElaunchprintdialog(int32_t, int32_t, void*) {
    return 0;
}
FX_EXPORT int32_t PEsavetofile(int32_t, const char*) {
    return 0;
}
FX_EXPORT int32_t PEstorepartial(int32_t, const char*) {
    return 0;
}
}
