#pragma once
// A person at the keyboard, for window tests: a key pressed where the window's focus is (the focused control
// first, as a real key travels), a button clicked with the mouse, and every message box that comes up read and
// answered with the key or the button a person would use.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <vector>

namespace fxtest {

// Shows `window` and makes it the active one, so that its mnemonics and shortcuts reach it.
inline void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window, 1000);
    QApplication::processEvents();
}

// `key` as the window receives it: at its focused control, or at the window when none has the focus. The window
// is the active one first (a box that closed leaves no window active here, where no window manager gives the
// activation back), so that its mnemonics reach it.
inline void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (QApplication::activeWindow() != window.window()) showActive(*window.window());
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key, modifiers);
}

// `key` at each of `stops` places of the window's tab order in turn, from where the focus stands.
inline void pressAtEveryStop(QWidget& window, Qt::Key key, int stops) {
    for (int stop = 0; stop < stops; ++stop) {
        press(window, key);
        press(window, Qt::Key_Tab);
    }
}

inline void clickOn(QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }

// What a box showed: its caption, text, and the button that Return would press (empty: none).
struct SeenBox {
    QString caption, text, returnPresses;
};

// While it lives, each message box that comes up is read and answered by the next reply of the script, then by
// Return: a key at the box's focus, or a click on one of its buttons.
class BoxAnswerer {
public:
    struct Reply {
        Qt::Key key = Qt::Key_Return;
        QMessageBox::StandardButton click = QMessageBox::NoButton;
    };
    static Reply key(Qt::Key k) { return {k, QMessageBox::NoButton}; }
    static Reply click(QMessageBox::StandardButton b) { return {Qt::Key_unknown, b}; }

    explicit BoxAnswerer(std::deque<Reply> script = {}) : script_(std::move(script)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }

    std::deque<Reply> script_;
    std::vector<SeenBox> seen;

    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const SeenBox& b : seen) out.push_back(b.text);
        return out;
    }

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered_ || !box->isVisible()) return;
        answered_ = box;
        QAbstractButton* def = box->defaultButton();
        seen.push_back({box->windowTitle(), box->text(), def ? def->text() : QString()});
        const Reply r = script_.empty() ? Reply{} : script_.front();
        if (!script_.empty()) script_.pop_front();
        if (r.click != QMessageBox::NoButton) {
            if (QAbstractButton* b = box->button(r.click)) clickOn(*b);
            return;
        }
        press(*box, r.key);
    }

    QTimer timer_;
    QPointer<QMessageBox> answered_;
};

} // namespace fxtest
