#pragma once
// What the settings dialogs of the event tables share: the window's settings list, whose value 0 is the
// record of int32 words the dialog edits in place; the compaction box with its hysteresis edit and arrows; OK
// and Cancel. OK without a change ends with Cancel and stores nothing; with a change the record is updated,
// the registry written and the result is OK. With no record the dialog shows its own values and OK is Cancel.

#include <QDialog>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QRadioButton;
class QLineEdit;
class TUpDown;
class TValorMultiple;

namespace fx::strings {
class Table;
}

class TWAjustesTabla : public QDialog {
    Q_OBJECT
public slots:
    void AceptarClick();
    void CancelarClick();
    void CompactarClick();

protected:
    // `palabras`: the words the record holds at least.
    TWAjustesTabla(QWidget* propietario, TValorMultiple* ajustes, int palabras,
                   const fx::strings::Table& textos);

    QString texto(int id) const;
    // Value 0 of the settings list, or null when the list holds no record of enough words.
    int32_t* Registro() const;
    // The buttons last, then texts and values; the kind's constructor calls it.
    void Iniciar();

    virtual void PonerTextos() = 0;
    virtual void CargarAjustes(const int32_t* r) = 0;
    virtual bool HayCambios(const int32_t* r) const = 0;
    enum class Guardado {
        Bien,
        SinRegistro, // the record is updated, a registry value could not be written
        Abierto,     // nothing stored: the dialog stays open (the kind has said why)
    };
    virtual Guardado Guardar(int32_t* r) = 0;
    // Checks before anything is stored; false keeps the dialog open.
    virtual bool Validar() { return true; }

    // Writes DWORDs into the product key (empty sub-key) or a sub-key of it, opening or creating them.
    static bool escribir(const std::string& subclave,
                         std::initializer_list<std::pair<const char*, int32_t>> valores);
    static bool difiere(const QCheckBox* c, int32_t palabra);

    // The compaction box, the hysteresis edit and its arrows in one row.
    QHBoxLayout* filaCompactar();
    // The phase buttons, one bit each (1, 2, 4, 8, 16, 32), "Phase 1 + 2 + 3" checked in the form.
    QGroupBox* crearFases(const char* grupo);
    void textosFases();
    // The button of the first bit set; none keeps the form's choice.
    void cargarFase(int32_t palabra);
    // The checked button's bit, 0 when none is.
    int32_t faseElegida() const;

    QGridLayout* rejilla_;
    int filaLibre_ = 0;
    // An export's dialog: OK ends with OK even without a change, and a value not stored is not reported.
    bool deExportacion_ = false;
    QCheckBox* compactar_;
    QLineEdit* histeresis_;
    TUpDown* histeresisUD_;
    std::array<QRadioButton*, 6> fases_{};

private:
    TValorMultiple* ajustes_;
    int palabras_;
    const fx::strings::Table& textos_;
};
