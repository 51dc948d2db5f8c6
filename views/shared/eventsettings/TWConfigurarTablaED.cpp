/*
 * Edits two lists kept in files, duration intervals and voltage bands, together with the phase,
 * compaction and sum settings of a record. Loading fills two grids from the files; choosing a row
 * copies it to the fields below, and the New and Modify buttons copy the fields back. The grid
 * cells hold the working data, as raw numbers beside their text, until Validar checks both lists
 * and Guardar writes the files and then the record. Band bounds are tenths of a percent in the
 * grid and hundredths when saved, and inferiorEnDesde_ decides which cell holds the lower one.
 */
#include "views/shared/eventsettings/TWConfigurarTablaED.h"

#include "platform/files.h"
#include "platform/messages.h"
#include "views/shared/eventsettings/TUpDown.h"
#include "views/shared/eventsettings/TextosEventos.h"
#include "views/shared/FicherosFXR.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/eventsettings/TextosTablas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace fxr = fx::views::fxr;

namespace {
// A unit code from 0 to 4 is added to this id to get its name, so the five texts must stay
// consecutive and in the order of the codes.
constexpr int kUnidad = 62132; // "Miliseconds" .. 62136 "Days"
constexpr int kDias = 4;
constexpr int32_t kMaximoDias = 9999;
constexpr int32_t kUmbralMaximo = 9999; // 999.9 %
// The numbers behind a cell's text; intervalo and umbral read these roles and never parse the
// text, which is translated and carries the unit.
constexpr int kValor = Qt::UserRole, kUnidadDato = Qt::UserRole + 1;

// Takes tenths: 9999 gives "999.9". The decimal sign is a point in any locale.
QString decimal(int32_t decimas) {
    return QString::number(decimas / 10.0, 'f', 1);
}

QPushButton* boton(QWidget* padre, const char* nombre, QLayout* caja) {
    auto* b = new QPushButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    caja->addWidget(b);
    return b;
}

// A row dragged by its header moves its cells, so that the rows' order is always the order read and written.
void moverFila(QTableWidget* t, int desde, int hasta) {
    {
        // The header has already moved the section on screen only. It is put back so that visual
        // and logical rows agree again, with its signals blocked because this move would otherwise
        // call moverFila once more.
        const QSignalBlocker bloqueo(t->verticalHeader());
        t->verticalHeader()->moveSection(hasta, desde);
    }
    // takeItem hands over ownership, so the cells outlive removeRow, which deletes the items still
    // in the row.
    std::vector<QTableWidgetItem*> celdas;
    for (int c = 0; c < t->columnCount(); ++c)
        celdas.push_back(t->takeItem(desde, c));
    // Removing first makes hasta the final index in both directions: with A B C D and a move from
    // 0 to 2, the removal leaves B C D and the insertion at 2 gives B C A D.
    t->removeRow(desde);
    t->insertRow(hasta);
    for (int c = 0; c < t->columnCount(); ++c)
        t->setItem(hasta, c, celdas[size_t(c)]);
    t->setCurrentCell(hasta, 0);
}

QTableWidget* rejilla(QWidget* padre, const char* nombre, int columnas) {
    auto* t = new QTableWidget(0, columnas, padre);
    t->setObjectName(QString::fromLatin1(nombre));
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setSectionsMovable(true);
    // The signal's first argument is the logical section; only the old and new visual positions
    // matter, as moverFila keeps logical and visual order equal.
    QObject::connect(t->verticalHeader(), &QHeaderView::sectionMoved, t,
                     [t](int, int desde, int hasta) { moverFila(t, desde, hasta); });
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return t;
}

// Brings a value and its unit to one scale, so that bounds in different units can be compared. It
// needs 64 bits: 9999 days are 863,913,600,000 ms.
int64_t enMs(int32_t valor, int32_t unidad) {
    return int64_t(fxr::ConvertirDuracion(valor, unidad, false));
}
} // namespace

// Builds two editors of the same pattern: a grid, fields for its current row and a line of
// buttons. Typing in the fields changes no grid cell; that takes New or Modify. The object names
// given here are the ones PonerTextos searches for, so a name changed in one place must change in
// the other, or findChild returns null and is dereferenced.
TWConfigurarTablaED::TWConfigurarTablaED(QWidget* propietario, TValorMultiple* ajustes, int32_t, int32_t,
                                         int32_t, const fx::strings::Table& textos)
    : TWAjustesTabla(propietario, ajustes, kPalabras, textos) {
    setObjectName(QStringLiteral("WConfigurarTablaED"));
    // Intervals.
    auto* gi = new QGroupBox(this);
    gi->setObjectName(QStringLiteral("Intervalos"));
    auto* li = new QGridLayout(gi);
    intervalos_ = rejilla(gi, "ListaIntervalos", 3);
    li->addWidget(intervalos_, 0, 0, 1, 4);
    const char* rotulos[] = {"LDesde", "LHasta", "LPorcentaje"};
    for (int k = 0; k < 3; ++k) {
        auto* l = new QLabel(gi);
        l->setObjectName(QString::fromLatin1(rotulos[k]));
        li->addWidget(l, 1, k);
    }
    desde_ = new QLineEdit(gi);
    desde_->setObjectName(QStringLiteral("EDesde"));
    hasta_ = new QLineEdit(gi);
    hasta_->setObjectName(QStringLiteral("EHasta"));
    for (QLineEdit* e : {desde_, hasta_})
        e->setMaxLength(5);
    unidadDesde_ = new QComboBox(gi);
    unidadDesde_->setObjectName(QStringLiteral("CBUnidadesDesde"));
    unidadHasta_ = new QComboBox(gi);
    unidadHasta_->setObjectName(QStringLiteral("CBUnidadesHasta"));
    porcentaje_ = new QLineEdit(gi);
    porcentaje_->setObjectName(QStringLiteral("EPorcentajeIntervalo"));
    porcentaje_->setText(QStringLiteral("1"));
    porcentajeUD_ = new TUpDown(gi);
    porcentajeUD_->setObjectName(QStringLiteral("UDPorcentajeIntervalo"));
    porcentajeUD_->SetRange(1, 100);
    // Position and text start equal because intervaloEditado takes the share from this control and
    // not from the text field.
    porcentajeUD_->SetPosition(1);
    porcentajeUD_->Asociar(porcentaje_);
    li->addWidget(desde_, 2, 0);
    li->addWidget(unidadDesde_, 3, 0);
    li->addWidget(hasta_, 2, 1);
    li->addWidget(unidadHasta_, 3, 1);
    li->addWidget(porcentaje_, 2, 2);
    li->addWidget(porcentajeUD_, 2, 3);
    auto* bi = new QHBoxLayout;
    connect(boton(gi, "BNuevo", bi), &QPushButton::clicked, this, &TWConfigurarTablaED::BNuevoClick);
    connect(boton(gi, "BModificar", bi), &QPushButton::clicked, this, &TWConfigurarTablaED::BModificarClick);
    connect(boton(gi, "BEliminar", bi), &QPushButton::clicked, this, &TWConfigurarTablaED::BEliminarClick);
    li->addLayout(bi, 4, 0, 1, 4);
    connect(intervalos_, &QTableWidget::currentCellChanged, this,
            [this](int fila) { MostrarIntervalo(fila); });

    // Thresholds.
    auto* gu = new QGroupBox(this);
    gu->setObjectName(QStringLiteral("Umbrales"));
    auto* lu = new QGridLayout(gu);
    umbrales_ = rejilla(gu, "ListaUmbrales", 2);
    lu->addWidget(umbrales_, 0, 0, 1, 4);
    const char* edits[] = {"EDesdeUmbral", "EHastaUmbral"};
    const char* flechas[] = {"UDDesdeUmbral", "UDHastaUmbral"};
    const char* rotulosU[] = {"LDesdeUmbral", "LHastaUmbral"};
    for (int k = 0; k < 2; ++k) {
        auto* l = new QLabel(gu);
        l->setObjectName(QString::fromLatin1(rotulosU[k]));
        umbral_[size_t(k)] = new QLineEdit(gu);
        umbral_[size_t(k)]->setObjectName(QString::fromLatin1(edits[k]));
        umbral_[size_t(k)]->setMaxLength(5);
        umbralUD_[size_t(k)] = new TUpDown(gu);
        umbralUD_[size_t(k)]->setObjectName(QString::fromLatin1(flechas[k]));
        // Positions are tenths of a percent, so one step of the arrows is 0.1 and the top is
        // 999.9.
        umbralUD_[size_t(k)]->SetRange(0, kUmbralMaximo);
        // The arrows step from the value shown, typed or not.
        umbralUD_[size_t(k)]->ChangingEx = [this, k](int, bool arriba) {
            // With "12.5" typed, the text gives 125 and an up step 126, shown as "12.6". The clamp
            // holds the value at 0 and at 9999 when the arrows go on.
            const int v = std::clamp(fx::views::decimasDe(umbral_[size_t(k)]->text()) + (arriba ? 1 : -1), 0,
                                     kUmbralMaximo);
            umbral_[size_t(k)]->setText(decimal(v));
            umbralUD_[size_t(k)]->SetPosition(v);
            return true;
        };
        connect(umbral_[size_t(k)], &QLineEdit::textChanged, this, [this, k] { cambioUmbral(k); });
        lu->addWidget(l, 1, 2 * k);
        lu->addWidget(umbral_[size_t(k)], 2, 2 * k);
        lu->addWidget(umbralUD_[size_t(k)], 2, 2 * k + 1);
    }
    auto* bu = new QHBoxLayout;
    connect(boton(gu, "BNuevoUmbral", bu), &QPushButton::clicked, this,
            &TWConfigurarTablaED::BNuevoUmbralClick);
    connect(boton(gu, "BModificarUmbral", bu), &QPushButton::clicked, this,
            &TWConfigurarTablaED::BModificarUmbralClick);
    connect(boton(gu, "BEliminarUmbral", bu), &QPushButton::clicked, this,
            &TWConfigurarTablaED::BEliminarUmbralClick);
    connect(boton(gu, "BDefault", bu), &QPushButton::clicked, this, &TWConfigurarTablaED::BDefaultClick);
    lu->addLayout(bu, 3, 0, 1, 4);
    // Fires when the user picks a row and also on setCurrentCell, which is how the loading and New
    // methods fill the fields without calling MostrarUmbral themselves.
    connect(umbrales_, &QTableWidget::currentCellChanged, this, [this](int fila) { MostrarUmbral(fila); });
    intervalos_->installEventFilter(this);
    umbrales_->installEventFilter(this);

    // Both groups share one grid row, in columns 0-1 and 2-3, so filaLibre_ advances only with the
    // second.
    rejilla_->addWidget(gi, filaLibre_, 0, 1, 2);
    rejilla_->addWidget(gu, filaLibre_++, 2, 1, 2);

    QGroupBox* gf = crearFases("GBFases");
    auto* opciones = new QVBoxLayout;
    opciones->addLayout(filaCompactar());
    sumar_ = new QCheckBox(this);
    sumar_->setObjectName(QStringLiteral("Sumar"));
    opciones->addWidget(sumar_);
    opciones->addStretch();
    rejilla_->addWidget(gf, filaLibre_, 0, 1, 2);
    rejilla_->addLayout(opciones, filaLibre_++, 2, 1, 2);
    // Comes last: by now the widgets used by PonerTextos and CargarAjustes exist.
    Iniciar();
}

void TWConfigurarTablaED::PonerTextos() {
    setWindowTitle(texto(62129));
    findChild<QGroupBox*>(QStringLiteral("Umbrales"))->setTitle(texto(62101));
    findChild<QGroupBox*>(QStringLiteral("Intervalos"))->setTitle(texto(62131));
    // The phases shown, titled as the tolerance-curve dialog's.
    findChild<QGroupBox*>(QStringLiteral("GBFases"))->setTitle(texto(34014));
    compactar_->setText(texto(62130));
    const QString desde = texto(62002), hasta = texto(62003);
    findChild<QLabel*>(QStringLiteral("LDesde"))->setText(desde + QStringLiteral(" (>=)"));
    findChild<QLabel*>(QStringLiteral("LHasta"))->setText(hasta + QStringLiteral(" (<)"));
    findChild<QLabel*>(QStringLiteral("LPorcentaje"))->setText(QStringLiteral("%"));
    // Kept apart from the other texts because BandasDesdeInferior has to redo these two labels
    // when the cells change sides.
    rotulosUmbral();
    intervalos_->setHorizontalHeaderLabels({desde, hasta, QStringLiteral("%")});
    umbrales_->setHorizontalHeaderLabels({desde, hasta});
    const char* botones[][2] = {
        {"BNuevo", "BNuevoUmbral"}, {"BModificar", "BModificarUmbral"}, {"BEliminar", "BEliminarUmbral"}};
    // Ids 33006 to 33008 follow the rows of botones, and both buttons in a row share one text.
    for (int k = 0; k < 3; ++k)
        for (const char* n : botones[k])
            findChild<QPushButton*>(QString::fromLatin1(n))->setText(texto(33006 + k));
    findChild<QPushButton*>(QStringLiteral("BDefault"))->setText(texto(62140));
    for (QComboBox* l : {unidadDesde_, unidadHasta_}) {
        // Emptied first so that a second call does not double the entries. The entries are added
        // in code order, because intervaloEditado and MostrarIntervalo use the combo index as the
        // unit code.
        l->clear();
        for (int u = 0; u < fxr::kUnidades; ++u)
            l->addItem(texto(kUnidad + u));
    }
    textosFases();
    sumar_->setText(texto(62144));
}

// The bound each band cell holds, and so which one is in: "(>=)" marks the lower.
void TWConfigurarTablaED::rotulosUmbral() {
    const QString desde = texto(62002), hasta = texto(62003);
    findChild<QLabel*>(QStringLiteral("LDesdeUmbral"))
        ->setText(desde + (inferiorEnDesde_ ? QStringLiteral(" (>=)") : QStringLiteral(" (<)")));
    findChild<QLabel*>(QStringLiteral("LHastaUmbral"))
        ->setText(hasta + (inferiorEnDesde_ ? QStringLiteral(" (<)") : QStringLiteral(" (>=)")));
}

// Switches the dialog to lower bound first and swaps the two cells of the rows already loaded;
// rows loaded later follow the flag. The early return matters, since a second swap would put the
// upper bounds back under the lower bound's label.
void TWConfigurarTablaED::BandasDesdeInferior() {
    if (inferiorEnDesde_) return;
    inferiorEnDesde_ = true;
    rotulosUmbral();
    for (int f = 0; f < umbrales_->rowCount(); ++f) {
        const auto [desde, hasta] = umbral(f);
        ponerUmbral(f, hasta, desde);
    }
    // The current row has not changed, so no signal refreshes the fields; without this call they
    // would still show the bounds in the old order.
    MostrarUmbral(umbrales_->currentRow());
}

// Words 0 to 2 are only copied to niveles_, where BDefaultClick finds them; Guardar leaves them as
// they are. The two lists do not come from the record but from their files.
void TWConfigurarTablaED::CargarAjustes(const int32_t* r) {
    std::copy(r, r + 3, niveles_.begin());
    cargarFase(r[3]);
    compactar_->setChecked(r[4] != 0);
    histeresisUD_->SetPosition(r[5]);
    histeresis_->setText(QString::number(r[5]));
    sumar_->setChecked(r[6] != 0);
    LeerIntervalos();
    LeerUmbrales();
}

void TWConfigurarTablaED::aviso(int id) {
    fx::messages::show(texto(id).toStdString(), texto(fx::views::eventos::kTextoAviso).toStdString(),
                       fx::messages::Kind::Warning);
}

// The Warning names the file the user has to look after, and why it failed.
void TWConfigurarTablaED::noEscrito(const char* fichero, const std::string& error) {
    const std::string ruta = fx::files::dataFile(fichero);
    // When dataFile gives no path, the bare file name stands in for it, so the message still says
    // which file is meant.
    const QString t = texto(fx::views::eventos::kNoEscritos)
                          .arg(QString::fromStdString(ruta.empty() ? std::string(fichero) : ruta),
                               QString::fromStdString(error));
    fx::messages::show(t.toStdString(), texto(fx::views::eventos::kTextoAviso).toStdString(),
                       fx::messages::Kind::Warning);
}

// Replaces the three cells of an existing row; setItem takes ownership of the new items and
// deletes the old ones. The caller must have made the row first, with setRowCount or insertRow.
void TWConfigurarTablaED::ponerIntervalo(int fila, const fxr::Intervalo& x) {
    auto celda = [this](int32_t valor, int32_t unidad) {
        auto* c = new QTableWidgetItem(QStringLiteral("%1 %2").arg(valor).arg(texto(kUnidad + unidad)));
        c->setData(kValor, valor);
        c->setData(kUnidadDato, unidad);
        return c;
    };
    intervalos_->setItem(fila, 0, celda(x.desde, x.unidadDesde));
    intervalos_->setItem(fila, 1, celda(x.hasta, x.unidadHasta));
    auto* p = new QTableWidgetItem(QString::number(x.porcentaje));
    p->setData(kValor, x.porcentaje);
    intervalos_->setItem(fila, 2, p);
}

fxr::Intervalo TWConfigurarTablaED::intervalo(int fila) const {
    auto dato = [this, fila](int col, int rol) {
        const QTableWidgetItem* c = intervalos_->item(fila, col);
        // A cell with no item, as in a row just inserted, reads as 0 instead of being
        // dereferenced.
        return c ? c->data(rol).toInt() : 0;
    };
    return {dato(0, kValor), dato(0, kUnidadDato), dato(1, kValor), dato(1, kUnidadDato), dato(2, kValor)};
}

std::vector<fxr::Intervalo> TWConfigurarTablaED::intervalos() const {
    std::vector<fxr::Intervalo> v;
    for (int f = 0; f < intervalos_->rowCount(); ++f)
        v.push_back(intervalo(f));
    return v;
}

void TWConfigurarTablaED::LeerIntervalos() {
    std::vector<fxr::Intervalo> filas;
    std::string error;
    const bool bien = fxr::LeerIntervalos(filas, &error);
    // Sets the row count even after a failed read, so the grid shows exactly the rows that were
    // read and none from before.
    intervalos_->setRowCount(int(filas.size()));
    for (size_t i = 0; i < filas.size(); ++i)
        ponerIntervalo(int(i), filas[i]);
    // Rows read before the failure are shown: "No intervals loaded" would hide that OK writes only them.
    if (!bien && !filas.empty())
        fx::messages::show(fxr::AvisoLeidas(error, filas.size(), true),
                           texto(fx::views::eventos::kTextoAviso).toStdString(), fx::messages::Kind::Warning);
    else if (!bien)
        aviso(45003);
    if (!filas.empty())
        intervalos_->setCurrentCell(0, 0);
}

// The two values are tenths and go by column, not by size: which one is the lower bound depends on
// inferiorEnDesde_, and the caller has to order them.
void TWConfigurarTablaED::ponerUmbral(int fila, int32_t desde, int32_t hasta) {
    const int32_t v[2] = {desde, hasta};
    for (int k = 0; k < 2; ++k) {
        auto* c = new QTableWidgetItem(decimal(v[k]));
        c->setData(kValor, v[k]);
        umbrales_->setItem(fila, k, c);
    }
}

std::pair<int32_t, int32_t> TWConfigurarTablaED::umbral(int fila) const {
    auto dato = [this, fila](int col) {
        const QTableWidgetItem* c = umbrales_->item(fila, col);
        return c ? c->data(kValor).toInt() : 0;
    };
    return {dato(0), dato(1)};
}

// Each band lower bound first, whichever cell holds it.
std::vector<std::pair<int32_t, int32_t>> TWConfigurarTablaED::bandas() const {
    std::vector<std::pair<int32_t, int32_t>> v;
    for (int f = 0; f < umbrales_->rowCount(); ++f) {
        const auto [desde, hasta] = umbral(f);
        // Tenths times ten give hundredths: a row showing 90.0 and 40.0 holds 900 and 400 and
        // becomes the pair 4000, 9000.
        v.emplace_back(std::min(desde, hasta) * 10, std::max(desde, hasta) * 10);
    }
    return v;
}

void TWConfigurarTablaED::LeerUmbrales() {
    std::vector<fxr::Banda> b;
    std::string error;
    const bool bien = fxr::LeerUmbrales(b, &error);
    umbrales_->setRowCount(int(b.size()));
    // The upper bound is "From", the lower "To" (the other way round in the export's dialog); one decimal shown.
    for (size_t i = 0; i < b.size(); ++i) {
        // Cuts to one decimal instead of rounding, so 90.27 becomes 902 and shows as 90.2. The
        // small addend keeps a product that falls just under a whole tenth from losing that tenth.
        const int32_t inferior = int32_t(std::trunc(b[i].inferior * 10 + 1e-9));
        const int32_t superior = int32_t(std::trunc(b[i].superior * 10 + 1e-9));
        ponerUmbral(int(i), inferiorEnDesde_ ? inferior : superior, inferiorEnDesde_ ? superior : inferior);
    }
    if (!bien && !b.empty())
        fx::messages::show(fxr::AvisoLeidas(error, b.size(), false),
                           texto(fx::views::eventos::kTextoAviso).toStdString(), fx::messages::Kind::Warning);
    else if (!bien)
        aviso(45003);
    if (!b.empty())
        umbrales_->setCurrentCell(0, 0);
}

void TWConfigurarTablaED::MostrarIntervalo(int fila) {
    // The row is -1 when the grid has no current cell, for example after its last row is deleted;
    // the fields then keep their contents.
    if (fila < 0 || fila >= intervalos_->rowCount())
        return;
    const fxr::Intervalo x = intervalo(fila);
    desde_->setText(QString::number(x.desde));
    unidadDesde_->setCurrentIndex(x.unidadDesde);
    hasta_->setText(QString::number(x.hasta));
    unidadHasta_->setCurrentIndex(x.unidadHasta);
    porcentaje_->setText(QString::number(x.porcentaje));
    porcentajeUD_->SetPosition(x.porcentaje);
}

void TWConfigurarTablaED::MostrarUmbral(int fila) {
    if (fila < 0 || fila >= umbrales_->rowCount())
        return;
    const auto [desde, hasta] = umbral(fila);
    umbral_[0]->setText(decimal(desde));
    umbral_[1]->setText(decimal(hasta));
    umbralUD_[0]->SetPosition(desde);
    umbralUD_[1]->SetPosition(hasta);
}

// A text that is no decimal number ('.' or ',') goes back to the last valid one.
void TWConfigurarTablaED::cambioUmbral(int k) {
    const QByteArray t = umbral_[size_t(k)]->text().toUtf8();
    if (EsNumero(t.constData(), int(t.size()), true))
        umbralValido_[size_t(k)] = umbral_[size_t(k)]->text();
    else
        umbral_[size_t(k)]->setText(umbralValido_[size_t(k)]);
}

// The edited interval: digits only, else 0; at most 9999 days; without a unit, milliseconds.
fxr::Intervalo TWConfigurarTablaED::intervaloEditado() const {
    auto valor = [](const QLineEdit* e, int unidad) {
        const QByteArray t = e->text().toUtf8();
        // A text such as "1.5" is not a whole number and counts as 0. The limit applies to days
        // alone: 12000 days become 9999, while 12000 in another unit stays.
        const int32_t v =
            EsNumero(t.constData(), int(t.size()), false) ? fx::views::enteroInicial(e->text()) : 0;
        return unidad == kDias ? std::min(v, kMaximoDias) : v;
    };
    // A combo with nothing selected returns -1, which becomes code 0.
    const int ud = std::max(0, unidadDesde_->currentIndex()), uh = std::max(0, unidadHasta_->currentIndex());
    return {valor(desde_, ud), ud, valor(hasta_, uh), uh, porcentajeUD_->Position()};
}

void TWConfigurarTablaED::BModificarClick() {
    const int fila = intervalos_->currentRow();
    if (fila < 0)
        return;
    const fxr::Intervalo x = intervaloEditado();
    ponerIntervalo(fila, x);
    // Shows what was really stored, since intervaloEditado may have replaced a bad number by 0 or
    // lowered the days.
    MostrarIntervalo(fila);
}

void TWConfigurarTablaED::BNuevoClick() {
    const fxr::Intervalo x = intervaloEditado();
    const int fila = intervalos_->rowCount();
    intervalos_->insertRow(fila);
    ponerIntervalo(fila, x);
    // Making the new row current fires currentCellChanged, so the fields show the stored values
    // here too.
    intervalos_->setCurrentCell(fila, 0);
}

void TWConfigurarTablaED::BEliminarClick() {
    if (intervalos_->currentRow() >= 0)
        intervalos_->removeRow(intervalos_->currentRow());
}

void TWConfigurarTablaED::BModificarUmbralClick() {
    const int fila = umbrales_->currentRow();
    if (fila < 0)
        return;
    // Works from the last valid texts, not from the fields. The field length allows "99999", so
    // the limit brings such an entry down to 9999 tenths, that is 999.9.
    ponerUmbral(fila, std::min(fx::views::decimasDe(umbralValido_[0]), kUmbralMaximo),
                std::min(fx::views::decimasDe(umbralValido_[1]), kUmbralMaximo));
}

// The Delete key in a grid deletes its current row, as the grid's Delete button does.
bool TWConfigurarTablaED::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete &&
        (objeto == intervalos_ || objeto == umbrales_)) {
        if (objeto == intervalos_)
            BEliminarClick();
        else
            BEliminarUmbralClick();
        // Returning true ends the event here, so the grid does not handle the key as well.
        return true;
    }
    return TWAjustesTabla::eventFilter(objeto, evento);
}

void TWConfigurarTablaED::BNuevoUmbralClick() {
    const int fila = umbrales_->rowCount();
    umbrales_->insertRow(fila);
    ponerUmbral(fila, std::min(fx::views::decimasDe(umbralValido_[0]), kUmbralMaximo),
                std::min(fx::views::decimasDe(umbralValido_[1]), kUmbralMaximo));
    umbrales_->setCurrentCell(fila, 0);
}

void TWConfigurarTablaED::BEliminarUmbralClick() {
    if (umbrales_->currentRow() >= 0)
        umbrales_->removeRow(umbrales_->currentRow());
}

// Four bands from the levels, [0, I), [I, H), [H, S), [S, 999.9], each bound in the cell its label names.
void TWConfigurarTablaED::BDefaultClick() {
    // The levels are stored highest first and read backwards here. With levels 1100, 900 and 100
    // the limits are 0, 100, 900, 1100 and 9999, so the first row runs from 0.0 to 10.0 and the
    // last from 110.0 to 999.9.
    const int32_t b[5] = {0, niveles_[2], niveles_[1], niveles_[0], kUmbralMaximo};
    umbrales_->setRowCount(4);
    for (int i = 0; i < 4; ++i)
        ponerUmbral(i, inferiorEnDesde_ ? b[i] : b[i + 1], inferiorEnDesde_ ? b[i + 1] : b[i]);
    umbrales_->setCurrentCell(0, 0);
}

// Checks the rows in grid order, without sorting them: an interval must end after it starts and
// may not start before the previous one ends. Gaps between rows are accepted, and so are touching
// bounds, as in 0-20 ms followed by 20-100 ms. Shares that do not add up to 100 are no error; they
// are rescaled.
bool TWConfigurarTablaED::ValidarIntervalos() {
    std::vector<fxr::Intervalo> v = intervalos();
    if (v.empty()) {
        aviso(45004);
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (enMs(v[i].desde, v[i].unidadDesde) >= enMs(v[i].hasta, v[i].unidadHasta)) {
            aviso(45005);
            return false;
        }
        if (i > 0 && enMs(v[i - 1].hasta, v[i - 1].unidadHasta) > enMs(v[i].desde, v[i].unidadDesde)) {
            aviso(45006);
            return false;
        }
    }
    int64_t suma = 0;
    for (const auto& x : v)
        suma += x.porcentaje;
    if (suma != 100) {
        // Shares that add up to nothing (rows read from a file) become equal shares.
        int32_t resto = 100;
        // The last row is left out and takes the remainder, so that integer division cannot spoil
        // the total: shares 50, 50, 50 give 33, 33 and 34. The product is computed in 64 bits to
        // avoid overflow.
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            v[i].porcentaje = suma > 0 ? int32_t(int64_t(v[i].porcentaje) * 100 / suma) : int32_t(100 / v.size());
            resto -= v[i].porcentaje;
        }
        v.back().porcentaje = resto;
        for (size_t i = 0; i < v.size(); ++i)
            ponerIntervalo(int(i), v[i]);
    }
    return true;
}

// Bands in any row order and with their bounds in either cell; none may be empty or overlap another.
bool TWConfigurarTablaED::ValidarUmbrales() {
    std::vector<std::pair<int32_t, int32_t>> b = bandas();
    if (b.empty()) {
        aviso(45007);
        return false;
    }
    for (const auto& [inferior, superior] : b)
        if (inferior == superior) {
            aviso(45008);
            return false;
        }
    // Once sorted by lower bound, comparing neighbours is enough to find an overlap. Touching
    // bands pass: after 0-4000, a band starting at 4000 is accepted and one starting at 3990 is
    // refused with 45009.
    std::sort(b.begin(), b.end());
    for (size_t i = 1; i < b.size(); ++i)
        if (b[i].first < b[i - 1].second) {
            aviso(45009);
            return false;
        }
    return true;
}

bool TWConfigurarTablaED::Validar() {
    // The intervals go first, so only one list's error is shown at a time. Rescaled shares stay in
    // the grid even if the bands are then refused.
    return ValidarIntervalos() && ValidarUmbrales();
}

// Compares the lists with the files as they are now, not with what was loaded. A file that cannot
// be read counts as a change, and so does a different row order. Intervals are compared through
// the text TextoIntervalos makes of them.
bool TWConfigurarTablaED::HayCambios(const int32_t* r) const {
    if (faseElegida() != r[3] || difiere(compactar_, r[4]) ||
        fx::views::enteroInicial(histeresis_->text()) != r[5] || difiere(sumar_, r[6]))
        return true;
    std::vector<fxr::Intervalo> filas;
    if (!fxr::LeerIntervalos(filas) || fxr::TextoIntervalos(filas) != fxr::TextoIntervalos(intervalos()))
        return true;
    std::vector<fxr::Banda> b;
    if (!fxr::LeerUmbrales(b) || b.size() != size_t(umbrales_->rowCount()))
        return true;
    const auto nuevas = bandas();
    for (size_t i = 0; i < b.size(); ++i)
        if (std::lround(b[i].inferior * 100) != nuevas[i].first ||
            std::lround(b[i].superior * 100) != nuevas[i].second)
            return true;
    return false;
}

// Writes the files before it touches the record, so a return with Abierto leaves r as it was. A
// failure of escribir comes later and gives SinRegistro, with both files and the record already
// updated.
TWAjustesTabla::Guardado TWConfigurarTablaED::Guardar(int32_t* r) {
    // Both files or neither: a failed second write puts the first file back.
    const std::string antes =
        fx::files::readAll(fx::files::dataFile(fxr::kIntervalos)).value_or(std::string());
    // An absent file and an empty one are treated alike: there is no text to put back, so undoing
    // the first write means removing the file.
    const bool existia = !antes.empty();
    std::string error;
    if (!fxr::GuardarIntervalos(intervalos(), &error)) {
        noEscrito(fxr::kIntervalos, error);
        return Guardado::Abierto;
    }
    if (!fxr::GuardarUmbrales(bandas(), &error)) {
        if (existia)
            fxr::GuardarTexto(fxr::kIntervalos, antes);
        else
            std::filesystem::remove(fx::files::dataFile(fxr::kIntervalos));
        noEscrito(fxr::kUmbrales, error);
        return Guardado::Abierto;
    }
    // No phase chosen gives 0, and the record then keeps its old phase.
    if (const int32_t f = faseElegida())
        r[3] = f;
    r[4] = compactar_->isChecked() ? 1 : 0;
    r[5] = fx::views::enteroInicial(histeresis_->text());
    r[6] = sumar_->isChecked() ? 1 : 0;
    // Both writes are made before their results are combined, so a failure of the first does not
    // skip the second.
    const bool producto = escribir("", {{"COMPACTAR", r[4]}, {"HISTERESIS", r[5]}});
    const bool propia = escribir("PROPIEDADESTD", {{"FASES", r[3]}, {"SUMARDURACIONES", r[6]}});
    return producto && propia ? Guardado::Bien : Guardado::SinRegistro;
}
