/*
 * Works out what a venue page shows and the values it hands back for saving: map view, texts, pin
 * colour, tag lists and a new pin. The functions keep no changing state and never alter their
 * arguments; each returns a fresh value that the caller has to keep. Only the camera builds on
 * another function here, as it relies on the outline test before it reads the boundary.
 */
#include "domain/venue_profile.h"

#include "models/poi_type.h"

#include <algorithm>
#include <cmath>

bool venueHasOutline(const Venue &venue)
{
    // The null check must come first, because size() is read through boundaryPoints. A true result
    // is also what lets a caller dereference boundaryPoints and call first().
    return venue.boundaryPoints && venue.boundaryPoints->size() >= 3;
}

VenueCamera venueProfileCamera(const Venue &venue)
{
    if (!venueHasOutline(venue))
        return {venue.latitude, venue.longitude, 13};
    const BoundaryPoints &points = *venue.boundaryPoints;
    // The box starts at the first point, not at 0, which would stretch it to the equator and the
    // prime meridian.
    double north = points.first()[0], south = north, east = points.first()[1], west = east;
    for (const BoundaryPoint &p : points) {
        north = std::max(north, p[0]);
        south = std::min(south, p[0]);
        east = std::max(east, p[1]);
        west = std::min(west, p[1]);
    }
    const double span = std::max(north - south, east - west);
    // A span of 0.36 degrees gives log2(1000), about 9.97. The test for span > 0 avoids dividing
    // by zero when all points coincide.
    const double zoom = span > 0 ? std::clamp(std::log2(360.0 / span), 1.0, 18.0) : 13.0;
    return {(north + south) / 2, (east + west) / 2, zoom};
}

QString venueProfileSubtitle(const Venue &venue)
{
    return venueTypeLabel(venue.type) + QStringLiteral(" \u00B7 ") + venue.region;
}

QString venueBadgeText(const Venue &venue)
{
    if (venue.visibility != VenueVisibility::shared)
        return {};
    return venue.isDownloaded ? QStringLiteral("Published") : QStringLiteral("Pending review");
}

QString venueCatchesEmptyText(bool catchFilterSet, bool venueHasCatches)
{
    // The filters are blamed only if the venue has catches they could be hiding.
    return catchFilterSet && venueHasCatches ? QStringLiteral("No catches match the active filters")
                                             : QStringLiteral("No catches recorded near this venue yet.");
}

QStringList newCustomTags(const QStringList &tags, const QStringList &customTags)
{
    QStringList added;
    for (const QString &tag : tags) {
        const bool builtIn = std::any_of(poiTypes().cbegin(), poiTypes().cend(),
                                         [&](const PoiTypeInfo &info) { return info.type == tag; });
        // Checking `added` as well drops repeats within `tags`: for x, y, x with y already saved,
        // only one x is returned.
        if (!builtIn && !customTags.contains(tag) && !added.contains(tag))
            added.append(tag);
    }
    return added;
}

Poi newVenuePin(const QString &venueName, const QString &type, const QString &label, const QStringList &tags,
                double latitude, double longitude, const DateTime &createdAt)
{
    Poi pin;
    pin.venueName = venueName;
    pin.type = type;
    // For a blank label the field keeps its default, so no empty text is stored.
    if (!label.trimmed().isEmpty())
        pin.label = label.trimmed();
    pin.tags = tags;
    pin.latitude = latitude;
    pin.longitude = longitude;
    pin.createdAt = createdAt;
    return pin;
}

QString poiColorHex(const QString &materialName)
{
    static const QHash<QString, QString> shades = {
        {QStringLiteral("green"), QStringLiteral("#4CAF50")},  {QStringLiteral("blueGrey"), QStringLiteral("#607D8B")},
        {QStringLiteral("orange"), QStringLiteral("#FF9800")}, {QStringLiteral("indigo"), QStringLiteral("#3F51B5")},
        {QStringLiteral("cyan"), QStringLiteral("#00BCD4")},   {QStringLiteral("brown"), QStringLiteral("#795548")},
        {QStringLiteral("teal"), QStringLiteral("#009688")},   {QStringLiteral("grey"), QStringLiteral("#9E9E9E")},
        {QStringLiteral("deepPurple"), QStringLiteral("#673AB7")},
    };
    // An unknown name gets the same shade as deepPurple.
    return shades.value(materialName, QStringLiteral("#673AB7"));
}

QStringList toggledPinTag(const QStringList &selected, const QString &tag)
{
    QStringList next = selected;
    // removeAll returns how many entries it removed, so 0 means the tag was absent and has to be
    // added.
    if (!next.removeAll(tag))
        next.append(tag);
    return next;
}

QStringList pinSheetCustomTags(const QStringList &saved, const QString &lastAdded)
{
    QStringList tags = saved;
    if (!lastAdded.isEmpty() && !tags.contains(lastAdded))
        tags.append(lastAdded);
    return tags;
}
