#pragma once
// A position as people read it: four decimals and the hemisphere's letter, "53.2707°N, 9.0568°W",
// "33.8688°S, 151.2093°E". Zero counts as north and east. Used by the catch sheets, the location
// picker and the venue profile's pins.

#include <QString>

QString positionText(double latitude, double longitude);
