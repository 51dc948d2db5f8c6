#pragma once
// The About box: the product, its vendor and version from the OEM texts, and the two pictures of the program
// folder when they are there.

#include <QDialog>

class QLabel;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* propietario = nullptr);
};
