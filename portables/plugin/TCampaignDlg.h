#pragma once
// One campaign text composed from its classification: company, measuring point type, zone and clamp type from
// the lists of "campaign.ini", and five digit fields.

#include "portables/link/campaigns.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;

namespace fieldkit {

class TCampaignDlg : public QDialog {
    Q_OBJECT
public:
    // `text`: the campaign text to edit, as bytes.
    TCampaignDlg(QWidget* owner, const std::string& text);
    ~TCampaignDlg() override;

    bool LoadClassification();
    bool ParseCampaign();
    void SetDefaults();
    bool CheckFields();
    void ShowCampaign();
    // The kept text: as given, or the composed one once OK closed the dialog.
    const std::string& Text() const { return text_; }

public slots:
    void CBEmpresaChange(int index);
    void CBTipoPuntoMedidaChange(int index);
    void CBZonaChange(int index);
    void CBTipoPinzaChange(int index);
    void EPeriodoControlChange();
    void EIdentificacionPuntoChange();
    void ESucursalChange();
    void ENumeroCuentaChange();
    void ENumeroSEChange();
    void BAceptarClick();
    void BCancelarClick();

private:
    CampaignFields fields() const;
    void showFields(const CampaignFields& f);
    void showCode(QComboBox* list, QLineEdit* code, const std::vector<std::string>& entries, bool before);

    std::string text_;
    Classification lists_;
    QComboBox* empresa_;
    QComboBox* punto_;
    QComboBox* zona_;
    QComboBox* pinza_;
    QLineEdit* empresaCode_;
    QLineEdit* puntoCode_;
    QLineEdit* zonaCode_;
    QLineEdit* pinzaCode_;
    QLineEdit* periodo_;
    QLineEdit* identificacion_;
    QLineEdit* sucursal_;
    QLineEdit* cuenta_;
    QLineEdit* se_;
    QLabel* campaign_;
};

} // namespace fieldkit
