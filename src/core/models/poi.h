#pragma once
// Poi: a point of interest pinned at a venue (a parking place, a boat ramp, ...). Listed per
// venue by `venueName`.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

#include "utils/dates.h"

struct Poi {
    QString id;
    QString venueName;
    QString type; // a POI type key (poi_type.h) or a custom tag text
    std::optional<QString> label;
    QStringList tags;
    double latitude = 0;
    double longitude = 0;
    DateTime createdAt;

    // Throws RecordFormatError when `json` is not a point-of-interest object.
    static Poi fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const Poi &) const = default;
};
