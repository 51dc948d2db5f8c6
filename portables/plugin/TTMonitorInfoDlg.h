#pragma once
// The progress dialog of one file receive: status, file name, length and a bar, and Cancel.

#include "portables/link/Communication.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace fieldkit {

class TTMonitorInfoDlg : public QDialog, public TransferView {
    Q_OBJECT
public:
    explicit TTMonitorInfoDlg(QWidget* owner = nullptr);
    ~TTMonitorInfoDlg() override;

    void Begin(const std::string& name, int64_t length_bytes) override;
    void Update(const std::string& name, int64_t length_bytes, int64_t done_bytes) override;
    void Message(const std::string& text) override;
    bool CheckAbort() override;
    bool Cancelled() const { return cancel_; }

public slots:
    void CancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void pump();
    QLabel* status_;
    QLabel* length_;
    QLabel* name_;
    QProgressBar* bar_;
    QPushButton* cancelButton_;
    bool cancel_ = false;
    bool pumping_ = false;
    bool busy_ = false;
};

} // namespace fieldkit
