/*
 * Binds the shared exception helpers to the viewer library's own string table, which
 * textosLibreria() supplies, for raising, composing and showing failures.
 */
#include "framework/viewers/Lensbase/Excepciones.h"

#include "framework/driver/TextosComunes.h"

namespace fx::viewers {

std::vector<fx::strings::Entry> textosViewer(std::initializer_list<fx::strings::Entry> propias) {
    return fx::driver::withExceptionTexts(propias);
}

std::unique_ptr<const fx::strings::Table> tablaViewer(const char* libreria,
                                                      std::initializer_list<fx::strings::Entry> propias) {
    // The entries live only until this function returns, so the Table constructor must take what
    // it needs from them.
    const std::vector<fx::strings::Entry> entradas = textosViewer(propias);
    return std::make_unique<const fx::strings::Table>(libreria, entradas.data(), entradas.size());
}

void lanzar(int categoria, int idTexto, int idFuncion) {
    const fx::strings::Table& t = textosLibreria();
    // Text 0 is the library's name and goes in as the origin of the failure.
    TSYExcepcion::LanzarExcepcion(t.text(0).c_str(), categoria, t.text(idTexto).c_str(),
                                  t.text(idFuncion).c_str());
}

AvisoExcepcion componerAviso(const TSYExcepcion& e) {
    return fx::driver::componerAviso(e, textosLibreria(), std::nullopt);
}

} // namespace fx::viewers

void MostrarExcepcion(const TSYExcepcion& excepcion) {
    // The advice is composed first, from this library's texts, and only then shown.
    fx::driver::mostrarAviso(fx::viewers::componerAviso(excepcion));
}
