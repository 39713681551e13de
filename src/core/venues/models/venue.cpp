/*
 * Converts venues, their points of interest and their packages to and from JSON, and holds the
 * fixed name, label, icon and colours of the venue types. The readers share small helpers that
 * treat an absent member and a null alike and throw VenueFormatError for a value of the wrong
 * kind; an unknown type or visibility name throws std::invalid_argument instead. The readers take
 * any number as a coordinate, so data from the service needs the separate range checks at the end.
 * The encode and decode functions handle lists and outlines as JSON text on their own.
 */
#include "venues/models/venue.h"

#include <QUuid>

#include <cmath>
#include <limits>

using ojson = nlohmann::ordered_json;

namespace {

struct TypeInfo {
    VenueType type;
    const char *name;
    const char *label;
    bool area;
    const char *icon;
    const char *color;
    const char *colorHex;
};

// info() uses the enum value as the index, so the rows must stand in the enum's order, counted
// from 0. A misplaced row would give a type another type's name, and that name is what toJson
// writes.
constexpr TypeInfo kTypes[] = {
    {VenueType::lake, "lake", "Lake", true, "water", "deep orange", "#FF5722"},
    {VenueType::river, "river", "River", false, "waves", "purple", "#9C27B0"},
    {VenueType::reservoir, "reservoir", "Reservoir", true, "water_drop", "indigo", "#3F51B5"},
    {VenueType::canal, "canal", "Canal", false, "straighten", "brown", "#795548"},
    {VenueType::estuary, "estuary", "Estuary", true, "sailing", "red", "#F44336"},
};

const TypeInfo &info(VenueType type)
{
    return kTypes[static_cast<int>(type)];
}

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

// Builds texts such as: Venue member "name" is missing. Being noreturn, it lets the callers'
// checks end here without a value to return.
[[noreturn]] void fail(const char *key, const char *what)
{
    throw VenueFormatError(std::string("Venue member \"") + key + "\" " + what);
}

// The pointer refers into `json`, so it is valid only while that document lives unchanged. Null
// stands for both an absent member and an explicit JSON null.
const ojson *member(const ojson &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return &*it;
}

// find() on an array or a number finds nothing, so without this check such a document would be
// reported as an object that lacks a member.
void requireObject(const ojson &json)
{
    if (!json.is_object())
        throw VenueFormatError("Venue JSON is not an object");
}

// The member `key` converted by `read`, or nothing when it is absent or null.
template <typename Read>
auto optMember(const ojson &json, const char *key, Read read) -> std::optional<decltype(read(json))>
{
    const ojson *v = member(json, key);
    if (!v)
        return std::nullopt;
    return read(*v);
}

// The member's value, or the "is missing" error.
template <typename T>
T required(std::optional<T> value, const char *key)
{
    if (!value)
        fail(key, "is missing");
    return *std::move(value);
}

// A wrong kind is an error, not an absence: "region": null gives nothing, while "region": 5
// throws. The other opt helpers below keep the same rule, except for a lenient optDate.
std::optional<QString> optString(const ojson &json, const char *key)
{
    return optMember(json, key, [key](const ojson &v) {
        if (!v.is_string())
            fail(key, "is not a string");
        return qs(v.get<std::string>());
    });
}

QString requireString(const ojson &json, const char *key)
{
    return required(optString(json, key), key);
}

std::optional<double> optNumber(const ojson &json, const char *key)
{
    return optMember(json, key, [key](const ojson &v) {
        // Whole numbers pass too, so a latitude written as 53 reads as 53.0.
        if (!v.is_number())
            fail(key, "is not a number");
        return v.get<double>();
    });
}

double requireNumber(const ojson &json, const char *key)
{
    return required(optNumber(json, key), key);
}

std::optional<qint64> optInteger(const ojson &json, const char *key)
{
    return optMember(json, key, [key](const ojson &v) -> qint64 {
        // The parser stores non-negative whole numbers as unsigned 64-bit, which reaches beyond
        // qint64. 9223372036854775807 is accepted and 9223372036854775808 is refused here rather
        // than wrapping to a negative value. Negative numbers take the branch below, where 3.0 is
        // refused because it is held as a floating-point value.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
                fail(key, "is out of range");
            return static_cast<qint64>(u);
        }
        if (!v.is_number_integer())
            fail(key, "is not an integer");
        return v.get<std::int64_t>();
    });
}

std::optional<bool> optBool(const ojson &json, const char *key)
{
    return optMember(json, key, [key](const ojson &v) {
        if (!v.is_boolean())
            fail(key, "is not a boolean");
        return v.get<bool>();
    });
}

// One element of the wrong kind refuses the whole list; nothing is dropped silently.
QStringList stringArray(const ojson &v, const char *key)
{
    if (!v.is_array())
        fail(key, "is not an array");
    QStringList out;
    out.reserve(qsizetype(v.size()));
    for (const auto &e : v) {
        if (!e.is_string())
            fail(key, "holds an element that is not a string");
        out.append(qs(e.get<std::string>()));
    }
    return out;
}

std::optional<QStringList> optStringArray(const ojson &json, const char *key)
{
    return optMember(json, key, [key](const ojson &v) { return stringArray(v, key); });
}

QStringList requireStringArray(const ojson &json, const char *key)
{
    return required(optStringArray(json, key), key);
}

BoundaryPoints boundaryFromJson(const ojson &v, const char *key)
{
    if (!v.is_array())
        fail(key, "is not an array");
    // An empty array gives an outline with no points, which optBoundary's callers can still tell
    // from having no outline at all.
    BoundaryPoints points;
    points.reserve(qsizetype(v.size()));
    for (const auto &p : v) {
        if (!p.is_array())
            fail(key, "holds a point that is not an array");
        // A point is exactly [latitude, longitude]; anything else would be read out of bounds later.
        if (p.size() != 2)
            fail(key, "holds a point that is not two numbers");
        if (!p[0].is_number() || !p[1].is_number())
            fail(key, "holds a coordinate that is not a number");
        points.append({p[0].get<double>(), p[1].get<double>()});
    }
    return points;
}

std::optional<BoundaryPoints> optBoundary(const ojson &json, const char *key)
{
    return optMember(json, key, [key](const ojson &v) { return boundaryFromJson(v, key); });
}

ojson boundaryToJson(const BoundaryPoints &points)
{
    ojson arr = ojson::array();
    for (const auto &p : points)
        arr.push_back(ojson::array({p[0], p[1]}));
    return arr;
}

ojson stringsToJson(const QStringList &list)
{
    // Starting from an explicit array makes an empty list come out as "[]"; a default-constructed
    // value would come out as "null", which stringArray refuses.
    ojson arr = ojson::array();
    for (const auto &s : list)
        arr.push_back(s.toStdString());
    return arr;
}

// "publishedAt": strict parses fail on bad text; lenient ones give none.
std::optional<DateTime> optDate(const ojson &json, const char *key, bool lenient)
{
    const ojson *v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string()) {
        if (lenient)
            return std::nullopt;
        fail(key, "is not a string");
    }
    auto parsed = DateTime::parse(qs(v->get<std::string>()));
    if (!parsed && !lenient)
        throw VenueFormatError("Invalid date format for \"" + std::string(key) + "\": " + v->get<std::string>());
    return parsed;
}

// Drops the fraction towards zero: 4.7 gives 4 and -4.7 gives -4. Casting a double that qint64
// cannot hold is undefined, so the ends are clamped first; the threshold lies slightly inside the
// real limit of about 9.223e18, so 9.2e18 already becomes the maximum.
qint64 truncateRanking(double value)
{
    const double t = std::trunc(value);
    if (t >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (t <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
}

// "countryCode" wins over "country", and the fallback applies when both are absent or null. An
// empty string counts as present and is returned as it is.
QString countryFrom(const ojson &json, const QString &fallback)
{
    if (auto c = optString(json, "countryCode"))
        return *c;
    if (auto c = optString(json, "country"))
        return *c;
    return fallback;
}

} // namespace

QString venueTypeName(VenueType type)
{
    return QString::fromLatin1(info(type).name);
}

// The match is exact, including case: "lake" is found and "Lake" throws. A caller with text in
// mixed case has to lower it first, as venueFromServerJson does.
VenueType venueTypeFromName(const QString &name)
{
    for (const auto &t : kTypes)
        if (name == QLatin1String(t.name))
            return t.type;
    throw std::invalid_argument("No VenueType named \"" + name.toStdString() + "\"");
}

QString venueTypeLabel(VenueType type)
{
    return QString::fromLatin1(info(type).label);
}

QString venueTypeIcon(VenueType type)
{
    return QString::fromLatin1(info(type).icon);
}

QString venueTypeColor(VenueType type)
{
    return QString::fromLatin1(info(type).color);
}

QString venueTypeColorHex(VenueType type)
{
    return QString::fromLatin1(info(type).colorHex);
}

bool isAreaVenueType(VenueType type)
{
    return info(type).area;
}

QString venueVisibilityName(VenueVisibility visibility)
{
    return visibility == VenueVisibility::personal ? QStringLiteral("personal") : QStringLiteral("shared");
}

VenueVisibility venueVisibilityFromName(const QString &name)
{
    if (name == QLatin1String("personal"))
        return VenueVisibility::personal;
    if (name == QLatin1String("shared"))
        return VenueVisibility::shared;
    throw std::invalid_argument("No VenueVisibility named \"" + name.toStdString() + "\"");
}

QString newVenueId()
{
    // The result is 36 characters of hexadecimal digits and hyphens, which fits the id rule in
    // checkServiceVenueRanges.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Gives, for example, "2024-03-05T07:08:09.000Z"; without the "Z" when the time is not UTC. A year
// outside 0 to 9999 gets a sign and at least six digits, so 12024 is written "+012024" and -5 is
// written "-000005".
QString venueDateText(const DateTime &dt)
{
    // QDate::toString(Qt::ISODate) gives "" outside years 0-9999; such a date must still read back.
    const QDate date = dt.date();
    const int year = date.year();
    const QString yearText = year >= 0 && year <= 9999
        ? QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'))
        : (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QStringLiteral("%1").arg(qAbs(year), 6, 10, QLatin1Char('0'));
    return yearText + QStringLiteral("-%1-%2T").arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0')) +
           dt.time().toString(QStringLiteral("HH:mm:ss.zzz")) + (dt.isUtc() ? QStringLiteral("Z") : QString());
}

// The new venue gets a fresh id. Outline, hidden flag, publication details and ranking keep the
// defaults of Venue, and nothing is checked here.
Venue Venue::create(QString name, VenueType type, QString region, QString country, double latitude,
                    double longitude, QString description, QStringList fishSpecies, VenueVisibility visibility,
                    bool isDownloaded, QStringList imagePaths)
{
    Venue v;
    v.id = newVenueId();
    v.name = std::move(name);
    v.type = type;
    v.region = std::move(region);
    v.country = std::move(country);
    v.latitude = latitude;
    v.longitude = longitude;
    v.description = std::move(description);
    v.fishSpecies = std::move(fishSpecies);
    v.visibility = visibility;
    v.isDownloaded = isDownloaded;
    v.imagePaths = std::move(imagePaths);
    return v;
}

// An argument left empty keeps the current value, while one that holds a value replaces it, even
// with false or an empty image list. The id is kept, so the copy stands for the same venue.
Venue Venue::copyWith(std::optional<bool> hidden_, std::optional<QStringList> imagePaths_,
                      std::optional<bool> isDownloaded_, std::optional<VenueVisibility> visibility_) const
{
    Venue v = *this;
    if (hidden_)
        v.hidden = *hidden_;
    if (imagePaths_)
        v.imagePaths = *imagePaths_;
    if (isDownloaded_)
        v.isDownloaded = *isDownloaded_;
    if (visibility_)
        v.visibility = *visibility_;
    return v;
}

// Reads the form toJson writes. Name, type, coordinates and "fishSpecies" must be present; the
// species list may be empty, and toJson writes it even then.
Venue Venue::fromJson(const ojson &json)
{
    requireObject(json);
    Venue v;
    v.id = optString(json, "id").value_or(QString());
    // Only an absent or null id gets a new one, so reading the same text twice gives two different
    // ids. An empty string is kept, and an id that is not a string has already thrown above.
    if (!member(json, "id"))
        v.id = newVenueId();
    v.name = requireString(json, "name");
    v.type = venueTypeFromName(requireString(json, "type"));
    // "county" is consulted only when "region" is absent or null; an empty "region" is kept.
    if (auto r = optString(json, "region"))
        v.region = *r;
    else
        v.region = optString(json, "county").value_or(QString());
    v.country = countryFrom(json, QStringLiteral("IE"));
    v.latitude = requireNumber(json, "latitude");
    v.longitude = requireNumber(json, "longitude");
    v.description = optString(json, "description").value_or(QString());
    v.fishSpecies = requireStringArray(json, "fishSpecies");
    v.boundaryPoints = optBoundary(json, "boundaryPoints");
    v.hidden = optBool(json, "hidden").value_or(false);
    if (auto vis = optString(json, "visibility"))
        v.visibility = venueVisibilityFromName(*vis);
    else
        v.visibility = VenueVisibility::personal;
    v.publishedBy = optString(json, "publishedBy");
    v.publishedAt = optDate(json, "publishedAt", false);
    v.publishedVersion = optInteger(json, "publishedVersion");
    v.isDownloaded = optBool(json, "isDownloaded").value_or(false);
    v.imagePaths = optStringArray(json, "imagePaths").value_or(QStringList());
    // Read as a number and then cut, so a ranking of 4.7 loads as 4. venueFromServerJson reads it
    // as an integer and would throw for the same value.
    v.ranking = truncateRanking(optNumber(json, "ranking").value_or(0));
    return v;
}

// Members are left out where fromJson's default gives the same value back: hidden and isDownloaded
// when false, imagePaths when empty. A new optional member needs the same match between the two
// methods. The ordered JSON type keeps insertion order, so the order of these assignments is the
// order in the text.
ojson Venue::toJson() const
{
    ojson j = ojson::object();
    j["id"] = id.toStdString();
    j["name"] = name.toStdString();
    j["type"] = venueTypeName(type).toStdString();
    j["region"] = region.toStdString();
    j["country"] = country.toStdString();
    j["latitude"] = latitude;
    j["longitude"] = longitude;
    j["description"] = description.toStdString();
    j["fishSpecies"] = stringsToJson(fishSpecies);
    // Tests for presence, not for points: an empty outline is written as [] and reads back as an
    // empty outline.
    if (boundaryPoints)
        j["boundaryPoints"] = boundaryToJson(*boundaryPoints);
    if (hidden)
        j["hidden"] = true;
    j["visibility"] = venueVisibilityName(visibility).toStdString();
    if (publishedBy)
        j["publishedBy"] = publishedBy->toStdString();
    if (publishedAt)
        j["publishedAt"] = venueDateText(*publishedAt).toStdString();
    if (publishedVersion)
        j["publishedVersion"] = *publishedVersion;
    if (isDownloaded)
        j["isDownloaded"] = true;
    if (!imagePaths.isEmpty())
        j["imagePaths"] = stringsToJson(imagePaths);
    j["ranking"] = ranking;
    return j;
}

// Type, tags and coordinates are required, though the tags may be an empty array; the label alone
// is optional.
PoiData PoiData::fromJson(const ojson &json)
{
    if (!json.is_object())
        throw VenueFormatError("Point of interest JSON is not an object");
    PoiData p;
    p.type = requireString(json, "type");
    p.label = optString(json, "label");
    p.tags = requireStringArray(json, "tags");
    p.latitude = requireNumber(json, "latitude");
    p.longitude = requireNumber(json, "longitude");
    return p;
}

ojson PoiData::toJson() const
{
    ojson j = ojson::object();
    j["type"] = type.toStdString();
    if (label)
        j["label"] = label->toStdString();
    j["tags"] = stringsToJson(tags);
    j["latitude"] = latitude;
    j["longitude"] = longitude;
    return j;
}

// The venue is nested under "venue" with the member names of Venue::toJson, whereas
// venuePackageFromServerJson reads the venue's members from the top level. "pois" is written even
// when empty.
ojson VenuePackage::toJson() const
{
    ojson j = ojson::object();
    j["venue"] = venue.toJson();
    ojson arr = ojson::array();
    for (const auto &p : pois)
        arr.push_back(p.toJson());
    j["pois"] = std::move(arr);
    return j;
}

// The forgiving server reader: a missing id stays empty, a missing type becomes lake, the type's
// case is ignored and an unreadable date is dropped. Name and coordinates are still required, and
// apart from the date a member of the wrong kind still throws.
Venue venueFromServerJson(const ojson &json, const QString &fallbackCountryCode)
{
    requireObject(json);
    Venue v;
    v.id = optString(json, "id").value_or(QString());
    v.name = requireString(json, "name");
    if (auto t = optString(json, "type"))
        v.type = venueTypeFromName(t->toLower());
    else
        v.type = VenueType::lake;
    v.region = optString(json, "region").value_or(QString());
    v.country = countryFrom(json, fallbackCountryCode);
    v.latitude = requireNumber(json, "latitude");
    v.longitude = requireNumber(json, "longitude");
    v.description = optString(json, "description").value_or(QString());
    v.fishSpecies = optStringArray(json, "fishSpecies").value_or(QStringList());
    v.boundaryPoints = optBoundary(json, "boundaryPoints");
    // The server's names differ from the local ones: "publisherName", "version" and
    // "imageFilenames" fill publishedBy, publishedVersion and imagePaths.
    v.publishedBy = optString(json, "publisherName");
    v.publishedAt = optDate(json, "publishedAt", true);
    v.publishedVersion = optInteger(json, "version");
    v.imagePaths = optStringArray(json, "imageFilenames").value_or(QStringList());
    v.ranking = optInteger(json, "ranking").value_or(0);
    // These three are set here whatever the JSON says; a "hidden" or "visibility" member in it is
    // not read.
    v.hidden = false;
    v.visibility = VenueVisibility::shared;
    v.isDownloaded = true;
    return v;
}

// Stricter than venueFromServerJson: id and type are required, the type must match in exact lower
// case, and a bad date throws. The ranking is not read and stays 0.
VenuePackage venuePackageFromServerJson(const ojson &json)
{
    requireObject(json);
    VenuePackage pkg;
    Venue &v = pkg.venue;
    v.id = requireString(json, "id");
    v.name = requireString(json, "name");
    v.type = venueTypeFromName(requireString(json, "type"));
    v.region = optString(json, "region").value_or(QString());
    v.country = countryFrom(json, QStringLiteral("IE"));
    v.latitude = requireNumber(json, "latitude");
    v.longitude = requireNumber(json, "longitude");
    v.description = optString(json, "description").value_or(QString());
    v.fishSpecies = optStringArray(json, "fishSpecies").value_or(QStringList());
    v.boundaryPoints = optBoundary(json, "boundaryPoints");
    v.publishedBy = optString(json, "publisherName");
    v.publishedAt = optDate(json, "publishedAt", false);
    v.publishedVersion = optInteger(json, "version");
    v.imagePaths = optStringArray(json, "imageFilenames").value_or(QStringList());
    v.ranking = 0;
    v.hidden = false;
    v.visibility = VenueVisibility::shared;
    // Unlike venueFromServerJson, the result is not marked as downloaded; a caller that needs the
    // mark has to set it.
    v.isDownloaded = false;
    // Absent or null "pois" leaves the list empty. One malformed point throws and so refuses the
    // whole package.
    if (const ojson *pois = member(json, "pois")) {
        if (!pois->is_array())
            fail("pois", "is not an array");
        for (const auto &p : *pois)
            pkg.pois.append(PoiData::fromJson(p));
    }
    return pkg;
}

std::string encodeStringList(const QStringList &list)
{
    return stringsToJson(list).dump();
}

std::string encodeBoundaryPoints(const BoundaryPoints &points)
{
    return boundaryToJson(points).dump();
}

QStringList decodeStringList(const std::string &text)
{
    // Skips the parser for the exact text encodeStringList writes for an empty list. Other
    // spellings, such as "[ ]", go through the parser to the same result.
    if (text == "[]")
        return {};
    ojson j;
    try {
        j = ojson::parse(text);
    } catch (const ojson::exception &e) {
        // Not only syntax: a number too large for a double ("[1e999]") is an out_of_range error.
        throw VenueFormatError(std::string("Stored list is not JSON: ") + e.what());
    }
    return stringArray(j, "list");
}

// The text "null" parses but is not an array, so it throws; a venue without an outline must be
// handled before this call.
BoundaryPoints decodeBoundaryPoints(const std::string &text)
{
    ojson j;
    try {
        j = ojson::parse(text);
    } catch (const ojson::exception &e) {
        throw VenueFormatError(std::string("Stored outline is not JSON: ") + e.what());
    }
    return boundaryFromJson(j, "boundaryPoints");
}

namespace {

[[noreturn]] void refuse(const Venue &venue, const QString &what)
{
    // The three-argument arg() fills all places in one pass, so a "%2" inside a venue's name is
    // not itself replaced.
    throw VenueRangeError(QStringLiteral("Venue \"%1\" (id \"%2\"): %3").arg(venue.name, venue.id, what).toStdString());
}

// The ends are included: 90 passes and 90.0001 does not. NaN and infinities fail.
bool latitudeInRange(double value)
{
    return std::isfinite(value) && value >= -90 && value <= 90;
}

bool longitudeInRange(double value)
{
    return std::isfinite(value) && value >= -180 && value <= 180;
}

QString number(double value)
{
    // 17 significant digits tell neighbouring doubles apart. With the default 6, a latitude of
    // 90.00000000000001 would be reported as "90", which looks allowed.
    return QString::number(value, 'g', 17);
}

void checkPosition(const Venue &venue, double latitude, double longitude, const QString &what)
{
    if (!latitudeInRange(latitude))
        refuse(venue, what + QStringLiteral(" latitude must be between -90 and 90, got ") + number(latitude));
    if (!longitudeInRange(longitude))
        refuse(venue, what + QStringLiteral(" longitude must be between -180 and 180, got ") + number(longitude));
}

// Refuses ids that would name a directory or split into several parts: ".." and "a/b" fail, while
// "a.b" passes. An empty id passes too, so a caller that needs one must test for that itself.
bool isPathSegment(const QString &id)
{
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        return false;
    for (const QChar c : id)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

// Throws VenueRangeError at the first broken rule, in the order id, country, centre, outline.
void checkServiceVenueRanges(const Venue &venue)
{
    constexpr qsizetype kMaxIdLength = 128;
    // size() counts UTF-16 units, so a character outside the basic plane counts as two. An id of
    // 128 passes and one of 129 is refused.
    if (venue.id.size() > kMaxIdLength || !isPathSegment(venue.id))
        refuse(venue, QStringLiteral("the id is not a single path segment of at most 128 characters"));
    // The same length that checkVenueCountry demands on writing, where a single bad country would
    // undo the whole upsertMany batch.
    if (venue.country.size() != 2)
        refuse(venue, QStringLiteral("the country code must be 2 characters long, got \"%1\"").arg(venue.country));
    checkPosition(venue, venue.latitude, venue.longitude, QStringLiteral("the centre's"));
    if (venue.boundaryPoints)
        for (const auto &p : *venue.boundaryPoints)
            checkPosition(venue, p[0], p[1], QStringLiteral("an outline point's"));
}

// Adds to the venue check that the id must not be empty, which checkServiceVenueRanges lets
// through, and that the points of interest lie in range. Their errors name the venue, not the
// point.
void checkServicePackageRanges(const VenuePackage &package)
{
    if (package.venue.id.isEmpty())
        refuse(package.venue, QStringLiteral("the id is empty"));
    checkServiceVenueRanges(package.venue);
    for (const auto &poi : package.pois)
        checkPosition(package.venue, poi.latitude, poi.longitude, QStringLiteral("a point of interest's"));
}
