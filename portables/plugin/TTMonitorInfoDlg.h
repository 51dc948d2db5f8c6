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
    // Shown from the request on, with the name asked for, so that a wait for the device has Cancel at hand.
    void Requested(const std::string& name);
    // Whether the receive began (the sender announced its file), and how much of it arrived [bytes].
    bool Begun() const { return begun_; }
    int64_t Done() const { return done_; }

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
    bool begun_ = false;
    int64_t done_ = 0;
    bool pumping_ = false;
    bool busy_ = false;
};

} // namespace fieldkit
