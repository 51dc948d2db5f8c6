#pragma once
// The harmonic filter editor: creates a filter of the filter file under a new name, or changes the limits of a
// named one in place (a protected filter is only shown). Modal; `Guardado` tells whether it wrote the file.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TTFiltroIn : public QDialog {
    Q_OBJECT
public:
    // `nombre` and `tipo`: the filter to change (unused with `nuevo`); `fichero`: the filter file's name.
    TTFiltroIn(QWidget* propietario, bool nuevo, std::string nombre, char tipo, std::string fichero);

    bool Guardado() const { return guardado; }

public slots:
    void BAceptarClick();
    void BCancelarClick();

private:
    void Inicializar();
    bool CargarFiltro();
    bool ValidarCabecera();
    bool ValidarArmonicos(int& nVn, int& nIn);
    bool ExisteNombre() const;
    bool GuardarFiltro(int nVn, int nIn);
    std::string lineaValores(QLineEdit* thd, QTableWidget* rejilla, int filas) const;
    void error(int id) const;

    bool nuevo;
    std::string nombre;
    char tipo;
    std::string fichero;
    bool guardado = false;

    QLabel* LNombre;
    QLineEdit* ENombre;
    QLabel* LTHDVn;
    QLineEdit* ETHDVn;
    QLabel* LTHDIn;
    QLineEdit* ETHDIn;
    QLabel* LArmonicosVn;
    QTableWidget* StringGrid1;
    QLabel* LArmonicosIn;
    QTableWidget* StringGrid2;
    QPushButton* BAceptar;
    QPushButton* BCancelar;
};
