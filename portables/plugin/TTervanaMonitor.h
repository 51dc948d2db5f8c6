#pragma once
// The Tervana recorder's instantaneous values, asked one by one once a second while the window is open.

#include "platform/clock.h"

#include <QDialog>

class QLabel;

namespace fieldkit {

class TDevTervana;

class TTervanaMonitor : public QDialog {
    Q_OBJECT
public:
    // The device stays the owner's.
    TTervanaMonitor(QWidget* owner, TDevTervana* device);
    ~TTervanaMonitor() override;

    static constexpr int kInterval_ms = 1000;

    // The twelve values in order; false at the first request that fails, its label and those after it kept.
    bool ReadValues();

public slots:
    void Timer1Timer();
    void done(int result) override;

private:
    TDevTervana* device_;
    fx::Timer Timer1;
    std::vector<QLabel*> values_;
    bool closed_ = false;
};

} // namespace fieldkit
