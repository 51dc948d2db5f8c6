/*
 * Shows the chosen printer's name with four note lines and hands the edited lines back through the
 * caller's string array. The constructor builds and fills the controls; AcceptClick writes the
 * lines back before accepting, while CancelClick leaves the array as it was. The array is
 * borrowed, so it must outlive the dialog, and because closing deletes the dialog it has to be
 * created with new.
 */
#include "views/flat/TMenuHead.h"

#include "platform/strings.h"
#include "views/flat/TextosChartsheet.h"
#include "views/shared/forms/controles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {

QString q(int id) { return QString::fromStdString(fx::flat::textosChartsheet().text(id)); }

void altura(QWidget* w, int pixeles) {
    QFont f = w->font();
    f.setPixelSize(pixeles);
    w->setFont(f);
}

// The printer's name, or the PDF file that stands for it when the system has none.
QString nombreImpresora(const QPrinter* p) {
    if (p == nullptr) return {};
    if (p->outputFormat() == QPrinter::PdfFormat) return p->outputFileName();
    return p->printerName();
}

} // namespace

TMenuHead::TMenuHead(QWidget* owner, const QPrinter* impresora, int numero, std::string* notas)
    : QDialog(owner), notas_(notas), numero_(std::clamp(numero, 0, 4)) {
    using fx::views::control;
    setObjectName(QStringLiteral("MenuHead"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(374, 293);
    altura(this, 11);
    auto* Printer = control<QLabel>(this, "Printer");
    Printer->setGeometry(10, 8, 41, 16);
    altura(Printer, 13);
    Printer->adjustSize();
    auto* Label3 = control<QLabel>(this, "Label3");
    Label3->move(8, 40);
    Label3->setText(nombreImpresora(impresora));
    Label3->adjustSize();
    auto* Headers = control<QLabel>(this, "Headers");
    Headers->setGeometry(8, 72, 56, 16);
    altura(Headers, 13);
    // Only the first numero_ lines start with a text; the others open blank. With numero 2,
    // Nota[0] and Nota[1] are filled and the next two stay empty.
    for (int i = 0; i < 4; ++i) {
        Nota[i] = control<QLineEdit>(this, ("Nota" + std::to_string(i + 1)).c_str());
        Nota[i]->setGeometry(8, 104 + 40 * i, 353, 21);
        Nota[i]->setMaxLength(kLargoNota);
        if (i < numero_ && notas_)
            Nota[i]->setText(QString::fromStdString(fx::strings::cp1252ToUtf8(notas_[i])));
    }
    for (int i = 0; i + 1 < 4; ++i) setTabOrder(Nota[i], Nota[i + 1]);
    auto* Accept = control<QPushButton>(this, "Accept");
    Accept->setGeometry(58, 256, 113, 25);
    Accept->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    Accept->setDefault(true);
    auto* Cancel = control<QPushButton>(this, "Cancel");
    Cancel->setGeometry(202, 256, 113, 25);
    Cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(Accept, &QPushButton::clicked, this, &TMenuHead::AcceptClick);
    connect(Cancel, &QPushButton::clicked, this, &TMenuHead::CancelClick);
    setResult(QDialog::Rejected);
    Accept->setText(q(1310));
    Cancel->setText(q(1320));
    Printer->setText(q(1510));
    Headers->setText(q(1511));
    // The first adjustSize ran before the translated texts were set, so both labels are measured
    // again or a longer text would be cut.
    Printer->adjustSize();
    Headers->adjustSize();
    setWindowTitle(QString());
}

// Writes all four entries whatever numero_ is, so the array needs four strings. The length is
// limited twice: in characters before the conversion and in bytes after it.
void TMenuHead::AcceptClick() {
    if (notas_)
        for (int i = 0; i < 4; ++i)
            notas_[i] = fx::strings::utf8ToCp1252(Nota[i]->text().left(kLargoNota).toStdString()).substr(0, kLargoNota);
    accept();
}

void TMenuHead::CancelClick() { reject(); }
