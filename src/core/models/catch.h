#pragma once
// Catch: one caught fish, with its photos and position. A catch belongs to the trip of its local
// day; it stores no trip identifier.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

#include "utils/dates.h"

struct Catch {
    QString id; // empty until the journal service assigns a UUID on first save
    QString title;
    std::optional<QString> species;
    std::optional<QString> description;
    std::optional<double> weightGrams;
    std::optional<double> lengthMm;
    std::optional<QString> method;
    std::optional<QString> bait;
    std::optional<QString> rig;
    double latitude = 0;
    double longitude = 0;
    QStringList imagePaths; // relative to the library folder, display order
    DateTime date;

    // The first photo; only meaningful when imagePaths is not empty.
    QString imagePath() const { return imagePaths.isEmpty() ? QString() : imagePaths.first(); }
    int photoCount() const { return int(imagePaths.size()); }

    // Throws RecordFormatError when `json` is not a catch object.
    static Catch fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const Catch &) const = default;
};
