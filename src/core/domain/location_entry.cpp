/*
 * Checks typed coordinates, filters venues by name and derives the camera target for a chosen
 * venue. The functions are independent of one another and keep no state; number parsing is left to
 * readDecimal, so this code adds the range checks and error texts.
 */
#include "domain/location_entry.h"

#include "domain/catch_form.h"

ManualCoordinates readManualCoordinates(const QString &latitude, const QString &longitude)
{
    ManualCoordinates result;
    const std::optional<double> lat = readDecimal(latitude);
    const std::optional<double> lon = readDecimal(longitude);
    // Each coordinate is judged on its own, so both errors can appear at once. NaN would pass both
    // range comparisons, which is why readDecimal has to reject it.
    if (!lat)
        result.latitudeError = QStringLiteral("Enter a valid number");
    else if (*lat < -90 || *lat > 90)
        result.latitudeError = QStringLiteral("Must be between -90 and 90");
    if (!lon)
        result.longitudeError = QStringLiteral("Enter a valid number");
    else if (*lon < -180 || *lon > 180)
        result.longitudeError = QStringLiteral("Must be between -180 and 180");
    // Two empty errors prove that both optionals hold a value, so dereferencing them is valid.
    if (result.latitudeError.isEmpty() && result.longitudeError.isEmpty())
        result.position = GeoPosition{*lat, *lon};
    return result;
}

QList<Venue> venuesMatchingName(const QList<Venue> &venues, const QString &text)
{
    if (text.isEmpty())
        return venues;
    const QString needle = text.toLower();
    QList<Venue> matching;
    for (const Venue &v : venues)
        if (v.name.toLower().contains(needle))
            matching << v;
    return matching;
}

bool pickerDrawsBoundary(const Venue &venue)
{
    return venue.boundaryPoints && venue.boundaryPoints->size() > 2;
}

PickerCamera pickerCameraForVenue(const Venue &venue)
{
    PickerCamera camera;
    camera.centre = {venue.latitude, venue.longitude};
    // Same threshold as pickerDrawsBoundary; with fewer points `fit` stays empty and the centre
    // and default zoom apply.
    if (venue.boundaryPoints && venue.boundaryPoints->size() >= 3)
        for (const BoundaryPoint &p : *venue.boundaryPoints)
            camera.fit.append({p[0], p[1]});
    return camera;
}
