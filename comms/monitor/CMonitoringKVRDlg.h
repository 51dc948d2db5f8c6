#pragma once
// The KVR family's live windows without energy counters of their own page: the KVR table with its energy
// counters and their delete command (143), its customer variant (213, voltages and frequency), the KVR-Rudo
// window per phase with the device's unit prefixes, distortion and alarm flags (275) and its customer variant
// (274).

#include "comms/monitor/CMonitoringDlg.h"

#include <functional>
#include <string>

class CCfgDevice;
class CDeviceKVR;

class CMonitoringKVRDlg : public CMonitoringDlg {
    Q_OBJECT
public:
    // `templateId`: 143, 213, 275 or 274.
    CMonitoringKVRDlg(int templateId, CCfgDevice& device, CDeviceKVR& driver, LiveConnection& connection,
                      QWidget* parent);

    // "IDF" into the serial number, "VEX" (or "VER") into the version, then a new worker.
    bool StartMonitoring();
    void StopMonitoring() { Connection().Stop(); }
    void OnInitDialog();
    void OnReceive();
    void OnDeleteEnergies();
    void ShowErrorValues();
    void reject() override;

    // The prefix of a device exponent: the value truncated, its low byte as signed 8-bit; "m", "", "k", "M" for
    // -3, 0, 3, 6, else "E".
    static std::string Prefix(double exponent);

    // The download dialog between the worker's stop and its restart; CDownFileKVRDlg by default.
    static std::function<void(CDeviceKVR& driver, CCfgDevice& device, QWidget* parent)> runDownload;

protected:
    void ShowValues() override;
    std::vector<int> ActionButtons() const override;

private:
    bool rudo() const { return TemplateId() == 275 || TemplateId() == 274; }
    CCfgDevice& device_;
    CDeviceKVR& driver_;
    LiveText clock_;
};
