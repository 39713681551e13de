// JSON form: keys in field order, every key written, absent values as null.
#include "models/fishing_trip.h"

#include "models/json_fields.h"

using namespace jsonfields;

// Only id, date and position are read without an optional, and of these a missing id is still
// accepted as empty. The weather values and the venue name may each be missing or null, but a
// value of the wrong type throws instead of being dropped.
FishingTrip FishingTrip::fromJson(const Json &j)
{
    requireObject(j, "FishingTrip");
    FishingTrip t;
    t.id = idField(j);
    t.date = requiredDate(j, "date");
    t.latitude = requiredReal(j, "latitude");
    t.longitude = requiredReal(j, "longitude");
    t.temperatureHighCelsius = optionalReal(j, "temperatureHighCelsius");
    t.temperatureLowCelsius = optionalReal(j, "temperatureLowCelsius");
    // Stricter than the reals around it: 3 is accepted, 3.0 throws.
    t.weatherCode = optionalInt(j, "weatherCode");
    t.conditions = optionalString(j, "conditions");
    t.windSpeedKmh = optionalReal(j, "windSpeedKmh");
    t.windDirectionDegrees = optionalReal(j, "windDirectionDegrees");
    t.pressureHpa = optionalReal(j, "pressureHpa");
    t.humidityPercent = optionalReal(j, "humidityPercent");
    t.precipitationMm = optionalReal(j, "precipitationMm");
    t.venueName = optionalString(j, "venueName");
    return t;
}

// venueSetByHand, venueMatchedFrom and weatherRetryDue are not written, so a trip read back has
// their defaults and compares unequal to one where they were set.
Json FishingTrip::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonfields::toJson(id);
    j["date"] = jsonfields::toJson(date);
    // A bare double goes straight into the JSON value; the jsonfields writers cover optionals,
    // text, lists and dates.
    j["latitude"] = latitude;
    j["longitude"] = longitude;
    j["temperatureHighCelsius"] = jsonfields::toJson(temperatureHighCelsius);
    j["temperatureLowCelsius"] = jsonfields::toJson(temperatureLowCelsius);
    j["weatherCode"] = jsonfields::toJson(weatherCode);
    j["conditions"] = jsonfields::toJson(conditions);
    j["windSpeedKmh"] = jsonfields::toJson(windSpeedKmh);
    j["windDirectionDegrees"] = jsonfields::toJson(windDirectionDegrees);
    j["pressureHpa"] = jsonfields::toJson(pressureHpa);
    j["humidityPercent"] = jsonfields::toJson(humidityPercent);
    j["precipitationMm"] = jsonfields::toJson(precipitationMm);
    j["venueName"] = jsonfields::toJson(venueName);
    return j;
}
