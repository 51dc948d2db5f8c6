#pragma once
// The Kolvane live windows: phase voltages (and, on meters that answer the line-voltage request, the
// line-to-line voltages), currents, three power rows, power factors, frequency and four relays; and the two
// windows opened from them on the same worker: the energy counters (page 1) and the rate tables (pages 2-4)
// with the current tariff, direction and quadrant.

#include "comms/monitor/CMonitoringDlg.h"

#include <functional>

class CCfgDevice;
class CDeviceKolvane;
class QComboBox;
class QLayout;

class CMonitoringKolvaneDlg : public CMonitoringDlg {
    Q_OBJECT
public:
    // `lineVoltages`: the meter answers request 42 (window 296); else the old window (311).
    CMonitoringKolvaneDlg(CCfgDevice& device, CDeviceKolvane& driver, LiveConnection& connection, QWidget* parent,
                          bool lineVoltages = true);

    bool StartMonitoring();
    void StopMonitoring() { Connection().Stop(); }
    void OnInitDialog();
    void OnReceive();
    void OnEnergies();
    void OnRate();
    void reject() override;
    void ShowErrorValues();

    CCfgDevice& Device() { return device_; }
    LiveText& Clock() { return clock_; }

    // The download dialog between the worker's stop and its restart; CDownFileKolvaneDlg by default.
    static std::function<void(CDeviceKolvane& driver, CCfgDevice& device, QWidget* parent)> runDownload;
    // The bound of the wait for the first reading of a secondary window's page [ms].
    static constexpr int kFirstReadingBound_ms = 15000;

protected:
    void ShowValues() override;
    std::vector<int> ActionButtons() const override { return {1043, 3, 4}; }

private:
    void openSecondary(bool rate);
    void setPowerLabels(const char* prefix);
    CCfgDevice& device_;
    CDeviceKolvane& driver_;
    bool lineVoltages_;
    LiveText clock_;
};

// The secondary windows' shared part: the cancel button, version, serial number, clock and status line.
class CKolvaneSecondaryDlg : public CMonitoringDlg {
    Q_OBJECT
public:
    CKolvaneSecondaryDlg(int templateId, int titleId, CMonitoringKolvaneDlg& owner);
    // Every way out stops the worker and waits for it.
    void done(int result) override;

protected:
    std::vector<int> ActionButtons() const override { return {}; }
    void showClock();
    // The version, serial number and clock, the status line and the cancel button under the window's table.
    QLayout* InfoAndCancel();
    CMonitoringKolvaneDlg& owner_;
};

class CMonitoringKolvaneEnergyDlg : public CKolvaneSecondaryDlg {
    Q_OBJECT
public:
    explicit CMonitoringKolvaneEnergyDlg(CMonitoringKolvaneDlg& owner);

protected:
    void ShowValues() override;

private:
    void setLabels(const char* prefix);
};

class CMonitoringKolvaneRateDlg : public CKolvaneSecondaryDlg {
    Q_OBJECT
public:
    explicit CMonitoringKolvaneRateDlg(CMonitoringKolvaneDlg& owner);
    void OnPeriodChange(int index);
    int KeptTariff() const { return tariff_; }

protected:
    void ShowValues() override;

private:
    void setHeads(const char* prefix);
    void colour();
    QComboBox* period_;
    int tariff_ = 1, quadrantColumn_ = 2, directionColumn_ = 0;
};
