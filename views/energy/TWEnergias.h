#pragma once
// The selection dialogs of the energy study: TWEnergias lists the counters chosen for the study and hands them
// to the builder as (file position, page, property) triples; TWEnergiasIn offers, file by file, the counters
// still available.

#include "views/energy/CVarSel.h"

#include <QDialog>

class DrivFlex;
class QGroupBox;
class QListWidget;
class QPushButton;
class QTableWidget;
class TValorMultiple;

class TWEnergias : public QDialog {
    Q_OBJECT

public:
    TWEnergias(QWidget* owner, TValorMultiple* resultado, DrivFlex* lista);

    const CSeleccionadas& Elegidas() const { return elegidas_; }
    const CSeleccionadas& Disponibles() const { return disponibles_; }

public slots:
    void AgregarClick();
    void QuitarClick();
    void AceptarClick();
    void CancelarClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // The Add dialog over the two lists; answers whether it closed with OK.
    virtual bool MostrarAgregar();

private:
    void PonerTextos();
    void LlenarDisponibles();
    void LeerEnergiasFichero(int posicion, const std::string& nombreFichero);
    void MostrarSeleccionadas();
    void EntregarSeleccion();

    QGroupBox* Borde = nullptr;
    QTableWidget* Lista = nullptr;
    QPushButton* Agregar = nullptr;
    QPushButton* Quitar = nullptr;
    QPushButton* Aceptar = nullptr;
    QPushButton* Cancelar = nullptr;
    CSeleccionadas elegidas_;
    CSeleccionadas disponibles_;
    TValorMultiple* resultado_;
    DrivFlex* lista_;
};

class TWEnergiasIn : public QDialog {
    Q_OBJECT

public:
    TWEnergiasIn(QWidget* owner, CSeleccionadas* disponibles, CSeleccionadas* elegidas);

public slots:
    void AceptarClick();
    void CancelarClick();
    void ListaFicherosClick();
    void ListaFicherosDblClick();
    void ListaVariablesDblClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void LlenarListas();
    void AgregarSeleccion();
    void TomarVariable(int fichero, const std::string& linea);

    QGroupBox* BordeFicheros = nullptr;
    QListWidget* ListaFicheros = nullptr;
    QGroupBox* BordeVariables = nullptr;
    QListWidget* ListaVariables = nullptr;
    QPushButton* Aceptar = nullptr;
    QPushButton* Cancelar = nullptr;
    CSeleccionadas* disponibles_;
    CSeleccionadas* elegidas_;
    int ficheroActual_ = 0;
};
