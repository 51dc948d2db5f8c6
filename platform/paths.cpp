/*
 * Swaps separators only: a drive letter or a doubled slash stays.
 */
#include "platform/paths.h"

#include <algorithm>

namespace fx::paths {

std::string fromStored(const std::string& stored) {
    std::string s = stored;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

} // namespace fx::paths
