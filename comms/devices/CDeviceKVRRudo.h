#pragma once
// The driver of the KVR-Rudo analysers: the KVR driver with the password field on every request, its own live
// values ("MON", "NEU", "RFA") and energies, and the alarm and GPRS setup images.

#include "comms/devices/CDeviceKVR.h"

#include <atomic>

class CDeviceKVRRudo : public CDeviceKVR {
public:
    explicit CDeviceKVRRudo(CCfgDevice& device);
    CDeviceKVRRudo(CCfgDevice& device, CLink& link);
    ~CDeviceKVRRudo() override;

    bool Disconnect(bool closeLink) override;

    // Exponent e and two 13-digit values per reply, each value / 1000 x 10^((e + 3) mod 3); `exponent` is the
    // "RCH" reply's e + 3.
    bool ReadEnergy(double values[6], int& exponent) override;
    // 0 good, 1 no reply to "MON" or "SET", 2 a bad reply, energies or "NEU", 3 no valid device time.
    int ReadLiveValues(LiveRecord& record) override;
    void PollValues(LiveRecord& record) override;
    // The KVR-Rudo loop ("MON", "SET", energies and "NEU" by firmware, "RFA").
    std::thread StartMonitoringThread(LiveRecord& record) override;

    bool ReceiveAlarmFile(const std::string& localPath);
    bool ReceiveGprsFile(const std::string& localPath);
    bool SendAlarmFile(const std::string& localPath);
    bool SendGprsFile(const std::string& localPath);

    // The message of an "ASA" reply that is neither "ACK" nor a password refusal.
    static int AlarmErrorMessage(const uint8_t* reply, int n);
    // Whether a "MON" reply is long enough and every field of it hexadecimal.
    static bool MonFieldsValid(const uint8_t* reply, int n);
    // Fills the record from a "MON" reply and scales it; false (the record untouched) for a reply that is not
    // valid or an invalid time.
    static bool ParseMon(const uint8_t* reply, int n, LiveRecord& record);
    static bool ParseNeu(const uint8_t* reply, int n, LiveRecord& record);
    static bool ParseRfa(const uint8_t* reply, int n, LiveRecord& record);
    // Whether firmware v on this hardware reads the energies / "NEU".
    bool ReadsEnergies(int firmware) const;
    bool ReadsNeutral(int firmware) const;

    // Set by the monitoring connection when the hardware has the "RFA" readings.
    static inline std::atomic<bool> pollRfa{false};
    // The two scale values the monitoring windows read from the device.
    static inline std::atomic<double> scale1{1.0}, scale2{5.0};

protected:
    bool closeLinkOnRefusal() const override { return false; }
    void onGoodCycle(LiveRecord& record) override;

private:
    bool sendImage(const std::string& localPath, const std::string& deviceName, std::string_view apply);
};
