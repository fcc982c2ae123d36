#pragma once

#include <string_view>

// The order in which engineers read property values: engineering values by magnitude (4K7 <
// 10K < 1M, 100nF < 1uF, 10% < 20%), with SI prefixes p n u µ m k K M G, a prefix or R standing
// for the decimal point (4K7, 4R7, 1M5; a leading R, as in R47, is text); values of one unit before
// those of the next (units compared without letter case, a bare number or R as no unit); then every
// other text in natural order (R2 < R10), letter case ignored, bytes breaking ties. Values sort
// before texts.

// Negative, zero or positive as a sorts before, equal to or after b.
int VokCompareValues(std::string_view a, std::string_view b);

// An engineering value read from text: magnitude and unit (the unit's bytes as written).
struct CVokEngineeringValue {
    double magnitude = 0;
    std::string_view unit;
};

// TRUE and the value when the whole of text (blanks around it aside) is one engineering value.
bool VokReadEngineeringValue(std::string_view text, CVokEngineeringValue& value);
