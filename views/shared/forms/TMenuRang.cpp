/*
 * Lets the user narrow a series of time stamps to a part of it and hands back the index pair. The
 * constructor picks the mode from the first stamp: with a year other than 0 the twelve date and
 * time edits are live, else the two record edits. AcceptClick repeats that test and runs the
 * matching check, which writes *desde and *hasta and closes only if the input is valid; otherwise
 * the dialog stays open. Closing goes through done, which also schedules the deletion, so the
 * object must live on the heap.
 */
#include "views/shared/forms/TMenuRang.h"

#include "framework/values/TTiempo.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"
#include "views/shared/RutinasVista.h"
#include "views/shared/forms/TextosMenuRang.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kEntradaInvalida = fx::views::kTxtRangoEntradaInvalida;
constexpr int kFueraDeRango = fx::views::kTxtRangoFueraDeRango;
constexpr int kMargenes = fx::views::kTxtRangoMargenes;
constexpr int kTituloError = 300;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The first i with inicio <= tiempos[i]; -1 when the start lies before the first stamp or after the last.
int BuscarInicio(const TTiempo& inicio, const TTiempo* tiempos, int numero) {
    // The scan needs the stamps in ascending order and numero of at least 1. A start before the
    // first stamp is refused, not moved up to index 0.
    if (inicio < tiempos[0]) return -1;
    for (int i = 0; i < numero; ++i)
        if (inicio <= tiempos[i]) return i;
    return -1;
}

// The last i with tiempos[i] <= fin; -1 when the end lies after the last stamp or before the first.
int BuscarFin(const TTiempo& fin, const TTiempo* tiempos, int numero) {
    // Mirror of BuscarInicio, scanning from the back so that among equal stamps the last one is
    // taken and the range keeps them all.
    if (fin > tiempos[numero - 1]) return -1;
    for (int i = numero - 1; i >= 0; --i)
        if (tiempos[i] <= fin) return i;
    return -1;
}

} // namespace

// A null tiempos or a count below 1 turns numero into 0. The other methods test numero before they
// touch tiempos[0], so such a dialog opens in record mode and no entry can pass its checks.
TMenuRang::TMenuRang(QWidget* owner, const TTiempo* tiempos_, int numero_, int* desde_, int* hasta_,
                     const fx::strings::Table& textos)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      tiempos(tiempos_), numero(tiempos_ != nullptr && numero_ > 0 ? numero_ : 0), desde(desde_),
      hasta(hasta_), textos_(textos) {
    setObjectName(QStringLiteral("MenuRang"));
    setWindowTitle(QString());
    setResult(QDialog::Rejected);

    static const char* const kNombres[12] = {"FID", "FIM", "FIA", "HIH", "HIM", "HIS",
                                             "FFD", "FFM", "FFA", "HFH", "HFM", "HFS"};
    // Builds one group of three edits and files them in campos_ from index primero: 0 start date,
    // 3 start time, 6 end date, 9 end time. llenarFechas and aceptarFechas rely on this layout.
    // Only the year, third edit of a date, takes four characters.
    auto grupo = [&](const char* nombre, int texto, int primero, const char* separador, bool fecha) {
        auto* g = new QGroupBox(q(textos_.text(texto)), this);
        g->setObjectName(QLatin1String(nombre));
        auto* fila = new QHBoxLayout(g);
        for (int k = 0; k < 3; ++k) {
            if (k > 0) fila->addWidget(new QLabel(QLatin1String(separador), g));
            auto* e = new QLineEdit(g);
            e->setObjectName(QLatin1String(kNombres[primero + k]));
            e->setMaxLength(fecha && k == 2 ? 4 : 2);
            fila->addWidget(e);
            campos_[primero + k] = e;
        }
        return g;
    };
    QGroupBox* fechaIni = grupo("FechaIni", 1600, 0, "/", true);
    QGroupBox* fechaFin = grupo("FechaFin", 1601, 6, "/", true);
    QGroupBox* horaIni = grupo("HoraIni", 1602, 3, ":", false);
    QGroupBox* horaFin = grupo("HoraFin", 1603, 9, ":", false);

    auto* Accept =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), q(textos_.text(1310)), this);
    Accept->setObjectName(QStringLiteral("Accept"));
    Accept->setDefault(true);
    auto* Cancel =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), q(textos_.text(1320)), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    connect(Accept, &QPushButton::clicked, this, &TMenuRang::AcceptClick);
    connect(Cancel, &QPushButton::clicked, this, &TMenuRang::CancelClick);

    const std::string reg = " (" + textos_.text(62006) + ")";
    auto* LInicial = new QLabel(q(textos_.text(62002) + reg), this);
    LInicial->setObjectName(QStringLiteral("LInicial"));
    auto* LFinal = new QLabel(q(textos_.text(62003) + reg), this);
    LFinal->setObjectName(QStringLiteral("LFinal"));
    EInicial = new QLineEdit(this);
    EInicial->setObjectName(QStringLiteral("EInicial"));
    EInicial->setMaxLength(6);
    EFinal = new QLineEdit(this);
    EFinal->setObjectName(QStringLiteral("EFinal"));
    EFinal->setMaxLength(6);

    auto* rejilla = new QGridLayout;
    rejilla->addWidget(fechaIni, 0, 0);
    rejilla->addWidget(horaIni, 0, 1);
    rejilla->addWidget(fechaFin, 1, 0);
    rejilla->addWidget(horaFin, 1, 1);
    auto* registros = new QGridLayout;
    registros->addWidget(LInicial, 0, 0);
    registros->addWidget(LFinal, 0, 1);
    registros->addWidget(EInicial, 1, 0);
    registros->addWidget(EFinal, 1, 1);
    auto* botones = new QHBoxLayout;
    botones->addLayout(registros);
    botones->addStretch();
    botones->addWidget(Accept);
    botones->addWidget(Cancel);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(rejilla);
    todo->addLayout(botones);

    // Tab order: the four groups, the buttons, then the record edits.
    QWidget* orden[] = {campos_[0], campos_[1], campos_[2], campos_[6], campos_[7],  campos_[8],
                        campos_[3], campos_[4], campos_[5], campos_[9], campos_[10], campos_[11],
                        Accept,     Cancel,     EInicial,   EFinal};
    for (size_t k = 1; k < std::size(orden); ++k)
        setTabOrder(orden[k - 1], orden[k]);

    EInicial->setText(QStringLiteral("1"));
    EFinal->setText(QString::number(numero));
    llenarFechas();
    // One stamp decides for the whole series; the edits of the unused mode stay visible but
    // disabled.
    const bool modoFecha = numero > 0 && tiempos[0].Anyo != 0;
    for (QLineEdit* e : campos_)
        e->setEnabled(modoFecha);
    EInicial->setEnabled(!modoFecha);
    EFinal->setEnabled(!modoFecha);
}

// Fills the edits with the first and last stamps, the widest range. lado * 6 + k finds the edit:
// the end hour is lado 1, k 3, so campos_[9]. Also called after a refused range to put valid
// values back.
void TMenuRang::llenarFechas() {
    if (numero < 1) return;
    const TTiempo* extremos[2] = {&tiempos[0], &tiempos[numero - 1]};
    for (int lado = 0; lado < 2; ++lado) {
        const TTiempo& t = *extremos[lado];
        const int valores[6] = {t.Dia, t.Mes, t.Anyo, t.Hora, t.Minuto, t.Segundo};
        for (int k = 0; k < 6; ++k)
            campos_[lado * 6 + k]->setText(q(fx::numbers::formatInt(valores[k])));
    }
}

void TMenuRang::error(int id) {
    fx::messages::show(textos_.text(id), textos_.text(kTituloError), fx::messages::Kind::Error);
}

void TMenuRang::AcceptClick() {
    if (numero > 0 && tiempos[0].Anyo != 0)
        aceptarFechas();
    else
        aceptarRegistros();
}

void TMenuRang::aceptarFechas() {
    int valores[12] = {};
    bool malos = false;
    for (int k = 0; k < 12; ++k) {
        const std::string texto = campos_[k]->text().toStdString();
        if (!EsNumero(texto.data(), static_cast<int>(texto.size()), false)) {
            error(kEntradaInvalida);
            malos = true;
            continue;
        }
        valores[k] = fx::numbers::leadingInt(texto);
    }
    // A stamp with a field left out is no range the user typed.
    if (malos) return;

    // The edits have no milliseconds, so they are borrowed from the outermost stamps. With 0
    // instead, an untouched start could fall before a first stamp of, say, 250 ms and be refused.
    const TTiempo inicio(valores[2], valores[1], valores[0], valores[3], valores[4], valores[5],
                         tiempos[0].Milisegundo);
    const TTiempo fin(valores[8], valores[7], valores[6], valores[9], valores[10], valores[11],
                      tiempos[numero - 1].Milisegundo);
    const int primero = BuscarInicio(inicio, tiempos, numero);
    const int ultimo = BuscarFin(fin, tiempos, numero);
    bool valido = true;
    if (primero == -1 || ultimo == -1) {
        error(kFueraDeRango);
        llenarFechas();
        valido = false;
    }
    // Both ends can lie inside the series and still enclose no stamp: with stamps at 10:00 and
    // 10:10, a range from 10:03 to 10:07 gives primero 1 and ultimo 0.
    if (ultimo < primero) {
        error(kMargenes);
        llenarFechas();
        valido = false;
    }
    if (!valido) return;
    *desde = primero;
    *hasta = ultimo;
    done(QDialog::Accepted);
}

void TMenuRang::aceptarRegistros() {
    const int primero = fx::numbers::leadingInt(EInicial->text().toStdString());
    const int ultimo = fx::numbers::leadingInt(EFinal->text().toStdString());
    if (primero <= 0 || ultimo <= 0) {
        error(kEntradaInvalida);
        return;
    }
    // Record numbers are typed from 1, indexes count from 0: records 3 to 7 give *desde 2 and
    // *hasta 6. With numero 0, no pair gets past this test.
    if (primero > numero || ultimo > numero || ultimo < primero) {
        error(kMargenes);
        return;
    }
    *desde = primero - 1;
    *hasta = ultimo - 1;
    done(QDialog::Accepted);
}

void TMenuRang::CancelClick() {
    done(QDialog::Rejected);
}

void TMenuRang::done(int resultado) {
    // The deletion waits for the event loop, so exec() can still return its result from a living
    // object.
    QDialog::done(resultado);
    deleteLater();
}
