#pragma once
// What to fetch from the Tervana recorder: how full its STD and POF files are, their erasure, and which files to
// download, whole or between two instants. The recorder window reads the results once it closed with OK.

#include <QDate>
#include <QDialog>
#include <QTime>

#include <string>

class QCheckBox;
class QDateEdit;
class QLabel;
class QTimeEdit;

namespace fieldkit {

class TDevTervana;

class TTDownloadTervanaDlg : public QDialog {
    Q_OBJECT
public:
    // The device stays the owner's.
    TTDownloadTervanaDlg(QWidget* owner, TDevTervana* device);
    ~TTDownloadTervanaDlg() override;

    void ReadSizes();

    bool downloadStd = true;
    bool downloadPof = false;
    bool partial = false;
    QDate beginDate, endDate;
    QTime beginTime, endTime;
    int stdSize = 0; // [bytes]
    int pofSize = 0; // [bytes]

public slots:
    void CBSTDClick();
    void CBPOFClick();
    void CBPartialClick();
    void BLeerClick();
    void BBorrarSTDClick();
    void BBorrarPOFClick();
    void FormClose(int result);

private:
    // After the question `question` (the recorder named, `lost_bytes` said): the command and its outcome.
    void erase(const char* command, int question, int lost_bytes, int done, int refused);

    TDevTervana* device_;
    QCheckBox* std_;
    QCheckBox* pof_;
    QCheckBox* partial_;
    QDateEdit* beginDate_;
    QTimeEdit* beginTime_;
    QDateEdit* endDate_;
    QTimeEdit* endTime_;
    QLabel* stdInfo_;
    QLabel* pofInfo_;
};

// "(%d of %d bytes)" of a size text with its two numbers, without using the text as a format.
std::string SizesText(const std::string& text, int first, int second);

} // namespace fieldkit
