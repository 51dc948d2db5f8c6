#include "platform/dbf/Tabla.h"

#include <shapefil.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fx::dbf {

namespace fs = std::filesystem;

namespace {

// Readers show the header's date as the table's last update: the day it is written (shapelib's own is fixed).
void fecharHoy(DBFHandle h) {
    const std::time_t ahora = std::time(nullptr);
    std::tm hoy{};
    if (localtime_r(&ahora, &hoy) != nullptr) DBFSetLastModifiedDate(h, hoy.tm_year, hoy.tm_mon + 1, hoy.tm_mday);
}

} // namespace

struct Tabla::Impl {
    DBFHandle h = nullptr;
    std::string ruta;     // the name asked for
    std::string temporal; // the name shapelib writes, beside it
    int campos = 0;
    std::vector<int> anchos;
    int registros = 0;
    bool bien = true;
    bool enSitio = false; // opened by abrir: written in place, no rename
};

Tabla::Tabla() : impl_(std::make_unique<Impl>()) {}

Tabla::~Tabla() {
    if (abierta()) cerrar();
}

bool Tabla::abierta() const { return impl_->h != nullptr; }

bool Tabla::crear(const std::string& ruta, const std::vector<Campo>& campos) {
    if (abierta()) cerrar();
    error_.clear();
    *impl_ = Impl{};
    impl_->ruta = ruta;
    // shapelib names the file <base>.dbf; it is written under a name of its own and moved at the end.
    const fs::path destino(ruta);
    impl_->temporal = (destino.parent_path() / ("." + destino.stem().string() + ".fxtmp.dbf")).string();
    impl_->h = DBFCreate(impl_->temporal.c_str());
    if (impl_->h == nullptr) {
        error_ = "Cannot create the table " + ruta + ": " + std::strerror(errno);
        return false;
    }
    fecharHoy(impl_->h);
    for (const Campo& c : campos) {
        if (DBFAddNativeFieldType(impl_->h, c.nombre.c_str(), c.tipo, c.ancho, c.decimales) < 0) {
            error_ = "Cannot declare the field " + c.nombre + " of " + ruta;
            DBFClose(impl_->h);
            impl_->h = nullptr;
            fs::remove(impl_->temporal);
            return false;
        }
        ++impl_->campos;
        impl_->anchos.push_back(c.ancho);
    }
    return true;
}

bool Tabla::abrir(const std::string& ruta) {
    if (abierta()) cerrar();
    error_.clear();
    *impl_ = Impl{};
    impl_->ruta = ruta;
    impl_->enSitio = true;
    std::error_code ec;
    if (!fs::is_regular_file(ruta, ec)) {
        error_ = "The table " + ruta + " does not exist";
        return false;
    }
    impl_->h = DBFOpen(ruta.c_str(), "rb+");
    if (impl_->h == nullptr) {
        error_ = "Cannot open the table " + ruta;
        return false;
    }
    fecharHoy(impl_->h);
    impl_->campos = DBFGetFieldCount(impl_->h);
    for (int f = 0; f < impl_->campos; ++f) {
        int ancho = 0, decimales = 0;
        char nombre[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(impl_->h, f, nombre, &ancho, &decimales);
        impl_->anchos.push_back(ancho);
    }
    impl_->registros = DBFGetRecordCount(impl_->h);
    return true;
}

int Tabla::registros() const { return impl_->registros; }

int Tabla::campo(const std::string& nombre) const {
    return abierta() ? DBFGetFieldIndex(impl_->h, nombre.c_str()) : -1;
}

std::string Tabla::leer(int registro, int campo) const {
    if (!abierta() || registro < 0 || registro >= DBFGetRecordCount(impl_->h) || campo < 0 || campo >= impl_->campos)
        return {};
    const char* t = DBFReadStringAttribute(impl_->h, registro, campo);
    std::string s = t ? t : "";
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool Tabla::anyadir(const std::vector<std::string>& textos) {
    if (!abierta()) return false;
    const int r = impl_->registros++;
    for (int f = 0; f < impl_->campos; ++f) {
        // A blank field is blanks (shapelib's null would be asterisks).
        std::string t = f < static_cast<int>(textos.size()) ? textos[static_cast<size_t>(f)] : std::string();
        if (t.empty()) t.assign(static_cast<size_t>(impl_->anchos[static_cast<size_t>(f)]), ' ');
        const int ok = DBFWriteAttributeDirectly(impl_->h, r, f, t.data());
        if (!ok) {
            impl_->bien = false;
            error_ = "Cannot write record " + std::to_string(r + 1) + " of " + impl_->ruta;
            return false;
        }
    }
    return true;
}

bool Tabla::cerrar() {
    if (!abierta()) return false;
    DBFClose(impl_->h);
    impl_->h = nullptr;
    std::error_code ec;
    if (impl_->enSitio) {
        if (!impl_->bien && error_.empty()) error_ = "Cannot write the table " + impl_->ruta;
        return impl_->bien;
    }
    const auto tam = fs::file_size(impl_->temporal, ec);
    if (!impl_->bien || ec || tam == 0) {
        if (error_.empty()) error_ = "Cannot write the table " + impl_->ruta;
        fs::remove(impl_->temporal, ec);
        return false;
    }
    fs::rename(impl_->temporal, impl_->ruta, ec);
    if (ec) {
        error_ = "Cannot write the table " + impl_->ruta + ": " + ec.message();
        fs::remove(impl_->temporal, ec);
        return false;
    }
    return true;
}

} // namespace fx::dbf
