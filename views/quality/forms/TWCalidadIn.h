#pragma once
// The input form of a quality study: the studied open files (one row a file, or a device), the norms of the
// norms file, the study period and the grouping of the results. Statistics checks the choices and writes the
// study request into the caller's Parametros (four int32 entries) with the study title; Cancel leaves both
// empty. Settings live under HKCU Software\Tessaly\Fluxara\CALIDAD and are saved only by Statistics.

#include "platform/settings.h"
#include "views/quality/SeleccionCalidad.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class DrivFlex;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QTreeWidget;
class TValorMultiple;

class TWCalidadIn : public QDialog {
    Q_OBJECT
public:
    TWCalidadIn(QWidget* propietario, DrivFlex* listaDrivers, TValorMultiple* parametros);

    // The studied files; empty: the caller shows its warning instead of the form.
    const CListasFicheros& Ficheros() const { return Clasificacion.Ficheros; }
    // "name (description)" of the norm after Statistics; empty otherwise.
    std::string Titulo;

    ClasificacionCalidad Clasificacion;

public slots:
    void BEstadisticasClick();
    void ListaDblClick();
    void BSalirClick();
    void ListaSelectItem();
    void BNewClick();
    void BModifyClick();
    void BDeleteClick();
    void ListaNormasDblClick();
    void CBAgruparClick();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;

private:
    void PonerTextos();
    void Inicializar();
    void CalcularRangoFechas();
    static TTiempo DameFechaHora(const QDateEdit* fecha, const QTimeEdit* hora);
    bool ValidarSeleccion();
    void EntregarSeleccion();
    void LlenarLista();
    void CargarNormas();
    int32_t DameTensionNominal() const;
    bool ElegirTensionNominal();
    std::vector<int32_t> tensionesSeleccionadas() const;
    std::vector<int> filasSeleccionadas() const;
    int normaSeleccionada() const;
    void seleccionarNorma(int fila);
    bool LeerRegistro();
    void GuardarRegistro();
    void FormResize();
    void FormClose();
    void aplicarAnchos(QTreeWidget* lista, const std::vector<int32_t>& partes, bool redimension);
    void actualizarPartes(QTreeWidget* lista, std::vector<int32_t>& partes,
                          const std::vector<int32_t>& defecto);

    TValorMultiple* Parametros;
    DrivFlex* ListaDrivers;
    TTiempo FinSeleccion;
    TTiempo InicioSeleccion;
    fx::settings::Key ClaveRegistro;
    std::vector<TTiempo> TiemposFilas;
    std::vector<int32_t> AnchosFicheros{400, 300, 300};
    std::vector<int32_t> AnchosNormas{400, 600};
    int32_t TensionElegida = -1;
    bool cerrado_ = false;
    bool partesLeidas_ = false; // the stored shares are applied: resizes may follow the user's drags

    QTabWidget* Paginas;
    QWidget* TSVoltage;
    QTreeWidget* Lista;
    QWidget* TSFlicker;
    QTreeWidget* ListaNormas;
    QPushButton* BNew;
    QPushButton* BModify;
    QPushButton* BDelete;
    QLabel* LIntervalo;
    QComboBox* Intervalo;
    QLabel* LDesde;
    QDateEdit* IniDate;
    QTimeEdit* IniTime;
    QLabel* LHasta;
    QDateEdit* EndDate;
    QTimeEdit* EndTime;
    QCheckBox* CBAgrupar;
    QPushButton* BEstadisticas;
    QPushButton* BSalir;
};
