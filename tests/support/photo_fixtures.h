#pragma once
// Real JPEG files for import tests: distinct pixels per seed, optional GPS and capture-time tags.

#include <QSize>
#include <QString>

#include <optional>

#include "utils/dates.h"

namespace testsupport {

struct PhotoFixture {
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<DateTime> taken; // written as DateTimeOriginal
    int seed = 0;                  // different seeds give different pixels
    QSize size{32, 24};
};

// Writes the photo to `path` (parent folders are made); returns false on failure.
bool writeJpeg(const QString &path, const PhotoFixture &photo);

} // namespace testsupport
