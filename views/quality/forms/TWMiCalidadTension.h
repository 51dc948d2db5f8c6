#pragma once
// The result window of a quality study: copies of the lists its study object gathered, the study model over
// them, and six pages: the summary of all periods and one page per magnitude (voltage, flicker, voltage
// harmonics, current harmonics, unbalance) for the period shown. Closing it hands the study object back
// (command 1234).

#include "platform/loader.h"
#include "views/quality/EstudioCalidad.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DrivFlex;
class QAction;
class QDialog;
class QLabel;
class QPainter;
class QPrinter;
struct CeldaImpresion;
struct EspaciadoImpresion;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TValorMultiple;

class TWMiCalidadTension : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTagVista = 2;
    static constexpr int kIconoCumple = 4, kIconoFalla = 5, kIconoSinDatos = 6;

    // The lists are copied; the caller keeps its own. With `tomarSeries` the values, stamps and marks are
    // moved in instead (the caller's lists are left empty), so that a large recording is not held twice. Runs
    // the first study before it returns.
    TWMiCalidadTension(QWidget* propietario, DrivFlex* calidad, TValorMultiple* valores,
                       TValorMultiple* tiempos, TValorMultiple* tiemposRegistro, TValorMultiple* unidades,
                       TValorMultiple* nombres, TValorMultiple* definiciones, TValorMultiple* decimales,
                       TValorMultiple* marcasRegistro, TValorMultiple* parametros, bool tomarSeries = false);
    ~TWMiCalidadTension() override;

    // The compliance of the period shown for every variable; with `resumen` the Results page first.
    void CalcularEstudio(bool resumen);
    int ContarPeriodos(int agrupacion, bool reiniciar);
    void MostrarPeriodo(int periodo);
    void PonerCabeceras();
    // The navigation and grouping buttons and their hints, for the interval and page shown.
    bool HabilitarIntervalos();
    // Applies the parameters (after a change through the accessors) and refreshes everything.
    void Recalcular(bool reiniciar);
    void SetPaso(const char* texto);
    int32_t DamePaso() const { return Paso; }
    int DameDecimalesDistorsion() const;
    int DameUnidadDistorsion() const;
    // One more reference to the study object (null when it is gone); the caller releases it.
    Q_INVOKABLE void* DameCalidad();
    // The window's picture: `destino` 0 into the BMP file `fichero`, 1 onto the clipboard; false when it
    // could not be written.
    bool CopiarImagen(int destino, const std::string& fichero);
    // Prints the report of the tab shown: through the print dialog, or into a PDF file when no printer is set
    // up.
    void Imprimir();
    // The report on a printer that is set up already.
    void ImprimirEn(QPrinter& impresora);
    // Prints the shown page's report onto `p`, numbered "n / total" when `total` > 0; answers the pages.
    int Paginar(QPainter& p, QPrinter& impresora, int total);
    // Writes a list as the window shows it; false (after a message naming the file) when it cannot be written.
    bool GuardarLista(QTreeWidget* lista, const QString& fichero, char separador, char decimal);
    // Called with each value window before it runs modally (tests close it there); none by default.
    std::function<void(QDialog*)> alAbrirValores;
    // The folder the save dialog opens in (the user's documents folder by default).
    QString carpetaGuardar;

    EstudioCalidad Estudio;
    int32_t NumVariables = 0;
    DrivFlex* Calidad;
    DrivFlex* DriverCalidad;

public slots:
    void PreviousClick();
    void NextClick();
    void PreviousRudoClick();
    void NextRudoClick();
    void GroupClick();
    void UngroupClick();
    void PaginasChange();
    void Exportar1Click();
    void Portapapeles1Click();
    void configurar1Click();
    void imprimir1Click();
    // The list of the page shown as a text file.
    void GuardarTXTClick();
    // The value window of the selected row (modal); the Results page moves to the row's interval.
    void ListaDblClick();
    void ListaFlickerDblClick();
    void ListaArmonicosDblClick();
    void ListaArmonicosInDblClick();
    void ListaDesequilibrioDblClick();
    void ListaResultadosDblClick();
    void Valores1Click();
    void MegaConfigClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void irA(int periodo);
    void armonicos(QTreeWidget* lista, int lado);
    void abrirValores(QDialog* ventana);
    void seleccionCambia();
    QTreeWidgetItem* fila(QTreeWidget* lista, int& contador);
    void escribir(QTreeWidgetItem* item, const QString& titulo, int icono, int dato,
                  const QStringList& columnas);
    static void recortar(QTreeWidget* lista, int filas);
    void RellenarResultados();
    void MostrarPaso();
    void LeerPaso();
    void GuardarPaso();
    bool CargarTextos();
    // The text of row fila (0 the headings) and column c as the report prints it.
    static QString TextoImpreso(QTreeWidget* lista, int fila, int c);
    // The widths the printed columns of `lista` share the page by (see AnchosColumnas).
    static std::vector<int> AnchosImpresion(QPainter& p, QTreeWidget* lista, const EspaciadoImpresion& espaciado,
                                            int total, bool* caben = nullptr);
    // A row's cells across `total`: their widths and texts, and the height the row takes with its texts wrapped.
    int32_t CeldasFila(QPainter& p, QTreeWidget* lista, int fila, const EspaciadoImpresion& espaciado, int total,
                       std::vector<int32_t>& anchos, std::vector<QString>& textos);
    void ImprimirFilaLista(QPainter& p, QTreeWidget* lista, int fila, CeldaImpresion& celda,
                           const EspaciadoImpresion& espaciado);
    void ImprimirResumen(QPainter& p, int magnitud, CeldaImpresion& celda,
                         const EspaciadoImpresion& espaciado);

    int32_t Paso = 10; // periods skipped by the large steps

    QLabel* LActual;
    QTabWidget* Paginas;
    QTreeWidget* ListaResultados;
    QTreeWidget* Lista;
    QTreeWidget* ListaFlicker;
    QTreeWidget* ListaArmonicos;
    QTreeWidget* ListaArmonicosIn;
    QTreeWidget* ListaDesequilibrio;
    QToolButton* PreviousRudo;
    QToolButton* Previous;
    QToolButton* Next;
    QToolButton* NextRudo;
    QToolButton* Group;
    QToolButton* Ungroup;
    QToolButton* MegaConfig;
    QAction* Valores1;
    QToolButton* ExportBMP;
    QToolButton* Portapapeles;
    QToolButton* Imprimir1;
    QToolButton* Configure;
    QToolButton* Guardar;
    QAction* GuardarTXT;
    fx::loader::Library LibreriaVisores;
    std::vector<DrivFlex*> VisoresConfiguracion;
    bool cerrada_ = false;
    bool filtrosAvisados_ = false; // a damaged FILTROS.NRM was told
    std::vector<int> anchosImpresion; // the printed columns' widths, taken once per printout
    int32_t calidad_ = 0; // the study object's handle: it may be gone before the window
    // The six lists' column shares [per mille] kept in the study's settings: read at the start (a list without
    // all its values fits its contents), written when the window closes.
    void LeerAnchosColumnas();
    void GuardarAnchosColumnas();
    const std::vector<int>& PartesColumnas(const QTreeWidget* lista) const;
    std::vector<std::vector<int>> partesColumnas_; // by list, in the order of the stored names
};
