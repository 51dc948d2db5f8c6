#pragma once
// The frame of the quality value windows: the interval, the virtual record list over the window's rule, the
// view boxes, the column shares kept in the CALIDAD key, printing and the text export. Each window adds its
// columns, its settings controls and the settings lines it prints.

#include "views/quality/ValoresCalidad.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QTableView;
class QToolButton;
struct CeldaImpresion;
struct EspaciadoImpresion;

namespace fx::quality {

// The list as the window shows it: one row per listed record, column 0 the date, then the rule's cells.
class ModeloTablaValores : public QAbstractTableModel {
public:
    static constexpr int kRolImagen = Qt::UserRole;
    ModeloTablaValores(ReglaValores& regla, int primero, int ultimo, QObject* padre);
    void Recontar();
    void ponerCabeceras(const QStringList& c);
    int rowCount(const QModelIndex& = QModelIndex()) const override;
    int columnCount(const QModelIndex& = QModelIndex()) const override;
    QVariant data(const QModelIndex& i, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;
    // The row's texts (date first) and image.
    const FilaValores& fila(int i) const;

private:
    ReglaValores& regla_;
    ModeloValores modelo_;
    int primero_, ultimo_;
    QStringList cabeceras_;
    mutable int filaCache_ = -1;
    mutable FilaValores cache_;
};

} // namespace fx::quality

class TWValores : public QDialog {
    Q_OBJECT

public:
    ~TWValores() override;

    // Counts the listed records again (after a filter change) and lays the columns out.
    void ContarRegistros();
    // Prints the window's list on a printer that is set up already.
    void ImprimirEn(QPrinter& impresora);
    // Prints the window's page onto `p`, numbered "n / total" when `total` > 0; answers the pages.
    int Paginar(QPainter& p, QPrinter& impresora, int total);
    // Writes the list as the user sees it under a line naming its period; false (and a message naming the file) when
    // it cannot be written.
    bool ExportarLista(const QString& fichero, char separador, char decimal);
    fx::quality::ReglaValores& regla() { return *regla_; }
    fx::quality::ModeloTablaValores& modelo() { return *modelo_; }
    const std::vector<int32_t>& cuotas() const { return ajustes_.cuotas; }

public slots:
    void BImprimirClick();
    void BExportarClick();
    void BSalirClick();
    void CBVerOkClick();
    void CBVerNoOkClick();

protected:
    // `sufijo` names the settings (C1<sufijo>...); `porDefecto` the shares; `umbrales` and `divisor` their
    // rounding.
    TWValores(QWidget* owner, std::unique_ptr<fx::quality::ReglaValores> regla, int primero, int ultimo,
              const QString& intervalo, std::string sufijo, std::vector<int32_t> porDefecto,
              std::vector<int> umbrales = {}, int divisor = 2);
    // Ends the construction: the stored settings, the layout and the first count.
    void Iniciar(const QStringList& cabeceras);
    // The lines printed under the interval.
    virtual QStringList LineasAjustes() const = 0;
    void done(int r) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void FormResize();
    void GuardarRegistro();
    // Where a window puts its settings controls, beside the view boxes.
    QWidget* zonaAjustes() const { return zona_; }
    static QString siNo(bool v);

    QLabel* LIntervalo = nullptr;
    QToolButton* BExportar = nullptr;
    QToolButton* BImprimir = nullptr;
    QTableView* ListView1 = nullptr;
    QGroupBox* GBVisualizacion = nullptr;
    QCheckBox* CBVerOk = nullptr;
    QCheckBox* CBVerNoOk = nullptr;
    QPushButton* BSalir = nullptr;

private:
    void ImprimirFila(QPainter& p, int fila, CeldaImpresion& celda, const EspaciadoImpresion& espaciado);
    void capturarCuotas();
    int anchoFecha(); // [px] the date column's stamps whole

    std::unique_ptr<fx::quality::ReglaValores> regla_;
    fx::quality::ModeloTablaValores* modelo_ = nullptr;
    std::string sufijo_;
    std::vector<int32_t> porDefecto_;
    std::vector<int> umbrales_;
    int divisor_;
    fx::quality::AjustesValores ajustes_;
    QWidget* zona_ = nullptr;
    bool construyendo_ = true;
    bool redimensionando_ = false;
    int anchoFecha_ = -1; // [px] -1 until measured for the records listed
    bool guardado_ = false;
    bool clave_ = false; // the settings could be read, so they are saved
};

// The voltage window.
class TWValoresTension : public TWValores {
    Q_OBJECT
public:
    TWValoresTension(QWidget* owner, const fx::quality::EntradaTension& entrada, int primero, int ultimo,
                     const QString& intervalo);
    fx::quality::ReglaTension& reglaTension() { return static_cast<fx::quality::ReglaTension&>(regla()); }

public slots:
    void RBTodosClick();
    void DescartarClick();
    void CBIgnorarVClick();

protected:
    QStringList LineasAjustes() const override;

private:
    QGroupBox* CBConfiguracion = nullptr;
    class QRadioButton* RBTodos = nullptr;
    class QRadioButton* Descartar = nullptr;
    QCheckBox* CBIgnorarV = nullptr;
};

// The flicker window: Plt and Pst of each phase.
class TWValoresFlicker : public TWValores {
    Q_OBJECT
public:
    TWValoresFlicker(QWidget* owner, const fx::quality::EntradaFlicker& entrada, const QString& intervalo,
                     const QString& nombre);

public slots:
    void CBDescartarClick();

protected:
    QStringList LineasAjustes() const override;

private:
    QCheckBox* CBDescartar = nullptr;
};

// The harmonics window: a distortion or one order, per phase.
class TWValoresArmonicos : public TWValores {
    Q_OBJECT
public:
    TWValoresArmonicos(QWidget* owner, const QStringList& titulos, const fx::quality::EntradaArmonicos& entrada,
                       int primero, int ultimo, const QString& intervalo);

public slots:
    void CBIgnorarARMClick();

protected:
    QStringList LineasAjustes() const override;

private:
    QCheckBox* CBIgnorarARM = nullptr;
};

// The unbalance window: the judged value and the one beside it.
class TWValoresDesequilibrio : public TWValores {
    Q_OBJECT
public:
    TWValoresDesequilibrio(QWidget* owner, const fx::quality::EntradaDesequilibrio& entrada, TValorMultiple& nombres,
                           int primero, int ultimo, const QString& intervalo);

public slots:
    void CBIgnorarClick();

protected:
    QStringList LineasAjustes() const override;

private:
    QCheckBox* CBIgnorar = nullptr;
};
