#pragma once
// The Plt settings dialog: an optional maximum Plt, the Plt window and whether bad Plt values are discarded.
// On OK the settings are handed back and stored in the "FLICKER" key, from where the Plt views take their
// defaults.

#include <QDialog>

#include <cstdint>
#include <vector>

class QCheckBox;
class QLineEdit;
class QTimeEdit;

namespace fx::strings {
class Table;
struct Entry;
} // namespace fx::strings

namespace fx::views {
// The texts the dialog reads but for the warning title (400), for the string table of each library that shows
// it.
const std::vector<fx::strings::Entry>& textosFlicker();
} // namespace fx::views

class TWFlicker : public QDialog {
    Q_OBJECT

public:
    // The key the settings are stored in.
    static const char* const kClave; // "Software\\Tessaly\\Fluxara\\FLICKER"

    // maximum [thousandths of Plt], -1 for none; window [s]; discard 1 or 0.
    TWFlicker(QWidget* owner, int maximo, int ventana, int descartar, const fx::strings::Table& textos);

    // What OK accepted (the values given at construction until then).
    int32_t DameMaximo() const { return maximo_; }
    int32_t DameVentana() const { return ventana_; }
    int32_t DameDescartar() const { return descartar_; }

public slots:
    void CBMaximoPltClick();
    void BAceptarClick();

private:
    const fx::strings::Table& textos_;
    QCheckBox* CBMaximoPlt = nullptr;
    QLineEdit* EMaximoPlt = nullptr;
    QTimeEdit* DTWindow = nullptr;
    QCheckBox* CBDiscard = nullptr;
    int32_t maximo_;
    int32_t ventana_;
    int32_t descartar_;
};
