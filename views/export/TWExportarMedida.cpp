#include "views/export/TWExportarMedida.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "views/export/EscritorTexto.h"
#include "views/export/LecturaColumnas.h"
#include "views/export/TextosOutmill.h"
#include "views/shared/FusionSeries.h"
#include "views/shared/ReunionSeries.h"
#include "views/shared/RutinasVista.h"

#include <algorithm>
#include <climits>

namespace fx::exportar {

using namespace fx::views;

TWExportarMedida::TWExportarMedida(const ContextoExportacion& contexto, ColumnasSeries& c,
                                   ReglasMedida reglas)
    : TWExportarGenerica(contexto), reglas_(reglas) {
    Valores = c[kValores];
    Tiempos = c[kTiempos];
    NumColumnas = Valores.ObtNumArrays();
    if (reglas_.seisConDatos) MarcarColumnas();
    Intervalos = c[kIntervalos];
    NumFilas = FusionarTiempos(&Tiempos, &Valores, &Intervalos);
    filas_ = TiemposEntrada(Tiempos, 0);
    NumFilas = std::min(NumFilas, static_cast<int>(filas_.size()));
    Unidades = c[kUnidades];
    Nombres = c[kNombres];
    Definiciones = c[kDefiniciones];
    Decimales = c[kDecimales];
    NivelAgrupacion = 4;
    CalcularFilasIntervalos();
    Fuentes = c[kFuentes];
    RetenerDrivers(Fuentes);

    const std::vector<int32_t> estado = PrimeraFuente(Fuentes);
    HayEstado = estado.size() >= 4;
    if (HayEstado) {
        const int nivel = CambiarAgrupacion(estado[3], NivelAgrupacion);
        NivelAgrupacion = nivel;
        if (Padre) Padre->SetProperty(0, 3, nivel);
        Agrupar(nivel);
        IntervaloActual = estado.size() >= 5 ? estado[4] : 0;
        IntervaloActual = std::max(0, std::min(IntervaloActual, NumIntervalos - 1));
    }

    const std::vector<int> escritas = ColumnasEscritas();
    if (!PedirFichero(fx::strings::cp1252ToUtf8(DameTitulo(escritas))) || !PedirFormato()) return;
    if (!Comprobar(escritas)) return;
    EscribirFichero();
}

void TWExportarMedida::MarcarColumnas() {
    NumColumnas = 0;
    for (int i = 0; i < 6 && i < Valores.ObtNumArrays(); ++i) {
        const std::vector<double> v = Numeros(Valores, i);
        ColumnaConDatos[i] = std::any_of(v.begin(), v.end(), [](double d) { return d != kSinDato; });
        NumColumnas += ColumnaConDatos[i] ? 1 : 0;
    }
}

std::vector<int> TWExportarMedida::ColumnasEscritas() const {
    std::vector<int> c;
    const int n = const_cast<TValorMultiple&>(Valores).ObtNumArrays();
    for (int i = 0; i < n; ++i)
        if (!reglas_.seisConDatos || (i < 6 && ColumnaConDatos[i])) c.push_back(i);
    return c;
}

void TWExportarMedida::CalcularFilasIntervalos() {
    const std::vector<TTiempo> pares = TiemposEntrada(Intervalos, 0);
    const int intervalos = static_cast<int>(pares.size() / 2);
    if (intervalos == 1) {
        FilasIntervalo.reset();
        NumIntervalos = 1;
        return;
    }
    FilasIntervalo =
        CalcularLimites(filas_.data(), static_cast<int>(filas_.size()), pares.data(), intervalos);
    NumIntervalos = static_cast<int>(FilasIntervalo->size());
}

void TWExportarMedida::ActualizarIntervalo(int i) {
    if (NumIntervalos >= 2) IntervaloActual = i < 0 ? 0 : i;
}

void TWExportarMedida::Agrupar(int nivel) {
    NivelAgrupacion = CambiarAgrupacion(nivel, NivelAgrupacion);
    if (nivel < 0) return;
    switch (NivelAgrupacion) {
    case 0:
    case 1:
    case 2:
    case 3:
        FilasIntervalo = LimitesPorNivel(filas_.data(), NumFilas, NivelAgrupacion);
        NumIntervalos = static_cast<int>(FilasIntervalo->size());
        ActualizarIntervalo(IntervaloActual);
        break;
    case 4:
        FilasIntervalo.reset();
        NumIntervalos = 1;
        IntervaloActual = 0;
        break;
    case 5:
        CalcularFilasIntervalos();
        ActualizarIntervalo(IntervaloActual);
        break;
    default:
        break;
    }
}

std::string TWExportarMedida::DameNombre(int i) {
    return TextoEntrada(Nombres, i);
}
std::string TWExportarMedida::DameUnidad(int i) {
    return TextoEntrada(Unidades, i);
}

bool TWExportarMedida::MismoNombre(const std::vector<int>& columnas) {
    std::optional<std::string> primero;
    for (int i : columnas) {
        const std::string n = DameNombre(i);
        const auto parte = reglas_.seisConDatos ? DentroParentesis(n) : AntesParentesis(n);
        if (!parte) return false;
        if (!primero)
            primero = parte;
        else if (*parte != *primero)
            return false;
    }
    return true;
}

std::string TWExportarMedida::DameTitulo(const std::vector<int>& columnas) {
    if (reglas_.titulo >= 0) {
        std::string t = textoFichero(reglas_.titulo);
        if (!columnas.empty() && MismoNombre(columnas))
            t += " (" + DentroParentesis(DameNombre(columnas.front())).value_or("") + ")";
        return t;
    }
    if (columnas.size() == 1) return DameNombre(columnas.front());
    if (!columnas.empty() && MismoNombre(columnas)) return *AntesParentesis(DameNombre(columnas.front()));
    return textoFichero(kTextoVariables);
}

std::string TWExportarMedida::TituloColumna(int i, bool compartido) {
    const std::string nombre = DameNombre(i);
    std::string t = nombre;
    if (compartido)
        t = (reglas_.seisConDatos ? AntesParentesis(nombre) : DentroParentesis(nombre)).value_or(nombre);
    const std::string unidad = DameUnidad(i);
    switch (reglas_.unidad) {
    case ReglasMedida::Unidad::SalvoVaciaBlancoInterrogacion:
        if (!unidad.empty() && unidad[0] != ' ' && unidad[0] != '?') t += " (" + unidad + ")";
        break;
    case ReglasMedida::Unidad::SalvoInterrogacion:
        if (unidad.empty() || unidad[0] != '?') t += " (" + unidad + ")";
        break;
    case ReglasMedida::Unidad::Ninguna:
        break;
    }
    return t;
}

int TWExportarMedida::DamePeriodo() {
    int p = INT_MAX;
    for (int i = 0; i < Definiciones.ObtNumArrays(); ++i)
        p = std::min(p, Entero(Definiciones, i, 2, INT_MAX));
    return p;
}

bool TWExportarMedida::Comprobar(const std::vector<int>& columnas) {
    for (int i : columnas)
        if (static_cast<int>(Numeros(Valores, i).size()) < NumFilas) {
            const auto& t = textosOutmill();
            std::string texto = t.text(kTextoIncompleto);
            if (const auto p = texto.find("%1"); p != std::string::npos)
                texto.replace(p, 2, fx::strings::cp1252ToUtf8(DameNombre(i)));
            fx::messages::show(texto, t.text(kTextoAviso), fx::messages::Kind::Warning);
            return false;
        }
    return true;
}

void TWExportarMedida::EscribirFichero() {
    if (Tiempos.ObtNumArrays() == 0) return;
    const std::vector<int> columnas = ColumnasEscritas();
    const bool compartido = MismoNombre(columnas);
    EscritorTexto f;
    f << textoFichero(kTextoFecha) << (UnaColumna ? ' ' : Separador) << textoFichero(kTextoHora);
    for (int i : columnas)
        f << Separador << TituloColumna(i, compartido);
    f.finLinea();

    int primera = 0, ultima = NumFilas - 1;
    if (HayEstado && FilasIntervalo && IntervaloActual < NumIntervalos &&
        IntervaloActual < static_cast<int>(FilasIntervalo->size())) {
        primera = (*FilasIntervalo)[IntervaloActual].primero;
        ultima = std::min((*FilasIntervalo)[IntervaloActual].ultimo, NumFilas - 1);
    }
    const int periodo = reglas_.periodoDeDatos ? DamePeriodo() : 0;
    const bool fin = reglas_.periodoDeDatos && Entero(Definiciones, 0, 10, 0) != 0;
    std::vector<std::vector<double>> valores;
    std::vector<int> decimales;
    for (int i : columnas) {
        valores.push_back(Numeros(Valores, i));
        decimales.push_back(Entero(Decimales, i, 0, 0));
    }
    for (int r = primera; r <= ultima; ++r) {
        f << DameTextoTiempo(filas_[r], -1, false, periodo, fin);
        for (size_t c = 0; c < columnas.size(); ++c)
            f << Separador << TextoValor(valores[c][r], decimales[c], SeparadorDecimal);
        f.finLinea();
    }
    Guardar(f);
}

} // namespace fx::exportar
