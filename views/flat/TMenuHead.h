#pragma once
// The print header dialog of the data table: the printer that will be used and the four note lines printed in
// the box at the top of every page.

#include <QDialog>

#include <string>

class QLineEdit;
class QPrinter;

class TMenuHead : public QDialog {
    Q_OBJECT

public:
    static constexpr int kLargoNota = 99;

    // `notas`: the caller's note texts (Windows-1252, not owned); `numero` of them are shown and edited, at most
    // 4. The dialog deletes itself once closed.
    TMenuHead(QWidget* owner, const QPrinter* impresora, int numero, std::string* notas);

public slots:
    void AcceptClick();
    void CancelClick();

private:
    std::string* notas_;
    int numero_;
    QLineEdit* Nota[4] = {};
};
