#pragma once
// PendingPhoto: a photo copied into the library that has no position yet.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

#include "utils/dates.h"

struct PendingPhoto {
    QString id;
    QString imagePath; // relative to the library folder
    std::optional<DateTime> date; // capture time, when known

    // Throws RecordFormatError when `json` is not a pending-photo object.
    static PendingPhoto fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const PendingPhoto &) const = default;
};
