#pragma once
// The export format dialog: field separator, decimal character, date and time separators, date and time in one
// column and the date order, remembered in the EXPORTAR key. One dialog for every text export of the suite.

#include "views/shared/FormatoExportacion.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLocale;

namespace fx::strings {
class Table;
struct Entry;
} // namespace fx::strings

namespace fx::views {

// The texts the dialog reads, for the string table of each library that shows it.
const std::vector<fx::strings::Entry>& textosExpMenu();

// The user's list and decimal separators, date and time separators and long-date order. Linux has no list
// separator: ';' where the decimal separator is ',', else ','.
LocaleExportacion localeExportacion(const QLocale& locale);

} // namespace fx::views

class TExpMenu : public QDialog {
    Q_OBJECT

public:
    // Shows the stored settings, over the defaults of `locale` (the user's by default); texts from `textos`.
    TExpMenu(QWidget* owner, const fx::strings::Table& textos);
    TExpMenu(QWidget* owner, const fx::strings::Table& textos, const QLocale& locale);
    // Enables only the groups an export uses: the field separator, the decimal character, date and time.
    TExpMenu(QWidget* owner, bool separador, bool decimal, bool fechaHora, const fx::strings::Table& textos);

    // The six choices of OK (zeros before it) and whether the dialog was accepted.
    bool DameFormato(char* separador, char* decimal, char* separadorFecha, char* separadorHora,
                     uint8_t* unaColumna, int32_t* formatoFecha) const;
    fx::views::FormatoExportacion formato() const { return formato_; }

public slots:
    void RadioGroup1Click();
    void Button1Click();
    void Button2Click();
    void reject() override;

private:
    void construir();
    void TraducirTextos();
    void LeerRegistro(const fx::views::LocaleExportacion& locale);
    void GuardarRegistro();

    const fx::strings::Table& textos_;
    fx::views::LocaleExportacion locale_;
    fx::views::FormatoExportacion formato_;
    bool Aceptado = false;

    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* separadores_ = nullptr;
    QLineEdit* Edit1 = nullptr;
    QGroupBox* RadioGroup2 = nullptr;
    QButtonGroup* decimales_ = nullptr;
    QGroupBox* GBFechaHora = nullptr;
    QCheckBox* CBUnaColumna = nullptr;
    QLineEdit* ESeparadorFecha = nullptr;
    QLabel* LSeparadorFecha = nullptr;
    QLineEdit* ESeparadorHora = nullptr;
    QLabel* LSeparadorHora = nullptr;
    QComboBox* CBFormato = nullptr;
};
