/*
 * Extracts the GPS position and the time taken from a photo's metadata. The file is mapped, its
 * Exif data is turned into a map of tags keyed by group and tag name, and the coordinate and date
 * parsers work on that map alone. Because reading may happen on a worker thread, read() does not
 * log or let a read error escape: it gathers log lines and the exception in an Extraction.
 * finish() then writes the lines and rethrows on the caller's side. The blocking and the awaitable
 * entry points differ only in where read() runs.
 */
#include "services/exif_service.h"

#include "media/photo_decoder.h"
#include "media/source_file.h"
#include "services/file_system_error.h"
#include "utils/numbers.h"

#include "media/exiv2_setup.h"

#include <QFile>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

// Exiv2 0.27 still hands out std::auto_ptr; keep its deprecation noise out of our build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

// These keys must match what addTags builds: the name from groupName, one space, then Exiv2's tag
// name. A different spelling would not fail, the tag would just seem to be absent.
constexpr auto kLatitude = "GPS GPSLatitude";
constexpr auto kLatitudeRef = "GPS GPSLatitudeRef";
constexpr auto kLongitude = "GPS GPSLongitude";
constexpr auto kLongitudeRef = "GPS GPSLongitudeRef";
constexpr auto kDateTimeOriginal = "EXIF DateTimeOriginal";
constexpr auto kImageDateTime = "Image DateTime";

// Exiv2 group names onto the names of the tag keys ("Exif.Photo.X" is "EXIF X").
QString groupName(const std::string &exiv2Group)
{
    if (exiv2Group == "Image")
        return QStringLiteral("Image");
    if (exiv2Group == "Photo")
        return QStringLiteral("EXIF");
    if (exiv2Group == "GPSInfo")
        return QStringLiteral("GPS");
    if (exiv2Group == "Iop")
        return QStringLiteral("Interoperability");
    // Other groups keep their Exiv2 name, so the tags of an embedded thumbnail get keys starting
    // with "Thumbnail" and cannot be taken for those of the main image.
    return QString::fromStdString(exiv2Group);
}

ExifTag toTag(const Exiv2::Exifdatum &datum)
{
    ExifTag tag;
    // toString() gives the stored value, not Exiv2's readable translation: "S" rather than
    // "South". The hemisphere test and the date parser both depend on that.
    tag.printable = QString::fromStdString(datum.toString());
    const long count = datum.count();
    switch (datum.typeId()) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong: {
        ExifIntegers values;
        values.reserve(count);
        for (long i = 0; i < count; ++i)
            values.append(qint64(datum.toLong(i)));
        tag.values = values;
        break;
    }
    case Exiv2::unsignedRational: {
        ExifRationals values;
        // Read from the typed value because toRational() returns signed 32-bit parts, in which an
        // unsigned 4294967295 would turn into -1.
        if (const auto *typed = dynamic_cast<const Exiv2::URationalValue *>(&datum.value())) {
            for (const auto &r : typed->value_)
                values.append({qint64(r.first), qint64(r.second)});
        }
        tag.values = values;
        break;
    }
    case Exiv2::signedRational: {
        ExifRationals values;
        for (long i = 0; i < count; ++i) {
            const Exiv2::Rational r = datum.toRational(i);
            values.append({qint64(r.first), qint64(r.second)});
        }
        tag.values = values;
        break;
    }
    default:
        break; // text, floating-point and undefined data carry no values
    }
    return tag;
}

// Accepts an optional sign and ASCII digits, with blanks around them: " 07" gives 7, while "4.5"
// and an empty piece give nothing. A number too long for 64 bits passes the pattern but is refused
// by the conversion.
std::optional<qint64> parseInteger(const QString &piece)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = piece.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// 128 bits leave room for multiplying any 64-bit input by 12, 3600 or 86400, so absurd numbers in
// a tag cannot overflow before the range check.
__extension__ using Wide = __int128;

// Rounds down where C++ division rounds toward zero, so that for a positive divisor the remainder
// is never negative: -1 second divided by 86400 gives day -1 and leaves second 86399.
Wide floorDiv(Wide a, Wide b)
{
    Wide q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The local date-time of six numbers, each carried over into the next larger unit as calendar
// arithmetic does. Years are astronomical (year 0 is the year before 1). Gives nothing for dates
// far outside any calendar a photo could carry.
std::optional<DateTime> carriedDateTime(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                                        qint64 second)
{
    // Months are counted from zero so they carry into years. Month 14 of 2023 gives 24289, which
    // is year 2024 and m = 2; month 0 of 2024 gives 24287, which is December 2023.
    const Wide totalMonths = Wide(year) * 12 + (Wide(month) - 1);
    const Wide y = floorDiv(totalMonths, 12);
    const int m = int(totalMonths - y * 12) + 1;
    // Day and time become one count of seconds from the start of the month. Day 31 at 23:59:60
    // gives 31 full days and second 0, so in January the result is 1 February 00:00:00.
    const Wide totalSeconds = (Wide(day) - 1) * 86400 + Wide(hour) * 3600 + Wide(minute) * 60 + Wide(second);
    const Wide days = floorDiv(totalSeconds, 86400);
    const int secondsOfDay = int(totalSeconds - days * 86400);
    constexpr Wide kYearLimit = 200000;
    constexpr Wide kDayLimit = Wide(kYearLimit) * 366;
    // Must come before the casts below, which narrow the year to int and the days to 64 bits.
    if (y > kYearLimit || y < -kYearLimit || days > kDayLimit || days < -kDayLimit)
        return std::nullopt;
    const int qtYear = y <= 0 ? int(y) - 1 : int(y); // QDate has no year 0
    // Starting from the first, a day that exists in every month, leaves month lengths and leap
    // years to QDate: 30 February 2023 is 1 February plus 29 days, so 2 March.
    const QDate date = QDate(qtYear, m, 1).addDays(qint64(days));
    if (!date.isValid())
        return std::nullopt;
    return DateTime::local(date.year(), date.month(), date.day(), secondsOfDay / 3600, (secondsOfDay / 60) % 60,
                           secondsOfDay % 60);
}

} // namespace

std::optional<ExifData> ExifData::fromResult(const ExifResult &result)
{
    // A result without a position gives nothing even if it has a time. The check also guards the
    // two dereferences below.
    if (!result.hasPosition())
        return std::nullopt;
    return ExifData{{*result.latitude, *result.longitude}, result.dateTime};
}

namespace exif {

namespace {
void addTags(const Exiv2::ExifData &data, ExifTagMap &tags)
{
    for (const Exiv2::Exifdatum &datum : data) {
        const QString key = groupName(datum.groupName()) + QLatin1Char(' ') + QString::fromStdString(datum.tagName());
        // The first datum of a key wins; later ones with the same group and tag are ignored.
        if (!tags.contains(key))
            tags.insert(key, toTag(datum));
    }
}

// HEIF files whose box layout Exiv2's own ISO-BMFF reader does not follow (derived or grid
// images, item data stored in 'idat') still carry an ordinary Exif block: libheif finds it and
// Exiv2 decodes it from memory.
ExifTagMap readHeifTagsThroughLibheif(const QByteArray &bytes)
{
    ExifTagMap tags;
    const QByteArray tiff = media::heifExifBlock(bytes);
    // No Exif block means no tags, which is not an error; a block that is there but cannot be
    // decoded raises ExifReadError below.
    if (tiff.isEmpty())
        return tags;
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte *>(tiff.constData()), uint32_t(tiff.size()));
        addTags(data, tags);
    } catch (const Exiv2::AnyError &e) {
        throw ExifReadError(std::string("Cannot read EXIF data: ") + e.what());
    }
    return tags;
}
} // namespace

// Exiv2 goes first. HEIF data gets a second try through libheif when Exiv2 cannot open it, fails
// to read it or finds no tags. For other data, an unknown format gives an empty map, while a known
// format with unreadable metadata throws ExifReadError.
ExifTagMap readTags(const QByteArray &bytes)
{
    media::initialiseExiv2();
    ExifTagMap tags;
    if (bytes.isEmpty())
        return tags; // nothing any format could be recognised from
    const bool heif = media::isHeifData(bytes.left(64));
    Exiv2::Image::AutoPtr image;
    try {
        // Recognising the format reads only its signature: any failure here means the data is of
        // no type the reader understands.
        image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
    } catch (const Exiv2::AnyError &) {
        return heif ? readHeifTagsThroughLibheif(bytes) : tags;
    }
    if (!image.get())
        return heif ? readHeifTagsThroughLibheif(bytes) : tags;
    try {
        image->readMetadata();
        addTags(image->exifData(), tags);
    } catch (const Exiv2::AnyError &e) {
        // For HEIF the error is dropped: when readMetadata() throws, addTags has not run, so the
        // map is still empty and the fallback below takes over.
        if (!heif)
            throw ExifReadError(std::string("Cannot read EXIF data: ") + e.what());
    }
    if (tags.isEmpty() && heif)
        return readHeifTagsThroughLibheif(bytes);
    return tags;
}

// Adds degrees, minutes and seconds: 52, 30, 36 gives 52 + 0.5 + 0.01 = 52.51, or -52.51 for "S"
// or "W". Values after the third are ignored. A tag with fewer, including a text tag, which
// carries none, throws std::out_of_range.
double convertToDecimalDegrees(const ExifTag &tag, const QString &reference)
{
    QList<double> values;
    if (const auto *integers = std::get_if<ExifIntegers>(&tag.values)) {
        for (qint64 v : *integers)
            values.append(double(v));
    } else if (const auto *rationals = std::get_if<ExifRationals>(&tag.values)) {
        // Both parts become doubles before dividing, so 3655/100 seconds stays 36.55 and is not
        // cut to 36.
        for (const ExifRational &r : *rationals)
            values.append(double(r.numerator) / double(r.denominator));
    }
    if (values.size() < 3)
        throw std::out_of_range("RangeError (index): Invalid value: only " + std::to_string(values.size()) +
                                " value(s) in a GPS coordinate, three needed");
    double degrees = values[0] + values[1] / 60.0 + values[2] / 3600.0;
    if (reference == QLatin1String("S") || reference == QLatin1String("W"))
        degrees = -degrees;
    return degrees;
}

// There are three outcomes. A missing tag or a text of the wrong shape gives an empty result; the
// right shape with a piece that is no integer also sets rawText and errorMessage, which read()
// turns into a warning; otherwise the numbers go to carriedDateTime.
DateParse parseDateTime(const ExifTagMap &tags)
{
    DateParse parse;
    QString text;
    // The fallback is used only when DateTimeOriginal is absent. If it is present but malformed,
    // Image DateTime is not tried.
    if (auto it = tags.constFind(QString::fromLatin1(kDateTimeOriginal)); it != tags.cend())
        text = it->printable;
    else if (auto fallback = tags.constFind(QString::fromLatin1(kImageDateTime)); fallback != tags.cend())
        text = fallback->printable;
    else
        return parse;

    const QStringList halves = text.split(QLatin1Char(' '));
    // split() keeps empty parts, so a doubled or trailing space makes three halves and the text is
    // rejected without a warning.
    if (halves.size() != 2)
        return parse;
    const QStringList datePieces = halves[0].split(QLatin1Char(':'));
    const QStringList timePieces = halves[1].split(QLatin1Char(':'));
    if (datePieces.size() != 3 || timePieces.size() != 3)
        return parse;

    qint64 numbers[6];
    const QStringList pieces = datePieces + timePieces;
    for (int i = 0; i < 6; ++i) {
        const auto value = parseInteger(pieces[i]);
        if (!value) {
            parse.rawText = text;
            parse.errorMessage = QStringLiteral("Invalid base-ten integer: \"%1\"").arg(pieces[i]);
            return parse;
        }
        numbers[i] = *value;
    }
    // Numbers out of range are carried, not refused: month 13 becomes January of the next year. A
    // date beyond the limits leaves dateTime empty and sets no rawText, so nothing is logged.
    parse.dateTime = carriedDateTime(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
    return parse;
}

} // namespace exif

ExifService::Extraction ExifService::read(const QString &path)
{
    Extraction out;
    auto info = [&](const QString &message) {
        out.logLines.append(LogRecord{LogLevel::Info, kTag, message, std::nullopt, std::nullopt});
    };
    // A bad date only adds a warning line, so it does not cost the photo its position.
    auto readTime = [&](const ExifTagMap &tags) {
        exif::DateParse parse = exif::parseDateTime(tags);
        if (parse.rawText)
            out.logLines.append(LogRecord{LogLevel::Warning, kTag,
                                          QStringLiteral("Failed to parse EXIF date: ") + *parse.rawText,
                                          parse.errorMessage, std::nullopt});
        return parse.dateTime;
    };
    try {
        // The file is mapped, not read: the tag reader touches only the blocks it parses, so a
        // large photo costs its metadata, not its size.
        media::SourceFile file(path);
        const uchar *data = file.map();
        // fromRawData does not copy, so `bytes` points into the mapping. `file` is declared first
        // and therefore outlives it.
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(file.size()));
        const ExifTagMap tags = exif::readTags(bytes);
        if (tags.isEmpty() || !tags.contains(QString::fromLatin1(kLatitude))) {
            info(QStringLiteral("No GPS data in ") + path);
            out.result.dateTime = readTime(tags);
            return out;
        }
        const auto lat = tags.constFind(QString::fromLatin1(kLatitude));
        const auto latRef = tags.constFind(QString::fromLatin1(kLatitudeRef));
        const auto lon = tags.constFind(QString::fromLatin1(kLongitude));
        const auto lonRef = tags.constFind(QString::fromLatin1(kLongitudeRef));
        // Latitude without the rest of the position is treated as no position: the time is still
        // returned, but unlike the case above no line is logged.
        if (latRef == tags.cend() || lon == tags.cend() || lonRef == tags.cend()) {
            out.result.dateTime = readTime(tags);
            return out;
        }
        const double latitude = exif::convertToDecimalDegrees(*lat, latRef->printable);
        const double longitude = exif::convertToDecimalDegrees(*lon, lonRef->printable);
        const auto dateTime = readTime(tags);
        info(QStringLiteral("Extracted GPS: ") + shortestDecimal(latitude) + QLatin1Char(',') +
             shortestDecimal(longitude));
        // Set in one step at the end, so a coordinate that fails to convert leaves the result
        // without position or time.
        out.result = ExifResult{latitude, longitude, dateTime};
    } catch (...) {
        // Storing the exception lets it travel from the worker thread to finish(). Log lines
        // gathered before the failure are kept.
        out.failure = std::current_exception();
    }
    return out;
}

// Writes the log lines before rethrowing, so a failed read still shows what it had found. The two
// branches are enough because read() creates only Info and Warning lines.
ExifResult ExifService::finish(const Extraction &extraction)
{
    for (const LogRecord &line : extraction.logLines) {
        if (line.level == LogLevel::Info)
            Log::info(line.tag, line.message);
        else
            Log::warn(line.tag, line.message, line.error);
    }
    if (extraction.failure)
        std::rethrow_exception(extraction.failure);
    return extraction.result;
}

// Does everything on the calling thread and blocks until the file has been read.
ExifResult ExifService::extract(const QString &path)
{
    return finish(read(path));
}

// `path` is taken by value so the coroutine owns its copy across the wait. finish() runs after the
// co_await, so logging and any exception reach the awaiting side and not the worker.
QCoro::Task<ExifResult> ExifService::extractAll(QString path)
{
    // The future is a named local: GCC 12 destroys some temporaries of a co_await operand twice.
    QFuture<Extraction> reading = QtConcurrent::run(&ExifService::read, path);
    const Extraction extraction = co_await reading;
    co_return finish(extraction);
}

#pragma GCC diagnostic pop
