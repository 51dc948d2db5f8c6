#pragma once
// The time-synchronisation trigger of the GPRS setup: before an image with synchronisation is sent, each of the
// two synchronisation hosts gets one byte, "1", on the time port, so that it offers the analyser the time. No
// reply is read. The connect is bounded (5 s here, not the TCP client's general 10 s).

#include <string>
#include <vector>

inline constexpr int kTimeSyncPort = 37;
inline constexpr int kTimeSyncConnect_ms = 5000;

// Both hosts are always tried, host 1 first; the numbers (1, 2) of those that did not get their byte (the page
// shows text 5102 with each). An empty host text counts as a failure.
std::vector<int> RunTimeSyncTrigger(const std::string& host1, const std::string& host2, int port = kTimeSyncPort,
                                    int bound_ms = kTimeSyncConnect_ms);
