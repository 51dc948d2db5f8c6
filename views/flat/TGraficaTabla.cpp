/*
 * Shows one table of an open measurement file in a chart window, either asked for from a menu or
 * requested by automation. Both constructors run Inicio first, then work out a driver and a table
 * number and hand them to AbrirVentana. If either is not found they return early, leaving an
 * object with no window opened. When the window reports that it is closing, through code 404, the
 * object forgets it and gives up a reference to itself. Alias and description also have a saved
 * copy, which can be taken or restored through the property calls.
 */
#include "views/flat/TGraficaTabla.h"

#include "framework/driver/DrivFlex.h"
#include "framework/driver/Fabricas.h"
#include "framework/driver/TextosComunes.h"
#include "framework/monitors/ServidorMonitores.h"
#include "framework/values/Comando.h"
#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "framework/driver/Lensdock.h"
#include "platform/loader.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "views/flat/ComandosDriver.h"
#include "views/flat/TTabGrafica.h"
#include "views/flat/TextosChartsheet.h"
#include "views/shared/TablaComandosRS.h"
#include "views/shared/forms/TMenuSelec.h"
#include "views/shared/forms/TextosFiltros.h"

#include <QApplication>
#include <QMainWindow>

#include <cmath>
#include <type_traits>

namespace {

constexpr size_t kBufferAlias = 38;
constexpr size_t kBufferDescripcion = 78;
constexpr size_t kLargoTexto = 255;

const fx::strings::Table& textos() { return fx::flat::textosChartsheet(); }

using fx::flat::enviar;
using fx::flat::primerEntero;

// Returns the first top-level QMainWindow, or null when the application has none; the result
// serves as parent for the viewer and the chart window.
QWidget* formaPrincipal() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

// The selection viewer of the viewers shell over the open files: the position chosen, negative for none.
int elegirFicheroVisor(DrivFlex* servidor, DrivFlex* lista) {
    fx::loader::Library shell = fx::loader::Library::load(fx::viewers::kLibreria);
    auto* fabrica = shell ? shell.entry<std::remove_pointer_t<FabricaVisor>>(kSimboloFabrica) : nullptr;
    if (fabrica == nullptr) fx::driver::lanzarDe(textos(), 11, 45002, -1);
    DrivFlex* visor = fabrica(servidor, formaPrincipal(), fx::viewers::kVisorSeleccion, lista);
    if (visor == nullptr) return -1;
    // Gives the viewer's reference back on each way out, exceptions included. Being declared after
    // `shell`, it runs before that library object is destroyed.
    struct Soltar {
        DrivFlex* v;
        ~Soltar() {
            if (v->DecRef()) delete v;
        }
    } soltar{visor};
    const std::string titulo = textos().text(60004);
    // The length counts the closing zero, so a title of 5 bytes is passed as 6.
    const TValor p(titulo.c_str(), 1, static_cast<int>(titulo.size() + 1), TIPO_TEXTO);
    Comando cambiar(fx::viewers::kCambiarTitulo);
    cambiar.EntrarParam(&p);
    TValorMultiple nada;
    visor->ProgCom(&cambiar, &nada, 0, nullptr);
    visor->Activar();
    Comando dame(fx::viewers::kDameResultados);
    TValorMultiple r;
    visor->ProgCom(&dame, &r, 0, nullptr);
    return primerEntero(r, -1);
}

// The options arrive as Windows-1252 and are converted for Qt, while the question is already
// UTF-8. Cancelling gives -1, whatever the dialog left in `r`.
int elegirTablaLista(const std::string& pregunta, const std::vector<std::string>& opciones) {
    QStringList lista;
    for (const std::string& o : opciones) lista << QString::fromStdString(fx::strings::cp1252ToUtf8(o));
    int r = -1;
    TMenuSelec d(nullptr, QString::fromStdString(pregunta), lista, &r, textos());
    return d.exec() == QDialog::Accepted ? r : -1;
}

} // namespace

// The shared forms take their texts from this library's table.
const fx::strings::Table& fx::views::textosLibreria() { return textos(); }

// One shared set of questions for the whole process, returned by reference, so replacing a
// function here changes what the menu constructor asks from then on.
PreguntasChartsheet& preguntasChartsheet() {
    static PreguntasChartsheet p{elegirFicheroVisor, elegirTablaLista};
    return p;
}

// The saved copy is taken after the default alias and description are set, so a restore before any
// window opens returns to those defaults. Monitores stays null when the server is of another type,
// which GestionarEncuesta checks.
void TGrafica::Inicio(DrivFlex* servidor) {
    TipoObjeto = 5;
    Servidor = servidor;
    Monitores = dynamic_cast<ServidorMonitores*>(servidor);
    DrivFlexBasico::SetAlias(textos().load(50009, kBufferAlias).c_str());
    SetDescripcion(textos().load(50000, kBufferDescripcion).c_str());
    SalvarVariables();
    GenerarListaComandos();
    GenerarTablas(nullptr);
}

TGrafica::TGrafica(DrivFlex* servidor, DrivFlex* lista) {
    Inicio(servidor);
    ListaFicheros = lista;
    if (ListaFicheros == nullptr) return;
    int abiertos = 0;
    {
        TValorMultiple r;
        enviar(ListaFicheros, 308, {}, r);
        abiertos = primerEntero(r, 0);
    }
    if (abiertos <= 0) {
        fx::messages::show(textos().text(60023), textos().text(400), fx::messages::Kind::Warning);
        return;
    }
    const int posicion = preguntasChartsheet().elegirFichero(servidor, ListaFicheros);
    if (posicion < 0) return;
    DrivFlex* driver = nullptr;
    {
        TValorMultiple r;
        enviar(ListaFicheros, 306, {posicion}, r);
        if (r.ObtNumArrays() > 0) {
            r.Posicionar(0);
            driver = fx::driverOf(&r);
        }
    }
    if (driver == nullptr) return;
    // The driver's reference is held until the constructor ends, so it is released after
    // AbrirVentana has run and also on the early returns.
    struct Soltar {
        DrivFlex* d;
        ~Soltar() {
            if (d->DecRef()) delete d;
        }
    } soltar{driver};
    int n = 0;
    {
        TValorMultiple r;
        enviar(driver, 201, {}, r);
        n = std::max(0, primerEntero(r, 0));
    }
    std::vector<std::string> opciones;
    for (int i = 0; i < n; ++i) {
        TValorMultiple r;
        enviar(driver, 202, {i}, r);
        const std::string nombre = fx::flat::textoDe(r, 0);
        opciones.push_back(nombre);
    }
    // Converted to Windows-1252 to match the driver's table names, since elegirTablaLista converts
    // every option from it. It comes last, so its index is the table count: with 3 tables, 0 to 2
    // are tables and choosing this entry passes 3 to AbrirVentana.
    opciones.push_back(fx::strings::utf8ToCp1252(textos().text(60031)));
    const int tabla = preguntasChartsheet().elegirTabla(textos().text(60019), opciones);
    if (tabla < 0) return;
    AbrirVentana(tabla, driver);
}

TGrafica::TGrafica(DrivFlex* servidor, TValorMultiple* peticion) {
    Inicio(servidor);
    if (peticion == nullptr || peticion->ObtNumArrays() < 1) return;
    peticion->Posicionar(0);
    const std::vector<int32_t> palabras = fx::wordsOf(peticion);
    DrivFlex* driver = fx::entryDriver(palabras);
    if (driver == nullptr || palabras.empty()) return;
    TValorMultiple r;
    // The driver itself turns the request's first word into a table number; -1, also the default
    // for an answer without an integer, opens nothing.
    enviar(driver, 10023, {palabras[0]}, r);
    const int tabla = primerEntero(r, -1);
    if (tabla == -1) return;
    AbrirVentana(tabla, driver);
}

void TGrafica::AbrirVentana(int grafica, DrivFlex* driver) {
    Ventana = new TTabGrafica(formaPrincipal(), grafica, driver, this);
    Ventana->show();
    // Saved again, so a later restore returns to the alias and description in force once the
    // window is shown.
    SalvarVariables();
}

// TablaComandos points at what `comandos_` owns, and members are destroyed before the base class
// destructor runs, so the pointer is cleared first.
TGrafica::~TGrafica() { TablaComandos = nullptr; }

// A null text counts as empty, and the base is called only when the fitted text differs from the
// current alias.
void TGrafica::SetAlias(const char* texto) {
    const std::string nuevo = texto ? fx::strings::fitBuffer(texto, kLargoTexto + 1) : std::string();
    if (nuevo != Alias()) DrivFlexBasico::SetAlias(nuevo.c_str());
}

int TGrafica::SetProperty(int pagina, int propiedad, const char* texto) {
    if (pagina != 0) return 0;
    if (propiedad == 0)
        SetDescripcion(texto);
    else if (propiedad == 1)
        SetAlias(texto);
    return 0;
}

int TGrafica::GetProperty(int pagina, int propiedad, std::string* texto) {
    std::string r;
    // On page -1 the property number is a command for SetComandos, so this read has an effect: 0
    // saves the variables and 1 restores them. The text returned is then empty.
    if (pagina == -1) {
        int hecho = 0;
        SetComandos(propiedad, &hecho);
    } else if (pagina == 0 && propiedad == 0) {
        r = Descripcion();
    } else if (pagina == 0 && propiedad == 1) {
        r = Alias();
    }
    if (texto) *texto = r;
    return 0;
}

int TGrafica::GenerarListaComandos() {
    EntrarServicio(404, "Aviso de que la pantalla del viewer se cierra",
                   "Nos transmite por encuesta el telegrama delimitando la respuesta con un caracter final", 4, 1);
    EntrarServicio(800, "Imprimir", "Nos Imprime la grafica", 1, 1);
    return 0;
}

int TGrafica::GenerarTablas(TTablaLogica*) {
    // Owned by a member, so that a constructor that throws still frees it.
    comandos_ = std::make_unique<TablaComandosRS>(textos());
    TablaComandos = comandos_.get();
    // The property numbers 0 (description) and 1 (alias) must agree with those tested in
    // SetProperty and GetProperty.
    Tabla general;
    general.EntrarPagina(textos().text(50008).c_str(), 2, 5);
    general.EntrarPropiedad(0, 1, 1, 0, textos().text(50000).c_str(), 0, 0, 0, 0, nullptr);
    general.EntrarPropiedad(1, 1, 1, 0, textos().text(50009).c_str(), 0, 0, 0, 0, nullptr);
    AddTabla(&general);
    return 0;
}

void TGrafica::SalvarVariables() {
    AliasSalvado = Alias();
    DescripcionSalvada = Descripcion();
}

void TGrafica::RecuperarVariables() {
    if (Descripcion() != DescripcionSalvada) SetDescripcion(DescripcionSalvada.c_str());
    if (Alias() != AliasSalvado) SetAlias(AliasSalvado.c_str());
}

// `valor` receives 1 for a known code and 0 for any other.
void TGrafica::SetComandos(int codigo, int* valor) {
    int hecho = 0;
    if (codigo == 0) {
        SalvarVariables();
        hecho = 1;
    } else if (codigo == 1) {
        RecuperarVariables();
        hecho = 1;
    }
    if (valor) *valor = hecho;
}

int TGrafica::GestionarEncuesta(int codigo, Comando*, TValorMultiple*) {
    if (codigo == 404) {
        // Cleared first, so a later print request finds no window. Destruyeme may end this
        // object's life, so no member is touched after it.
        Ventana = nullptr;
        if (DecRef() && Monitores != nullptr) Monitores->Destruyeme(this, false);
        return 0;
    }
    if (codigo == 800 && Ventana != nullptr) Ventana->Imprimir1Click();
    return 1;
}
