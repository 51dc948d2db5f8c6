#include "views/quality/forms/TWMiCalidadTension.h"

#include "framework/driver/DrivFlex.h"
#include "framework/values/Comando.h"
#include "framework/values/TValorMultiple.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "views/quality/ParametrosCalidad.h"
#include "views/quality/ResumenCalidad.h"
#include "views/quality/SeleccionCalidad.h"
#include "views/shared/forms/TextosFiltros.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>

namespace {

using fx::views::texto;

constexpr int kRolIcono = Qt::UserRole + 1;
constexpr int kCerrar = 1234;

constexpr int kTxtSinDatos = 30614, kTxtSinFiltro = 30663, kTxtArmonico = 30659, kTxtVn = 30660,
              kTxtIn = 30661, kTxtFase = 30662;

QString pantalla(const std::string& cp1252) {
    return QString::fromStdString(fx::strings::cp1252ToUtf8(cp1252));
}

QString numero(double v, int decimales) {
    return QString::fromStdString(fx::numbers::formatFixed(v, std::clamp(decimales, 0, 15)));
}

void copiar(TValorMultiple* origen, TValorMultiple& destino) {
    if (!origen) return;
    for (int k = 0; k < origen->ObtNumArrays(); ++k) {
        origen->Posicionar(k);
        int talla = 0, cuenta = 0;
        const void* datos = origen->DamePuntero(&talla, &cuenta);
        destino.EntrarValor(datos, talla, cuenta, origen->DameTipo());
    }
}

std::string nombre(TValorMultiple& nombres, int i) {
    if (i < 0 || i >= nombres.ObtNumArrays()) return {};
    nombres.Posicionar(i);
    const auto* t = static_cast<const char*>(nombres.DamePuntero());
    if (!t || nombres.DameTipo() != TIPO_TEXTO) return {};
    return std::string(t, strnlen(t, nombres.DameBytes()));
}

// The text between the first "(" and the first ")".
std::string entreParentesis(const std::string& s) {
    const size_t a = s.find('('), c = s.find(')');
    return a != std::string::npos && c != std::string::npos && c > a ? s.substr(a + 1, c - a - 1)
                                                                     : std::string();
}

QTreeWidget* lista(const char* nombre, int columnas) {
    auto* l = new QTreeWidget;
    l->setObjectName(QString::fromLatin1(nombre));
    l->setRootIsDecorated(false);
    l->setColumnCount(columnas);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return l;
}

QToolButton* boton(QToolBar* barra, const char* nombre, const char* texto) {
    auto* b = new QToolButton(barra);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setText(QString::fromLatin1(texto));
    barra->addWidget(b);
    return b;
}

constexpr const char* kClaveFluxara = "Software\\Tessaly\\Fluxara";

// A suite-wide display setting of distortion values, written by the units dialog; 0 when none.
int ajusteDistorsion(const char* nombre) {
    fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    return k ? k.dword(nombre, 0) : 0;
}

QMdiArea* areaMdi(QWidget* propietario) {
    if (propietario) {
        if (auto* a = qobject_cast<QMdiArea*>(propietario)) return a;
        if (auto* a = propietario->findChild<QMdiArea*>()) return a;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = w->findChild<QMdiArea*>()) return a;
    return nullptr;
}

} // namespace

TWMiCalidadTension::TWMiCalidadTension(QWidget* propietario, DrivFlex* calidad, TValorMultiple* valores,
                                       TValorMultiple* tiempos, TValorMultiple* tiemposRegistro,
                                       TValorMultiple* unidades, TValorMultiple* nombres,
                                       TValorMultiple* definiciones, TValorMultiple* decimales,
                                       TValorMultiple* marcasRegistro, TValorMultiple* parametros)
    : QWidget(nullptr), Calidad(calidad), DriverCalidad(calidad), calidad_(calidad ? calidad->handle() : 0) {
    setObjectName(QStringLiteral("TWMiCalidadTension"));
    setMinimumSize(300, 200);
    resize(592, 343);
    auto* caja = new QVBoxLayout(this);
    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("Botones"));
    PreviousRudo = boton(barra, "PreviousRudo", "<<");
    Previous = boton(barra, "Previous", "<");
    Next = boton(barra, "Next", ">");
    NextRudo = boton(barra, "NextRudo", ">>");
    barra->addSeparator();
    Group = boton(barra, "Group", "+");
    Ungroup = boton(barra, "Ungroup", "-");
    barra->addSeparator();
    MegaConfig = boton(barra, "MegaConfig", "=");
    Valores1 = new QAction(this);
    Valores1->setObjectName(QStringLiteral("Valores1"));
    addAction(Valores1);
    caja->addWidget(barra);
    Paginas = new QTabWidget(this);
    Paginas->setObjectName(QStringLiteral("Paginas"));
    ListaResultados = lista("ListaResultados", 7);
    Lista = lista("Lista", 6);
    ListaFlicker = lista("ListaFlicker", 5);
    ListaArmonicos = lista("ListaArmonicos", 5);
    ListaArmonicosIn = lista("ListaArmonicosIn", 5);
    ListaDesequilibrio = lista("ListaDesequilibrio", 5);
    for (QTreeWidget* l :
         {ListaResultados, Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn, ListaDesequilibrio})
        Paginas->addTab(l, QString());
    caja->addWidget(Paginas);
    LActual = new QLabel(this);
    LActual->setObjectName(QStringLiteral("LActual"));
    QFont negrita = LActual->font();
    negrita.setBold(true);
    LActual->setFont(negrita);
    caja->addWidget(LActual);
    connect(Previous, &QToolButton::clicked, this, &TWMiCalidadTension::PreviousClick);
    connect(Next, &QToolButton::clicked, this, &TWMiCalidadTension::NextClick);
    connect(PreviousRudo, &QToolButton::clicked, this, &TWMiCalidadTension::PreviousRudoClick);
    connect(NextRudo, &QToolButton::clicked, this, &TWMiCalidadTension::NextRudoClick);
    connect(Group, &QToolButton::clicked, this, &TWMiCalidadTension::GroupClick);
    connect(Ungroup, &QToolButton::clicked, this, &TWMiCalidadTension::UngroupClick);
    connect(Paginas, &QTabWidget::currentChanged, this, &TWMiCalidadTension::PaginasChange);

    copiar(parametros, Estudio.Parametros);
    copiar(valores, Estudio.Valores);
    NumVariables = Estudio.Valores.ObtNumArrays();
    copiar(tiempos, Estudio.Tiempos);
    copiar(tiemposRegistro, Estudio.TiemposRegistro);
    copiar(unidades, Estudio.Unidades);
    copiar(nombres, Estudio.Nombres);
    copiar(decimales, Estudio.Decimales);
    copiar(definiciones, Estudio.Definiciones);
    copiar(marcasRegistro, Estudio.MarcasRegistro);

    Estudio.CalcularBloques();
    Estudio.Parametros.Posicionar(0);
    Estudio.NumPeriodos = ContarPeriodos(static_cast<int>(Estudio.Parametros.DameDouble(20)), true);
    CalcularEstudio(true);
    MostrarPeriodo(Estudio.PeriodoActual);
    PonerCabeceras();
    CargarTextos();
    HabilitarIntervalos();
    PaginasChange();

    if (QMdiArea* area = areaMdi(propietario)) {
        QMdiSubWindow* sub = area->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setProperty("Tag", kTagVista);
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
        setProperty("Tag", kTagVista);
    }
}

TWMiCalidadTension::~TWMiCalidadTension() = default;

int TWMiCalidadTension::ContarPeriodos(int agrupacion, bool reiniciar) {
    Estudio.Parametros.Posicionar(0);
    const int n = Estudio.ContarPeriodos(agrupacion, reiniciar);
    const bool ver = n >= 2 && Paginas->currentIndex() != 0;
    LActual->setEnabled(ver);
    LActual->setVisible(ver);
    HabilitarIntervalos();
    return n;
}

bool TWMiCalidadTension::HabilitarIntervalos() {
    const int k = Estudio.PeriodoActual;
    const bool navegar = Estudio.NumPeriodos >= 2 && Paginas->currentIndex() != 0;
    Previous->setEnabled(navegar && k != 0);
    PreviousRudo->setEnabled(navegar && k != 0);
    Next->setEnabled(navegar && k != Estudio.UltimoPeriodo);
    NextRudo->setEnabled(navegar && k != Estudio.UltimoPeriodo);
    const int c = fx::quality::DameAgrupacion(Estudio.Parametros);
    Group->setEnabled(c != kHora);
    Ungroup->setEnabled(c != kSinAgrupar);
    // The unit each button leads to: Group one finer, Ungroup one coarser.
    static const int kFina[6] = {30719, 30720, 30721, 30722, 0, 1750};
    static const int kGruesa[6] = {0, 1750, 30719, 30720, 30721, 0};
    if (c >= 0 && c <= 5) {
        Group->setToolTip(c == kHora ? QString() : texto(30724) + QStringLiteral(" ") + texto(kFina[c]));
        Ungroup->setToolTip(c == kSinAgrupar ? QString()
                            : c == kAnyo     ? texto(30723)
                                             : texto(30733) + QStringLiteral(" ") + texto(kGruesa[c]));
    }
    return true;
}

void TWMiCalidadTension::irA(int periodo) {
    const fx::messages::Busy ocupado;
    Estudio.PeriodoActual = periodo;
    HabilitarIntervalos();
    CalcularEstudio(false);
    MostrarPeriodo(periodo);
}

void TWMiCalidadTension::PreviousClick() {
    irA(Estudio.PeriodoActual - 1);
}
void TWMiCalidadTension::NextClick() {
    irA(Estudio.PeriodoActual + 1);
}
void TWMiCalidadTension::PreviousRudoClick() {
    irA(std::max(Estudio.PeriodoActual - Paso, 0));
}
void TWMiCalidadTension::NextRudoClick() {
    irA(std::min(Estudio.PeriodoActual + Paso, Estudio.UltimoPeriodo));
}

void TWMiCalidadTension::GroupClick() {
    const int c = fx::quality::DameAgrupacion(Estudio.Parametros);
    DrivFlex* calidad = DrivFlex::fromHandle(calidad_);
    if (!calidad) return;
    calidad->SetProperty(0, 2, (c + 1) % 6);
    calidad->SalvarVariables();
}

void TWMiCalidadTension::UngroupClick() {
    const int c = fx::quality::DameAgrupacion(Estudio.Parametros);
    DrivFlex* calidad = DrivFlex::fromHandle(calidad_);
    if (!calidad) return;
    calidad->SetProperty(0, 2, c - 1 < 0 ? 5 : c - 1);
    calidad->SalvarVariables();
}

void TWMiCalidadTension::PaginasChange() {
    const int pagina = Paginas->currentIndex();
    if (Estudio.NumPeriodos > 1 && pagina != 0) {
        LActual->setVisible(true);
        LActual->setEnabled(true);
        HabilitarIntervalos();
    } else {
        LActual->setVisible(false);
        LActual->setEnabled(false);
        for (QToolButton* b : {Next, Previous, NextRudo, PreviousRudo})
            b->setEnabled(false);
    }
    if (pagina == 0) {
        Valores1->setVisible(false);
        Valores1->setEnabled(false);
        MegaConfig->setEnabled(false);
    } else {
        QTreeWidget* listas[] = {nullptr,           Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn,
                                 ListaDesequilibrio};
        const bool fila = pagina < 6 && !listas[pagina]->selectedItems().isEmpty();
        Valores1->setVisible(true);
        Valores1->setEnabled(fila);
        MegaConfig->setEnabled(fila);
    }
}

void TWMiCalidadTension::Recalcular(bool reiniciar) {
    const fx::messages::Busy ocupado;
    Estudio.NumPeriodos = ContarPeriodos(fx::quality::DameAgrupacion(Estudio.Parametros), reiniciar);
    CalcularEstudio(true);
    MostrarPeriodo(Estudio.PeriodoActual);
    HabilitarIntervalos();
    PonerCabeceras();
}

void TWMiCalidadTension::SetPaso(const char* t) {
    int v = 0;
    if (!fx::quality::EnteroCorto(t, v)) return;
    Paso = v;
    MostrarPaso();
    GuardarPaso();
}

void TWMiCalidadTension::MostrarPaso() {
    PreviousRudo->setToolTip(texto(30734) + QStringLiteral(" (-%1)").arg(Paso));
    NextRudo->setToolTip(texto(30735) + QStringLiteral(" (+%1)").arg(Paso));
}

void TWMiCalidadTension::LeerPaso() {
    Paso = 10;
    fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara);
    if (!k) return;
    if (!k.createdNow()) Paso = k.dword("PASOSCALIDAD", 10);
    k.writeDword("PASOSCALIDAD", Paso);
}

void TWMiCalidadTension::GuardarPaso() {
    if (fx::settings::Key k = fx::settings::Key::create(fx::settings::Scope::User, kClaveFluxara))
        k.writeDword("PASOSCALIDAD", Paso);
}

bool TWMiCalidadTension::CargarTextos() {
    Previous->setToolTip(texto(30730));
    Next->setToolTip(texto(30731));
    Valores1->setText(texto(31702));
    LeerPaso();
    MostrarPaso();
    return true;
}

void TWMiCalidadTension::MostrarPeriodo(int periodo) {
    const std::string t =
        TextoPeriodo(Estudio, periodo, [](int id) { return fx::views::textosLibreria().text(id); });
    LActual->setText(pantalla(t));
}

int TWMiCalidadTension::DameDecimalesDistorsion() const {
    return ajusteDistorsion("DECIMALESDISTORSION");
}

int TWMiCalidadTension::DameUnidadDistorsion() const {
    return ajusteDistorsion("UNIDADDISTORSION");
}

QTreeWidgetItem* TWMiCalidadTension::fila(QTreeWidget* l, int& contador) {
    QTreeWidgetItem* item = l->topLevelItem(contador);
    if (!item) item = new QTreeWidgetItem(l);
    ++contador;
    return item;
}

void TWMiCalidadTension::escribir(QTreeWidgetItem* item, const QString& titulo, int icono, int dato,
                                  const QStringList& columnas) {
    item->setText(0, titulo);
    item->setData(0, kRolIcono, icono);
    item->setData(0, Qt::UserRole, dato);
    for (int j = 0; j < columnas.size(); ++j)
        item->setText(j + 1, columnas[j]);
}

void TWMiCalidadTension::recortar(QTreeWidget* l, int filas) {
    while (l->topLevelItemCount() > filas)
        delete l->takeTopLevelItem(filas);
}

void TWMiCalidadTension::CalcularEstudio(bool resumen) {
    Estudio.QuitarLimites();
    Estudio.Parametros.Posicionar(2);
    const int filtro = static_cast<int>(Estudio.Parametros.DameDouble(2));
    const int orden = static_cast<int>(Estudio.Parametros.DameDouble(3));
    Estudio.CargarFiltro(filtro);
    const QString sinDatos = texto(kTxtSinDatos), sinFiltro = texto(kTxtSinFiltro);

    for (QTreeWidget* l : {Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn, ListaDesequilibrio})
        l->setUpdatesEnabled(false);
    if (resumen) RellenarResultados();

    auto icono = [](int32_t v) { return v == 0 ? kIconoFalla : v == 1 ? kIconoCumple : kIconoSinDatos; };
    auto estadistica = [&](double x, int d) { return x == kSinEstadistica ? sinDatos : numero(x, d); };
    int nTension = 0, nFlicker = 0, nArmonicos = 0, nArmonicosIn = 0, nDesequilibrio = 0;
    std::optional<std::string> previoDesequilibrio;
    const int periodo = Estudio.PeriodoActual;
    const std::vector<int32_t>& fin = Estudio.FinBloques;
    for (int i = 0; i < NumVariables;) {
        const std::string n = nombre(Estudio.Nombres, i);
        int bloque = 0;
        while (bloque < 4 && fin[bloque] <= i)
            ++bloque;
        int32_t v = 0;
        double maximo, minimo, media, dentro, percentil;
        int posicion = 0;
        if (bloque == kTension) {
            Estudio.Decimales.Posicionar(i);
            const int d = static_cast<int>(Estudio.Decimales.DameDouble(0));
            if (Estudio.CalcularTension(i, periodo, v, maximo, minimo, media, dentro, percentil, posicion))
                escribir(fila(Lista, nTension), pantalla(n), icono(v), i,
                         {estadistica(maximo, d), estadistica(minimo, d), estadistica(media, d),
                          estadistica(dentro, d), estadistica(percentil, d)});
            ++i;
        } else if (bloque == kFlicker) {
            std::string titulo = n;
            if (const size_t p = titulo.find(" (Pst)"); p != std::string::npos) titulo.erase(p, 6);
            if (Estudio.CalcularFlicker(i, periodo, v, maximo, minimo, dentro, percentil, posicion))
                escribir(fila(ListaFlicker, nFlicker), pantalla(titulo), icono(v), i,
                         {estadistica(maximo, 2), estadistica(minimo, 2), estadistica(dentro, 1),
                          estadistica(percentil, 2)});
            ++i;
        } else if (bloque == kDesequilibrio) {
            const size_t p = n.find('(');
            const std::string prefijo = p == std::string::npos || p == 0 ? std::string() : n.substr(0, p - 1);
            if (!previoDesequilibrio || *previoDesequilibrio != prefijo) {
                if (Estudio.CalcularDesequilibrio(i, periodo, v, maximo, minimo, dentro, percentil, posicion))
                    escribir(fila(ListaDesequilibrio, nDesequilibrio), pantalla(n), icono(v), i,
                             {estadistica(maximo, 3), estadistica(minimo, 3), estadistica(dentro, 1),
                              estadistica(percentil, 3)});
                previoDesequilibrio = prefijo;
            }
            ++i;
        } else if (bloque == kArmonicos) {
            const int ordenes =
                std::min(Estudio.DameNumArmonicos(fin[1] + (i - fin[1]) / 6, i), kOrdenesSerie);
            ResultadoArmonicos r;
            if (Estudio.CalcularArmonicos(i, periodo, r, false, posicion)) {
                const int d = DameDecimalesDistorsion();
                const int M = d == 0 ? 2 : d - 1;
                const QString base = pantalla(entreParentesis(n));
                for (int lado = 0; lado < 2; ++lado) {
                    QTreeWidget* l = lado == 0 ? ListaArmonicos : ListaArmonicosIn;
                    int& contador = lado == 0 ? nArmonicos : nArmonicosIn;
                    const double* limites =
                        lado == 0 ? Estudio.LimitesArmonicosVn : Estudio.LimitesArmonicosIn;
                    for (int r0 = 0; r0 < 150; ++r0) {
                        const int indice = (orden == 0 ? (r0 % 3) * 50 + r0 / 3 : r0) + lado * 150;
                        if (indice % 50 >= ordenes) continue;
                        const int32_t ver = r.veredictosOrden[indice];
                        const double limite = limites[indice % 50];
                        const bool valido = ver == 0 || ver == 1;
                        const EstadisticaSerie& e = r.estadisticasOrden[indice];
                        const QString titulo = base + QStringLiteral(" (") +
                                               QStringLiteral("%1 %2 %3 %4 %5")
                                                   .arg(texto(kTxtArmonico))
                                                   .arg(indice % 50 + 2)
                                                   .arg(texto(lado == 0 ? kTxtVn : kTxtIn))
                                                   .arg(texto(kTxtFase))
                                                   .arg((indice / 50) % 3 + 1) +
                                               QStringLiteral(")");
                        const QString cuota = valido && limite != kLimiteNoDefinido ? numero(e.dentro, 1)
                                              : ver == kSinVeredicto                ? sinDatos
                                              : limite == kLimiteNoDefinido         ? sinFiltro
                                                                                    : sinDatos;
                        escribir(fila(l, contador), titulo,
                                 limite != kLimiteNoDefinido && valido ? icono(ver) : kIconoSinDatos,
                                 i + indice / 50,
                                 {valido ? numero(e.maximo, 2) : sinDatos,
                                  valido ? numero(e.minimo, 2) : sinDatos, cuota,
                                  valido ? numero(e.percentil, 2) : sinDatos});
                    }
                    for (int k = lado * 3; k < lado * 3 + 3; ++k) {
                        const int32_t ver = r.veredictosTHD[k];
                        const bool valido = ver == 0 || ver == 1;
                        const EstadisticaSerie& e = r.estadisticasTHD[k];
                        const int id = (DameUnidadDistorsion() != 0 ? 30698 : 30653) + k;
                        escribir(
                            fila(l, contador), base + QStringLiteral(" (") + texto(id) + QStringLiteral(")"),
                            icono(ver), i + 6 + k,
                            {valido ? numero(e.maximo, M) : sinDatos, valido ? numero(e.minimo, M) : sinDatos,
                             valido ? numero(e.dentro, 1) : sinDatos,
                             valido ? numero(e.percentil, M) : sinDatos});
                    }
                }
            }
            i += kVariablesBloque;
        } else {
            ++i;
        }
    }
    recortar(Lista, nTension);
    recortar(ListaFlicker, nFlicker);
    recortar(ListaArmonicos, nArmonicos);
    recortar(ListaArmonicosIn, nArmonicosIn);
    recortar(ListaDesequilibrio, nDesequilibrio);
    for (QTreeWidget* l : {Lista, ListaFlicker, ListaArmonicos, ListaArmonicosIn, ListaDesequilibrio})
        l->setUpdatesEnabled(true);
}

void TWMiCalidadTension::RellenarResultados() {
    ListaResultados->setUpdatesEnabled(false);
    ListaResultados->clear();
    const std::vector<FilaResumen> filas =
        CalcularResumen(Estudio, [](int id) { return fx::views::textosLibreria().text(id); });
    for (const FilaResumen& f : filas) {
        auto* item = new QTreeWidgetItem(ListaResultados);
        item->setText(0, pantalla(f.nombre));
        item->setText(1, pantalla(f.periodo));
        for (int m = 0; m < 5; ++m)
            item->setText(2 + m, pantalla(f.columnas[m]));
    }
    ListaResultados->setUpdatesEnabled(true);
}

void TWMiCalidadTension::PonerCabeceras() {
    setWindowTitle(texto(30604));
    Estudio.Parametros.Posicionar(0);
    int P[4];
    for (int u = 0; u < 4; ++u) {
        Estudio.Parametros.Posicionar(u);
        P[u] = static_cast<int>(Estudio.Parametros.DameDouble(1));
    }
    auto por = [&](int id, int p) { return texto(id) + QString::number(p) + QStringLiteral("%"); };
    const QString variable = texto(30608);
    Lista->setHeaderLabels(
        {variable, texto(30616), texto(30617), texto(30618), texto(30644), por(30652, P[0])});
    ListaFlicker->setHeaderLabels({variable, texto(30625), texto(30626), texto(30645), por(30647, P[1])});
    for (QTreeWidget* l : {ListaArmonicos, ListaArmonicosIn})
        l->setHeaderLabels({variable, texto(30649), texto(30650), texto(30651), por(30652, P[2])});
    ListaDesequilibrio->setHeaderLabels(
        {variable, texto(30687), texto(30688), texto(30689), por(30690, P[3])});
    ListaResultados->setHeaderLabels(
        {texto(30607), texto(30640), texto(30637), texto(30638), texto(30632), texto(30738), texto(30691)});
    const QString porcentaje = QStringLiteral(" (") + texto(50550) + QStringLiteral(")");
    Paginas->setTabText(0, texto(30639));
    Paginas->setTabText(1, texto(30623) + QStringLiteral(" (") + texto(50517) + QStringLiteral(")"));
    Paginas->setTabText(2, texto(30624) + QStringLiteral(" (") + texto(50577) + QStringLiteral(")"));
    Paginas->setTabText(3, texto(30737) + porcentaje);
    Paginas->setTabText(4, texto(30736) + porcentaje);
    Paginas->setTabText(5, texto(30686) + porcentaje);
}

void TWMiCalidadTension::closeEvent(QCloseEvent* e) {
    // The study object goes once its window does: the monitor server deletes it later.
    DrivFlex* calidad = cerrada_ ? nullptr : DrivFlex::fromHandle(calidad_);
    cerrada_ = true;
    Calidad = DriverCalidad = nullptr;
    if (calidad) {
        Comando c(kCerrar);
        TValorMultiple r;
        calidad->ProgCom(&c, &r, 0, nullptr);
    }
    QWidget::closeEvent(e);
}
