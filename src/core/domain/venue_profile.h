#pragma once
// The venue profile's rules: the map's first view, the texts of its detail section, and the
// records a placed pin or a catalogue update make.

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include "models/poi.h"
#include "venues/models/venue.h"

// Screens hand a venue to the profile page inside a QVariant.
Q_DECLARE_METATYPE(Venue)

struct VenueCamera {
    double latitude = 0;
    double longitude = 0;
    double zoom = 13;
    bool operator==(const VenueCamera &) const = default;
};

// An outline counts when it has at least 3 points.
bool venueHasOutline(const Venue &venue);

// Without an outline: the venue's centre at zoom 13. With one: the middle of the outline's box
// (the centre is not included), zoom log2(360 / the larger extent in degrees) clamped to 1..18;
// an extent of 0 keeps zoom 13.
VenueCamera venueProfileCamera(const Venue &venue);

// "Lake · Clare"
QString venueProfileSubtitle(const Venue &venue);

// The badge of a shared venue: "Published" once downloaded, "Pending review" otherwise; "" for
// a personal venue.
QString venueBadgeText(const Venue &venue);

// The text under "Catches Nearby" when the filtered list is empty.
QString venueCatchesEmptyText(bool catchFilterSet, bool venueHasCatches);

// Tags of a new pin that are neither built-in type keys nor saved custom tags, in order, once each.
QStringList newCustomTags(const QStringList &tags, const QStringList &customTags);

// A new pin of `venueName` (no id yet). A blank label counts as none.
Poi newVenuePin(const QString &venueName, const QString &type, const QString &label, const QStringList &tags,
                double latitude, double longitude, const DateTime &createdAt);

// The Material 500 shade ("#RRGGBB") of a point-of-interest type's colour name.
QString poiColorHex(const QString &materialName);

// The tags chosen in the pin tag sheet after a chip of `tag` was tapped: added at the end when
// absent, removed when present.
QStringList toggledPinTag(const QStringList &selected, const QString &tag);

// The custom tag chips of the pin tag sheet: the saved ones in order, then the one last added in
// the sheet when it is not among them.
QStringList pinSheetCustomTags(const QStringList &saved, const QString &lastAdded);
