#pragma once
// Real JPEG files for import tests: distinct pixels per seed, optional GPS and capture-time tags.

#include <QColor>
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
    std::optional<int> orientation; // EXIF Orientation, 1-8
    // An Exif thumbnail of this size, as cameras embed one, in the opposite hue to the photo's so a
    // test can tell which of the two it is looking at.
    std::optional<QSize> preview;
};

// The colour the photo of `seed` is filled with, and the one of its embedded preview.
QColor photoColour(int seed);
QColor previewColour(int seed);

// Writes the photo to `path` (parent folders are made); returns false on failure.
bool writeJpeg(const QString &path, const PhotoFixture &photo);

// The same photo as HEIC, encoded by libheif's heif-enc (libheif-examples), which carries the
// JPEG's EXIF block over. Empty when heif-enc is not installed.
QString heifEncoder();
bool writeHeic(const QString &path, const PhotoFixture &photo);

} // namespace testsupport
