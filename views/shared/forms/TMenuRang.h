#pragma once
// The print-range dialog: which part of a window's data to print, as a beginning and an ending date and time
// over the window's time stamps, or as a first and a last record number when the stamps carry no date.

#include <QDialog>

class QLabel;
class QLineEdit;
class TTiempo;

namespace fx::strings {
class Table;
}

class TMenuRang : public QDialog {
    Q_OBJECT

public:
    // `tiempos`: the caller's `numero` stamps (not owned). On OK *desde and *hasta receive the 0-based first
    // and last index, desde <= hasta, before the dialog closes; it deletes itself later, whatever the result,
    // so the caller never touches it after exec(). Texts come from the caller's `textos`, which must hold
    // fx::views::textosMenuRang() (TextosMenuRang.h).
    TMenuRang(QWidget* owner, const TTiempo* tiempos, int numero, int* desde, int* hasta,
              const fx::strings::Table& textos);

public slots:
    void AcceptClick();
    void CancelClick();

protected:
    void done(int resultado) override;

private:
    // Date and time edits, start then end: day, month, year, hour, minute, second.
    void llenarFechas();
    void aceptarFechas();
    void aceptarRegistros();
    void error(int id);

    const TTiempo* tiempos;
    int numero;
    int* desde;
    int* hasta;
    const fx::strings::Table& textos_;
    QLineEdit* campos_[12] = {};
    QLineEdit* EInicial = nullptr;
    QLineEdit* EFinal = nullptr;
};
