/*
 * Cuts a catalogue into lines and each line into three fields, loads the library named by the
 * third and takes its factory symbol. The constructor does all of this once and then builds the
 * filter and name strings from the entries it kept; after that the object only answers lookups. It
 * owns the libraries together with the factory pointers taken from them, so a factory must not be
 * kept longer than the object.
 */
#include "main/catalogo.h"

#include "main/textos.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace fx::fluxara {

namespace {
// Longest line of a catalogue, CR LF not counted; a longer line is not one the format allows and is skipped.
constexpr size_t kLargoLineaCatalogo = 98;
constexpr size_t kLargoNombreTexto = 17;
constexpr size_t kLargoNombrePropio = 9;
constexpr size_t kLargoNombreBuscado = 31;

// Changes only the bytes a to z; the bytes of an accented letter stay as they are, so such letters
// must match exactly.
std::string mayusculasSimples(std::string_view texto) {
    std::string s(texto);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}
} // namespace

std::vector<std::string> lineasCatalogo(std::string_view bytes) {
    std::vector<std::string> lineas;
    size_t inicio = 0;
    while (inicio < bytes.size()) {
        size_t lf = bytes.find('\n', inicio);
        size_t fin = lf == std::string_view::npos ? bytes.size() : lf;
        if (fin == inicio && lf != std::string_view::npos)
            break; // a bare line feed ends the catalogue
        std::string_view linea = bytes.substr(inicio, fin - inicio);
        // A line of just CR LF still has one byte here, so it does not end the catalogue: it
        // becomes an empty line, which partirLineaCatalogo refuses for want of commas.
        if (lf != std::string_view::npos && !linea.empty() && linea.back() == '\r')
            linea.remove_suffix(1);
        lineas.emplace_back(linea);
        if (lf == std::string_view::npos)
            break;
        inicio = lf + 1;
    }
    return lineas;
}

// Both commas are found before anything is written, so `partes` is untouched on false. Further
// commas belong to the library: "STD,3,a,b" gives "STD", "3" and "a,b".
bool partirLineaCatalogo(std::string_view linea, LineaCatalogo& partes) {
    size_t coma1 = linea.find(',');
    if (coma1 == std::string_view::npos)
        return false;
    size_t coma2 = linea.find(',', coma1 + 1);
    if (coma2 == std::string_view::npos)
        return false;
    partes.campo1 = std::string(linea.substr(0, coma1));
    partes.campo2 = std::string(linea.substr(coma1 + 1, coma2 - coma1 - 1));
    std::string_view resto = linea.substr(coma2 + 1);
    // Windows ignores trailing blanks of a file name; the catalogues were written there.
    while (!resto.empty() && (resto.back() == ' ' || resto.back() == '\t'))
        resto.remove_suffix(1);
    partes.biblioteca = std::string(resto);
    return true;
}

std::string nombreEntrada(std::string_view campo1) {
    if (!campo1.empty() && campo1.front() >= '0' && campo1.front() <= '9') {
        std::string texto = textos().text(fx::numbers::leadingInt(campo1));
        return std::string(fx::strings::utf8Prefix(texto, kLargoNombreTexto));
    }
    std::string propio = fx::strings::cp1252ToUtf8(campo1);
    return std::string(fx::strings::utf8Prefix(propio, kLargoNombrePropio));
}

// A missing or unreadable catalogue leaves no entries, yet the filter still offers all files and
// the names are a single zero byte.
TFileTipe::TFileTipe(std::string_view catalogo) {
    std::string ruta = fx::files::programFile(catalogo);
    std::optional<std::string> bytes;
    if (!ruta.empty())
        bytes = fx::files::readAll(ruta);
    if (bytes) {
        for (const std::string& linea : lineasCatalogo(*bytes)) {
            LineaCatalogo partes;
            if (linea.size() > kLargoLineaCatalogo || !partirLineaCatalogo(linea, partes))
                continue;
            auto biblioteca = std::make_unique<fx::loader::Library>(fx::loader::Library::load(partes.biblioteca));
            if (!biblioteca->isLoaded())
                continue;
            auto fabrica = biblioteca->entry<std::remove_pointer_t<FabricaObjeto>>(kSimboloFabrica);
            // Stored before the factory is tested, so a library without the symbol also stays
            // loaded for the object's life. Moving the unique_ptr leaves the Library where it is.
            bibliotecas_.push_back(std::move(biblioteca));
            if (!fabrica)
                continue;
            entradas_.push_back({nombreEntrada(partes.campo1), fx::numbers::leadingInt(partes.campo2), fabrica});
        }
    }

    const std::string ficheros = textos().text(txt::kFicheros);
    for (const TipoFichero& e : entradas_) {
        filtro_ += ficheros + " " + e.nombre + " (*." + e.nombre + ")|*." + e.nombre + "|";
        nombres_ += e.nombre;
        nombres_ += '\0';
    }
    filtro_ += textos().text(txt::kTodosFicheros);
    // The string holds zero bytes inside, so its length must come from size(): "STD" and "TXT"
    // give nine bytes, four for each name and the closing zero.
    nombres_ += '\0';
}

// Defined here because the header only declares Library, and unique_ptr needs the complete type to
// delete it.
TFileTipe::~TFileTipe() = default;

int TFileTipe::DameId(int posicion) const {
    if (posicion < 0 || posicion >= static_cast<int>(entradas_.size()))
        return -1;
    return entradas_[posicion].id;
}

FabricaObjeto TFileTipe::BuscarFabrica(std::string_view nombre) const {
    if (nombre.size() > kLargoNombreBuscado)
        return nullptr;
    const std::string buscado = mayusculasSimples(nombre);
    for (const TipoFichero& e : entradas_)
        if (mayusculasSimples(e.nombre) == buscado)
            return e.fabrica;
    return nullptr;
}

} // namespace fx::fluxara
