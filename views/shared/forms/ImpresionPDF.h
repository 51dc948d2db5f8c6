#pragma once
// Printing when the machine may have no printer: the PDF file that stands in for one, and the start of a print
// that says when the printer or its file cannot be opened, so that no accepted print ends with no output.

#include <QString>

#include <functional>
#include <string>

class QPainter;
class QPrinter;
class QRect;

// The print is named `titulo` (the PDF's title, the printer's job name). With no printer installed, the printer
// writes the PDF file `<documents>/<titulo>.pdf` (the print dialog may name another; a slash of the title becomes
// '_', and a title too long for a file name is cut to what the file system takes).
void PrepararImpresoraPDF(QPrinter& impresora, const QString& titulo);

// Begins `pintor` on `impresora`. The missing folders of a PDF file are made first. When the painter cannot
// begin, the message "<fallo> <file or printer>" under `caption` says so and the answer is false.
bool EmpezarImpresion(QPainter& pintor, QPrinter& impresora, const std::string& fallo, const std::string& caption);

// Prints "n / total" centred in `pie` (device pixels, whatever the painter's transform), in the painter's font.
void NumerarPagina(QPainter& pintor, const QRect& pie, int n, int total);
// The bottom margin of a page of `impresora` (its lowest 8 %), where the number goes.
QRect PiePagina(const QPrinter& impresora);

// The pages `pintar` takes (it answers them), run before the print on a stand-in PDF printer of the same page
// layout and resolution, so that every page can say how many there are: the print engine of CUPS is the PDF one,
// and text measures the same on both. 0 when the stand-in cannot be made.
int ContarPaginas(const QPrinter& impresora, const std::function<int(QPainter&, QPrinter&)>& pintar);

// The pages a print keeps of all it draws: those of the range the print dialog chose ("Pages from 2 to 3"), every
// page when it chose none. Made when the painter has begun, on page 1; the painting calls `siguiente()` where it
// would begin a new page. A page left out is drawn into an empty clip and takes no sheet, so that the pages kept
// are numbered as in the whole print.
class RangoImpresion {
public:
    RangoImpresion(QPainter& pintor, QPrinter& impresora);
    void siguiente();

private:
    bool guardada() const;
    void aplicar();
    QPainter& pintor_;
    QPrinter& impresora_;
    int desde_ = 0, hasta_ = 0; // 0: no range
    int pagina_ = 1;
    bool hayHoja_ = false; // a page kept is on the current sheet
};

// A numbered print: the pages of `paginar` are counted first (it is given total 0), then drawn knowing their
// total once the painter has begun as EmpezarImpresion begins it; false when it could not.
bool ImprimirPaginado(QPrinter& impresora, const std::string& fallo, const std::string& caption,
                      const std::function<int(QPainter&, QPrinter&, int total)>& paginar);
