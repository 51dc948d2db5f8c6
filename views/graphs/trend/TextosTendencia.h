#pragma once
// The texts the trend and waveform windows read from the graphs plug-in's string table, in English; the
// plug-in's table takes them in (Plotmill.qlx keeps one table for every window).

#include "platform/strings.h"

#include <cstddef>

namespace fx::trend {

extern const fx::strings::Entry kTextos[];
extern const std::size_t kNumeroTextos;

} // namespace fx::trend
