#pragma once
// The KVR family's live windows: the KVR table with its energy counters and their delete command (143), its
// customer variant (213, voltages and frequency), the KVR-Rudo window per phase with the device's unit prefixes,
// distortion and alarm flags (275), its customer variant (274), and the KVR-Rudo energy windows with the six
// energy counters under their prefix and their delete command (299; 313 adds the neutral voltage and current).
// The KVR-Rudo windows open the phasor window beside themselves when the analyser has the phasor option.

#include "comms/monitor/CMonitoringDlg.h"

#include <functional>
#include <memory>
#include <string>

class CCfgDevice;
class CDeviceKVR;
class CMonitoringKVRRudoPhaseDlg;

class CMonitoringKVRDlg : public CMonitoringDlg {
    Q_OBJECT
public:
    // `templateId`: 143, 213, 275, 274, 299 or 313.
    CMonitoringKVRDlg(int templateId, CCfgDevice& device, CDeviceKVR& driver, LiveConnection& connection,
                      QWidget* parent);
    ~CMonitoringKVRDlg() override;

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
    // The exponent of the energy prefix from index 41 (the reply's exponent + 3): the part the worker did not
    // scale the counters by, with the worker's own remainder.
    static int EnergyExponent(double index41);

    // The phasor window beside a KVR-Rudo window (null without the phasor option).
    CMonitoringKVRRudoPhaseDlg* PhaseDlg() const { return phase_.get(); }

    // The download dialog between the worker's stop and its restart; CDownFileKVRDlg by default.
    static std::function<void(CDeviceKVR& driver, CCfgDevice& device, QWidget* parent)> runDownload;

protected:
    void ShowValues() override;
    std::vector<int> ActionButtons() const override;
    void OnCopied(const LiveValues& polled) override;

private:
    bool rudo() const { return TemplateId() != 143 && TemplateId() != 213; }
    bool energies() const { return TemplateId() == 299 || TemplateId() == 313; }
    void valueCell(int id);
    CCfgDevice& device_;
    CDeviceKVR& driver_;
    LiveText clock_;
    LiveValues phasorValues_{}; // 150-163 as the refresh being shown found them
    std::unique_ptr<CMonitoringKVRRudoPhaseDlg> phase_;
};

// The windows the model number chooses, each on its template.
class CMonitoringKVRCustomerDlg : public CMonitoringKVRDlg {
public:
    CMonitoringKVRCustomerDlg(CCfgDevice& device, CDeviceKVR& driver, LiveConnection& connection, QWidget* parent)
        : CMonitoringKVRDlg(213, device, driver, connection, parent) {}
};
class CMonitoringKVRRudoDlg : public CMonitoringKVRDlg {
public:
    CMonitoringKVRRudoDlg(CCfgDevice& device, CDeviceKVR& driver, LiveConnection& connection, QWidget* parent)
        : CMonitoringKVRDlg(275, device, driver, connection, parent) {}
};
class CMonitoringKVRRudoCustomerDlg : public CMonitoringKVRDlg {
public:
    CMonitoringKVRRudoCustomerDlg(CCfgDevice& device, CDeviceKVR& driver, LiveConnection& connection, QWidget* parent)
        : CMonitoringKVRDlg(274, device, driver, connection, parent) {}
};
class CMonitoringKVRRudoEnergyDlg : public CMonitoringKVRDlg {
public:
    CMonitoringKVRRudoEnergyDlg(CCfgDevice& device, CDeviceKVR& driver, LiveConnection& connection, QWidget* parent)
        : CMonitoringKVRDlg(299, device, driver, connection, parent) {}
};
class CMonitoringKVRRudoEnergyQZDlg : public CMonitoringKVRDlg {
public:
    CMonitoringKVRRudoEnergyQZDlg(CCfgDevice& device, CDeviceKVR& driver, LiveConnection& connection, QWidget* parent)
        : CMonitoringKVRDlg(313, device, driver, connection, parent) {}
};
