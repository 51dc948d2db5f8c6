#pragma once
// The live connection of the main dialog's connect command: CMonitoring with the family windows, run modally
// over `parent`. `relay` hands the worker's reports to the main dialog (empty: straight to the windows).

#include "comms/monitor/CMonitoringDlg.h"

class CCfgDevice;
class CDevice;
class QWidget;

bool RunLiveConnection(CCfgDevice& device, QWidget* parent, LiveRelay relay = {});
// One window of the choice table on a connected driver until it closes; false when its worker did not start
// or the window is not one this program has.
bool RunLiveWindow(int window, CDevice& driver, CCfgDevice& device, QWidget* parent, const LiveRelay& relay);
