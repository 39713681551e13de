#pragma once
// The location picker's rules: reading typed coordinates with their error texts, the venue search
// by name, and where the camera goes for a chosen venue.

#include <QList>
#include <QString>

#include <optional>

#include "utils/geo_position.h"
#include "venues/models/venue.h"

struct ManualCoordinates {
    QString latitudeError;  // "" when the latitude is valid
    QString longitudeError; // "" when the longitude is valid
    std::optional<GeoPosition> position; // present when both are valid
};
// Trimmed decimal texts; the bounds ±90 and ±180 themselves are valid.
ManualCoordinates readManualCoordinates(const QString &latitude, const QString &longitude);

// The venues whose lower-case name contains the lower-cased `text`, in order; all for "".
QList<Venue> venuesMatchingName(const QList<Venue> &venues, const QString &text);

// The picker draws a venue's outline when it has more than two points.
bool pickerDrawsBoundary(const Venue &venue);

// Where the camera goes for a chosen venue: its outline fitted (24 units of padding) when it has at
// least three points, otherwise its position at zoom 13.
struct PickerCamera {
    QList<GeoPosition> fit; // empty: move to `centre` at `zoom`
    GeoPosition centre;
    double zoom = 13;
    double padding = 24;
};
PickerCamera pickerCameraForVenue(const Venue &venue);
