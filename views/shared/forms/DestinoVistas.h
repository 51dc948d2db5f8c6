#pragma once
// The split's requests that the chart and table plug-ins answer alike: the axis warning and the levels dialog,
// over the main form, in the plug-in's own texts. Each plug-in makes its own per-view objects.

#include "views/shared/ReunionSeries.h"

#include <functional>
#include <utility>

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
    // `hacer`: the plug-in's per-view object over one group's columns.
    DestinoVistas(const fx::strings::Table& textos, TextosReparto ids, std::function<void(ColumnasSeries&)> hacer)
        : textos_(textos), ids_(ids), hacer_(std::move(hacer)) {}

    void hacer(ColumnasSeries& grupo) override { hacer_(grupo); }
    void avisarEjes() override;
    bool elegirNiveles(TValorMultiple& definiciones) override;

private:
    const fx::strings::Table& textos_;
    TextosReparto ids_;
    std::function<void(ColumnasSeries&)> hacer_;
};

} // namespace fx::views
