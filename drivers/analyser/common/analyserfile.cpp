/*
 * Reads a file into bytes, turns a load failure into the suite's exception, and supplies the texts
 * and bulk answers that do not depend on one record format. Failures travel as Fallo values, so a
 * caller can finish its own checks before lanzar raises. juntarTextos puts the label tables into a
 * plug-in's table, where ListarFichero finds them again by number.
 */
#include "drivers/analyser/common/analyserfile.h"

#include "drivers/common/TFileMem.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/numbers.h"
#include "platform/strings.h"

#include <memory>
#include <vector>

namespace fx::analyser {

// Both outputs are reset first, so a failed open leaves no bytes of an earlier load, and cerrado
// turns false only for a close after a full read.
Fallo leerFichero(const std::string& ruta, fx::filebase::Bytes& bytes, bool& cerrado) {
    bytes = fx::filebase::Bytes();
    cerrado = true;
    fx::filebase::OpenError error;
    auto fichero = fx::filebase::InputFile::open(ruta, error);
    // The enum value itself becomes the text number, so the two must stay in step.
    if (error != fx::filebase::OpenError::None)
        return {kCategoriaFicheros, static_cast<int>(error), kFnCargarFichero};
    if (!fichero.readAll(bytes)) {
        // The read failure is what gets reported; the result of this close is dropped.
        fichero.close();
        return {kCategoriaMemoria, kSinMemoria, kFnLeerFichero};
    }
    cerrado = fichero.close();
    return {};
}

void lanzar(const fx::strings::Table& textos, const Fallo& fallo) {
    TFileMem::LanzarExcepcion(textos, fallo.categoria, fallo.texto, fallo.funcion);
}

namespace {
const fx::strings::Entry kListado[] = {
    {1387, "Checksum"},
    {15003, "Type of control"},
    {15005, "Register size (Bytes)"},
    {15007, "Number of variables in each register"},
    {15008, "Number of registers"},
    {15009, "File size (Bytes)"},
};
const fx::strings::Entry kObjeto[] = {
    {kTextoDescripcion, "Description"}, {kTextoAlias, "Surname"}, {kTextoComandos, "Commands"},
    {kTextoAceptar, "&OK"},             {kTextoCancelar, "&Cancel"},
};
} // namespace

std::span<const fx::strings::Entry> textosListado() { return kListado; }
std::span<const fx::strings::Entry> textosObjeto() { return kObjeto; }

void ListarFichero(const fx::strings::Table& textos, TValorMultiple& resultado, const std::string& tamanyoRegistro,
                   const std::string& variables, int registros, int64_t bytes) {
    auto texto = [&](const std::string& s) {
        resultado.EntrarValor(s.data(), 1, static_cast<int>(s.size()), TIPO_TEXTO);
    };
    // In the first pair the value is a text too: "Type of control" is answered by "Checksum".
    texto(textos.text(15003));
    texto(textos.text(1387));
    texto(textos.text(15005));
    texto(tamanyoRegistro);
    texto(textos.text(15007));
    texto(variables);
    texto(textos.text(15008));
    texto(fx::numbers::formatInt(registros));
    texto(textos.text(15009));
    texto(fx::numbers::formatInt(bytes));
}

// Entry i of the answer belongs to record i, which is why a missing value is filled in and not
// skipped. Each value DameValor returns is owned and freed here.
void ValoresPorRegistro(const TFileMem& fichero, int campo, TValorMultiple& resultado) {
    std::vector<double> v;
    for (int i = 0; i < fichero.DameNumeroRegistros(); ++i) {
        std::unique_ptr<TValor> x(fichero.DameValor(i, campo));
        v.push_back(x ? x->DameDouble(0) : VALOR_INEXISTENTE);
    }
    // data() of an empty vector may be null, so a real address goes with the count of 0.
    static const double nada = 0;
    resultado.EntrarValor(v.empty() ? &nada : v.data(), 8, int(v.size()), TIPO_DOBLE);
}

// Entries are appended as they come: a number present in two parts appears twice.
std::vector<fx::strings::Entry> juntarTextos(std::span<const fx::strings::Entry> propios,
                                             std::initializer_list<std::span<const fx::strings::Entry>> partes) {
    std::vector<fx::strings::Entry> v(propios.begin(), propios.end());
    for (const auto parte : {textosListado(), textosObjeto()})
        v.insert(v.end(), parte.begin(), parte.end());
    for (const auto parte : partes)
        v.insert(v.end(), parte.begin(), parte.end());
    return v;
}

} // namespace fx::analyser
