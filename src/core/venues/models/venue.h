#pragma once
// Venue records: a named body of water with a centre, an optional outline, its region, country and
// species, and for catalogue venues who published it, when and in which version. Also the package
// in which the service delivers a venue with its points of interest, and every JSON form a venue
// travels in (legacy local files, popular-venue objects, package objects).

#include "utils/dates.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <stdexcept>

// A member of a venue JSON object that is missing, of the wrong JSON type, or cannot be parsed.
class VenueFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A venue the service sent with values the venue store does not hold: a position off the globe, a
// country code that is not two characters long, an id that is not a single path segment. The
// record is refused; the rest of the answer is kept.
class VenueRangeError : public VenueFormatError {
public:
    using VenueFormatError::VenueFormatError;
};

enum class VenueType { lake = 0, river = 1, reservoir = 2, canal = 3, estuary = 4 };
enum class VenueVisibility { personal = 0, shared = 1 };

inline constexpr std::array<VenueType, 5> kAllVenueTypes{VenueType::lake, VenueType::river, VenueType::reservoir,
                                                        VenueType::canal, VenueType::estuary};

// Value name as stored and transmitted ("lake", "river", ...).
QString venueTypeName(VenueType type);
// Exact, case-sensitive match of a value name; throws std::invalid_argument for any other text.
VenueType venueTypeFromName(const QString &name);
QString venueTypeLabel(VenueType type); // "Lake", "River", "Reservoir", "Canal", "Estuary"
QString venueTypeIcon(VenueType type);  // Material icon ligature
QString venueTypeColor(VenueType type); // Material colour name ("deep orange", ...)
QString venueTypeColorHex(VenueType type); // the Material 500 shade of that colour, "#RRGGBB"
bool isAreaVenueType(VenueType type);

QString venueVisibilityName(VenueVisibility visibility);
VenueVisibility venueVisibilityFromName(const QString &name); // throws std::invalid_argument

// One outline point: element 0 latitude, element 1 longitude.
using BoundaryPoint = std::array<double, 2>;
using BoundaryPoints = QList<BoundaryPoint>;

struct Venue {
    QString id;
    QString name;
    VenueType type = VenueType::lake;
    QString region;
    QString country;
    double latitude = 0;
    double longitude = 0;
    QString description;
    QStringList fishSpecies;
    std::optional<BoundaryPoints> boundaryPoints;
    bool hidden = false;
    VenueVisibility visibility = VenueVisibility::personal;
    std::optional<QString> publishedBy;
    std::optional<DateTime> publishedAt;
    std::optional<qint64> publishedVersion;
    bool isDownloaded = false;
    QStringList imagePaths;
    qint64 ranking = 0;

    // A venue with a fresh random id (UUID v4) and the required fields.
    static Venue create(QString name, VenueType type, QString region, QString country, double latitude,
                        double longitude, QString description, QStringList fishSpecies, VenueVisibility visibility,
                        bool isDownloaded, QStringList imagePaths);

    bool isAreaType() const { return isAreaVenueType(type); }

    // Copy with changes: only these four fields may change on an existing venue.
    Venue copyWith(std::optional<bool> hidden = std::nullopt, std::optional<QStringList> imagePaths = std::nullopt,
                   std::optional<bool> isDownloaded = std::nullopt,
                   std::optional<VenueVisibility> visibility = std::nullopt) const;

    // Local JSON form (the legacy per-venue files).
    static Venue fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

// A new random UUID (version 4), canonical 36-character lower-case form.
QString newVenueId();

struct PoiData {
    QString type;
    std::optional<QString> label;
    QStringList tags;
    double latitude = 0;
    double longitude = 0;

    static PoiData fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const PoiData &) const = default;
};

struct VenuePackage {
    Venue venue;
    QList<PoiData> pois;

    nlohmann::ordered_json toJson() const;
};

struct IdAndVersion {
    QString id;
    std::optional<qint64> version;
    bool operator==(const IdAndVersion &) const = default;
};

// The service's venue objects. The popular-venues form lower-cases and defaults the type, reads
// "ranking", ignores an unparseable "publishedAt", falls back to the asked-for country and marks the
// venue downloaded; the package form does none of these and falls back to "IE".
Venue venueFromServerJson(const nlohmann::ordered_json &json, const QString &fallbackCountryCode);
VenuePackage venuePackageFromServerJson(const nlohmann::ordered_json &json);

// The store's range rules for what the service sends (throw VenueRangeError): latitudes within
// [-90, 90] and longitudes within [-180, 180] for the centre, every outline point and every point of
// interest; a two-character country; an id of at most 128 characters that is one path segment (no
// "/", "\\", control characters, "." or ".."). The popular form may carry an empty id.
void checkServiceVenueRanges(const Venue &venue);
void checkServicePackageRanges(const VenuePackage &package);

// Local-form date-time text: date, "T", time with milliseconds, "Z" when UTC. Years outside
// 0000-9999 are written in the expanded form ("+010000", "-000044") that the readers accept.
QString venueDateText(const DateTime &dt);

// Compact JSON text of the list columns and back (shared with the venue database).
std::string encodeStringList(const QStringList &list);
std::string encodeBoundaryPoints(const BoundaryPoints &points);
QStringList decodeStringList(const std::string &text);       // throws VenueFormatError
BoundaryPoints decodeBoundaryPoints(const std::string &text); // throws VenueFormatError
