#pragma once
// The quality study object's property pages, page 0 to 4 (category 5). Options are read and written as their
// index; the other properties are texts.

#include "framework/driver/Tabla.h"

#include <string>
#include <vector>

class TablaCalidad : public Tabla { // "&General": description, title, grouping, large step
public:
    TablaCalidad();
};

class TablaCCalidad : public Tabla { // "&Voltage": six texts and the event marking
public:
    TablaCCalidad();
};

class TablaC1Calidad : public Tabla { // "&Flicker"
public:
    TablaC1Calidad();
};

// "&Harmonic": every filter name of FILTROS.NRM as an option (the options are the page's own, so no fixed
// table caps them).
class TablaC2Calidad : public Tabla {
public:
    explicit TablaC2Calidad(const std::vector<std::string>& filtros);
};

class TablaC3Calidad : public Tabla { // "&Unbalance"
public:
    TablaC3Calidad();
};
