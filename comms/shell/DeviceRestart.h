#pragma once
// How long Dialmark follows an analyser through a restart: every poll for it to go away or come back
// ("BOOTVER", "VER", the SIM PIN restart) gives up after this time on the suite's clock.

inline constexpr int kDeviceRestartBound_ms = 300000;
