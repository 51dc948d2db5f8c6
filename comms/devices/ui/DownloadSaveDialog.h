#pragma once
// The save dialog of the download dialogs: the proposed name in the user's documents folder (else the home
// folder), with the title and filter texts of the file's kind.

#include <string>

class CDevice;
class QWidget;

// The chosen path, or empty for Cancel.
std::string AskDownloadSavePath(QWidget* parent, int titleText, int filterText, const std::string& proposed);

// The from/to dialog over the span the device gives for the file; true once the period has been downloaded.
bool AskAndDownloadPeriod(QWidget* parent, CDevice& driver, const std::string& localPath, const std::string& deviceFile);
