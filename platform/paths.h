#pragma once
// Paths of the suite: stored Windows paths, the program folder and the data folder.

#include "platform/export.h"

#include <string>

namespace fx::paths {

// "C:\\DATA\\a.std" -> "C:/DATA/a.std": stored Windows paths cross into the program here.
FX_EXPORT std::string fromStored(const std::string& stored);

} // namespace fx::paths
