#pragma once
// ExifService: the GPS position (signed decimal degrees) and capture time of one photo, read from
// its EXIF block. Only the metadata is parsed; image data is never decoded.

#include "utils/dates.h"
#include "utils/geo_position.h"
#include "utils/log.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>
#include <variant>

// What extractAll gives for one photo. Latitude and longitude are both present or both absent.
struct ExifResult {
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<DateTime> dateTime; // local, whole seconds

    bool hasPosition() const { return latitude.has_value() && longitude.has_value(); }
    bool operator==(const ExifResult &) const = default;
};

// The position-bearing form of an EXIF result (or a position the user picked, with the photo's
// capture time).
struct ExifData {
    GeoPosition location;
    std::optional<DateTime> dateTime;

    // Present only when the result has both coordinates; the time is copied unchanged.
    static std::optional<ExifData> fromResult(const ExifResult &result);
    bool operator==(const ExifData &) const = default;
};

// ---- The tag map read from a file's bytes ----

struct ExifRational {
    qint64 numerator = 0;
    qint64 denominator = 1;
    bool operator==(const ExifRational &) const = default;
};

using ExifIntegers = QList<qint64>;
using ExifRationals = QList<ExifRational>;

struct ExifTag {
    QString printable; // the stored text ("N", "2024:05:18 06:42:10", …)
    // Integers for byte and integer tags, rationals for rational tags, nothing otherwise.
    std::variant<std::monostate, ExifIntegers, ExifRationals> values;
};

// Keys are "<group> <tag>": "GPS GPSLatitude", "EXIF DateTimeOriginal", "Image DateTime", …
using ExifTagMap = QMap<QString, ExifTag>;

// The EXIF block could not be parsed (a damaged file of a known format).
class ExifReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace exif {
// The tags of an image held in memory. A format the reader does not understand, or an image
// without EXIF, gives an empty map; a damaged EXIF block raises ExifReadError.
// Safe to call from any thread.
ExifTagMap readTags(const QByteArray &bytes);

// Degrees + minutes/60 + seconds/3600 from the first three values; negated for the reference
// "S" or "W" exactly. Fewer than three values raise std::out_of_range.
double convertToDecimalDegrees(const ExifTag &tag, const QString &reference);

struct DateParse {
    std::optional<DateTime> dateTime;
    std::optional<QString> rawText;      // set when the text had a piece that is not a number
    std::optional<QString> errorMessage; // the reason, for the warning line
};
// "EXIF DateTimeOriginal" (or, only when that tag is missing, "Image DateTime") as a local
// date-time; out-of-range fields carry over as in calendar arithmetic.
DateParse parseDateTime(const ExifTagMap &tags);
} // namespace exif

class ExifService {
public:
    inline static const QString kTag = QStringLiteral("ExifService");

    // The outcome of one read, with the log lines it calls for, so that the read itself can run
    // on a worker thread and the lines are written on the caller's thread.
    struct Extraction {
        ExifResult result;
        QList<LogRecord> logLines;
        std::exception_ptr failure; // a file or EXIF error; the result is then meaningless
    };

    // Maps the file (media::SourceFile: never waits on a pipe or device, reads only the blocks
    // the tag reader parses) and interprets its tags. Touches nothing shared; never throws.
    static Extraction read(const QString &path);

    // Synchronous form: read, write the log lines, raise the failure if any.
    static ExifResult extract(const QString &path);

    // The file is read on a worker thread; log lines are written and failures raised on the
    // awaiting thread. Raises media::SourceFileError (a FileSystemError) for a file that cannot be
    // read or is not a regular file, ExifReadError for a damaged EXIF block and std::out_of_range
    // for a position tag with fewer than three values.
    static QCoro::Task<ExifResult> extractAll(QString path);

    // The second half of extractAll, on the awaiting thread: writes the log lines of a read and
    // raises its failure, or gives its result.
    static ExifResult finish(const Extraction &extraction);
};
