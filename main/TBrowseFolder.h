#pragma once
// The folder dialog of the export-folder command: a directory list and two buttons.

#include <QDialog>

class QFileSystemModel;
class QPushButton;
class QTreeView;

class TBrowseFolder : public QDialog {
    Q_OBJECT
public:
    explicit TBrowseFolder(QWidget* propietario);

    // Shows that folder in the directory list; a folder that exists counts as chosen.
    void PonerCarpeta(const QString& carpeta);
    // The folder chosen (the choice after OK); empty while none is. OK is enabled only once one is: the row the
    // list makes current by itself when the given folder is gone is no choice.
    QString carpeta() const;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void FormResize();
    void elegida();

    QFileSystemModel* modelo_;
    QTreeView* DirectoryListBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    bool elegida_ = false;
};
