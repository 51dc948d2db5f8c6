/*
 * Shows a prompt over a list and reports the picked row through the caller's int. The constructor
 * presets that int to -1; OK and a double click share AcceptClick, which stores the row before
 * closing, and Cancel puts -1 back. The pointer may be null, but otherwise its target must outlive
 * the dialog.
 */
#include "views/shared/forms/TMenuSelec.h"

#include "platform/strings.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
// The captions were read into buffers of this size.
constexpr size_t kBuffer = 38;
} // namespace

TMenuSelec::TMenuSelec(QWidget* owner, const QString& texto, const QStringList& opciones, int* resultado,
                       const fx::strings::Table& textos)
    : QDialog(owner), resultado_(resultado) {
    setObjectName(QStringLiteral("MenuSelec"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    resize(397, 182);
    Label1 = new QLabel(texto, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(opciones);
    Accept = new QPushButton(QString::fromStdString(textos.load(1310, kBuffer)), this);
    Accept->setObjectName(QStringLiteral("Accept"));
    Accept->setDefault(true);
    Cancel = new QPushButton(QString::fromStdString(textos.load(1320, kBuffer)), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));

    auto* rejilla = new QGridLayout(this);
    rejilla->addWidget(Label1, 0, 0, 1, 2);
    rejilla->addWidget(ListBox1, 1, 0, 3, 1);
    rejilla->addWidget(Accept, 1, 1);
    rejilla->addWidget(Cancel, 2, 1);
    // The fourth row holds no button and takes the spare height, so the buttons stay at the top
    // beside the list.
    rejilla->setRowStretch(3, 1);

    connect(Accept, &QPushButton::clicked, this, &TMenuSelec::AcceptClick);
    connect(Cancel, &QPushButton::clicked, this, &TMenuSelec::CancelClick);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TMenuSelec::ListBox1DblClick);

    // Set before the dialog is shown, because Esc or the window's close button bypasses
    // CancelClick.
    if (resultado_) *resultado_ = -1;
    setResult(QDialog::Rejected);
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
    setWindowTitle(QString::fromStdString(textos.text(1392)));
}

void TMenuSelec::AcceptClick() {
    // currentRow is -1 when there is no current row, as with an empty list; then the dialog stays
    // open.
    const int fila = ListBox1->currentRow();
    if (resultado_) *resultado_ = fila;
    if (fila != -1) accept();
}

void TMenuSelec::ListBox1DblClick() { AcceptClick(); }

void TMenuSelec::CancelClick() {
    if (resultado_) *resultado_ = -1;
    reject();
}
