/*
 * Backs a map page on which a position is picked by a tap or by typed coordinates, beside a venue
 * search that draws a venue and moves the camera. Actions store their state first and then emit,
 * and the getters build their lists and maps from that state at the time they are read. The camera
 * is not kept here: a move goes out once as a map of plain values through cameraRequested.
 */
#include "screens/location_picker_state.h"
#include "screens/follow_source.h"

#include "constants/country_config_registry.h"
#include "domain/location_entry.h"
#include "domain/position_text.h"

namespace {
QVariantMap point(double latitude, double longitude)
{
    return {{QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude}};
}
} // namespace

LocationPickerState::LocationPickerState(QObject *parent) : QObject(parent) {}

void LocationPickerState::setVenues(VenueListNotifier *value)
{
    // A false answer ends the setter with no signal. The followed list reaches searchChanged,
    // since the offered names are computed from it. The chosen venue is a stored copy and does not
    // follow the list.
    if (!followSource(m_venues, value, this, &VenueListNotifier::venuesChanged, &LocationPickerState::searchChanged))
        return;
    Q_EMIT inputsChanged();
    // venueNames notifies through searchChanged, so inputsChanged alone would leave the old names
    // on the page.
    Q_EMIT searchChanged();
}

void LocationPickerState::setSettings(SettingsNotifier *value)
{
    // A settings change is passed on as inputsChanged, which makes the page read tilesEnabled and
    // homeView again.
    if (!followSource(m_settings, value, this, &SettingsNotifier::stateChanged, &LocationPickerState::inputsChanged))
        return;
    Q_EMIT inputsChanged();
}

void LocationPickerState::setPlatform(PlatformAccess *value)
{
    if (m_platform == value)
        return;
    m_platform = value;
    Q_EMIT inputsChanged();
}

QString LocationPickerState::pickedText() const
{
    return m_picked ? positionText(m_picked->latitude, m_picked->longitude) : QString();
}

void LocationPickerState::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    // Emptying the text drops the chosen venue and sends the camera home. Editing it to other
    // non-empty text keeps the venue drawn, and emptying it with no venue chosen leaves the camera
    // alone.
    const bool deselect = text.isEmpty() && m_selected;
    if (deselect)
        m_selected.reset();
    Q_EMIT searchChanged();
    if (deselect)
        Q_EMIT cameraRequested(homeView());
}

QStringList LocationPickerState::venueNames() const
{
    QStringList names;
    if (!m_venues)
        return names;
    for (const Venue &v : venuesMatchingName(m_venues->venues(), m_searchText))
        names << v.name;
    return names;
}

QVariantList LocationPickerState::boundary() const
{
    QVariantList points;
    // boundaryPoints is dereferenced on the word of pickerDrawsBoundary, so that test must hold
    // only for venues that have points. In each point, index 0 is the latitude and 1 the
    // longitude.
    if (m_selected && pickerDrawsBoundary(*m_selected))
        for (const BoundaryPoint &p : *m_selected->boundaryPoints)
            points << point(p[0], p[1]);
    return points;
}

bool LocationPickerState::boundaryIsArea() const
{
    return m_selected && m_selected->isAreaType();
}

bool LocationPickerState::tilesEnabled() const
{
    return m_settings && m_settings->state().mapTilesEnabled;
}

QVariantMap LocationPickerState::homeView() const
{
    const QString country = m_settings ? m_settings->state().homeCountry : QString();
    // Works before the inputs are set: without a platform a default registry gives the centre and
    // zoom.
    const CountryConfig config =
        m_platform ? m_platform->countries().configForCountry(country) : CountryConfigRegistry().configForCountry(country);
    QVariantMap view = point(config.lat, config.lng);
    view.insert(QStringLiteral("zoom"), config.zoom);
    return view;
}

void LocationPickerState::pickAt(double latitude, double longitude)
{
    m_picked = GeoPosition{latitude, longitude};
    Q_EMIT pickedChanged();
}

void LocationPickerState::selectVenue(const QString &name)
{
    if (!m_venues)
        return;
    // The first venue with exactly this name wins; an unknown name changes nothing.
    for (const Venue &v : m_venues->venues()) {
        if (v.name != name)
            continue;
        m_selected = v;
        // Written straight to the field, so one searchChanged covers both the venue and the text.
        m_searchText = name;
        Q_EMIT searchChanged();
        const PickerCamera camera = pickerCameraForVenue(v);
        QVariantMap view = point(camera.centre.latitude, camera.centre.longitude);
        // The view carries either fit with padding or a zoom, not both.
        if (!camera.fit.isEmpty()) {
            QVariantList fit;
            for (const GeoPosition &p : camera.fit)
                fit << point(p.latitude, p.longitude);
            view.insert(QStringLiteral("fit"), fit);
            view.insert(QStringLiteral("padding"), camera.padding);
        } else {
            view.insert(QStringLiteral("zoom"), camera.zoom);
        }
        Q_EMIT cameraRequested(view);
        return;
    }
}

void LocationPickerState::toggleManual()
{
    m_manualOpen = !m_manualOpen;
    m_latitudeError.clear();
    m_longitudeError.clear();
    Q_EMIT manualChanged();
}

bool LocationPickerState::applyManual()
{
    const ManualCoordinates read = readManualCoordinates(m_latitudeText, m_longitudeText);
    // Stored before the outcome is checked, so each attempt replaces the errors of the last one.
    m_latitudeError = read.latitudeError;
    m_longitudeError = read.longitudeError;
    if (!read.position) {
        Q_EMIT manualChanged();
        return false;
    }
    m_picked = *read.position;
    // Position and entry are both updated before the first signal, so a handler sees them agree.
    m_manualOpen = false;
    Q_EMIT manualChanged();
    Q_EMIT pickedChanged();
    QVariantMap view = point(read.position->latitude, read.position->longitude);
    view.insert(QStringLiteral("zoom"), 14.0);
    Q_EMIT cameraRequested(view);
    return true;
}
