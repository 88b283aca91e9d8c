#pragma once
#include <string>

namespace sky {

/// A height as the score texts show it: exact halves go to the even neighbour (2.5 → 2, 3.5 → 4),
/// every other value to the nearest whole number. The halves are found in double precision, the
/// rest rounds in single precision.
float displayRound(float x);

/// A whole number as the score texts write it: its plain decimal digits, no decimal point, no
/// grouping ("1234"). Negative zero and values that are not finite show as "0".
std::string displayText(float whole);

/// Both: the text a score display shows for a height.
inline std::string displayScore(float x) { return displayText(displayRound(x)); }

}  // namespace sky
