#pragma once
// FishingTrip: one day of fishing, with the day's position and weather. Trips are found by their
// local day (normalizeDate of `date`), never by id.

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

    // Throws RecordFormatError when `json` is not a trip object.
    static FishingTrip fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const FishingTrip &) const = default;
};
