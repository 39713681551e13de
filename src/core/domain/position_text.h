#pragma once
// A position as people read it: degrees with four decimals and hemisphere letters,
// "53.2707°N, 9.0568°W", "33.8688°S, 151.2093°E".

#include <QString>

QString formatLatLng(double lat, double lng);
