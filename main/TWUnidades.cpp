/*
 * Builds a modal-style dialog with one row per magnitude, each holding a list for the unit and a
 * list for the number of decimals. The constructor creates the widgets without texts, then fills
 * the lists, then selects the stored values, and that order matters because a selection needs its
 * entries to exist. A stored value is simply the index of the chosen entry, so the order of
 * entries in each list is part of the stored format. Accepting writes all the indexes back, while
 * cancelling writes nothing.
 */
#include "main/TWUnidades.h"

#include "main/textos.h"
#include "main/unidades.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
QString texto(int id) { return QString::fromStdString(fx::fluxara::textos().text(id)); }

struct Magnitud {
    const char* lista;    // the unit list; the decimals list adds "D"
    const char* etiqueta; // its label
    int rotulo;           // the label's string id
    int primeraUnidad;    // string id of the first of its five unit names; 0: the distortion forms
};

// In the order of the stored values.
constexpr Magnitud kMagnitudes[] = {
    {"CBTension", "LTension", 50200, 50515},
    {"CBCorriente", "LCorriente", 50203, 50520},
    {"CBPotenciaActiva", "LPotenciaActiva", 50206, 50525},
    {"CBPotenciaReactiva", "LPotenciaReactiva", 50220, 50530},
    {"CBPotenciaAparente", "LPotenciaAparente", 50510, 50535},
    {"CBEnergiaActiva", "LEnergiaActiva", 50221, 50540},
    {"CBEnergiaReactiva", "LEnergiaReactiva", 50222, 50545},
    {"CBCorrienteNeutro", "LCorrienteNeutro", 50227, 50520},
    {"CBDistorsionTotal", "LDistorsionTotal", 61046, 0},
};
// The same index picks a row here, a combo in listas_ and a limit in kMayoresUnidades, so the
// table must have exactly one row per magnitude.
static_assert(std::size(kMagnitudes) == fx::fluxara::kMagnitudes);

constexpr int kPorDefecto = 61042;
constexpr int kThdRms = 61044, kDFundamental = 61045;
} // namespace

TWUnidades::TWUnidades(QWidget* propietario) : QDialog(propietario) {
    setObjectName(QStringLiteral("WUnidades"));
    auto* rejilla = new QGridLayout(this);
    auto* unidad = new QLabel(this);
    unidad->setObjectName(QStringLiteral("LUnidad"));
    auto* precision = new QLabel(this);
    precision->setObjectName(QStringLiteral("LPrecision"));
    rejilla->addWidget(unidad, 0, 1);
    rejilla->addWidget(precision, 0, 2);
    for (int i = 0; i < fx::fluxara::kMagnitudes; ++i) {
        const Magnitud& m = kMagnitudes[i];
        auto* etiqueta = new QLabel(this);
        etiqueta->setObjectName(QString::fromLatin1(m.etiqueta));
        auto* lista = new QComboBox(this);
        lista->setObjectName(QString::fromLatin1(m.lista));
        auto* decimales = new QComboBox(this);
        decimales->setObjectName(QString::fromLatin1(m.lista) + QLatin1Char('D'));
        listas_[i] = lista;
        // Units fill the first half of listas_ and decimals the second: with nine magnitudes,
        // voltage uses slots 0 and 9.
        listas_[i + fx::fluxara::kMagnitudes] = decimales;
        rejilla->addWidget(etiqueta, i + 1, 0);
        rejilla->addWidget(lista, i + 1, 1);
        rejilla->addWidget(decimales, i + 1, 2);
    }
    auto* aceptar = new QPushButton(this);
    aceptar->setObjectName(QStringLiteral("Aceptar"));
    aceptar->setDefault(true);
    auto* cancelar = new QPushButton(this);
    cancelar->setObjectName(QStringLiteral("Cancelar"));
    rejilla->addWidget(aceptar, fx::fluxara::kMagnitudes + 1, 1);
    rejilla->addWidget(cancelar, fx::fluxara::kMagnitudes + 1, 2);
    connect(aceptar, &QPushButton::clicked, this, &TWUnidades::AceptarClick);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    LlenarListas();
    LeerRegistro();
}

// Finds the labels and buttons by object name and uses the result unchecked, so the names must
// match those set in the constructor. Refilling a list drops its selection, so LeerRegistro has to
// run afterwards.
void TWUnidades::LlenarListas() {
    setWindowTitle(texto(61047));
    findChild<QLabel*>(QStringLiteral("LUnidad"))->setText(texto(61048));
    findChild<QLabel*>(QStringLiteral("LPrecision"))->setText(texto(61049));
    findChild<QPushButton*>(QStringLiteral("Aceptar"))->setText(texto(1310));
    findChild<QPushButton*>(QStringLiteral("Cancelar"))->setText(texto(1320));
    for (int i = 0; i < fx::fluxara::kMagnitudes; ++i) {
        const Magnitud& m = kMagnitudes[i];
        findChild<QLabel*>(QString::fromLatin1(m.etiqueta))->setText(texto(m.rotulo));
        QComboBox* lista = listas_[i];
        lista->clear();
        // Distortion has no default entry: index 0 is already the first form and index 1 the
        // second.
        if (m.primeraUnidad == 0) {
            lista->addItems({texto(kThdRms), texto(kDFundamental)});
        } else {
            lista->addItem(texto(kPorDefecto));
            // The default takes index 0, so unit k sits at index k + 1: for voltage, index 2 shows
            // string 50516. The limit is therefore also the highest valid index.
            for (int k = 0; k < fx::fluxara::kMayoresUnidades[i]; ++k)
                lista->addItem(texto(m.primeraUnidad + k));
        }
        QComboBox* decimales = listas_[i + fx::fluxara::kMagnitudes];
        decimales->clear();
        decimales->addItem(texto(kPorDefecto));
        // Shifted by one as well: index 0 is the default, index 1 means 0 decimals and index 4
        // means 3.
        for (int n = 0; n < fx::fluxara::kMayoresUnidades[i + fx::fluxara::kMagnitudes]; ++n)
            decimales->addItem(QString::number(n));
    }
}

void TWUnidades::LeerRegistro() {
    std::string fuera;
    const fx::fluxara::ValoresUnidades valores = fx::fluxara::LeerUnidades(&fuera);
    for (size_t i = 0; i < listas_.size(); ++i)
        listas_[i]->setCurrentIndex(valores[i]);
    // Runs after every list is set, and from the constructor, so the warning appears before the
    // dialog does.
    if (!fuera.empty())
        fx::messages::show(fuera, texto(61047).toStdString(), fx::messages::Kind::Warning);
}

void TWUnidades::GuardarRegistro() {
    fx::fluxara::ValoresUnidades valores{};
    for (size_t i = 0; i < listas_.size(); ++i)
        valores[i] = listas_[i]->currentIndex();
    fx::fluxara::GuardarUnidades(valores);
}

void TWUnidades::AceptarClick() {
    // Stored before the dialog closes, so code that runs on acceptance can already read the new
    // values.
    GuardarRegistro();
    accept();
}
