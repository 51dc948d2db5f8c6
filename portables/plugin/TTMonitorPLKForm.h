#pragma once
// The clamp recorder's live readings: its clock and the current it measures, read again and again while the
// window is shown.

#include "platform/clock.h"

#include <QDialog>

class QLabel;

namespace fieldkit {

class TDevPLK;

class TTMonitorPLKForm : public QDialog {
    Q_OBJECT
public:
    // The device stays the owner's.
    TTMonitorPLKForm(QWidget* owner, TDevPLK* device);
    ~TTMonitorPLKForm() override;

    static constexpr int kInterval_ms = 75;

public slots:
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TDevPLK* device_;
    fx::Timer timer_;
    QLabel* fecha_;
    QLabel* corriente_;
};

} // namespace fieldkit
