#pragma once
// The XJ4 analyser's window: its identity, the recordings in its memory, and their download into files.

#include "portables/link/Communication.h"
#include "portables/link/Dev.h"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace fieldkit {

// What a save dialog is asked; answers the chosen path, empty when cancelled.
struct SaveRequest {
    std::string title;
    std::string fileName;
    std::string folder;
    std::string defaultExtension;
    std::vector<std::string> filters; // "Disturbances (*.J4D *.j4d)", ...
    int filterIndex = 1;              // 1-based, as the filters stand
};
using SaveDialog = std::function<std::string(QWidget* owner, SaveRequest& request)>;
// Replaces the save dialog (tests answer it); an empty function restores QFileDialog. Returns the previous.
SaveDialog setSaveDialog(SaveDialog dialog);
std::string askSavePath(QWidget* owner, SaveRequest& request);
// "Name (*.EXT)|*.EXT|...||" as dialog filters matching either case.
std::vector<std::string> filtersOf(const std::string& pairs);
// Keeps the windows painted while the device's requests wait; input waits for the reply, so no request starts
// inside another.
void keepPainted(TDev& device);
// The user's documents folder (XDG documents, else home), where every save dialog starts.
std::string documentsFolder();
// Runs a dialog modally and answers its result; tests replace the runner to drive the dialog instead.
using DialogRunner = std::function<int(QDialog& dialog)>;
DialogRunner setDialogRunner(DialogRunner runner);
int runModal(QDialog& dialog);
// The numbers of the listed serial ports that open exclusively (a port another program holds is not offered),
// the one of `settings` selected; each item keeps its device path as data.
void FillPortList(QComboBox* list, const TCommPar& settings);

class TWXJ4 : public QDialog {
    Q_OBJECT
public:
    TWXJ4(QWidget* owner, const TCommPar& settings);
    ~TWXJ4() override;

    void InitTexts();
    bool ReadDirectory();

public slots:
    void BDescargarClick();
    void BRefrescarClick();
    void BSalirClick();
    void ListaClick();

private:
    TCommPar settings_;
    TDevXJ4 device_;
    QLabel* version_;
    QLabel* port_;
    QLabel* serial_;
    QLabel* speed_;
    QTreeWidget* lista_;
    QPushButton* descargar_;
    int filterIndex_ = 1;
    std::string name_; // as messages name the analyser: the model and its serial number
};

} // namespace fieldkit
