#pragma once
// The error texts that the framework, the main program, the viewers, the driver list, the monitor server and the
// text export all carry under the same identifiers (30000-30600, 45002-45004). A library builds its own string
// table from its entries and these.

#include "platform/export.h"
#include "platform/strings.h"

#include <initializer_list>
#include <vector>

namespace fx::driver {

FX_EXPORT const std::vector<fx::strings::Entry>& commonTexts();

// `propias` followed by the common texts; the identifiers of `propias` must not be among them.
FX_EXPORT std::vector<fx::strings::Entry> withCommonTexts(std::initializer_list<fx::strings::Entry> propias);

} // namespace fx::driver
