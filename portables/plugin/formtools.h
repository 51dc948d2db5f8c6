#pragma once
// What the Tervana recorder's windows share: texts from the string table, the failure box, named controls, and
// the Ok and Cancel row.

#include "platform/messages.h"
#include "portables/plugin/textos.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QString>

namespace fieldkit::forms {

inline QString q(int id) { return QString::fromStdString(texto(id)); }

inline void failure(int id) { fx::messages::show(texto(id), texto(txt::kError), fx::messages::Kind::Error); }

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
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
