#pragma once
// Helpers of the trend window tests: columns as the graph core fills them, a graph object that records what
// a window sends it, and a reader of the chart's properties through the chart library's entry points.

#include "framework/driver/DrivFlexBasico.h"
#include "framework/values/TTiempo.h"
#include "framework/values/TValorMultiple.h"
#include "platform/loader.h"
#include "platform/strings.h"

#include <cstdint>
#include <string>
#include <vector>

class QWidget;
class TWGraficaGenerica;

namespace trendtest {

const fx::strings::Table& textos();

// The program folder of these tests: the fake table and export plug-ins beside a link to the chart library.
void carpetaPrograma(const std::string& carpeta);

TTiempo T(int a, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = -1);
// Times every `paso` seconds from `desde`.
std::vector<TTiempo> serieTiempos(TTiempo desde, int n, int paso);

struct Columnas {
    TValorMultiple valores, tiempos, unidades, nombres, definiciones, intervalos, etiquetas, fuentes, decimales,
        capturas;
    void serie(const std::vector<double>& v, const std::vector<TTiempo>& t, const std::string& unidad,
               const std::string& nombre, int periodo, int decimales, int32_t driver, int selector = 0);
    void intervalo(const std::vector<TTiempo>& pares);
    void marcas(const std::vector<uint8_t>& m);
    void fuente(const std::vector<int32_t>& f);
};

// The owning graph object: answers "Group by", calls the window back as the graph core does, counts 1234.
class GraficaFalsa : public DrivFlexBasico {
public:
    int SetProperty(int pagina, int propiedad, int valor) override;
    int GetProperty(int pagina, int propiedad, int* valor) override;
    using DrivFlexBasico::GetProperty;
    using DrivFlexBasico::SetProperty;
    int ProgCom(Comando* comando, TValorMultiple* resultados, int entero, ObjGen* llamador) override;

    TWGraficaGenerica* ventana = nullptr;
    int nivel = 4;
    int cierres = 0;
    std::vector<int> enviados;
};

// The page count of a PDF file (pdfinfo) and the text of one page (pdftotext); -1 and "" on failure.
int paginasPdf(const std::string& fichero);
std::string textoPagina(const std::string& fichero, int pagina);
// Shows the window at the family's size and saves its picture under the build's screenshots folder.
bool captura(QWidget* ventana, const std::string& nombre);

// The chart of a window, read through the library's entry points.
class Grafica {
public:
    explicit Grafica(int32_t handle);
    int n(int propiedad) const;
    std::vector<double> d(int propiedad, int cuenta = -1) const;
    std::vector<int32_t> i(int propiedad, int cuenta = -1) const;
    std::vector<float> f(int propiedad) const;
    std::string s(int propiedad) const;
    std::string texto(int propiedad) const; // an array of texts, tab-ended entries
    void set(int propiedad, int32_t v) const;
    void setD(int propiedad, double v) const;

private:
    int32_t h_;
    fx::loader::Library lib_;
};

} // namespace trendtest
