#pragma once
// The split's requests that the chart and table plug-ins answer alike: the axis warning and the levels dialog,
// over the main form, in the plug-in's own texts. Each plug-in makes its own per-view objects (hacer).

#include "views/shared/ReunionSeries.h"

class QWidget;

namespace fx::strings {
class Table;
}

namespace fx::views {

// The main form, which owns the view windows and the picker (the monitor server's owner); null when none.
QWidget* formaPrincipal();

// The plug-in's string ids of the split's requests.
struct TextosReparto {
    int ejes;    // the axis warning
    int aviso;   // its caption
    int niveles; // the first of the levels dialog's texts
};

class DestinoVistas : public DestinoReparto {
public:
    DestinoVistas(const fx::strings::Table& textos, TextosReparto ids) : textos_(textos), ids_(ids) {}

    void avisarEjes() override;
    bool elegirNiveles(TValorMultiple& definiciones) override;

private:
    const fx::strings::Table& textos_;
    TextosReparto ids_;
};

} // namespace fx::views
