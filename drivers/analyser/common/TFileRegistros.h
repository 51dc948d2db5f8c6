#pragma once
// The base of the analyser parsers: the records of one kind a file holds, in file order. It answers a record by
// position, takes a record of its kind (anything else is dropped), has no header unless the format has one, and
// loads the way every analyser parser does: a failure raised with the format's texts (`textos`), what the load
// left out told in a warning naming the file. A parser gives `Cargar(nombre)` (the load, telling the failure) and
// `AvisoCarga(nombre)` (that warning's text, empty when every byte was read).

#include "drivers/analyser/common/analyserfile.h"
#include "drivers/common/TFileMem.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fx::analyser {

template <class Parser, class Reg, const fx::strings::Table& (*textos)()>
class TFileRegistros : public TFileMem {
public:
    TFileRegistros(int tag, std::string nombre) : TFileMem(tag, std::move(nombre)) {
        Formato = Parser::kFormato;
        registros_.reserve(256);
    }

    const TCabeceraFichero* DameCabecera() const override { return nullptr; }
    const Reg* DameRegistro(int registro) const override {
        if (registro < 0 || static_cast<size_t>(registro) >= registros_.size())
            return nullptr;
        return &registros_[static_cast<size_t>(registro)];
    }
    int DameSizeCabecera() const override { return 0; }
    void Reservado(std::unique_ptr<TCabeceraFichero>) override {}
    void AfegRegistro(std::unique_ptr<TRegistroFichero> registro) override {
        if (auto* r = dynamic_cast<Reg*>(registro.get())) {
            registros_.push_back(*r);
            NumeroRegistros = static_cast<int32_t>(registros_.size());
        }
    }
    // The file opens with its sound records; the user is told what was not read.
    void CargarFichero(const std::string& nombre) override {
        auto& parser = static_cast<Parser&>(*this);
        if (const Fallo f = parser.Cargar(nombre))
            lanzar(textos(), f);
        if (const std::string aviso = parser.AvisoCarga(nombre); !aviso.empty())
            fx::messages::show(aviso, textos().text(kAvisoTitulo), fx::messages::Kind::Warning);
    }

protected:
    std::vector<Reg> registros_;
};

} // namespace fx::analyser
