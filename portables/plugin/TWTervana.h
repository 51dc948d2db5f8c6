#pragma once
// The Tervana voltage recorder's window: its identity, run state, parameter block, clock, port and line speed,
// and the dialogs of its downloads, variables, campaigns and live values.

#include "portables/link/Communication.h"
#include "portables/link/tervana.h"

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

class TWTervana : public QDialog {
    Q_OBJECT
public:
    TWTervana(QWidget* owner, const TCommPar& settings);
    ~TWTervana() override;

    void InitTexts();
    void FillPorts();
    bool ReadDevice();
    bool ReadClock();
    bool SendClock(const ClampClock& clock);
    bool CheckSetup();
    bool ReadCampaign();
    TDevTervana& Device() { return *device_; }
    const TCommPar& Settings() const { return settings_; }

public slots:
    void BParametrosClick();
    void BRefrescarClick();
    void BEnviarPCClick();
    void BEnviarClick();
    void BActualizarClick();
    void BMonitorizarClick();
    void BAceptarClick();
    void CBComSelect(int index);
    void CBSpeedSelect(int index);
    void ChkBTimeClick();
    void BLeerClick();
    void CBCampanyaChange(int index);
    void BVariablesClick();
    void BCampanyaClick();

private:
    // A wait for the recorder, shown as the text `what` naming it.
    DeviceWait waitFor(int what);
    void newDevice();
    void showSpeed();
    void readIdentity();
    // False, with "This action requires hold mode" shown, when the last read run state is not hold.
    bool inHold();
    // One file of a download: the save dialog, then the whole file or the range. False only when it failed (a
    // cancelled name skips the file).
    bool download(const char* fileName, const char* deviceName, int filter, const char* extension, bool partial,
                  const ClampClock& begin, const ClampClock& end);
    // The failure box of a file: its text `text` and why the last download failed.
    void fileFailure(int text);

    TCommPar settings_;
    std::unique_ptr<TDevTervana> device_;
    std::string downloadFailure_; // why the last download failed, the recorder named; empty: cancelled or none

    QLabel* version_;
    QLabel* serial_;
    QComboBox* speed_;
    QComboBox* port_;
    QCheckBox* time_;
    QDateEdit* beginDate_;
    QTimeEdit* beginTime_;
    QDateEdit* endDate_;
    QTimeEdit* endTime_;
    QLineEdit* tension_;
    QRadioButton* rb50_;
    QRadioButton* rb60_;
    QLineEdit* primario_;
    QLineEdit* cteV_;
    QLineEdit* cteHz_;
    QLineEdit* cteA_;
    QLineEdit* periodo_;
    QRadioButton* thd_;
    QRadioButton* d_;
    QComboBox* campanya_;
    QLabel* campanyaText_;
    QLineEdit* umbralV_;
    QLineEdit* umbralC_;
    QLineEdit* umbralUC_;
    QDateEdit* fecha_;
    QTimeEdit* hora_;
    QRadioButton* run_;
    QRadioButton* stop_;
};

} // namespace fieldkit
