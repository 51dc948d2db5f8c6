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

    // Shows that folder in the directory list.
    void PonerCarpeta(const QString& carpeta);
    // The directory list's current folder (the choice after OK).
    QString carpeta() const;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void FormResize();

    QFileSystemModel* modelo_;
    QTreeView* DirectoryListBox1;
    QPushButton* Button1;
    QPushButton* Button2;
};
