#pragma once
// The TSYCLAMP clamp recorder's window: its identity, recording setup, memory file, clock, run state, line speed
// and port, and its live readings.

#include "portables/link/Communication.h"
#include "portables/link/clamp.h"

#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

namespace fieldkit {

class DeviceWait;

class TWClamp : public QDialog {
    Q_OBJECT
public:
    TWClamp(QWidget* owner, const TCommPar& settings);
    ~TWClamp() override;

    void InitTexts();
    bool ReadFileInfo();
    bool ReadClock();
    bool SendClock(const ClampClock& clock);
    bool ReadSetup();
    bool ReadState();
    void FillPorts();
    TDevPLK& Device() { return *device_; }

public slots:
    void BParametrosClick();
    void BRefrescarClick();
    void BBorrarClick();
    void BLeerClick();
    void BEnviarPCClick();
    void BEnviarClick();
    void BActualizarClick();
    void BMonitorizarClick();
    void BAceptarClick();
    void CBComSelect(int index);
    void CBSpeedSelect(int index);
    void BStartRegister();
    void BStopRegister();
    void CBTipoChange(int index);
    void EUmbralChange();
    void EPeriodoChange();
    void EEsperaChange();
    void RB50Enter();
    void RB60Enter();
    void CBPromediosEnter();
    void CBMaximosEnter();
    void CBMinimosEnter();
    void ChkBTimeClick();
    void EdHourBeginChange();
    void EdMinBeginChange();
    void EdHourEndChange();
    void EdMinEndChange();

private:
    void newDevice();
    // A wait for the clamp, shown as the text `what` naming it.
    DeviceWait waitFor(int what);
    void showSpeed();
    void showRunState(bool running);
    void applyPeriod();
    void enableTimeEdits(bool on);
    void storeTimes();
    // A numeric edit by the window's rule; false (with the message shown) for a text that is not digits.
    bool readEdit(QLineEdit* edit, int& value);
    void setEdit(QLineEdit* edit, QSpinBox* arrows, int value);
    // A number from 0 to max into `field`; otherwise the message and the edit shows the field again.
    bool limitedEdit(QLineEdit* edit, QSpinBox* arrows, int max, int& field);

    TCommPar settings_;
    std::unique_ptr<TDevPLK> device_;
    int limit_ = 1000;
    bool running_ = false;
    std::string name_ = "TSYCLAMP"; // as questions name the clamp: the model and the serial number
    int fileSize_ = 0;              // [bytes] of the memory file, as last read; below 0 unknown

    QLabel* version_;
    QLabel* serial_;
    QLabel* fileName_;
    QLabel* first_;
    QLabel* last_;
    QLabel* size_;
    QLabel* free_;
    QComboBox* speed_;
    QComboBox* port_;
    QComboBox* tipo_;
    QLineEdit* umbral_;
    QCheckBox* time_;
    QSpinBox* hourBegin_;
    QSpinBox* minBegin_;
    QSpinBox* hourEnd_;
    QSpinBox* minEnd_;
    QLineEdit* periodo_;
    QSpinBox* periodoArrows_;
    QLineEdit* espera_;
    QSpinBox* esperaArrows_;
    QRadioButton* rb50_;
    QRadioButton* rb60_;
    QCheckBox* promedios_;
    QCheckBox* maximos_;
    QCheckBox* minimos_;
    QDateEdit* fecha_;
    QTimeEdit* hora_;
    QRadioButton* run_;
    QRadioButton* stop_;
};

} // namespace fieldkit
