#pragma once
#include <QString>

// The shortest decimal text that reads back as the same double, always with a decimal point:
// 95.5 → "95.5", 100 → "100.0", -0.125 → "-0.125". Very large or very small magnitudes use an
// exponent as "1e+21" and "1e-7"; NaN and infinities are "NaN", "Infinity", "-Infinity".
QString shortestDecimal(double value);
