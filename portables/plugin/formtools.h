#pragma once
// What the recorder windows share: texts from the string table, the failure box, named controls, the Ok and
// Cancel row, the keys' safe defaults and the question before a loss.

#include "platform/messages.h"
#include "platform/strings.h"
#include "portables/link/Dev.h"
#include "portables/plugin/textos.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QString>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace fieldkit::forms {

inline QString q(int id) { return QString::fromStdString(texto(id)); }

inline void failure(int id) { fx::messages::show(texto(id), texto(txt::kError), fx::messages::Kind::Error); }

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// `text` with each "%s" or "%d" in turn replaced by the next of `values`; the text is never used as a format.
inline std::string filled(std::string text, std::initializer_list<std::string> values) {
    size_t from = 0;
    for (const std::string& v : values) {
        const size_t at = std::min(text.find("%s", from), text.find("%d", from));
        if (at == std::string::npos) break;
        text.replace(at, 2, v);
        from = at + v.size();
    }
    return text;
}

// Return in `dialog` presses `safe` alone (nullptr: nothing): no other push button becomes the default by taking
// the focus, so no key reaches a button that sends, erases or changes what the device holds.
inline void returnPresses(QDialog& dialog, QPushButton* safe) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) b->setAutoDefault(false);
    if (safe) safe->setDefault(true);
}

// The question before the device loses what it holds, naming it, with " Its n bytes will be lost." when the size
// is known (> 0); true only for a deliberate Yes (Return and Escape answer No).
inline bool askBeforeLoss(const std::string& question, int lost_bytes = 0) {
    std::string text = question;
    if (lost_bytes > 0) text += " " + filled(texto(txt::kSePierden), {std::to_string(lost_bytes)});
    return fx::messages::askBeforeLoss(text, texto(txt::kAviso));
}

// The Tervana recorder as messages name it: "Tervana" and the serial number "IDF" answered, when known.
inline std::string TervanaName(const std::string& serial) {
    const std::string text = fx::strings::cp1252ToUtf8(serial);
    return text.empty() ? std::string("Tervana") : "Tervana " + text;
}

// A request the device did not take, in words that name the device and the cause: no answer, refused or busy.
inline std::string causeText(const std::string& device, TDev::Outcome outcome) {
    const int id = outcome == TDev::Outcome::Refused ? txt::kRechazado
                   : outcome == TDev::Outcome::Busy  ? txt::kOcupado
                                                     : txt::kSinRespuesta;
    return filled(texto(id), {device});
}

inline void requestFailure(const std::string& device, TDev::Outcome outcome) {
    fx::messages::show(causeText(device, outcome), texto(txt::kError), fx::messages::Kind::Error);
}

// Why a download failed, with the device named: the request's cause, no answer when the sender never began, or
// how far the receive came.
inline std::string transferFailureText(const std::string& device, TDev::Outcome request, bool begun,
                                       int64_t done_bytes) {
    if (request == TDev::Outcome::Answered && begun)
        return filled(texto(txt::kCortada), {device, std::to_string(done_bytes)});
    return causeText(device, request == TDev::Outcome::Answered ? TDev::Outcome::NoAnswer : request);
}

// The same in a box; the transfer dialog goes first, so that the box is not behind it.
inline void transferFailure(const std::string& device, TDev::Outcome request, QDialog& transfer, bool begun,
                            int64_t done_bytes) {
    transfer.hide();
    fx::messages::show(transferFailureText(device, request, begun, done_bytes), texto(txt::kError),
                       fx::messages::Kind::Error);
}

// `BAceptar` "Ok" and `BCancelar` "&Cancel", right-aligned, added to `layout`.
inline std::pair<QPushButton*, QPushButton*> okCancel(QWidget* parent, QBoxLayout* layout) {
    auto* ok = named(new QPushButton(q(txt::kOk), parent), "BAceptar");
    auto* cancel = named(new QPushButton(q(txt::kCancelar), parent), "BCancelar");
    layout->addStretch();
    layout->addWidget(ok);
    layout->addWidget(cancel);
    return {ok, cancel};
}

} // namespace fieldkit::forms
