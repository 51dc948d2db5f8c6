#pragma once
// The alarm setup of a KVR-Rudo analyser: the modal dialog (`CSetupAlarmKVR`) with eight alarm pages
// (`CSetupAlarmKVRWnd`) on its tabs, the CS code and phone, and the phone page (`CSetupAlarmKVRPhone`). It
// receives the alarm image from the analyser, sends it back and follows the restart, exports and imports ".alm"
// copies, and keeps the last image of each device in "{GUID}.ALM" (data folder) to open with. The rules of the
// pages live in AlarmPage.h; the controls are named by their ids.

#include "comms/setup/AlarmPage.h"
#include "comms/setup/CReadAlarmKVR.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class CCfgDevice;
class CDeviceKVRRudo;
class CImageButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class QTimeEdit;

class CSetupAlarmKVRWnd : public QWidget {
    Q_OBJECT
public:
    CSetupAlarmKVRWnd(int n, QWidget* dialog);
    // The extended variable list (model kind 0); set before Create.
    void SetExtended(bool extended) { extended_ = extended; }
    void Create(QWidget* parent, CCfgDevice* device, CReadAlarmKVR* image);
    void LoadFromImage(const CReadAlarmKVR& image);
    // False (the image unchanged for this alarm) when the values do not pass; the message is shown.
    bool SaveToImage(CReadAlarmKVR& image);
    // The controls as values (the number edits read as the filter leaves them).
    AlarmPageState State() const;
    int Number() const { return n_; }

public slots:
    void OnStateChanged();
    void OnVariableChanged();
    void OnTimeOnly();
    void OnNoTimeWindow();
    void OnUpdateNumber();

private:
    void LoadTexts();
    void UpdateControls(const AlarmPageState& s);
    void showUnits(int code);
    int selectedCode() const;

    int n_;
    bool extended_ = false;
    CCfgDevice* device_ = nullptr;
    CReadAlarmKVR* image_ = nullptr;
    QCheckBox *enabled_, *upper_, *lower_, *timeOnly_, *noWindow_;
    QComboBox *variable_, *mode_;
    QLineEdit *onDelay_, *offDelay_, *upperValue_, *upperHyst_, *lowerValue_, *lowerHyst_;
    QLabel *onUnit_, *offUnit_, *units_[4];
    QDateEdit *onDate_, *offDate_;
    QTimeEdit *onTime_, *offTime_;
    QPlainTextEdit* message_;
    QCheckBox* phones_[8];
    QLabel* phoneLabels_[4]; // phones 5-8
};

class CSetupAlarmKVRPhone : public QDialog {
    Q_OBJECT
public:
    CSetupAlarmKVRPhone(CReadAlarmKVR& image, int layout, QWidget* parent = nullptr);

public slots:
    void OnOK();

private:
    void LoadValues();
    CReadAlarmKVR& image_;
    int layout_;
    QLineEdit* codes_[8];
    QLineEdit* numbers_[8];
    QLabel* labels_[8];
};

class CSetupAlarmKVR : public QDialog {
    Q_OBJECT
public:
    // driver: the analyser's connection, null for none (the device buttons then stay without effect).
    CSetupAlarmKVR(CDeviceKVRRudo* driver, CCfgDevice& device, QWidget* owner = nullptr);
    ~CSetupAlarmKVR() override;

    bool LoadFromFile(const std::string& path, CDeviceKVRRudo* driver);
    bool SaveToFile(const std::string& path, CDeviceKVRRudo* driver);
    bool SaveDeviceCopy(CDeviceKVRRudo* driver);
    void LoadDeviceCopy(CDeviceKVRRudo* driver);
    bool RestartAndWait();
    // "STD-PROG.ALM" and "{GUID}.ALM" in the data folder.
    std::string ExchangeFile() const;
    std::string DeviceCopyFile() const;
    int Layout() const { return layout_; }
    CSetupAlarmKVRWnd* Page(int n) const { return pages_[n]; }
    CReadAlarmKVR& Image() { return *image_; }

    // The export (true) and import (false) dialogs: the chosen path, empty for Cancel. The default starts in the
    // user's documents folder.
    static std::function<std::string(QWidget*, bool save)> fileDialog;
    // The phone page, run modally (tests replace it).
    static std::function<void(CSetupAlarmKVR&)> phoneDialog;

public slots:
    void accept() override;
    void OnSend();
    void OnReceive();
    void OnExport();
    void OnImport();
    void OnPhones();
    void OnSelchangeTab(int index);

private:
    void setLayoutLimits();
    bool exchangeCs(int64_t& code, int64_t& phone);
    void focusShown();

    CDeviceKVRRudo* driver_;
    CCfgDevice& device_;
    std::unique_ptr<CReadAlarmKVR> image_;
    int layout_ = 0;
    CSetupAlarmKVRWnd* pages_[8] = {};
    CSetupAlarmKVRWnd* shown_ = nullptr;
    QTabBar* tabs_;
    QStackedWidget* stack_;
    QLineEdit *csCode_, *csPhone_;
    CImageButton *ok_, *send_, *receive_, *export_, *import_, *phonesButton_;
};

// A whole number of at most `digits` digits from an edit, within [low, high] (high < 0: no upper check); false
// with the range message shown otherwise.
bool ExchangeDigits(QLineEdit& edit, int64_t low, int64_t high, int64_t& value);
// Digits only, at most n of them.
void LimitDigits(QLineEdit& edit, int n);
// The dialogs' file dialog for an image kind: extension ("alm", "gpr"), default name, filter and title texts.
std::string ChooseImageFile(QWidget* parent, bool save, const char* extension, int filterText, int titleText);
// The end of an image's save: true when it was written and replaced the file, else the failure is said.
bool ImageWritten(bool written, bool closed, const std::string& path);
// The device copy is loaded only when there is one.
bool HaveDeviceCopy(const std::string& path);
// The dialog's driver: the one the page gave when it is of the family, else one on the family's open link.
CDeviceKVRRudo* RudoDriverOn(class CDevice& given, CCfgDevice& device, std::unique_ptr<CDeviceKVRRudo>& made);
// Registers the alarm and GPRS dialogs for the General page's buttons 1164 and 1165.
void InstallKvrRudoSetupDialogs();
