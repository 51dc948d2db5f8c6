#pragma once
// The DBF export dialogs: the list of open files with something to export (time range and monthly tables),
// and, for the file picked, the identifier and target folder with the names of its monthly tables.

#include "views/flat/ExportadorDBF.h"

#include <QDialog>
#include <QIcon>

#include <string>

class DrivFlex;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TWExportDBF : public QDialog {
    Q_OBJECT

public:
    TWExportDBF(QWidget* owner, DrivFlex* lista);

    // ImageList1: images 0-3 mark the file kinds of the rows, 4-7 head the columns.
    const QIcon& Imagen(int k) const { return ImageList1[k]; }

public slots:
    void BExportarClick();
    void ListaDblClick();
    void CancelarClick();

protected:
    // Shows the identifier and folder dialog for the file at `posicion`.
    virtual void MostrarNombres(int posicion);
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void RepartirColumnas();
    void PonerTextos();
    void RellenarLista();
    void EntrarFichero(int posicion, const std::string& nombre);
    void AbrirNombres();

    QLabel* LLista = nullptr;
    QTreeWidget* Lista = nullptr;
    QPushButton* BExportar = nullptr;
    QPushButton* Cancelar = nullptr;
    QIcon ImageList1[8];
    DrivFlex* ListaDrivers;
};

class TWSelNameDir : public QDialog {
    Q_OBJECT

public:
    TWSelNameDir(QWidget* owner, int posicion, DrivFlex* lista);

    const std::string& Carpeta() const { return carpeta_; }

public slots:
    void IdentificadorChange();
    void FolderClick();
    void BAceptarClick();
    void BCancelarClick();

protected:
    // The folder picked in the folder browser; empty when cancelled.
    virtual std::string ElegirCarpeta();

private:
    void PonerTextos();
    void Inicializar();
    void RellenarDestino();

    QLineEdit* Identificador = nullptr;
    QPushButton* Folder = nullptr;
    QLabel* LTitulo = nullptr;
    QLabel* LFicheros = nullptr;
    QComboBox* Destino = nullptr;
    QPushButton* BAceptar = nullptr;
    QPushButton* BCancelar = nullptr;
    DrivFlex* ListaDrivers;
    int Posicion;
    DrivFlex* Driver = nullptr;
    std::string carpeta_;
};
