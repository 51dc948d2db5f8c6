#pragma once
// The window shown while the device search runs: the port, speed, parity and stop bits being tried, and Cancel.

#include "portables/link/Communication.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace fieldkit {

class TTSearchForm : public QWidget, public SearchView {
    Q_OBJECT
public:
    TTSearchForm();

    void ShowPort(int com, const std::string& path) override;
    void ShowSpeed(int speed) override;
    void ShowParity(int parity) override;
    void ShowStopBits(int stopBits) override;
    // Lets the window paint and take its Cancel; true once cancelled.
    bool ProcessMessages() override;
    bool Cancelled() const { return cancel_; }

public slots:
    void CancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setValue(QLabel* label, const QString& text);
    QLabel* port_;
    QLabel* speed_;
    QLabel* parity_;
    QLabel* stop_;
    QPushButton* cancelButton_;
    bool cancel_ = false;
    bool pumping_ = false;
};

} // namespace fieldkit
