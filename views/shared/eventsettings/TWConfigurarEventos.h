#pragma once
// What the settings dialogs of the event windows share: the settings array they edit in place, the thresholds
// group (one row per event type), the phases group with the three-phase box, and the compaction with its
// hysteresis. OK without a difference from the array ends with Cancel and stores nothing; OK with a
// difference updates the array, writes the registry and ends with OK.

#include "views/shared/PropiedadesEventos.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class TUpDown;
class TValorMultiple;

namespace fx::strings {
class Table;
}

class TWConfigurarEventos : public QDialog {
    Q_OBJECT
public:
    // The help topic the window's help call asks for.
    int TemaAyuda() const { return temaAyuda_; }

public slots:
    void AceptarClick();
    void CancelarClick();
    void CompactarClick();
    void CBTrifasicosClick();
    void ResaltarFase1Click();
    void ResaltarFase2Click();
    void ResaltarFase3Click();
    void VerSobretensionClick();
    void VerHuecoClick();
    void VerInterrupcionClick();
    void USobretensionChange();
    void UHuecoChange();
    void UInterrupcionChange();

protected:
    struct Partes {
        bool umbrales;         // the thresholds group and the phases' dot types
        bool trifasicoFases;   // the three-phase box disables phases 2 and 3
        bool rotuloHisteresis; // the hysteresis label LHisteresis
        int temaAyuda;
    };
    // `limites`: the recording's overvoltage, sag and interruption levels, tenths of a percent.
    TWConfigurarEventos(QWidget* propietario, TValorMultiple* propiedades, fx::views::eventos::Tipo tipo,
                        const fx::strings::Table& textos, const Partes& partes,
                        std::array<int32_t, 3> limites);

    // The kind's constructor calls it last: texts, values and the buttons.
    void Iniciar();

    QString texto(int id) const;
    // The array of the holder, or null when it holds none of the kind's length.
    int32_t* Array() const;

    // Texts and lists, then values; each kind adds its own controls' share.
    virtual void CargarTextos();
    virtual void CargarValores(const int32_t* a);
    virtual bool HayCambios(const int32_t* a) const;
    virtual void GuardarValores(int32_t* a) const;
    // OK: a kind's own check before anything is compared (false keeps the dialog open, nothing stored), and
    // what it saves besides the array once something changed.
    virtual bool Validar() { return true; }
    virtual void GuardarOtros() {}

    // Rows of the form's grid, for the kinds' own controls.
    QGridLayout* rejilla_;
    int filaLibre_ = 0;

    // A box, an edit or a list of the form, made with its name.
    QCheckBox* casilla(const char* nombre, QWidget* padre);
    QComboBox* lista(const char* nombre, QWidget* padre);

    static bool marcada(const QCheckBox* c);
    // A box against its element, as booleans.
    static bool difiere(const QCheckBox* c, int32_t elemento);
    // A list against its element; a list without a selection keeps its element.
    static bool difiere(const QComboBox* l, int32_t elemento);
    static void guardar(const QComboBox* l, int32_t& elemento);
    static void seleccionar(QComboBox* l, int32_t elemento);

    QCheckBox* compactar_;
    QLineEdit* histeresis_;
    TUpDown* histeresisUD_;
    QCheckBox* trifasicos_;

private:
    struct FilaUmbral {
        QCheckBox* ver;
        QLineEdit* umbral;
        TUpDown* flechas;
        QComboBox* tipoLinea;
        QComboBox* colorLinea;
        QString aceptado; // the last accepted text
    };
    struct FilaFase {
        QCheckBox* resaltar;
        QComboBox* tipoPunto; // null without the thresholds group
        QComboBox* color;
    };

    void construir();
    void habilitarUmbral(int r);
    void habilitarFase(int f);
    void cambioUmbral(int r);
    bool flechasUmbral(int r, int propuesta, bool arriba);
    int32_t valorUmbral(int r) const;

    TValorMultiple* propiedades_;
    fx::views::eventos::Tipo tipo_;
    const fx::strings::Table& textos_;
    Partes partes_;
    std::array<int32_t, 3> limites_;
    int temaAyuda_;
    std::array<FilaUmbral, 3> umbrales_{};
    std::array<FilaFase, 3> fases_{};
    bool unaVez_ = false; // the threshold arrows' one-shot flag
};
