#pragma once
// The outputs of the view windows: a window as a BMP file or on the clipboard, the save dialog they share
// (opened in the user's documents folder), and the print dialog with its PDF stand-in.

#include <QString>

#include <string>

class QPrinter;
class QWidget;

// The documents folder (XDG), else the home folder.
QString CarpetaDocumentos();
// A save dialog with `filtro` in the documents folder, which does not ask about existing files; empty when cancelled.
QString ElegirFicheroGuardar(QWidget* ventana, const QString& filtro);
// The one start of every window's print: the print dialog, with its paper, orientation and page range. When the
// system has no printer, its printer is the PDF file `<documents>/<document name>.pdf` (the window's title when the
// print has no name yet), which the dialog may rename. False when cancelled.
bool ElegirImpresora(QWidget* ventana, QPrinter& impresora);
// `nombre` with ".BMP" when its file name has no dot (a dot in a folder name does not count).
QString ConExtensionBMP(const QString& nombre);
// The widget's client area as a 24-bit BMP file (destino 0) or on the clipboard (1); false when not saved.
bool GuardarImagenVentana(QWidget& ventana, int destino, const QString& fichero);
// The BMP command after the file was chosen: the extension rule, a repaint, the overwrite question (`pregunta`,
// `titulo`, UTF-8), and the save only when the file is new or the answer was Yes.
bool GuardarComoBMP(QWidget& ventana, const QString& nombre, const std::string& pregunta, const std::string& titulo);
