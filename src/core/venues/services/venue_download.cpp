/*
 * Saves catalogue packages into the library and reports how many succeeded.
 * updateVenuesFromCatalogue fetches and saves one id at a time; saveVenuePackage stores the venue
 * first, then compares the package's points with the pins stored under the venue's name and adds
 * the missing ones. The pointers passed in must stay valid until the returned task ends.
 */
#include "venues/services/venue_download.h"

#include <QPointer>

#include "providers/poi_registry.h"
#include "services/database_service.h"
#include "utils/log.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/services/venue_api_service.h"

#include <cmath>

namespace {
const QString kTag = QStringLiteral("VenueUpdates");

// Positions read back from the database may differ from the package's in the last bits.
bool samePosition(double a, double b)
{
    // In degrees: 1e-9 of latitude is about 0.1 mm on the ground, so a difference of 5e-10 counts
    // as the same position and 2e-9 does not.
    return std::abs(a - b) < 1e-9;
}

bool samePin(const PoiData &p, const QString &type, const std::optional<QString> &label, double lat, double lng)
{
    // A missing label equals an empty one.
    return p.type == type && p.label.value_or(QString()) == label.value_or(QString()) && samePosition(p.latitude, lat)
        && samePosition(p.longitude, lng);
}
} // namespace

Venue downloadedVenueFrom(const VenuePackage &package)
{
    Venue venue = package.venue;
    venue.isDownloaded = true;
    venue.visibility = VenueVisibility::shared;
    return venue;
}

QList<PoiData> publishedPoisToAdd(const QList<PoiData> &published, const QList<Poi> &stored)
{
    QList<PoiData> out;
    for (const PoiData &p : published) {
        bool known = false;
        for (const Poi &s : stored)
            known = known || samePin(p, s.type, s.label, s.latitude, s.longitude);
        // Checking the list built so far catches repeats inside the package: published A, A, B
        // with B stored gives just A.
        for (const PoiData &a : std::as_const(out))
            known = known || samePin(p, a.type, a.label, a.latitude, a.longitude);
        if (!known)
            out.append(p);
    }
    return out;
}

QCoro::Task<void> saveVenuePackage(VenuePackage package, VenueListNotifier *venues, DatabaseService *db,
                                   PoiRegistry *pins)
{
    const Venue venue = downloadedVenueFrom(package);
    QCoro::Task<void> saving = venues->upsertVenue(venue);
    co_await saving;
    if (package.pois.isEmpty())
        co_return;
    QCoro::Task<QList<Poi>> reading = db->getPoisForVenue(venue.name);
    const QList<Poi> stored = co_await reading;
    const DateTime now = DateTime::now();
    for (const PoiData &p : publishedPoisToAdd(package.pois, stored)) {
        Poi pin;
        pin.venueName = venue.name;
        pin.type = p.type;
        pin.label = p.label;
        pin.tags = p.tags;
        pin.latitude = p.latitude;
        pin.longitude = p.longitude;
        pin.createdAt = now;
        // Looked up again for each pin, since a holder can appear or vanish while an earlier save
        // is awaited; the QPointer reads as null once its object is destroyed.
        QPointer<PoiNotifier> holder = pins ? pins->existingProvider(venue.name) : nullptr;
        if (holder) {
            QCoro::Task<void> adding = holder->addPoi(pin);
            co_await adding;
        } else {
            QCoro::Task<void> adding = db->savePoi(pin);
            co_await adding;
        }
    }
}

QCoro::Task<VenueUpdateOutcome> updateVenuesFromCatalogue(QStringList ids, const VenueApiService *api,
                                                         VenueListNotifier *venues, DatabaseService *db,
                                                         PoiRegistry *pins)
{
    VenueUpdateOutcome outcome;
    for (const QString &id : ids) {
        try {
            QCoro::Task<VenuePackage> fetching = api->getVenue(id);
            VenuePackage package = co_await fetching;
            // Copied before the package is moved away below; the log line still needs it.
            const QString name = package.venue.name;
            QCoro::Task<void> saving = saveVenuePackage(std::move(package), venues, db, pins);
            co_await saving;
            Log::info(kTag, QStringLiteral("Updated venue: ") + name);
            ++outcome.updated;
        } catch (const std::exception &e) {
            Log::warn(kTag, QStringLiteral("Failed to update venue ") + id, e);
            // Counts the id as failed even when its venue was saved and only a pin failed. An id
            // listed twice is fetched and counted twice.
            ++outcome.failed;
        }
    }
    co_return outcome;
}

QString venueUpdateMessage(const VenueUpdateOutcome &outcome)
{
    // Counts of 1 and 0 give "Updated 1 venue"; 0 and 2 give "Updated 0 venues, 2 failed".
    QString text = QStringLiteral("Updated %1 venue%2").arg(outcome.updated).arg(outcome.updated == 1 ? "" : "s");
    if (outcome.failed > 0)
        text += QStringLiteral(", %1 failed").arg(outcome.failed);
    return text;
}
