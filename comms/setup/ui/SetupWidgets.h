#pragma once
// What the setup pages' forms share: controls named by their ids, texts between the records' Windows-1252 and
// the screen, and an error message under the program's name.

#include "platform/messages.h"

#include <QString>
#include <QWidget>

#include <string>

class CCfgDevice;

namespace setupui {

template <class W> W* named(QWidget* parent, int id) {
    auto* w = new W(parent);
    w->setObjectName(QString::number(id));
    return w;
}

QString shownText(const std::string& bytes);
std::string bytes(const QString& text);
void box(const std::string& message, fx::messages::Kind kind = fx::messages::Kind::Error);
// "<device's name>: <text `cause`>", e.g. 5150 "the device did not answer".
std::string deviceFailureText(const CCfgDevice& device, int cause);
// The text of a control named by its id: a group's title, a label's, a button's or a check box's caption.
void setCaption(QWidget& page, int control, const QString& text);

} // namespace setupui
