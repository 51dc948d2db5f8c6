#pragma once
// The text export's dialogs: the event options, the PXO supply data, and the forms behind DialogosLinepump
// (the selection viewer of the viewers shell, the single-choice list, the save dialog, the Plt dialog).

#include "views/flat/DialogosLinepump.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

class TWExportarEventos : public QDialog {
    Q_OBJECT

public:
    explicit TWExportarEventos(QWidget* owner);

    bool ConCompactacion = true;
    bool ConTrifasicos = true;
    int Histeresis = 20; // [ms]

public slots:
    void CBHisteresisClick();
    void CBTrifasicoClick();
    void UDHisteresisChanging();
    void BAceptarClick();

private:
    QCheckBox* CBHisteresis = nullptr;
    QSpinBox* UDHisteresis = nullptr;
    QCheckBox* CBTrifasico = nullptr;
};

class TPXODlg : public QDialog {
    Q_OBJECT

public:
    explicit TPXODlg(QWidget* owner);

    fx::flat::DatosPXO Datos; // the nine typed values, copied whenever the dialog closes

    void done(int resultado) override;

private:
    QLineEdit* edits_[9] = {};
};

namespace fx::flat {

// The dialogs of the plug-in.
class DialogosQt : public DialogosLinepump {
public:
    std::vector<int> ElegirFicheros(DrivFlex* servidor, DrivFlex* lista) override;
    int ElegirOpcion(const std::string& pregunta, const std::vector<std::string>& opciones) override;
    std::string GuardarComo(const std::string& propuesto) override;
    bool ElegirFormato(bool fechaHora, bool decimal, bool separador, FormatoTexto& formato) override;
    bool ElegirOpcionesEventos(OpcionesEventos& opciones) override;
    bool ConfigurarPlt(const AjustesPlt& ajustes) override;
    bool PedirDatosPXO(DatosPXO& datos) override;
};

} // namespace fx::flat
