#pragma once
// FishingTrip: one day of fishing, with the day's position and weather. Trips are found by their
// local day (normalizeDate of `date`), never by id. The JSON form (legacy import, dumps) carries
// the record's fields up to `venueName`; the venue and weather bookkeeping lives in the journal only.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

#include "utils/dates.h"

struct FishingTrip {
    QString id;
    DateTime date;
    double latitude = 0;
    double longitude = 0;
    std::optional<double> temperatureHighCelsius;
    std::optional<double> temperatureLowCelsius;
    std::optional<int> weatherCode;
    std::optional<QString> conditions;
    std::optional<double> windSpeedKmh;
    std::optional<double> windDirectionDegrees;
    std::optional<double> pressureHpa;
    std::optional<double> humidityPercent;
    std::optional<double> precipitationMm;
    std::optional<QString> venueName;
    // The user set or cleared the venue: the journal never fills it in from the catches.
    bool venueSetByHand = false;
    // The venue was found from this many catches of the day (until the user changes it).
    std::optional<int> venueMatchedFrom;
    // The last weather request failed for want of the network: it is asked again at the next start.
    bool weatherRetryDue = false;

    // Throws RecordFormatError when `json` is not a trip object.
    static FishingTrip fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const FishingTrip &) const = default;
};
