#pragma once
// The download page of each device family: whether and when the scheduler calls the device, the window of
// hours, the retries, the clock, the grouping and identifier of the converted files, the destination folder and,
// for the KVR and Kolvane families, which device files are fetched. Controls are named by their ids ("1045").

#include "comms/setup/SetupDownload.h"
#include "comms/setup/ui/CWSetup.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class CImageButton;

class CWSetupDownloadFamily : public CWSetupDownload {
    Q_OBJECT
public:
    int CreatePage(QWidget* host, CCfgDevice* device) override;
    int Finish() override;
    int CanLeave() override { return Finish(); }
    int HelpContext() const override;
    void HideSynchronize(bool hide) override;
    std::string GetSavePath() override;
    bool LoadTexts() override;

    // What the controls hold (also what Finish stores).
    DownloadForm Form() const;
    int Family() const { return family_; }

public slots:
    void OnType(int type);
    void OnGroupWeekly(bool weekly);
    void OnRetries(int index);
    void OnIdentifier(const QString& typed);
    void OnBrowse();

protected:
    explicit CWSetupDownloadFamily(int family, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void display(const DownloadForm& form);
    void applyHardwareBoxes();
    bool hasSynchronise() const { return family_ == 6002 || family_ == 6000; }
    bool hasGrouping() const { return family_ != 6001; }

    int family_;
    DownloadForm form_;
    QRadioButton* types_[4] = {};
    QComboBox* weekly_ = nullptr;
    QComboBox* monthly_ = nullptr;
    QLineEdit* hours_ = nullptr;
    QComboBox* from_ = nullptr;
    QComboBox* to_ = nullptr;
    QLineEdit* identifier_ = nullptr;
    QComboBox* retries_ = nullptr;
    QCheckBox* activate_ = nullptr;
    QCheckBox* synchronise_ = nullptr;
    QCheckBox* weeklyGroup_ = nullptr;
    QCheckBox* monthlyGroup_ = nullptr;
    QLineEdit* path_ = nullptr;
    CImageButton* browse_ = nullptr;
    std::vector<QCheckBox*> files_;
    bool loading_ = false;
};

class CWSetupDownloadMRXC : public CWSetupDownloadFamily {
    Q_OBJECT
public:
    explicit CWSetupDownloadMRXC(QWidget* parent = nullptr) : CWSetupDownloadFamily(6004, parent) {}
};
class CWSetupDownloadMRXD : public CWSetupDownloadFamily {
    Q_OBJECT
public:
    explicit CWSetupDownloadMRXD(QWidget* parent = nullptr) : CWSetupDownloadFamily(6002, parent) {}
};
class CWSetupDownloadKolvane : public CWSetupDownloadFamily {
    Q_OBJECT
public:
    explicit CWSetupDownloadKolvane(QWidget* parent = nullptr) : CWSetupDownloadFamily(6001, parent) {}
};
class CWSetupDownloadKVR : public CWSetupDownloadFamily {
    Q_OBJECT
public:
    explicit CWSetupDownloadKVR(QWidget* parent = nullptr) : CWSetupDownloadFamily(6000, parent) {}
};
