/*
 * Looks up catalogue venues near a position and saves a chosen one into the library. An opening
 * starts searchNow(), and saveNow() picks only from the list that search left, so the search must
 * finish before a save can find its venue. Both outlast the call that started them, and m_session,
 * raised on opening and on closing, tells them whether the picker they worked for is still the one
 * shown.
 */
#include "venue_picker_state.h"

#include "app/app_services.h"
#include "domain/trip_page.h"
#include "app/qml_singletons.h"
#include "utils/log.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/services/venue_api_service.h"

#include <QQmlEngine>

namespace {
const QString kTag = QStringLiteral("TripDetail");
}

VenuePickerState::VenuePickerState(QObject *parent) : QObject(parent) {}

void VenuePickerState::componentComplete()
{
    if (QQmlEngine *engine = qmlEngine(this))
        attach(servicesOf(engine));
}

void VenuePickerState::attach(AppServices &services)
{
    m_app = &services;
}

QVariantList VenuePickerState::downloadable() const
{
    QVariantList rows;
    for (const VenuePackage &p : m_downloadable) {
        const Venue &v = p.venue;
        QString subtitle = venueTypeLabel(v.type);
        if (!v.region.isEmpty())
            subtitle += QStringLiteral(" · ") + v.region;
        rows.append(QVariantMap{{QStringLiteral("id"), v.id},
                                {QStringLiteral("name"), v.name},
                                {QStringLiteral("icon"), venueTypeIcon(v.type)},
                                {QStringLiteral("subtitle"), subtitle}});
    }
    return rows;
}

void VenuePickerState::opened(double latitude, double longitude, const QStringList &libraryNames)
{
    startDetached(this, searchNow(latitude, longitude, libraryNames));
}

void VenuePickerState::closed()
{
    m_shown = false;
    // A reply to an earlier opening must not fill a later one: opening gives 1, closing 2,
    // reopening 3, and the search that noted 1 is dropped although m_shown is true again.
    ++m_session;
}

QCoro::Task<void> VenuePickerState::searchNow(double latitude, double longitude, QStringList libraryNames)
{
    const quint64 session = ++m_session;
    m_shown = true;
    m_searching = true;
    m_searched = false;
    m_downloadable.clear();
    m_savingId.clear();
    Q_EMIT changed();
    QPointer<VenuePickerState> self(this);
    QList<VenuePackage> found;
    if (m_app) {
        try {
            QCoro::Task<QList<VenuePackage>> asking =
                m_app->venueApi().findNearbyVenues(latitude, longitude, kRadiusKm, kSize);
            found = co_await asking;
        } catch (const std::exception &e) {
            Log::warn(kTag, QStringLiteral("Nearby venue search failed"), e);
        }
    }
    // The object may be gone after the wait, so self is tested before its members. A failed search
    // gets here too, with found still empty, and so also ends the searching state.
    if (!self || !self->m_shown || self->m_session != session)
        co_return;
    self->m_downloadable = downloadableVenues(found, libraryNames);
    self->m_searching = false;
    self->m_searched = true;
    Q_EMIT self->changed();
}

void VenuePickerState::save(const QString &id)
{
    startDetached(this, saveNow(id));
}

QCoro::Task<void> VenuePickerState::saveNow(QString id)
{
    if (!m_savingId.isEmpty() || !m_app)
        co_return;
    const auto package = std::find_if(m_downloadable.cbegin(), m_downloadable.cend(),
                                      [&id](const VenuePackage &p) { return p.venue.id == id; });
    if (package == m_downloadable.cend())
        co_return;
    // Copied, because a new search during the save clears m_downloadable and leaves the iterator
    // invalid.
    Venue venue = package->venue;
    // VenueProfileState looks for updates only on venues with this flag.
    venue.isDownloaded = true;
    venue.visibility = VenueVisibility::shared;
    m_savingId = id;
    Q_EMIT changed();
    const quint64 session = m_session;
    QPointer<VenuePickerState> self(this);
    QPointer<AppServices> app(m_app);
    try {
        QCoro::Task<void> saving = app->venueList().upsertVenue(venue);
        co_await saving;
    } catch (const std::exception &e) {
        // Cleared, so that another venue (or this one again) can still be saved.
        if (self) {
            self->m_savingId.clear();
            Q_EMIT self->changed();
        }
        if (app)
            app->prompts().message(QStringLiteral("Download failed: ") + errorText(e));
        co_return;
    }
    if (!self)
        co_return;
    self->m_savingId.clear();
    Q_EMIT self->changed();
    // If the picker was closed or reopened during the save, the venue stays in the library but no
    // name is answered.
    if (self->m_shown && self->m_session == session)
        Q_EMIT self->answered(venue.name);
}
