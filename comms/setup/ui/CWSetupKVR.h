#pragma once
// The KVR parameter page: the scalar parameters of a KVR setup image as rows of a parameter list ("1005" in its
// border "1063"), with the three lines the KVR setup dialog writes: standard records ("1176"), recording time
// ("1177") and recorded variables ("1417"). The page changes the image in memory only.

#include "comms/setup/KvrParamRows.h"
#include "comms/setup/ui/CWSetupParamPage.h"

#include <QString>

#include <functional>
#include <optional>

class CDevice;
class CReadSetupKVR;
class XCKVRHardware;

class CWSetupKVR : public CWSetupParamPage {
    Q_OBJECT
public:
    explicit CWSetupKVR(QWidget* parent = nullptr);
    ~CWSetupKVR() override;
    // The hardware identity is kept only with a device record (the newest table is adjusted to it).
    bool Create(QWidget* host, CCfgDevice* device, const XCKVRHardware* hardware);
    int Finish() override; // drops the rows; the link stays
    int HelpContext() const override { return 30; }

    bool SetSetup(CReadSetupKVR* image, int memType, int batteryTime_s);
    // Writes the rows into `image`; with a driver an end word before the start word refuses with 5049.
    bool GetSetup(CReadSetupKVR& image, CDevice* driver, int memType, int& batteryTime_s);
    void GetMemoryBudget(int& stdMemoryKB, int& period_s) const;
    // Shows the three texts below.
    void ShowLabels();
    const KvrParamRows& Rows() const { return rows_; }

    QString m_stdRecords, m_recordingTime, m_variableCount;
    // The host's memory summary, after an edit that changes it.
    std::function<void()> UpdateMemoryInfo;

public slots:
    void OnDblClkList(int row) override;

private:
    KvrParamRows rows_;
    std::optional<uint32_t> hardware_;
};
