#include "framework/viewers/Lensbase/Excepciones.h"

#include "framework/driver/TextosComunes.h"
#include "platform/messages.h"
#include "platform/numbers.h"

namespace fx::viewers {

namespace {

const fx::strings::Entry kTextosCaja[] = {
    {57000, "\n You must check the connection with the dispositive\n"},
    {57001, "Error of communications"},
    {57002, "\n No supported command\n It can not do this operation on this object\n"},
    {57003, "Advice of commands"},
    {57004,
     "\n There is a problem of driver's versions\n You have to check if you have got adequate versions\n"},
    {57005, "Error of commands"},
    {57006, "\n You check recourses of your computer\n"},
    {57007, "Memory error"},
    {57008, "\n Access problems at files\n Youmust be sure that they exist or they are accesible\n"},
    {57009, "Error of files"},
    {57010, "\n You check the integrity of files"},
    {57011, "\n You check that systems which communicate use the same protocol\n"},
    {57012, "Error of protocols"},
    {57013, "IdObj= "},
    {57014, "\nName DLL= "},
    {57015, "\n Description DLL= "},
    {57016, "\n Code Error= "},
    {57017, "\nFunction name= "},
    {57018, "\n Description error= "},
    {57019, "Unknown error"},
};

// The buffers the texts were read into [bytes].
constexpr size_t kConsejo = 198;
constexpr size_t kTitulo = 98;
constexpr size_t kRotulo = 98;

// Categories shown as the error text followed by an advice, under a caption.
struct Consejo {
    int categoria;
    int idConsejo;
    int idTitulo;
};
constexpr Consejo kConsejos[] = {
    {1, 57000, 57001}, {2, 57000, 57001},  {4, 57000, 57001},  {5, 57000, 57001},
    {6, 57000, 57001}, {3, 57002, 57003},  {7, 57004, 57005},  {8, 57006, 57007},
    {9, 57008, 57009}, {10, 57011, 57012}, {13, 57010, 57009},
};

constexpr int kNoMostrar = 100;
constexpr int kTituloDesconocido = 57019;

} // namespace

std::vector<fx::strings::Entry> textosViewer(std::initializer_list<fx::strings::Entry> propias) {
    std::vector<fx::strings::Entry> entradas = fx::driver::withCommonTexts(propias);
    entradas.insert(entradas.end(), std::begin(kTextosCaja), std::end(kTextosCaja));
    return entradas;
}

void lanzar(int categoria, int idTexto, int idFuncion) {
    const fx::strings::Table& t = textosLibreria();
    TSYExcepcion::LanzarExcepcion(t.text(0).c_str(), categoria, t.text(idTexto).c_str(),
                                  t.text(idFuncion).c_str());
}

AvisoExcepcion componerAviso(const TSYExcepcion& e) {
    const fx::strings::Table& t = textosLibreria();
    AvisoExcepcion aviso;
    if (e.Codigo == kNoMostrar) {
        aviso.mostrar = false;
        return aviso;
    }
    for (const Consejo& c : kConsejos) {
        if (c.categoria != e.Codigo) continue;
        aviso.titulo = t.load(c.idTitulo, kTitulo);
        aviso.texto = e.DescripcionError + t.load(c.idConsejo, kConsejo);
        return aviso;
    }
    auto rotulo = [&](int id) { return t.load(id, kRotulo); };
    aviso.titulo = t.load(kTituloDesconocido, kTitulo);
    aviso.texto = rotulo(57013) + fx::numbers::formatInt(e.IdObj) + rotulo(57014) + e.NombreDll +
                  rotulo(57015) + e.Descripcion + rotulo(57016) + fx::numbers::formatInt(e.Codigo) +
                  rotulo(57017) + e.NombreFuncion + rotulo(57018) + e.Nemotecnico + "," + e.DescripcionError;
    return aviso;
}

} // namespace fx::viewers

void MostrarExcepcion(const TSYExcepcion& excepcion) {
    const fx::viewers::AvisoExcepcion aviso = fx::viewers::componerAviso(excepcion);
    if (aviso.mostrar)
        fx::messages::show(aviso.texto, aviso.titulo, fx::messages::Kind::Warning, fx::messages::Buttons::Ok);
}
