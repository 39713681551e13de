// GeoJSON (RFC 7946): a FeatureCollection of Point features in [longitude, latitude] order. A catch
// without a usable position is a Feature with a null geometry, as RFC 7946 allows.
#include "export/export_text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace exporttext {
namespace {

using Json = nlohmann::ordered_json;

// An absent text becomes JSON null instead of a missing key, so every feature carries the same set
// of properties.
Json text(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

// JSON has no notation for NaN or infinity, so such a value is written as null, like an absent
// one.
Json real(const std::optional<double> &value)
{
    return value && std::isfinite(*value) ? Json(*value) : Json(nullptr);
}

// The JSON type keeps insertion order, so the order of the assignments below is the order of the
// keys in the output. Without a trip the weather keys are still written, as null.
Json properties(const ExportRecord &r)
{
    const Catch &c = r.catchRecord;
    const std::optional<FishingTrip> &t = r.trip;
    Json p = Json::object();
    p["id"] = c.id.toStdString();
    p["title"] = c.title.toStdString();
    p["species"] = text(c.species);
    p["description"] = text(c.description);
    p["weightGrams"] = real(c.weightGrams);
    p["lengthMm"] = real(c.lengthMm);
    p["method"] = text(c.method);
    p["bait"] = text(c.bait);
    p["rig"] = text(c.rig);
    p["date"] = c.date.toLocal().toIso8601().toStdString(); // local wall-clock time
    p["time"] = utcTimestamp(c.date).toStdString();          // the same instant in UTC
    p["venue"] = text(r.venue());
    p["temperatureHighCelsius"] = real(t ? t->temperatureHighCelsius : std::nullopt);
    p["temperatureLowCelsius"] = real(t ? t->temperatureLowCelsius : std::nullopt);
    p["weatherCode"] = t && t->weatherCode ? Json(*t->weatherCode) : Json(nullptr);
    p["conditions"] = text(t ? t->conditions : std::nullopt);
    p["windSpeedKmh"] = real(t ? t->windSpeedKmh : std::nullopt);
    p["windDirectionDegrees"] = real(t ? t->windDirectionDegrees : std::nullopt);
    p["pressureHpa"] = real(t ? t->pressureHpa : std::nullopt);
    p["humidityPercent"] = real(t ? t->humidityPercent : std::nullopt);
    p["precipitationMm"] = real(t ? t->precipitationMm : std::nullopt);
    // Starting from an explicit array makes a catch without photos yield [] and not null.
    Json photos = Json::array();
    for (const QString &path : c.imagePaths)
        photos.push_back(path.toStdString());
    p["photos"] = std::move(photos);
    return p;
}

} // namespace

// The collection's frame is written by hand and only one feature at a time is built as a JSON
// object, so memory use does not grow with a tree of the whole journal.
ExportResult writeGeoJson(Sink &out, const QList<ExportRecord> &records, const ExportOptions &options)
{
    Progress progress(options, records.size());
    ExportResult result;
    out << "{\"type\":\"FeatureCollection\",\"features\":[";
    QByteArray feature;
    for (const ExportRecord &r : records) {
        feature.clear();
        // Every record raises `exported`, with or without a position, so it is 0 only for the
        // first feature. The comma therefore goes before each later one and none trails at the
        // end.
        if (result.exported > 0)
            feature += ',';
        feature += "\n{\"type\":\"Feature\",\"geometry\":";
        if (r.hasPosition()) {
            // The coordinates are appended as text because a JSON number would lose the fixed 7
            // decimals: -8.0000000 would come out as -8.0.
            feature += "{\"type\":\"Point\",\"coordinates\":[" + coordinate(r.catchRecord.longitude) + ',' +
                       coordinate(r.catchRecord.latitude) + "]}";
        } else {
            feature += "null";
        }
        // Invalid UTF-8 cannot come from a QString; replace rather than throw all the same.
        feature += ",\"properties\":" +
                   QByteArray::fromStdString(properties(r).dump(-1, ' ', false, Json::error_handler_t::replace)) +
                   '}';
        out << feature;
        ++result.exported;
        if (!progress.step(result.exported)) {
            // Stopping here leaves the array and the object unclosed, so a cancelled result must
            // not be used as a document.
            result.cancelled = true;
            return result;
        }
    }
    out << "\n]}\n";
    // The last callback can still cancel, even though the closing brackets have been written by
    // then.
    result.cancelled = !progress.finish(result.exported);
    return result;
}

} // namespace exporttext
