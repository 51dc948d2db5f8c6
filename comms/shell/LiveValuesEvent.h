#pragma once
// A live-value report relayed by the main dialog to the open live window (and the windows it opened): the
// polling worker posts it to the main dialog, which hands it on, on the main thread.

#include <QEvent>

class LiveValuesEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 2);
    explicit LiveValuesEvent(long long wParam) : QEvent(kType), wParam_(wParam) {}
    long long WParam() const { return wParam_; }

private:
    long long wParam_;
};
