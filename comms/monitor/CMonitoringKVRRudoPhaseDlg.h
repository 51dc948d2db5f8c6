#pragma once
// The phasor window beside a KVR-Rudo live window: the voltage and current phasors of the three phases as
// arrows, all together and per phase, and their magnitudes and angles in a small table. It shows the copy of
// the phasor values that its owner took with the refresh it forwards, never the record the worker writes.

#include "comms/monitor/LiveMonitoring.h"

#include <QDialog>

#include <array>
#include <map>

class CCfgDevice;
class CDeviceKVR;
class QGroupBox;
class QLabel;
class XCArrowsCtrl;

class CMonitoringKVRRudoPhaseDlg : public QDialog {
    Q_OBJECT
public:
    // `values`: the owner's copy of the phasor values (150-163), refreshed before each OnValuesReady.
    CMonitoringKVRRudoPhaseDlg(CCfgDevice& device, CDeviceKVR* driver, const LiveValues& values, QWidget* parent);
    ~CMonitoringKVRRudoPhaseDlg() override;

    // Beside the owner: x 0 at the owner's top, 300 wide and as high; the owner moves to x 300. Then the
    // diagrams' scales and looks and the table's labels.
    void OnInitDialog();
    // The arrows and texts of the latest values; the code is not looked at.
    void OnValuesReady(int code);
    // Frames, diagrams and table in the client area.
    void ArrangeControls();

    // 0 all voltages, 1 all currents, 2 V1, 3 I1, 4 V2, 5 I2, 6 V3, 7 I3.
    XCArrowsCtrl& Diagram(int n) { return *diagrams_[size_t(n)]; }
    QString FieldText(int id) const;
    QWidget* Control(int id) const;

    static constexpr int kMinWidth = 300, kMinHeight = 500; // [px]

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Escape does not close the window: it lives as long as its owner.
    void reject() override {}

private:
    QLabel* label(int id);
    // The two diagrams of a frame: the voltages over the frame's inside, the currents a square on its centre.
    void placeDiagrams(QGroupBox* frame, XCArrowsCtrl& voltage, XCArrowsCtrl& current);

    CCfgDevice* device_;
    CDeviceKVR* driver_;
    const LiveValues* values_;
    std::map<int, QGroupBox*> frames_;
    std::map<int, QLabel*> labels_;
    std::array<XCArrowsCtrl*, 8> diagrams_{};
};
