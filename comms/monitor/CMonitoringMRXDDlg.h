#pragma once
// The MRXD live windows: instantaneous values, distortion, energies, maximum demand, neutral current (firmware
// after 1.02) and up to two relays, the version, serial number and clock; download and the delete command. The
// MD window (firmware 1.08 on) also shows the highest maximum demand with its date and time.

#include "comms/monitor/CMonitoringDlg.h"

#include <functional>

class CCfgDevice;
class CDeviceMRXD;

class CMonitoringMRXDDlg : public CMonitoringDlg {
    Q_OBJECT
public:
    // Reads the relay count and the firmware version when a driver is given.
    CMonitoringMRXDDlg(CCfgDevice& device, CDeviceMRXD* driver, LiveConnection& connection, QWidget* parent,
                       bool maxDemand = false);

    bool StartMonitoring();
    void StopMonitoring() { Connection().Stop(); }
    void OnInitDialog();
    void OnReceive();
    void OnDelete();
    void UpdateMaxDemandUnit();
    void reject() override;

    int RelayCount() const { return relays_; }
    int Version100() const { return version100_; }

    // The download dialog between the worker's stop and its restart; CDownFileMRXDDlg by default.
    static std::function<void(CDeviceMRXD& driver, CCfgDevice& device, QWidget* parent)> runDownload;

protected:
    void ShowValues() override;
    std::vector<int> ActionButtons() const override { return {1043, 1197}; }

private:
    void showRelays(const uint8_t* reply);
    CCfgDevice& device_;
    CDeviceMRXD* driver_;
    bool md_;
    LiveText clock_, peakTime_;
    int relays_ = 2, version100_ = 100, kept_ = -1;
    int relay_[2] = {-1, -1};
};
