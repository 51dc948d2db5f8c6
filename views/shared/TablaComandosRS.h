#pragma once
// The command page of the study and output plug-ins (page -1 of their objects): "Commands" with the buttons
// 0 "&OK" and 1 "&Cancel", texts 1300, 1310 and 1320 of the plug-in's own string table.

#include "framework/driver/Tabla.h"

namespace fx::strings {
class Table;
}

class TablaComandosRS : public Tabla {
public:
    explicit TablaComandosRS(const fx::strings::Table& textos);
};
