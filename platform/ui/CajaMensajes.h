#pragma once
// The message sink of the program: message boxes over the active window and the wait cursor.

#include "platform/messages.h"

class CajaMensajes : public fx::messages::Sink {
public:
    fx::messages::Answer show(std::string_view text, std::string_view caption, fx::messages::Kind kind,
                              fx::messages::Buttons buttons) override;
    void busy(bool on) override;
};
