#pragma once
// The single-choice list dialog: a prompt and a list of texts; the position of the one picked goes to the
// caller's result (-1 when none is picked). Its texts come from the caller's string table (1310, 1320, 1392).

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace fx::strings {
class Table;
}

class TMenuSelec : public QDialog {
    Q_OBJECT

public:
    TMenuSelec(QWidget* owner, const QString& texto, const QStringList& opciones, int* resultado,
               const fx::strings::Table& textos);

public slots:
    void AcceptClick();
    void ListBox1DblClick();
    void CancelClick();

private:
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Accept = nullptr;
    QPushButton* Cancel = nullptr;
    int* resultado_;
};
