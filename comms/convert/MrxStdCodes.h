#pragma once
// The STD codes of the MRX meters' variable numbers 0 to 179 (register, tariff and MRXD record files alike).
// Numbers 132-167 come in pairs: the even number carries the code of an energy, the odd one (-1) none.

#include <cstdint>

inline constexpr int kMrxVariableNumbers = 180;
extern const int16_t kMrxStdCodes[kMrxVariableNumbers];
