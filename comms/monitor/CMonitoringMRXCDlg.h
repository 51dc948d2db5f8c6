#pragma once
// The MRXC live windows: the instantaneous values, version and clock of the meter, its download, and the tariff
// window (energies and maximum demands of three tariffs, which it can clear) on the same worker's page 1.

#include "comms/monitor/CMonitoringDlg.h"

#include <array>
#include <functional>

class CCfgDevice;
class CDeviceMRXC;

class CMonitoringMRXCDlg : public CMonitoringDlg {
    Q_OBJECT
public:
    CMonitoringMRXCDlg(CCfgDevice& device, CDeviceMRXC& driver, LiveConnection& connection, QWidget* parent);

    // "VER" (twice at most) into the version field, then a new worker; false when none started.
    bool StartMonitoring();
    void StopMonitoring() { Connection().Stop(); }
    // Texts, the start state of the values, and the worker released.
    void OnInitDialog();
    void OnReceive();
    void OnTariffs();
    void reject() override;

    // The demand times (0-2) and dates (3-5) that the worker writes through record slots 68-73.
    LiveText& DemandText(int i) { return demand_[size_t(i)]; }
    CDeviceMRXC& Driver() { return driver_; }
    CCfgDevice& Device() { return device_; }

    // The download dialog between the worker's stop and its restart; CDownFileMRXCDlg by default.
    static std::function<void(CDeviceMRXC& driver, CCfgDevice& device, QWidget* parent)> runDownload;

    void OnValuesReady(int code) override;

protected:
    void ShowValues() override;

private:
    CCfgDevice& device_;
    CDeviceMRXC& driver_;
    LiveText clock_;
    std::array<LiveText, 6> demand_;
    bool suspended_ = false; // a tariff window is open: its refreshes are its own
};

class CMonitoringMRXCRateDlg : public CMonitoringDlg {
    Q_OBJECT
public:
    explicit CMonitoringMRXCRateDlg(CMonitoringMRXCDlg& owner);

    void OnInitDialog();
    void OnDeleteMaxDemand();
    void UpdateMaxDemandUnit();
    // Every way out stops the worker and waits for it.
    void done(int result) override;

protected:
    void ShowValues() override;
    std::vector<int> ActionButtons() const override { return {1197}; }

private:
    CMonitoringMRXCDlg& owner_;
    int kind_ = -1, kilo_ = -1;
};
