#pragma once
// What the chart and table window bases build alike: the tool bar and pop-up menu with the buttons both start or
// end with, the picture file dialog, and the window's place in the main form's MDI area.

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QToolBar>

#include <span>
#include <string>

class QFileDialog;
class QSize;

namespace fx::strings {
class Table;
}

namespace fx::views {

// An action named `nombre` (its text and object name) with the theme icon `icono` (none when null), added to
// `donde`.
QAction* nuevaAccion(QWidget* donde, const char* nombre, const char* icono);

// The same, calling `slot` of `ventana` when triggered.
template <class W>
QAction* nuevaAccion(W* ventana, QWidget* donde, const char* nombre, const char* icono, void (W::*slot)()) {
    QAction* a = nuevaAccion(donde, nombre, icono);
    QObject::connect(a, &QAction::triggered, ventana, slot);
    return a;
}

// The tool bar "Botones" of `ventana` (25-pixel icons).
QToolBar* nuevaBarra(QWidget* ventana);

// The buttons both windows' tool bars start with: picture file, clipboard | settings | fast back, back, forward,
// fast forward | group, ungroup |.
template <class W>
void inicioBarraVista(W* v, QToolBar* b) {
    nuevaAccion(v, b, "ExportBMP", "image-x-generic", &W::ExportBMPClick);
    nuevaAccion(v, b, "Portapapeles", "edit-copy", &W::PortapapelesClick);
    b->addSeparator();
    nuevaAccion(v, b, "Configure", "configure", &W::ConfigureClick);
    b->addSeparator();
    nuevaAccion(v, b, "PreviousRudo", "go-first", &W::PreviousRudoClick);
    nuevaAccion(v, b, "Previous", "go-previous", &W::PreviousClick);
    nuevaAccion(v, b, "Next", "go-next", &W::NextClick);
    nuevaAccion(v, b, "NextRudo", "go-last", &W::NextRudoClick);
    b->addSeparator();
    nuevaAccion(v, b, "Group", "list-add", &W::GroupClick);
    nuevaAccion(v, b, "Ungroup", "list-remove", &W::UngroupClick);
    b->addSeparator();
}

// The end both windows' pop-up menus share: | show the tool bar (checked) | clipboard, picture file | print.
template <class W>
void finMenuVista(W* v, QMenu* m) {
    m->addSeparator();
    QAction* ver = nuevaAccion(v, m, "VerToolBar", nullptr, &W::VerToolBarClick);
    ver->setCheckable(true);
    ver->setChecked(true);
    m->addSeparator();
    nuevaAccion(v, m, "Portapapeles1", "edit-copy", &W::Portapapeles1Click);
    nuevaAccion(v, m, "Exportar1", "image-x-generic", &W::Exportar1Click);
    m->addSeparator();
    nuevaAccion(v, m, "imprimir1", "document-print", &W::imprimir1Click);
}

// The action `nombre` of `ventana`; null when there is none.
QAction* accionDe(const QWidget* ventana, const char* nombre);
// Shows `texto` as the text and tool tip of the action `nombre` (the text too: an action without one would show
// its name as the hint).
void sugerenciaDe(QWidget* ventana, const char* nombre, const std::string& texto);

// The texts of a window's actions: the button `boton` shows text `hint` of the table as its text and tool tip,
// the menu item `item` the text `caption`; a null name has none.
struct TextoAccion {
    const char* boton;
    int hint;
    const char* item;
    int caption;
};
// Puts the texts of `lista`, then those of the buttons and items both windows have (picture file, clipboard,
// settings, back, forward, print).
void ponerTextos(QWidget* ventana, const fx::strings::Table& textos, std::span<const TextoAccion> lista);

// The picture file dialog "Salvar" of `ventana`: save, BMP, in the user's documents folder (XDG documents, else
// home).
QFileDialog* dialogoBMP(QWidget* ventana);

// Puts `ventana` into the MDI area of `owner` (the area itself or one below it), in a sub-window that closes
// with it, takes `tag` as its "Tag" property and the size `tamanyo`; without an area, in a window of its own over
// `owner`.
void colocarVista(QWidget* ventana, QWidget* owner, int tag, QSize tamanyo);

} // namespace fx::views
