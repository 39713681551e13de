/*
 * Turns a position and a time set from QML into the texts the add-catch sheet shows. A new venue
 * list or coordinate emits inputsChanged and then runs recompute, which refreshes the stored venue
 * fields and emits changed. The position and date texts are not stored but built on each read, so
 * changed is also what makes their bindings read them again.
 */
#include "screens/add_catch_sheet_state.h"
#include "screens/follow_source.h"

#include "domain/catch_form.h"
#include "domain/position_text.h"
#include "domain/spatial.h"
#include "screens/catch_gallery_state.h"

AddCatchSheetState::AddCatchSheetState(QObject *parent) : QObject(parent) {}

void AddCatchSheetState::setVenues(VenueListNotifier *value)
{
    if (!followSource(m_venues, value, this, &VenueListNotifier::venuesChanged, &AddCatchSheetState::recompute))
        return;
    Q_EMIT inputsChanged();
    recompute();
}

void AddCatchSheetState::setLatitude(double value)
{
    if (m_latitude == value)
        return;
    m_latitude = value;
    Q_EMIT inputsChanged();
    recompute();
}

void AddCatchSheetState::setLongitude(double value)
{
    if (m_longitude == value)
        return;
    m_longitude = value;
    Q_EMIT inputsChanged();
    recompute();
}

void AddCatchSheetState::setDateTime(const QDateTime &value)
{
    if (m_dateTime == value)
        return;
    m_dateTime = value;
    Q_EMIT inputsChanged();
    // The time plays no part in the venue match, so announcing the new date text is enough and
    // recompute is not run.
    Q_EMIT changed();
}

QString AddCatchSheetState::positionText() const
{
    return ::positionText(m_latitude, m_longitude);
}

QString AddCatchSheetState::positionError() const
{
    return catchPositionLimitText(m_latitude, m_longitude);
}

QString AddCatchSheetState::dateText() const
{
    if (!m_dateTime.isValid())
        return {};
    return galleryDateText(DateTime::fromQDateTime(m_dateTime));
}

void AddCatchSheetState::recompute()
{
    // Cleared first, so a missing list or a position with no venue near it leaves no earlier
    // suggestion behind; venueMatched depends on the name being empty then.
    m_venueName.clear();
    m_venueIcon.clear();
    m_venueDistance.clear();
    if (m_venues) {
        const QList<NearbyVenue> nearby = findNearbyVenues(m_venues->venues(), m_latitude, m_longitude);
        if (!nearby.isEmpty()) {
            m_venueName = nearby.first().venue.name;
            m_venueIcon = venueTypeIcon(nearby.first().venue.type);
            m_venueDistance = venueDistanceText(nearby.first().distanceKm);
        }
    }
    Q_EMIT changed();
}
